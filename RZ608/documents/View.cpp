/*
 * A view leaves its document when destroyed and remembers being activated.
 */
#include "View.h"

#include "Document.h"

View::~View()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void View::OnActivateView(bool activate, View*, View*)
{
    if (activate)
        m_bActivated = true;
}
