#include "RZDialogBar.h"

#include "AppMainWindow.h"
#include "AppMessage.h"
#include "BitmapResources.h"
#include "ControlId.h"
#include "DialogTemplates.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

// The content widget: paints the skin and reports its resizes to the bar, which snaps
// floating sizes there. Derived bars see its events first through OnContentEvent.
class CRZDialogBar::Content : public QWidget {
public:
    explicit Content(CRZDialogBar* bar) : QWidget(bar), m_bar(bar) {}
    // The bar's size: what the dock asks for, though docked it may get less.
    QSize sizeHint() const override
    {
        return m_bar && !m_bar->m_sizeCurrent.isEmpty() ? m_bar->m_sizeCurrent : QWidget::sizeHint();
    }
    // The bar's destructor cuts the link: Qt destroys the content after the bar's own
    // part is gone, and events on the way must not reach it.
    void Detach() { m_bar = nullptr; }

protected:
    bool event(QEvent* event) override
    {
        if (m_bar && m_bar->OnContentEvent(event))
            return true;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_bar)
            return;
        QPainter painter(this);
        m_bar->PaintContent(painter);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_bar)
            m_bar->ContentResized(event->oldSize(), event->size());
    }

private:
    CRZDialogBar* m_bar;
};

// The title area: a slim strip to drag the bar by, in the colour of the skin's edge.
class CRZDialogBar::TitleStrip : public QWidget {
public:
    static constexpr int kHeight = 5;
    explicit TitleStrip(CRZDialogBar* bar) : QWidget(bar), m_bar(bar) {}
    void Detach() { m_bar = nullptr; }
    QSize sizeHint() const override { return QSize(kHeight, kHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_bar)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), m_bar->EdgeColor());
    }

private:
    CRZDialogBar* m_bar;
};

// Holds the content. Docked in less room than the bar's size it shows scroll bars, so
// every key stays within reach; floating, the content follows the window (which snaps
// it) and no scroll bar shows.
class CRZDialogBar::Scroller : public QScrollArea {
public:
    explicit Scroller(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The keyboard stays with the calculator and the documents.
        setFocusPolicy(Qt::NoFocus);
        // The dock's background beside a content narrower than its column.
        viewport()->setAutoFillBackground(false);
    }
    // The content's own size: a scroll area would cap it at a few hundred pixels.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    void SetScrolling(bool scrolling)
    {
        const Qt::ScrollBarPolicy policy = scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        setHorizontalScrollBarPolicy(policy);
        setVerticalScrollBarPolicy(policy);
    }
};

CRZDialogBar::CRZDialogBar(QWidget* parent) : QDockWidget(parent)
{
    // Never closable: a bar the user closed could not be brought back.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_title = new TitleStrip(this);
    setTitleBarWidget(m_title);
    m_scroller = new Scroller(this);
    setWidget(m_scroller);
    connect(this, &QDockWidget::topLevelChanged, this, &CRZDialogBar::OnTopLevelChanged);
    connect(this, &QDockWidget::dockLocationChanged, this, [this] {
        if (m_content && !m_sizeCurrent.isEmpty() && !IsFloatingBar())
            LimitDockedSize();
    });
}

// The background is a value member; Qt frees the content and the title with the bar.
CRZDialogBar::~CRZDialogBar()
{
    if (m_content)
        m_content->Detach();
    m_title->Detach();
}

bool CRZDialogBar::CreateWithBitmaps(QWidget* parent, uint32_t templateId, uint32_t style, uint32_t ctrlId,
                                     const uint32_t* bitmapIds, int count, int initialIndex)
{
    if (count < 0 || count > kMaxBitmaps || (count > 0 && !bitmapIds))
        return false;

    auto* content = new Content(this);
    if (!DialogTemplates::Build(templateId, content)) {
        delete content;
        return false;
    }

    m_nCount = count;
    if (initialIndex >= 0 && initialIndex < count)
        m_nSizeIndex = initialIndex;
    for (int i = 0; i < count; ++i) {
        m_bitmapIds[i] = bitmapIds[i];
        m_bitmapSizes[i] = BitmapResources::Size(bitmapIds[i]);
    }
    for (int i = count; i < kMaxBitmaps; ++i) {
        m_bitmapIds[i] = 0;
        m_bitmapSizes[i] = QSize(0, 0);
    }
    m_background = QPixmap();
    m_backgroundTried = false;

    if (QWidget* old = m_scroller->takeWidget())
        old->deleteLater();
    m_content = content;
    m_scroller->setWidget(m_content);
    SetControlId(this, int(ctrlId));

    if (auto* mainWindow = qobject_cast<QMainWindow*>(parent)) {
        Qt::DockWidgetArea area = Qt::TopDockWidgetArea;
        if (style & CBRS_ALIGN_LEFT)
            area = Qt::LeftDockWidgetArea;
        else if (style & CBRS_ALIGN_RIGHT)
            area = Qt::RightDockWidgetArea;
        else if ((style & CBRS_ALIGN_BOTTOM) && !(style & CBRS_ALIGN_TOP))
            area = Qt::BottomDockWidgetArea;
        mainWindow->addDockWidget(area, this);
    } else if (parent != parentWidget()) {
        setParent(parent);
    }
    if (count > 0 && m_nSizeIndex < count)
        m_sizeCurrent = m_bitmapSizes[m_nSizeIndex];
    ApplyCurrentSize();
    return true;
}

