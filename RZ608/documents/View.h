#pragma once

// What a document's view is to the document layer: a widget shown in a frame, attached
// to one document, told when it first shows and when it is activated. Concrete views
// derive from a widget class and from this.
#include "CommandRouter.h"

class Document;
class DocFrame;
class QWidget;

class View : public CommandTarget {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    // Leaves its document; a document left without views closes.
    ~View() override;

    virtual QWidget* Widget() = 0;

    Document* GetDocument() const { return m_pDocument; }
    DocFrame* GetParentFrame() const { return m_pFrame; }

    virtual void OnInitialUpdate() {}
    // Called when the view's frame becomes, or stops being, the active window.
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    // Whether the view was ever activated.
    bool WasActivated() const { return m_bActivated; }

private:
    friend class Document;
    friend class DocFrame;

    Document* m_pDocument = nullptr;
    DocFrame* m_pFrame = nullptr;
    bool m_bActivated = false;
};
