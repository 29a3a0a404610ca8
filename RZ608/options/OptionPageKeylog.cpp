/*
 * Edits the key-log options and writes them back to the saved parameters only when the page was
 * accepted. The constructor copies the saved values into member fields and builds the controls.
 * OnInitDialog puts those fields into the controls. OnOK reads the controls back into the fields
 * and sets m_bOK, and the destructor then writes the fields into m_SaveParams. The pause time
 * travels as a PauseTime::Selection of two list indexes, split from and joined into the
 * half-second setting by PauseTime. Picking a minutes entry refills the seconds list, and the
 * pause check box enables or disables both time lists.
 */
#include "OptionPageKeylog.h"

#include "ControlId.h"
#include "settings/RZ608_Params.h"
#include "ResourceModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// Eleven entries, 0 to 10, so a minutes list index equals its number of minutes; PauseTime uses
// the same upper bound of 10.
constexpr int kMaxMinutes = 10;
// The labels without an id, in reading order.
constexpr uint32_t kLabelMinutes = kFirstUnnamedLabel;
constexpr uint32_t kLabelSecondsElapse = kFirstUnnamedLabel + 1;
constexpr uint32_t kLabelInterval = kFirstUnnamedLabel + 2;
constexpr uint32_t kLabelSeconds = kFirstUnnamedLabel + 3;
} // namespace

// The seconds list starts empty; FillSeconds fills it in OnInitDialog, once the minutes are known.
COptionPageKeylog::COptionPageKeylog(CRZ608_Params* params, QWidget* parent)
    : COptionPage(kDialogId, params, parent), m_pCurrentKey(new QCheckBox(Text(IDC_CURRENT_KEY), this)),
      m_pNextKey(new QCheckBox(Text(IDC_NEXT_KEY), this)),
      m_pPauseRelease(new QCheckBox(Text(IDC_PAUSE_RELEASE), this)), m_pMinutes(MakeList(IDC_MINUTES, 0)),
      m_pSeconds(MakeList(IDC_SECONDS, 0)), m_pInterval(MakeList(IDC_INTERVAL, kIntervals))
{
    SetId(m_pCurrentKey, IDC_CURRENT_KEY);
    SetId(m_pNextKey, IDC_NEXT_KEY);
    SetId(m_pPauseRelease, IDC_PAUSE_RELEASE);
    for (int minutes = 0; minutes <= kMaxMinutes; ++minutes)
        m_pMinutes->addItem(QString::number(minutes));
    // No minutes entry is selected until OnInitDialog sets one from m_time.
    m_pMinutes->setCurrentIndex(-1);
    // Without parameters, every field keeps its default of 0.
    if (m_pParams) {
        const CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
        m_nDisplayCurrentKey = saved.m_nDisplayCurrentKey;
        m_nDisplayNextKey = saved.m_nDisplayNextKey;
        m_nPauseAutoRelease = saved.m_nPauseAutoRelease;
        // For example, a setting of 150 half seconds is 75 s and becomes minutes 1 with seconds
        // index 1, which is "10" in the 0-to-50 list.
        m_time = PauseTime::SplitPauseTime(saved.m_nPauseAutoReleaseTime);
        m_nPlayingInterval = saved.m_nPlayingInterval;
    }
    // activated fires only on a user's pick, so the setCurrentIndex calls in OnInitDialog do not
    // refill the seconds list.
    connect(m_pMinutes, &QComboBox::activated, this, &COptionPageKeylog::OnSelchangeMinutes);
    connect(m_pPauseRelease, &QCheckBox::clicked, this, &COptionPageKeylog::OnPauseRelease);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pCurrentKey, 0, 0, 1, 2);
    layout->addWidget(m_pNextKey, 1, 0, 1, 2);
    auto* pause = new QHBoxLayout;
    pause->addWidget(m_pPauseRelease);
    pause->addWidget(m_pMinutes);
    pause->addWidget(MakeLabel(kLabelMinutes));
    pause->addWidget(m_pSeconds);
    pause->addWidget(MakeLabel(kLabelSecondsElapse));
    pause->addStretch();
    layout->addLayout(pause, 2, 0, 1, 2);
    auto* interval = new QHBoxLayout;
    interval->addWidget(MakeLabel(kLabelInterval));
    interval->addWidget(m_pInterval);
    interval->addWidget(MakeLabel(kLabelSeconds));
    interval->addStretch();
    layout->addLayout(interval, 3, 0, 1, 2);
    // The empty fifth row takes the spare height, which keeps the controls at the top of the page.
    layout->setRowStretch(4, 1);
}

