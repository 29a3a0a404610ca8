/*
 * Builds and shows Qt file dialogs for requests. ShowFileDialog picks the replaceable presenter or
 * the real one, fills in the start folder kept in the user's profile, and stores the folder the
 * user chose. The real presenter turns a request into a QFileDialog through BuildFileDialog and
 * reads the answer back through FileDialogResultOf. Filter strings of the "Name|patterns||" form
 * become Qt name filters, and a save dialog takes its default suffix from the chosen filter.
 */
#include "FileDialogs.h"

#include "LocalPath.h"
#include "SettingsStores.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace {

class QtFileDialogPresenter final : public FileDialogPresenter {
public:
    FileDialogResult Show(const FileDialogRequest& request) override
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // Anywhere other than the user-interface thread of a QApplication, the answer is an empty,
        // unaccepted result, and the title goes to stderr.
        if (!app || QThread::currentThread() != app->thread()) {
            std::fprintf(stderr, "File dialog not shown outside the user-interface thread: %s\n",
                         qUtf8Printable(request.title));
            return {};
        }
        // Parenting on an open modal dialog keeps the new one above it; with no active window the
        // parent stays null.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        std::unique_ptr<QFileDialog> dialog = BuildFileDialog(request, parent);
        // If the parent is destroyed during exec, Qt deletes the dialog as its child; releasing
        // the unique_ptr then keeps it from being deleted a second time.
        QPointer<QFileDialog> alive(dialog.get());
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!alive) {
            // The owner window went away while the dialog ran and took it along.
            (void)dialog.release();
            return {};
        }
        return FileDialogResultOf(*dialog, accepted);
    }
};

QtFileDialogPresenter& RealPresenter()
{
    static QtFileDialogPresenter presenter;
    return presenter;
}

// Null means the real dialogs.
std::atomic<FileDialogPresenter*> g_presenter{nullptr};

// Example: "*.txt; *.*" gives "*.txt *". Empty or blank input gives "*".
QString QtPatterns(const QString& mfcPatterns)
{
    QStringList patterns;
    for (const QString& part : mfcPatterns.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return patterns.join(u' ');
}

// Qt reads a filter's patterns from its last parenthesised part, so a name that already
// shows its patterns ("All(*.*)") would otherwise lend Qt the Windows ones.
QString NameWithoutPatterns(const QString& name)
{
    // Strips a trailing "(...)" and the blanks around it: "All(*.*)" becomes "All".
    static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    return QString(name).remove(trailingGroup).trimmed();
}

// A name typed without an extension takes the chosen filter's, as every desktop dialog
// does; the request's own suffix serves filters that name none ("All (*)").
void FollowFilterSuffix(QFileDialog& dialog, const QString& fallback)
{
    // The connection's context is the dialog, so it ends with the dialog. fallback is captured by
    // value because the lambda outlives this call.
    const auto follow = [&dialog, fallback](const QString& filter) {
        const QString suffix = FilterSuffix(filter);
        dialog.setDefaultSuffix(suffix.isEmpty() ? fallback : suffix);
    };
    // Applies to the filter selected before the user changes it.
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
}

constexpr char kStartFolderSection[] = "FileDialogs";

QString StartFolderEntry(FileDialogKind kind)
{
    // Open and OpenMultiple both take the default entry, so they share one start folder.
    switch (kind) {
    case FileDialogKind::Save:
        return QStringLiteral("SaveFolder");
    case FileDialogKind::Folder:
        return QStringLiteral("FolderFolder");
    default:
        return QStringLiteral("OpenFolder");
    }
}

void RememberStartFolder(FileDialogKind kind, const FileDialogResult& result)
{
    if (!result.accepted || result.paths.isEmpty())
        return;
    const QFileInfo chosen(result.paths.first());
    // A folder dialog's answer is itself the folder. For a file, it is the folder holding it:
    // "/home/u/a/b.txt" keeps "/home/u/a".
    const QString folder = kind == FileDialogKind::Folder ? chosen.absoluteFilePath() : chosen.absolutePath();
    ProfileStore store(CurrentProfileName());
    store.WriteProfileString(QLatin1String(kStartFolderSection), StartFolderEntry(kind), folder);
    store.Sync();
}

} // namespace

QString UserDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString FileDialogStartFolder(FileDialogKind kind)
{
    const ProfileStore store(CurrentProfileName());
    const QString last = store.GetProfileString(QLatin1String(kStartFolderSection), StartFolderEntry(kind));
    // A stored folder is used only while it still exists as a folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = UserDocumentsFolder();
    // The folder is created so the dialog has somewhere to open.
    if (!documents.isEmpty())
        QDir().mkpath(documents);
    return documents;
}

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

