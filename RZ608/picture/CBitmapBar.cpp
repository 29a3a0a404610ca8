/*
 * Builds the picture tool bar and keeps its zoom list in step with the host's capture zoom. Create
 * adds the two capture buttons and the list once. A user's pick writes index + 1 to the host as
 * the zoom. Each router update pass reads the host's zoom back into the list.
 */
#include "CBitmapBar.h"

#include "CommandRouter.h"
#include "ControlId.h"
#include "PictureHost.h"
#include "ResourceModule.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include <QAbstractItemView>
#include <QComboBox>

CBitmapBar::CBitmapBar(CommandRouter& router, PictureHost& host, QWidget* parent)
    : CRZToolBar(0, QString(), parent), m_router(router), m_host(host)
{
}

CBitmapBar::~CBitmapBar() = default;

bool CBitmapBar::Create(QWidget* parent, uint32_t, uint32_t id)
{
    // Create builds the bar once; any later call returns false without touching it.
    if (m_wndSizeList)
        return false;
    if (parent && parentWidget() != parent)
        setParent(parent);
    SetBarId(id);
    setWindowTitle(ResourceModule::LoadString(ShellStringId::ToolBarBitmap));
    AddCommandButton(m_router, Cmd::CaptureScreen);
    AddCommandButton(m_router, Cmd::CaptureOuterFrame);
    addSeparator();

    m_wndSizeList = new QComboBox(this);
    m_wndSizeList->setObjectName(QStringLiteral("BitmapSizeList"));
    SetControlId(m_wndSizeList, kListId);
    m_wndSizeList->setFixedWidth(kListWidth);
    m_wndSizeList->view()->setMaximumHeight(kDroppedHeight);
    m_wndSizeList->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One entry per command id from PictureZoom1 to PictureZoom3, so entry i stands for zoom i +
    // 1.
    for (uint32_t command = Cmd::PictureZoom1; command <= Cmd::PictureZoom3; ++command)
        m_wndSizeList->addItem(CommandTip(command));
    addWidget(m_wndSizeList);
    connect(m_wndSizeList, &QComboBox::activated, this, &CBitmapBar::OnSizePicked);
    connect(&m_router, &CommandRouter::updatePassDone, this, &CBitmapBar::OnUpdatePass);
    // The list shows the host's current zoom straight away, without waiting for the first pass.
    OnUpdatePass();
    return true;
}

// An index of -1 (no entry) is ignored; otherwise entry 0 sets zoom 1.
void CBitmapBar::OnSizePicked(int index)
{
    if (index >= 0)
        m_host.SetCaptureLCDBitmapSize(index + 1);
}

void CBitmapBar::OnUpdatePass()
{
    // The user is choosing: the list is left alone.
    if (!m_wndSizeList || m_wndSizeList->view()->isVisible())
        return;
    const int size = m_host.GetCaptureLCDBitmapSize();
    // An unchanged zoom leaves the list alone, so nothing is reset needlessly.
    if (size == m_wndSizeList->currentIndex() + 1)
        return;
    // A zoom of 4, or anything outside 1 to count, shows no selection.
    m_wndSizeList->setCurrentIndex(size >= 1 && size <= m_wndSizeList->count() ? size - 1 : -1);
}
