/*
 * Builds the edit bar's three buttons and three combos, then keeps the combos in step with the
 * host. The router's update passes, MDI activation and focus changes each queue a single
 * OnUpdateCmdUI, which enables the combos and pulls the view's face and size with a KLN_GETFORMAT
 * notice. Leaving the face or size combo sends the chosen value back as KLN_SETFORMAT, always
 * through the nearest KeyLogBarOwner ancestor. Sizes travel as twips, 20 to a point, and m_nTwips
 * keeps the last size shown for when the typed one is unusable. The face list is gathered into
 * m_arFontDescs, sorted and deduplicated, then handed to the face combo to own.
 */
#include "CKeyLogBar.h"

#include "CFontComboBox.h"
#include "CSubLogComboBox.h"
#include "CTestKeyLogDoc.h"
#include "CommandRouter.h"
#include "ControlId.h"
#include "DecimalText.h"
#include "KeyLogHost.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <climits>
#include <string>

namespace {

// Combo widths in average character widths of the application font.
constexpr int kFontComboChars = 48;
constexpr int kSizeComboChars = 10;
constexpr int kRecordComboChars = 30;
// Longest text each combo's field accepts.
constexpr int kFontNameLimit = 32;
constexpr int kSizeTextLimit = 4;
constexpr int kRecordNameLimit = 20;
// Pixel height the open list aims for; divided by the row height it gives the visible item count.
constexpr int kListHeight = 200;
// Face names of this length or more are not sent to the view.
constexpr qsizetype kMaxSentFaceLength = 32;
// Character-set codes as stored in CKeyLogFontDesc::m_nCharSet.
constexpr uint8_t kCharSetLatin = 0;
constexpr uint8_t kCharSetAny = 1;
constexpr uint8_t kCharSetSymbol = 2;
constexpr uint8_t kCharSetJapanese = 128;
// Pitch codes as stored in CKeyLogFontDesc::m_nPitchAndFamily.
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
// Offered in the size list only for scalable faces.
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// ASCII digits only, so the size text is read the same under any locale.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "Nimbus Sans [urw]": Qt names the foundry of a family that several foundries make.
QString WithoutFoundry(const QString& family)
{
    if (!family.endsWith(u']'))
        return family;
    const qsizetype bracket = family.lastIndexOf(QStringLiteral(" ["));
    // A name that ends in ']' but has no " [" after its first character is kept whole.
    return bracket > 0 ? family.left(bracket) : family;
}

} // namespace

CKeyLogBar::CKeyLogBar(QWidget* parent)
    : CRZToolBar(Cmd::ViewKeyLogBar, ResourceModule::LoadString(ShellStringId::ToolBarKeyLog), parent)
{
    // Measured once; later changes of the application font do not resize the combos.
    const QFontMetrics metrics(QApplication::font());
    // At least 1, so no combo width comes out as zero.
    m_nAveCharWidth = std::max(1, metrics.averageCharWidth());
    m_nCharHeight = metrics.height();
}

CKeyLogBar::~CKeyLogBar()
{
    // The combos go with the tool bar's children, after this: nothing may reach back.
    disconnect(qApp, nullptr, this, nullptr);
    // Clearing each combo's bar pointer stops its key handling and list open and close from
    // calling into the bar.
    for (CKeyLogComboBox* combo : {static_cast<CKeyLogComboBox*>(m_wndFontCombo), m_wndSizeCombo,
                                   static_cast<CKeyLogComboBox*>(m_wndRecordCombo)}) {
        if (combo)
            combo->SetBar(nullptr);
    }
    // OnUpdateCmdUI and OnFocusChanged test m_wndFontCombo and return early once it is null.
    m_wndFontCombo = nullptr;
    m_wndSizeCombo = nullptr;
    m_wndRecordCombo = nullptr;
}

