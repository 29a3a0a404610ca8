#pragma once

// A kind of document: its document string (seven fields from one string resource,
// separated by line feeds), how to make its document, frame and view, and the
// documents of that kind that are open.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DocFrame;
class Document;
class QMdiArea;
class View;

class DocTemplate {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    struct Factories {
        std::function<Document*()> document;
        std::function<DocFrame*()> frame;
        // The view inside the frame; the frame owns its widget.
        std::function<View*(DocFrame*)> view;
    };

    DocTemplate(uint32_t resourceId, Factories factories);
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;
    // Closes the documents still open, without asking.
    virtual ~DocTemplate();

    uint32_t GetResourceId() const { return m_nIDResource; }
    // False (and an empty text) when the field is empty or missing.
    bool GetDocString(QString& text, DocStringIndex index) const;

    // Already open (same file), native (the filter extension, any letter case) or
    // foreign.
    virtual Confidence MatchDocType(const QString& path, Document*& match) const;

    // Asked of every template before a file opens through any of them: whether the file
    // may open now, while this kind's documents are in use. A refusal has told the user
    // why, where there is a why to tell.
    virtual bool AllowsOpen(const QString& path) const { return true; }

    // A new document for an empty path, else the file's. Document, frame and view are
    // made first; a failed new or open discards all three.
    virtual Document* OpenDocumentFile(const QString& path, bool makeVisible = true);

    const std::vector<Document*>& Documents() const { return m_docList; }
    int GetDocumentCount() const { return int(m_docList.size()); }
    Document* GetFirstDocument() const { return m_docList.empty() ? nullptr : m_docList.front(); }
    void AddDocument(Document* document);
    void RemoveDocument(Document* document);

    bool SaveAllModified();
    void CloseAllDocuments();

    // Where frames go; the main window's MDI area by default. Tests and hosts may set it.
    static void SetMdiAreaProvider(std::function<QMdiArea*()> provider);
    static QMdiArea* MdiArea();

protected:
    Document* CreateNewDocument();
    DocFrame* CreateNewFrame(Document* document);
    void SetDefaultTitle(Document* document);
    // Discards a document whose new or open failed, with its frames and views.
    void Discard(Document* document);

private:
    uint32_t m_nIDResource;
    Factories m_factories;
    std::vector<Document*> m_docList;
    unsigned m_nUntitledCount = 0;
};