FileDialogResult ShowFileDialog(const FileDialogRequest& request)
{
    // Loaded once, so the same presenter serves the whole call.
    FileDialogPresenter* presenter = g_presenter.load();
    FileDialogPresenter& shower = presenter ? *presenter : RealPresenter();
    // A named folder is the caller's own; a file named with its folder starts there.
    if (!request.folder.isEmpty())
        return shower.Show(request);
    FileDialogRequest started = request;
    // With an absolute file name the folder stays empty, and selectFile takes its folder from the
    // name. The folder the user chooses is still stored afterwards.
    if (!LocalPath::IsAbsolute(request.fileName))
        started.folder = FileDialogStartFolder(request.kind);
    const FileDialogResult result = shower.Show(started);
    // Only an accepted result with a path changes the stored folder.
    RememberStartFolder(request.kind, result);
    return result;
}

QStringList MfcFilterToQtList(const QString& mfcFilter)
{
    const QStringList parts = mfcFilter.split(u'|');
    QStringList filters;
    // Pairs of name and patterns; an empty name ends the list ("||").
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        if (name.isEmpty())
            break;
        const QString patterns = QtPatterns(parts[i + 1]);
        QString shown = NameWithoutPatterns(name);
        // A name that is only patterns, such as "(*.txt)", shows its patterns instead: "*.txt
        // (*.txt)".
        if (shown.isEmpty())
            shown = patterns;
        filters << QStringLiteral("%1 (%2)").arg(shown, patterns);
    }
    return filters;
}

QString FilterSuffix(const QString& qtFilter)
{
    // Qt reads a filter's patterns from its last parenthesised part, else the whole text.
    QString patterns = qtFilter;
    const qsizetype open = qtFilter.lastIndexOf(u'(');
    const qsizetype close = qtFilter.lastIndexOf(u')');
    // Example: "JPEG Files (*.jpg *.jpeg)" gives patterns "*.jpg *.jpeg" and first "*.jpg", so the
    // suffix is "jpg". "*.tar.gz" gives "tar.gz".
    if (open >= 0 && close > open)
        patterns = qtFilter.mid(open + 1, close - open - 1);
    const QString first = patterns.simplified().section(u' ', 0, 0);
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = first.mid(2);
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    // A suffix that still holds a wildcard, as in "*.v?k", would write those characters literally,
    // so none is given.
    return suffix.contains(wildcard) ? QString() : suffix;
}

QString MfcFilterToQt(const QString& mfcFilter)
{
    return MfcFilterToQtList(mfcFilter).join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> BuildFileDialog(const FileDialogRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Our own dialog, so the program's checks on the chosen name can run before it
    // closes (a native one gives no such hook).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (request.kind) {
    case FileDialogKind::Open:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenMultiple:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The overwrite question is suppressed whenever the request leaves confirmOverwrite off.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogKind::Folder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Folder dialogs ignore filters.
    if (request.kind != FileDialogKind::Folder && !request.filters.isEmpty()) {
        dialog->setNameFilters(request.filters);
        // An out-of-range index falls back to the first filter: with three filters, 0 or 5 both
        // show filter 1.
        const int index = request.filterIndex >= 1 && request.filterIndex <= request.filters.size()
                              ? request.filterIndex
                              : 1;
        dialog->selectNameFilter(request.filters[index - 1]);
    }
    // Only a save dialog follows the chosen filter's suffix; the other kinds keep the request's
    // suffix unchanged.
    if (request.kind == FileDialogKind::Save)
        FollowFilterSuffix(*dialog, request.defaultSuffix);
    else if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

FileDialogResult FileDialogResultOf(const QFileDialog& dialog, bool accepted)
{
    FileDialogResult result;
    const QStringList filters = dialog.nameFilters();
    // The filter index is filled in even when the dialog was cancelled. It stays 0 for folder
    // dialogs or without filters, and becomes 1 when the selected filter is not in the list.
    if (dialog.fileMode() != QFileDialog::Directory && !filters.isEmpty()) {
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        result.filterIndex = chosen < 0 ? 1 : int(chosen) + 1;
    }
    if (!accepted)
        return result;
    result.paths = dialog.selectedFiles();
    // An accepted dialog that selected nothing still counts as not accepted.
    result.accepted = !result.paths.isEmpty();
    return result;
}
