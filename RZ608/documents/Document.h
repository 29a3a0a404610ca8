// documents/: the document framework: documents, views, frames, templates, the document manager, file
// dialogs, atomic saves. Kinds of document come to it as templates. It includes its own headers and those
// of base/ and messages/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and platform/.

#pragma once

// A document: data with a path, a title, a template, views and a modified flag, and the
// open, save and close rules every document shares. Documents override the steps they
// need; the template creates them and the frames close them.
//
// User-interface thread only.
#include "CommandRouter.h"

#include <QObject>
#include <QString>
#include <exception>
#include <vector>

class Archive;
class DataFile;
class DocFrame;
class DocTemplate;
class View;

class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // The full path; the title becomes the file's name; the path joins the recent-file
    // list when asked.
    virtual void SetPathName(const QString& path, bool addToRecent = true);
    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& Views() const { return m_viewList; }
    View* GetFirstView() const { return m_viewList.empty() ? nullptr : m_viewList.front(); }

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Destroys the document's frames and, unless kept, the document itself: the object
    // is gone when this returns.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(Archive& ar) {}
    // Reports a failed load or save. A UserAbort is never reported; the rest shows the
    // platform's standard report (defaultMessageId, a string id), for a save with the
    // file and the reason.
    virtual void ReportSaveLoadException(const QString& path, const std::exception* error, bool saving,
                                         uint32_t defaultMessageId);
    // Reports a save that failed after the file was opened (the old file is untouched);
    // by default as ReportSaveLoadException does.
    virtual void ReportWriteFailure(const QString& path, const std::exception& error);
    // Asks whether to save changes; false when the user cancels or the save fails.
    virtual bool SaveModified();
    // Saves under path, or under a name the user chooses when path is empty; replace
    // makes the name the document's path. A failed save whose report set m_bRetrySave
    // (its box answered Retry) is tried again, asking for a name again without a path.
    virtual bool DoSave(const QString& path, bool replace = true);
    // Whether a name saved under joins the recent-file list.
    virtual bool AddsToRecentFiles(const QString& name) const { return true; }
    // Save: without a path or on a read-only file, Save As.
    virtual bool DoFileSave();
    // Asked by a frame that closes: the last frame of a document saves first.
    virtual bool CanCloseFrame(DocFrame* frame);
    // Picture documents answer true (their prompts offer the JPEG filter).
    virtual bool IsPictureDocument() const { return false; }

    // Whether a file's permission bits forbid writing (the platform's read-only
    // attribute). Not access(): as root that always says writable.
    static bool IsReadOnlyFile(const QString& path);

    bool OnCommand(uint32_t id) override;
    bool HasCommandHandler(uint32_t id) const override;

    // Kept alive when its last view goes (while the template builds it, for one).
    bool m_bAutoDelete = true;
    // Set by a save's failure report when the user answers Retry.
    bool m_bRetrySave = false;

protected:
    // Asks for the name of a save without a path, proposing the document's path or, for
    // Save As of an untitled document, its title up to the first blank, '#', '%', ';',
    // '/' or backslash, with the template's extension. False when there is no template
    // or the user cancels.
    bool PromptSaveName(QString& name, bool replace);

private:
    friend class DocTemplate;

    QString m_strTitle;
    QString m_strPathName;
    DocTemplate* m_pDocTemplate = nullptr;
    std::vector<View*> m_viewList;
    bool m_bModified = false;
    bool m_bClosing = false;
};
