#include "LCDControl.h"

#include "HandleTable.h"

CLCDControl::CLCDControl(QWidget* parent) : QWidget(parent)
{
    m_handleId = HandleTable::Instance().RegisterWindow(this);
}

CLCDControl::~CLCDControl()
{
    // First thing: an engine thread posting to this id from now on must find it stale
    // rather than reach a half-destroyed widget.
    HandleTable::Instance().UnregisterWindow(m_handleId);
}