bool CKeyLogBar::Create(QWidget* parent, uint32_t /*style*/, uint32_t id)
{
    if (parent != parentWidget())
        setParent(parent);
    SetControlId(this, int(id));
    setObjectName(QStringLiteral("ToolBar%1").arg(id));
    setWindowTitle(ResourceModule::LoadString(ShellStringId::ToolBarKeyLog));
    // The router must be a direct child of the parent.
    CommandRouter* router =
        parent ? parent->findChild<CommandRouter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // An existing face combo means Create already ran; returning here keeps the buttons and combos
    // from being added twice. The name and title set above still apply.
    if (!router || m_wndFontCombo)
        return false;
    for (uint32_t command : {Cmd::KeyLogAdd, Cmd::KeyLogDelete, Cmd::InsertPause})
        AddCommandButton(*router, command);

    m_wndFontCombo = new CFontComboBox(this);
    // MeasureItem raises this to at least 15 pixels.
    m_wndFontCombo->SetItemHeight(m_nCharHeight);
    m_wndSizeCombo = new CKeyLogComboBox(this);
    m_wndRecordCombo = new CSubLogComboBox(this);
    const struct {
        CKeyLogComboBox* combo;
        uint32_t id;
        int chars;
        int limit;
    } combos[] = {
        {m_wndFontCombo, kFontComboId, kFontComboChars, kFontNameLimit},
        {m_wndSizeCombo, kSizeComboId, kSizeComboChars, kSizeTextLimit},
        {m_wndRecordCombo, kRecordComboId, kRecordComboChars, kRecordNameLimit},
    };
    // The same 15-pixel floor as the face items; with a height of 16, 200 / 16 gives 12 visible
    // items.
    const int rowHeight = std::max({m_nCharHeight, 15, 1});
    for (const auto& c : combos) {
        c.combo->SetBar(this);
        SetControlId(c.combo, int(c.id));
        c.combo->setObjectName(QStringLiteral("Combo%1").arg(c.id));
        // With an average width of 7, the face combo is 48 × 7 = 336 pixels wide.
        c.combo->setFixedWidth(c.chars * m_nAveCharWidth);
        c.combo->lineEdit()->setMaxLength(c.limit);
        c.combo->setMaxVisibleItems(std::max(1, kListHeight / rowHeight));
        // Disabled until the first update decides.
        c.combo->setEnabled(false);
        addSeparator();
        addWidget(c.combo);
    }
    // The face list is built once, here.
    FillFontList();

    // Router passes, subwindow activation and focus changes all funnel into the one queued update.
    connect(router, &CommandRouter::updatePassDone, this, &CKeyLogBar::ScheduleUpdateCmdUI);
    if (KeyLogHost* host = KeyLogHostOf(); host && host->GetMdiArea())
        connect(host->GetMdiArea(), &QMdiArea::subWindowActivated, this, &CKeyLogBar::ScheduleUpdateCmdUI);
    connect(qApp, &QApplication::focusChanged, this, &CKeyLogBar::OnFocusChanged);
    ScheduleUpdateCmdUI();
    return true;
}

// ---- notices ------------------------------------------------------------------------------------

KeyLogBarOwner* CKeyLogBar::Owner() const
{
    // Searched on every notice, so a new parent is followed.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* owner = dynamic_cast<KeyLogBarOwner*>(widget))
            return owner;
    }
    return nullptr;
}

LRESULT CKeyLogBar::NotifyOwner(int32_t code)
{
    KeyLogBarOwner* owner = Owner();
    // Without an owner the notice is dropped and 0 returned.
    return owner ? owner->OnEditBarNotify(code, nullptr) : 0;
}

LRESULT CKeyLogBar::NotifyFormat(CharFormat& format)
{
    // The size is set before sending so the owner can check which struct it received.
    format.cbSize = CharFormat::kSize;
    KeyLogBarOwner* owner = Owner();
    return owner ? owner->OnEditBarNotify(int32_t(KLN_SETFORMAT), &format) : 0;
}

// ---- state --------------------------------------------------------------------------------------

void CKeyLogBar::ScheduleUpdateCmdUI()
{
    // Requests arriving before the queued call runs merge into it.
    if (m_bUpdateQueued)
        return;
    m_bUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the update runs, so a request made during OnUpdateCmdUI
            // queues a fresh one.
            m_bUpdateQueued = false;
            OnUpdateCmdUI();
        },
        Qt::QueuedConnection);
}

void CKeyLogBar::OnUpdateCmdUI()
{
    // No combos before Create or after the destructor.
    if (!m_wndFontCombo)
        return;
    // Only a main window that is the key-log host counts.
    KeyLogHost* host = KeyLogHostOf();
    // All four conditions must hold; with no host the combos are disabled.
    const bool enable = host && host->IsKeyLogViewActive() && host->IsEditorMode() && !host->IsPlaying();
    for (QWidget* combo : {static_cast<QWidget*>(m_wndFontCombo), static_cast<QWidget*>(m_wndSizeCombo),
                           static_cast<QWidget*>(m_wndRecordCombo)})
        combo->setEnabled(enable);
    // The face and size combos are not overwritten while the user is editing them; focus in the
    // record combo does not block this.
    if (enable && !m_wndFontCombo->HasFocus() && !m_wndSizeCombo->HasFocus())
        SyncFromView();
}

