/*
 * The view takes pasted text only as plain text, refuses drops, and takes keyboard focus whenever
 * it is activated.
 */
#include "RichEditView.h"

RichEditView::RichEditView(QWidget* parent) : QTextEdit(parent), m_richEdit(this)
{
    setAcceptRichText(false);
    setAcceptDrops(false);
}

RichEditView::~RichEditView() = default;

void RichEditView::OnInitialUpdate()
{
    View::OnInitialUpdate();
}

void RichEditView::OnActivateView(bool activate, View* activated, View* deactivated)
{
    View::OnActivateView(activate, activated, deactivated);
    if (activate)
        setFocus();
}
