#pragma once

// A document's file while it serialises: which way the data goes, the file, and the
// document. Documents of this system read and write the file directly, so the archive
// keeps no buffer of its own.
#include "DataFile.h"

class Document;

class Archive {
public:
    enum Mode { store, load };

    Archive(DataFile* file, Mode mode, Document* document = nullptr)
        : m_pDocument(document), m_file(file), m_mode(mode)
    {
    }

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    DataFile* GetFile() const { return m_file; }
    void Close() {}

    Document* m_pDocument;

private:
    DataFile* m_file;
    Mode m_mode;
};
