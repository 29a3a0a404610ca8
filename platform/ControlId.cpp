/*
 * Stores a control id as a dynamic property on a widget and finds children by it. A widget without
 * the property reads as 0, which is why SetControlId with 0 clears the property instead of storing
 * it.
 */
#include "ControlId.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kControlIdProperty[] = "rzControlId";
}

void SetControlId(QWidget* widget, int id)
{
    if (!widget)
        return;
    widget->setProperty(kControlIdProperty, id ? QVariant(id) : QVariant());
}

int GetControlId(const QWidget* widget)
{
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

QWidget* FindChildByControlId(QWidget* widget, int id)
{
    if (!widget || id == 0)
        return nullptr;
    QWidget* content = widget;
    // For a dock, the search runs over its content widget's children, with one scroll-area wrapper
    // removed first.
    if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
        content = dock->widget();
        // A skinned bar holds its content in a scroll area.
        if (auto* scroller = qobject_cast<QScrollArea*>(content))
            content = scroller->widget();
        if (!content)
            return nullptr;
    }
    // Direct children only, so a deeper descendant with the same id is not found.
    const QList<QWidget*> children = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (GetControlId(child) == id)
            return child;
    }
    return nullptr;
}