void CKeyLogBar::SyncFromView()
{
    CharFormat format;
    format.cbSize = CharFormat::kSize;
    if (KeyLogBarOwner* owner = Owner())
        owner->OnEditBarNotify(int32_t(KLN_GETFORMAT), &format);
    // Without both a face and its character set the face combo is emptied.
    if ((format.dwMask & CFM_FACE) && (format.dwMask & CFM_CHARSET))
        m_wndFontCombo->MatchFont(format.FaceName(), format.bCharSet);
    else
        m_wndFontCombo->SetText(QString(), false);
    // No size gives -1, which FormatSize turns into an empty field.
    const int twips = (format.dwMask & CFM_SIZE) ? format.yHeight : -1;
    // The text is only rewritten when it reads as a different size: "10" and "10.0" both give 200.
    if (twips != GetSizeTwips())
        m_wndSizeCombo->SetText(FormatSize(twips), true);
    // Kept for FillSizeList to fall back on.
    m_nTwips = twips;
}

void CKeyLogBar::OnFocusChanged(QWidget* old, QWidget* now)
{
    if (!m_wndFontCombo)
        return;
    CKeyLogComboBox* combos[] = {m_wndFontCombo, m_wndSizeCombo, m_wndRecordCombo};
    // The combo that loses the focus hears of it before the one that gains it.
    for (CKeyLogComboBox* combo : combos) {
        // A move within one combo, such as from its field to its open list, counts as neither
        // losing nor gaining.
        if (combo->HasFocus(old) && !combo->HasFocus(now)) {
            if (combo == m_wndFontCombo)
                OnFontKillFocus();
            else if (combo == m_wndSizeCombo)
                OnSizeKillFocus();
            else
                OnRecordKillFocus();
        }
    }
    for (CKeyLogComboBox* combo : combos) {
        // Only the face and size combos announce NM_SETFOCUS.
        if (combo != m_wndRecordCombo && !combo->HasFocus(old) && combo->HasFocus(now))
            OnComboSetFocus();
    }
    ScheduleUpdateCmdUI();
}

// ---- sizes --------------------------------------------------------------------------------------

int CKeyLogBar::GetSizeTwips() const
{
    // No size combo reads as no text.
    return m_wndSizeCombo ? GetSizeTwips(m_wndSizeCombo->GetText()) : -1;
}

int CKeyLogBar::GetSizeTwips(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
    };
    skipBlanks();
    // Blanks only count as no text.
    if (i == n)
        return -1;
    bool negative = false;
    // A single sign only: "--1" fails below as non-digit text.
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    std::string whole;
    std::string fraction;
    while (i < n && IsDigit(text[i]))
        whole += char(text[i++].unicode());
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && IsDigit(text[j]))
            fraction += char(text[j++].unicode());
        // A lone "." is not consumed, so "." leaves no digits and gives -2; "5." is accepted as 5.
        if (!whole.empty() || !fraction.empty())
            i = j;
    }
    // "+", "e5" or ".e1" carry no digits.
    if (whole.empty() && fraction.empty())
        return -2;
    // An exponent counts only with a digit; a bare "e" is left over.
    std::string exponent;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string digits;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            digits += char(text[j++].unicode());
        const qsizetype first = j;
        while (j < n && IsDigit(text[j]))
            digits += char(text[j++].unicode());
        // "2e" or "2e+" leaves i at the 'e', so the trailing check below gives -2.
        if (j > first) {
            exponent = digits;
            i = j;
        }
    }
    skipBlanks();
    // Anything left over fails, so "12pt" gives -2.
    if (i != n)
        return -2;
    // Syntax is checked first: "-5" gives 0 but "-abc" gives -2.
    if (negative)
        return 0;

    // ".5" becomes "0.5" and "+3e1" becomes "3e1"; the exponent keeps its own sign.
    const std::string number = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction) +
                               (exponent.empty() ? "" : "e" + exponent);
    // A number beyond a double reads as infinity, the largest size, or as 0.
    double value = 0;
    if (!ReadDecimal(number, value))
        return -2;
    const double twips = value * 20.0;
    // "1e10" points gives 2e11 twips, capped at INT_MAX.
    if (twips >= double(INT_MAX))
        return INT_MAX;
    // Truncated: "10.04" is 200.8 twips and gives 200.
    return int(twips);
}

QString CKeyLogBar::FormatSize(int twips)
{
    // Both -1 and -2 give an empty field.
    if (twips < 0)
        return {};
    // Rounds to the nearest half point, half up: 205 and 210 give 21 ("10.5"), 204 gives 20
    // ("10"). The 64-bit sum cannot overflow at INT_MAX.
    const int64_t halfPoints = (int64_t(twips) + 5) / 10;
    return halfPoints % 2 != 0 ? QString::number(halfPoints / 2) + QStringLiteral(".5")
                               : QString::number(halfPoints / 2);
}

