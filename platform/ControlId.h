#pragma once

// Control ids on widgets: the numeric id a child control is known by inside its parent
// (a key button's id, a base plus its key code; the screen control's 1404), as the described
// code finds its controls by id.
class QWidget;

// Gives the widget an id; 0 removes it.
void SetControlId(QWidget* widget, int id);
// The widget's id, 0 when it has none.
int GetControlId(const QWidget* widget);

// The first direct child with that id among the widget's content children: for a dock
// widget the children of its content widget, for any other widget its own children.
// nullptr when there is none (or for a null widget or id 0).
QWidget* FindChildByControlId(QWidget* widget, int id);
