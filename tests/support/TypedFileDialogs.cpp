/*
 * Drives the real file dialog in place of a faked answer. While an instance lives it is installed
 * as the file dialog presenter; the destructor puts back whichever presenter was active before, so
 * instances must nest. Each request is recorded, the dialog is built as the program builds it, and
 * the next queued typing is entered with simulated keys: arrow keys choose the filter, the name is
 * typed, then Return is pressed. With no typing queued, Escape cancels the dialog.
 */
#include "TypedFileDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TypedFileDialogs::TypedFileDialogs() : m_previous(SetFileDialogPresenter(this))
{
}

TypedFileDialogs::~TypedFileDialogs()
{
    SetFileDialogPresenter(m_previous);
}

FileDialogResult TypedFileDialogs::Show(const FileDialogRequest& request)
{
    m_requests.push_back(request);
    std::unique_ptr<QFileDialog> dialog = BuildFileDialog(request);
    dialog->show();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // These object names belong to Qt's own non-native dialog widgets; without them the test fails
    // and an empty result comes back.
    if (!types || !name) {
        ADD_FAILURE() << "The file dialog has no file-type list or name field";
        return {};
    }
    if (m_typing.empty()) {
        QTest::keyClick(name, Qt::Key_Escape);
        return FileDialogResultOf(*dialog, false);
    }
    const Typing typing = m_typing.front();
    m_typing.pop_front();
    // Up or down the list, one row at a time, as the arrow keys go.
    const int row = typing.filterIndex - 1;
    while (types->currentIndex() != row) {
        const int before = types->currentIndex();
        QTest::keyClick(types, row > before ? Qt::Key_Down : Qt::Key_Up);
        // A key press that leaves the index where it was means the end of the list was reached, so
        // the loop stops instead of spinning.
        if (types->currentIndex() == before) {
            ADD_FAILURE() << "No filter " << typing.filterIndex << " in the file dialog";
            return {};
        }
    }
    // A path's folder is gone to first, as a user would browse there; then its name typed.
    const QFileInfo path(typing.name);
    // Example: "/tmp/a/b.txt" sets the folder to "/tmp/a" and types "b.txt"; a relative name is
    // typed as it stands.
    if (path.isAbsolute())
        dialog->setDirectory(path.path());
    name->selectAll();
    QTest::keyClicks(name, path.isAbsolute() ? path.fileName() : typing.name);
    QTest::keyClick(name, Qt::Key_Return);
    return FileDialogResultOf(*dialog, dialog->result() == QDialog::Accepted);
}
