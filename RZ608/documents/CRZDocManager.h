#pragma once

// The application's document manager: it checks a file before any template sees it,
// finds the template by extension, and builds the program's file prompts.
#include "DocManager.h"

class CRZFileDialog;

class CRZDocManager : public DocManager {
public:
    CRZDocManager();
    ~CRZDocManager() override;

    // The opened or already open document, or null (with its message, if any).
    Document* OpenDocumentFile(const QString& path) override;
    bool DoPromptFileName(QString& fileName, uint32_t titleId, uint32_t flags, bool openDialog,
                          DocTemplate* docTemplate) override;
    // Adds the template's filter when it has a name and an extension; with
    // defaultExtension it also becomes the dialog's default extension and chosen filter.
    void AppendFilter(QString& filter, CRZFileDialog& dialog, DocTemplate* docTemplate,
                      QString* defaultExtension);
};
