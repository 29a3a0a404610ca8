#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QWidget;

enum class FileDialogKind {
    Open,         // one existing file
    OpenMultiple, // one or more existing files
    Save,         // a file name to write
    Folder,       // an existing folder
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString folder;      // folder shown first; empty: see FileDialogStartFolder
    QString fileName;    // proposed name (Save) or preselected file
    QStringList filters; // Qt name filters, one per entry (MfcFilterToQtList makes them)
    int filterIndex = 1; // 1-based filter shown first
    QString defaultSuffix;
    // Callers that ask about overwriting themselves leave this off.
    bool confirmOverwrite = false;
};

struct FileDialogResult {
    bool accepted = false;
    QStringList paths;   // absolute; one for Open, Save and Folder
    int filterIndex = 0; // 1-based filter chosen; 0 without filters
};

// The seam every open, save and folder dialog goes through. Show runs on the
// user-interface thread.
class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    virtual FileDialogResult Show(const FileDialogRequest& request) = 0;
};

// Replaces the presenter and returns the one it replaces; nullptr restores the real
// dialogs. The presenter is not owned.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

// Shows the request through the presenter in use. A request that names no folder starts
// in FileDialogStartFolder(kind) (or in the folder of a file name given with one), and the
// folder its user chooses becomes that kind's start folder; a request that names its
// folder keeps it and changes no start folder.
FileDialogResult ShowFileDialog(const FileDialogRequest& request);

// The user's documents folder: where dialogs start before a first choice.
QString UserDocumentsFolder();
// Where a dialog of this kind starts: the folder last chosen in one (kept in the user's
// profile, so it outlasts the program), else, or when that folder is gone, the user's
// documents folder. The open kinds share one.
QString FileDialogStartFolder(FileDialogKind kind);

// Turns a filter written as "Name|patterns|Name|patterns||" (patterns separated by ";")
// into Qt name filters, one per pair and in the same order, so filter indexes carry over:
// "Key-Log Files(*.v1k)|*.v1k|All(*.*)|*.*||" gives "Key-Log Files (*.v1k)" and
// "All (*)". A trailing parenthesised part of a name is replaced by the patterns, and
// "*.*" becomes "*" (on this system a name need not have a dot).
QStringList MfcFilterToQtList(const QString& mfcFilter);
// The same, joined with ";;" as QFileDialog's filter argument expects.
QString MfcFilterToQt(const QString& mfcFilter);
// The extension a Qt name filter's first pattern names, without its dot: "jpg" for
// "JPEG Files (*.jpg *.jpeg)"; empty when that pattern names none ("All (*)", "*.v?k").
// A save dialog gives it to a name typed without an extension while that filter is chosen.
QString FilterSuffix(const QString& qtFilter);

// The real dialog for a request, ready to run, and what it answered.
std::unique_ptr<QFileDialog> BuildFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
FileDialogResult FileDialogResultOf(const QFileDialog& dialog, bool accepted);