COptionPageKeylog::~COptionPageKeylog()
{
    // A cancelled page, or one without parameters, leaves the saved values untouched.
    if (!m_bOK || !m_pParams)
        return;
    CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
    saved.m_nDisplayCurrentKey = m_nDisplayCurrentKey;
    saved.m_nDisplayNextKey = m_nDisplayNextKey;
    saved.m_nPauseAutoRelease = m_nPauseAutoRelease;
    saved.m_nPauseAutoReleaseTime = PauseTime::JoinPauseTime(m_time);
    // An interval of -1 (nothing selected) keeps the previously saved interval.
    if (m_nPlayingInterval >= 0 && m_nPlayingInterval < kIntervals)
        saved.m_nPlayingInterval = m_nPlayingInterval;
}

void COptionPageKeylog::OnInitDialog()
{
    m_pCurrentKey->setChecked(m_nDisplayCurrentKey != 0);
    m_pNextKey->setChecked(m_nDisplayNextKey != 0);
    m_pPauseRelease->setChecked(m_nPauseAutoRelease != 0);
    m_pMinutes->setCurrentIndex(m_time.minutes);
    // The seconds list must be rebuilt for these minutes before its index means anything.
    FillSeconds(m_time.minutes, m_time.secondsIndex);
    // An interval outside 0 to kIntervals - 1 shows no selection rather than a wrong one.
    m_pInterval->setCurrentIndex(
        m_nPlayingInterval >= 0 && m_nPlayingInterval < kIntervals ? m_nPlayingInterval : -1);
    EnableTimeLists(m_nPauseAutoRelease != 0);
}

void COptionPageKeylog::FillSeconds(int minutes, int index)
{
    m_pSeconds->clear();
    for (int seconds : PauseTime::SecondsListFor(minutes))
        m_pSeconds->addItem(QString::number(seconds));
    m_pSeconds->setCurrentIndex(index);
}

void COptionPageKeylog::OnSelchangeMinutes()
{
    // Example: going from 2 minutes (6 entries, "0" selected) to 0 minutes (5 entries) remaps
    // index 0 to -1, which is clamped to 0, so "10" is shown.
    const int minutes = m_pMinutes->currentIndex();
    const int count = m_pSeconds->count();
    const int toCount = int(PauseTime::SecondsListFor(minutes).size());
    // The lists for 1 to 9 minutes are identical, so the current seconds pick stays as it is.
    if (count == toCount)
        return;
    FillSeconds(minutes, PauseTime::RemapSecondsIndex(count, toCount, m_pSeconds->currentIndex()));
}

void COptionPageKeylog::OnPauseRelease()
{
    EnableTimeLists(m_pPauseRelease->isChecked());
}

void COptionPageKeylog::EnableTimeLists(bool enable)
{
    m_pMinutes->setEnabled(enable);
    m_pSeconds->setEnabled(enable);
}

void COptionPageKeylog::OnOK()
{
    // Setting this flag is what makes the destructor write the fields back.
    m_bOK = true;
    m_nDisplayCurrentKey = m_pCurrentKey->isChecked() ? 1 : 0;
    m_nDisplayNextKey = m_pNextKey->isChecked() ? 1 : 0;
    m_nPauseAutoRelease = m_pPauseRelease->isChecked() ? 1 : 0;
    // An index of -1 for no selection is clamped to a valid entry by JoinPauseTime when the page
    // is saved.
    m_time = {m_pMinutes->currentIndex(), m_pSeconds->currentIndex()};
    // This stays -1 when nothing is selected; the destructor then skips the interval.
    m_nPlayingInterval = m_pInterval->currentIndex();
}