int CRZDialogBar::GetBitmapSize(int index, bool height) const
{
    if (index < 0 || index >= m_nCount)
        return 0;
    return height ? m_bitmapSizes[index].height() : m_bitmapSizes[index].width();
}

bool CRZDialogBar::SetSizeIndex(int index)
{
    if (index < 0 || index >= m_nCount)
        return false;
    if (index == m_nSizeIndex)
        return true;
    m_nSizeIndex = index;
    m_sizeCurrent = m_bitmapSizes[index];
    ApplyCurrentSize();
    if (m_content)
        m_content->update();
    return true;
}

QSize CRZDialogBar::CalcDynamicLayout(int nLength, uint32_t mode)
{
    if (mode & (LM_VERTDOCK | LM_HORZDOCK | LM_MRUWIDTH | LM_COMMIT))
        return m_sizeCurrent;

    const bool lengthY = (mode & LM_LENGTHY) != 0;
    const int first = ScreenMetrics::Current().PrimaryScreenHeight() < kLargeScreenHeight ? 0 : 1;
    for (int i = first; i < m_nCount; ++i) {
        const int extent = lengthY ? m_bitmapSizes[i].height() : m_bitmapSizes[i].width();
        if (extent >= nLength) {
            m_nSizeIndex = i;
            m_sizeCurrent = m_bitmapSizes[i];
            m_bFreeSize = false;
            return m_sizeCurrent;
        }
    }
    if (m_bFixedSize)
        return m_sizeCurrent;

    // The free size keeps the proportions of bitmap 1; without it (fewer bitmaps, or one
    // that did not load) there is nothing to scale from.
    if (m_nCount < 2 || m_bitmapSizes[1].width() <= 0 || m_bitmapSizes[1].height() <= 0)
        return m_sizeCurrent;
    const float width1 = float(m_bitmapSizes[1].width());
    const float height1 = float(m_bitmapSizes[1].height());
    int width;
    int height;
    if (lengthY) {
        height = nLength;
        width = int(float(nLength) * (width1 / height1));
    } else {
        width = nLength;
        height = int((height1 / width1) * float(nLength));
    }
    width = width / kFreeSizeUnitWidth * kFreeSizeUnitWidth;
    height = height / kFreeSizeUnitHeight * kFreeSizeUnitHeight;
    m_bFreeSize = true;
    // A free size lies beyond the largest bitmap, which it is painted from, stretched.
    m_nSizeIndex = m_nCount - 1;
    m_sizeCurrent = QSize(width, height);
    return m_sizeCurrent;
}

QWidget* CRZDialogBar::GetContent() const
{
    return m_content;
}

QRect CRZDialogBar::VisibleContentRect() const
{
    if (!m_content)
        return {};
    const QRect view(m_content->mapFrom(m_scroller->viewport(), QPoint(0, 0)),
                     m_scroller->viewport()->size());
    return view.intersected(m_content->rect());
}

QWidget* CRZDialogBar::GetDlgItem(int id) const
{
    return FindChildByControlId(m_content, id);
}

void CRZDialogBar::SendMessageToChildren(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    if (m_content)
        SendAppMessageToChildren(m_content, id, wParam, lParam);
}

void CRZDialogBar::OnSize()
{
    if (m_nCount == 0)
        return;
    m_background = QPixmap();
    m_backgroundTried = false;
    if (m_nSizeIndex < 0 || m_nSizeIndex >= m_nCount || m_bitmapIds[m_nSizeIndex] == 0)
        return;
    LoadBackground();
    if (m_content)
        m_content->update();
    m_title->update();
}

void CRZDialogBar::OnMove(const QPoint& pos)
{
    QObject* mainWindow = AppMainWindow();
    const WPARAM wParam = m_bFreeSize ? WPARAM(m_sizeCurrent.width()) : WPARAM(m_nSizeIndex);
    const LPARAM lParam = m_bFreeSize ? LPARAM(m_sizeCurrent.height()) : 0;
    if (IsFloatingBar()) {
        if (!m_bFixedSize)
            SendAppMessage(mainWindow, WM_APP_LCD_BAR_SIZE, wParam, lParam);
        return;
    }
    const QWidget* parent = parentWidget();
    if (!parent || pos.y() < parent->height() - 4)
        return;
    // Docked at the very bottom: the frame re-docks the bars side by side.
    PostAppMessage(mainWindow, WM_APP_DOCK_BARS, 0, 0);
    if (!m_bFixedSize)
        SendAppMessage(mainWindow, WM_APP_LCD_BAR_SIZE, wParam, lParam);
}

