#pragma once

// The application's documents: the templates, the file commands, the recent-file list.
// One manager is current at a time (the application's; a test makes its own).
#include <QString>
#include <memory>
#include <vector>

class DocTemplate;
class Document;
class RecentFileList;

class DocManager {
public:
    DocManager();
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;
    // Deletes the templates (which close their documents); the manager that was current
    // before this one is current again.
    virtual ~DocManager();

    static DocManager* Current();

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return m_templateList; }

    virtual Document* OpenDocumentFile(const QString& path);
    // Asks for a file name; on true fileName holds the chosen path.
    virtual bool DoPromptFileName(QString& fileName, uint32_t titleId, uint32_t flags, bool openDialog,
                                  DocTemplate* docTemplate);

    bool SaveAllModified();
    void CloseAllDocuments();
    int GetOpenDocumentCount() const;

    // A new document of the first template; the open prompt.
    Document* OnFileNew();
    Document* OnFileOpen();

    // The host's list (not owned); paths of saved and opened documents join it.
    void SetRecentFileList(RecentFileList* list) { m_pRecentFileList = list; }
    RecentFileList* GetRecentFileList() const { return m_pRecentFileList; }
    void AddToRecentFileList(const QString& path);
    // Opens a listed file; an entry that fails to open leaves the list.
    Document* OpenRecentFile(int index);

private:
    std::vector<std::unique_ptr<DocTemplate>> m_templateList;
    RecentFileList* m_pRecentFileList = nullptr;
    DocManager* m_pPrevious;
};