void CKeyLogBar::FillSizeList()
{
    // Exact match ignoring case; no match gives -1 and so a null face.
    const int index = m_wndFontCombo->findText(m_wndFontCombo->GetText(), Qt::MatchFixedString);
    const CKeyLogFontDesc* face = m_wndFontCombo->Descriptor(index);
    int twips = GetSizeTwips();
    // Non-number, negative, below 1 point or above 1638 points falls back to the last size shown;
    // -1 (empty) stays.
    if (twips == -2 || (twips >= 0 && twips < kMinTwips) || twips > kMaxTwips)
        twips = m_nTwips;
    m_wndSizeCombo->clear();
    // Unknown or non-scalable faces get an empty list.
    if (face && QFontDatabase::isScalable(face->m_strName)) {
        for (int points : kStandardSizes)
            m_wndSizeCombo->addItem(QString::number(points));
    }
    // Compared after clearing, so the field ends with the kept size whatever the clear left in it.
    if (twips != GetSizeTwips())
        m_wndSizeCombo->SetText(FormatSize(twips), true);
    m_nTwips = twips;
}

// ---- faces --------------------------------------------------------------------------------------

void CKeyLogBar::AddFont(const QString& family)
{
    // The shown name loses its foundry, but the database is asked about the full family.
    const QString name = WithoutFoundry(family);
    if (name.isEmpty() || name.startsWith(u'@') || !QFontDatabase::isScalable(family))
        return;
    auto font = std::make_unique<CKeyLogFontDesc>();
    font->m_strName = name;
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    font->m_strScript = systems.isEmpty() ? QString() : QFontDatabase::writingSystemName(systems.first());
    // First match wins in this order: a family with both Japanese and Latin gets 128.
    if (systems.contains(QFontDatabase::Symbol))
        font->m_nCharSet = kCharSetSymbol;
    else if (systems.contains(QFontDatabase::Japanese))
        font->m_nCharSet = kCharSetJapanese;
    else if (systems.contains(QFontDatabase::Latin))
        font->m_nCharSet = kCharSetLatin;
    else
        font->m_nCharSet = kCharSetAny;
    font->m_nPitchAndFamily = QFontDatabase::isFixedPitch(family) ? kFixedPitch : kVariablePitch;
    // Only smoothly scalable families get the outline mark in the list.
    font->m_dwFlags = QFontDatabase::isSmoothlyScalable(family) ? FONTDESC_TRUETYPE : 0;
    m_arFontDescs.push_back(std::move(font));
}

