#pragma once

// The program's file dialog for one prompt: the classic (non-native) dialog without its
// own overwrite question, which refuses names longer than the system allows. The
// dialog's record is filled by the document manager before DoModal.
#include "WinTypes.h"

#include <QString>
#include <cstdint>

struct FileDialogRequest;

class CRZFileDialog {
public:
    CRZFileDialog(bool openFileDialog, uint32_t flags);
    virtual ~CRZFileDialog() = default;

    // IDOK with the chosen path in GetPathName(), or IDCANCEL. A name that
    // OnFileNameOK keeps the dialog open for is asked for again.
    int DoModal();
    const QString& GetPathName() const { return m_strPathName; }

    // True keeps the dialog open: a name longer than 256 characters (message 18).
    virtual bool OnFileNameOK();

    // The request the file-dialog seam gets.
    FileDialogRequest Request() const;

    bool m_bOpenFileDialog;
    uint32_t m_flags;
    QString m_strTitle;
    // Pairs of filter name and patterns, each followed by "|" (the platform's zero).
    QString m_strFilter;
    int m_nFilterCount = 0;
    int m_nFilterIndex = 0; // 1-based; 0 none chosen
    QString m_strDefExt;    // without the dot
    QString m_strFileName;  // proposed, and the path chosen

private:
    QString m_strPathName;
};