bool CRZDialogBar::OnContentEvent(QEvent*)
{
    return false;
}

void CRZDialogBar::moveEvent(QMoveEvent* event)
{
    QDockWidget::moveEvent(event);
    if (isVisible())
        OnMove(event->pos());
}

void CRZDialogBar::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void CRZDialogBar::PaintContent(QPainter& painter)
{
    if (m_nCount == 0)
        return;
    EnsureBackground();
    if (m_background.isNull())
        return;
    if (m_bFreeSize)
        painter.drawPixmap(QRect(QPoint(0, 0), m_sizeCurrent), m_background);
    else
        painter.drawPixmap(0, 0, m_background);
}

void CRZDialogBar::ContentResized(const QSize& oldSize, const QSize& newSize)
{
    if (!m_applyingSize && !IsFloatingBar()) {
        // Docked, the content keeps the bar's size (in too little room it scrolls); a
        // wider column may widen it. The bar reports its size once for each size applied,
        // as a docked bar sees one size change, not one per layout pass.
        if (newSize != m_sizeCurrent || m_sizeReported)
            return;
    } else if (!m_applyingSize) {
        // Just taken out of its dock, the bar first shows the dock's size (a column may
        // be wider than the bar); its own size comes when it takes the floating state.
        if (!m_floatingSizeApplied)
            return;
        if (newSize != m_sizeCurrent) {
            // The user drags the floating bar: the dragged length is the new width, or
            // the new height when only the height changed.
            const bool heightOnly = oldSize.isValid() && oldSize.width() == newSize.width() &&
                                    oldSize.height() != newSize.height();
            CalcDynamicLayout(heightOnly ? newSize.height() : newSize.width(), heightOnly ? LM_LENGTHY : 0);
            ApplyCurrentSize();
        }
    }
    m_sizeReported = newSize == m_sizeCurrent;
    OnSize();
}

void CRZDialogBar::EnsureBackground()
{
    if (m_background.isNull() && !m_backgroundTried)
        LoadBackground();
}

void CRZDialogBar::LoadBackground()
{
    m_backgroundTried = true;
    if (m_nSizeIndex < 0 || m_nSizeIndex >= m_nCount || m_bitmapIds[m_nSizeIndex] == 0)
        return;
    m_background = BitmapResources::Load(m_bitmapIds[m_nSizeIndex]);
    if (!m_background.isNull())
        m_edgeColor = m_background.toImage().pixelColor(0, 0);
}

void CRZDialogBar::ApplyCurrentSize()
{
    if (!m_content || m_sizeCurrent.isEmpty())
        return;
    m_applyingSize = true;
    m_sizeReported = false;
    m_floatingSizeApplied = IsFloatingBar();
    m_scroller->SetScrolling(!IsFloatingBar());
    if (IsFloatingBar()) {
        m_content->setMinimumSize(1, 1);
        m_content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_scroller->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The window's own limits follow the content's only when the layout runs, which
        // Qt defers; the resize below (and a drag right after) need them now.
        if (layout())
            layout()->activate();
        const QSize frame = size() - m_scroller->size();
        resize(m_sizeCurrent + frame);
        m_content->resize(m_sizeCurrent);
    } else {
        // Docked, a bar larger than the room left is clipped and scrolls (the dock may give
        // it less than its size) rather than holding the main window larger than the
        // screen.
        m_content->setMinimumSize(m_sizeCurrent);
        LimitDockedSize();
        m_content->resize(m_sizeCurrent);
        m_content->updateGeometry();
        // The dock asks the scroller, whose size is the content's.
        m_scroller->updateGeometry();
    }
    m_applyingSize = false;
}

void CRZDialogBar::LimitDockedSize()
{
    // The scroller too: the dock shares its room out within the bars' limits, and a bar
    // that may grow would take room the other needs.
    m_content->setMaximumSize(DockedMaximumSize());
    m_scroller->setMaximumSize(DockedMaximumSize());
}

QSize CRZDialogBar::DockedMaximumSize() const
{
    // In a side dock it does not cap its column's width either: a wider bar in the same
    // column widens it, and this one paints its skin at its own size with the dock's
    // background beside it. (At the top or bottom the rows keep the bars' heights.)
    QSize maximum = m_sizeCurrent;
    const auto* mainWindow = qobject_cast<const QMainWindow*>(parentWidget());
    const Qt::DockWidgetArea area =
        mainWindow ? mainWindow->dockWidgetArea(const_cast<CRZDialogBar*>(this)) : Qt::NoDockWidgetArea;
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        maximum.setWidth(QWIDGETSIZE_MAX);
    return maximum;
}

void CRZDialogBar::OnTopLevelChanged(bool)
{
    ApplyCurrentSize();
}

bool CRZDialogBar::IsFloatingBar() const
{
    // A bar without a parent is a window of its own but was never docked anywhere.
    return isFloating() && parentWidget();
}

QColor CRZDialogBar::EdgeColor() const
{
    return m_edgeColor.isValid() ? m_edgeColor : QColor(0x40, 0x40, 0x48);
}