void CKeyLogBar::FillFontList()
{
    // The shown text is restored once the list is rebuilt.
    const QString shown = m_wndFontCombo->GetText();
    // Empties the combo and frees its descriptors before the new ones are gathered.
    m_wndFontCombo->SetFonts({});
    m_arFontDescs.clear();
    for (const QString& family : QFontDatabase::families())
        AddFont(family);
    // Sorted without regard to case, the spellings of one name next to each other; of a
    // face that several foundries make, the first stays.
    std::stable_sort(m_arFontDescs.begin(), m_arFontDescs.end(), [](const auto& a, const auto& b) {
        // Case-folded order first, then exact order for ties, so "Arial" and "arial" sit together
        // in a fixed order; the stable sort keeps the database order of identical names.
        const int folded = QString::compare(a->m_strName, b->m_strName, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a->m_strName < b->m_strName;
    });
    // The comparison is case-sensitive, so "Arial" and "arial" both survive.
    m_arFontDescs.erase(
        std::unique(m_arFontDescs.begin(), m_arFontDescs.end(),
                    [](const auto& a, const auto& b) { return a->m_strName == b->m_strName; }),
        m_arFontDescs.end());
    m_wndFontCombo->SetFonts(std::move(m_arFontDescs));
    // Leaves the moved-from vector empty.
    m_arFontDescs.clear();
    // A prefix match: "Cour" selects the first face beginning with it.
    m_wndFontCombo->SetText(shown, false);
}

void CKeyLogBar::OnFontKillFocus()
{
    // The focus notice goes out before any format.
    NotifyOwner(NM_KILLFOCUS);
    // Reapplying the text with a prefix match completes a typed "cour" to the first face starting
    // with it.
    m_wndFontCombo->SetText(m_wndFontCombo->GetText(), false);
    const QString text = m_wndFontCombo->GetText();
    if (text.isEmpty())
        return;
    CharFormat format;
    format.dwMask = CFM_FACE | CFM_CHARSET;
    const int index = m_wndFontCombo->findText(text, Qt::MatchFixedString);
    // A listed face sends its own character set and pitch; any other text is sent with character
    // set any and pitch 0.
    if (const CKeyLogFontDesc* font = m_wndFontCombo->Descriptor(index)) {
        if (font->m_strName.size() >= kMaxSentFaceLength)
            return;
        format.SetFaceName(font->m_strName);
        format.bCharSet = font->m_nCharSet;
        format.bPitchAndFamily = font->m_nPitchAndFamily;
    } else {
        if (text.size() >= kMaxSentFaceLength)
            return;
        format.SetFaceName(text);
        format.bCharSet = kCharSetAny;
        format.bPitchAndFamily = 0;
    }
    NotifyFormat(format);
}

void CKeyLogBar::OnSizeKillFocus()
{
    NotifyOwner(NM_KILLFOCUS);
    const int twips = GetSizeTwips();
    // Empty (-1), junk (-2), negative (0) and out-of-range sizes send nothing: "0.5" is 10 twips
    // and is dropped.
    if (twips < kMinTwips || twips > kMaxTwips)
        return;
    CharFormat format;
    format.dwMask = CFM_SIZE;
    format.yHeight = twips;
    NotifyFormat(format);
}

void CKeyLogBar::OnComboSetFocus()
{
    NotifyOwner(NM_SETFOCUS);
}

void CKeyLogBar::OnComboCloseUp()
{
    NotifyOwner(NM_RETURN);
}

// ---- records ------------------------------------------------------------------------------------

void CKeyLogBar::OnRecordDropDown()
{
    // With no item selected, the index GetCurrentRecord reports stands in.
    int selected = m_wndRecordCombo->currentIndex();
    if (selected < 0)
        selected = m_wndRecordCombo->GetCurrentRecord(nullptr);
    m_wndRecordCombo->Fill(nullptr);
    // Restored after Fill when still below the count; -1 leaves no item selected.
    if (selected < m_wndRecordCombo->count())
        m_wndRecordCombo->setCurrentIndex(selected);
}

void CKeyLogBar::OnRecordCloseUp()
{
    const int selected = m_wndRecordCombo->currentIndex();
    // Closing without a selection changes nothing.
    if (selected < 0)
        return;
    if (KeyLogHost* host = KeyLogHostOf()) {
        // The item's index is the record index; NM_RETURN goes out whenever a host exists, even
        // without an active key log.
        if (CTestKeyLogDoc* document = host->GetActiveKeyLogDoc())
            document->SelectRecord(selected);
        NotifyOwner(NM_RETURN);
    }
}

void CKeyLogBar::OnRecordKillFocus()
{
    // A name typed but not committed goes.
    const int selected = m_wndRecordCombo->currentIndex();
    // The typed text is dropped by reselecting the current record's item.
    const int record = selected >= 0 ? selected : m_wndRecordCombo->GetCurrentRecord(nullptr);
    if (record < m_wndRecordCombo->count())
        m_wndRecordCombo->setCurrentIndex(record);
}

// ---- what the combos report ---------------------------------------------------------------------

void CKeyLogBar::OnDropDown(CKeyLogComboBox* combo)
{
    // Refilled on every opening so the sizes match the current face.
    if (combo == m_wndSizeCombo)
        FillSizeList();
    else if (combo == m_wndRecordCombo)
        OnRecordDropDown();
}

void CKeyLogBar::OnCloseUp(CKeyLogComboBox* combo)
{
    if (combo == m_wndRecordCombo)
        OnRecordCloseUp();
    else
        OnComboCloseUp();
}

void CKeyLogBar::OnComboEnter(CKeyLogComboBox* combo)
{
    // The record combo commits its typed name itself; the others hand the focus back to the view.
    if (combo == m_wndRecordCombo)
        combo->OnCommit();
    else
        NotifyOwner(NM_RETURN);
}

void CKeyLogBar::FocusNextCombo(CKeyLogComboBox* combo)
{
    CKeyLogComboBox* order[] = {m_wndFontCombo, m_wndSizeCombo, m_wndRecordCombo};
    const auto at = std::find(std::begin(order), std::end(order), combo);
    if (at == std::end(order))
        return;
    // Wraps from the record combo back to the face combo.
    CKeyLogComboBox* next = at + 1 == std::end(order) ? order[0] : *(at + 1);
    next->setFocus(Qt::TabFocusReason);
}
