/*
 * Helpers for the shell tests: reading the calculator's answer off a grab of its screen,
 * collecting what the engine was asked, and the fixture's set-up and tear-down. A grab goes
 * through SampleDots, then ReadTextLines, then AnswerLine. InputSince reads the engine's call log
 * from a mark taken earlier with EngineMark. StartEngine needs the frame that MakeFrame made.
 * Settle pumps events until the engine and the message queue are both quiet, and ClickKey and
 * StartEngine rely on it. The log sink and the log readers share m_log under m_logLock.
 */
#include "ShellTestSupport.h"

#include "ControlId.h"
#include "messages/EnglishTexts.h"
#include "Glyphs.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "mainframe/RZKeyDialogBar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace shell {

std::vector<std::vector<bool>> SampleDots(const QImage& screen)
{
    std::vector<std::vector<bool>> dots(64, std::vector<bool>(128, false));
    // A null grab gives all-false dots, so every cell is blank.
    if (screen.isNull())
        return dots;
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The middle of the dot's square at any scale.
            const int px = (2 * x + 1) * image.width() / 256;
            // With a 384-pixel-wide grab (scale 3), dot x=0 samples px = 1*384/256 = 1, and x=127
            // samples 255*384/256 = 382: each is the middle of its 3-pixel square.
            const int py = (2 * y + 1) * image.height() / 128;
            // Alpha is masked off, so only RGB 0 counts as a dot.
            dots[size_t(y)][size_t(x)] = (image.pixel(px, py) & 0xFFFFFF) == 0;
        }
    }
    return dots;
}

QStringList ReadTextLines(const std::vector<std::vector<bool>>& dots)
{
    QStringList lines;
    for (int line = 0; line < 7; ++line) {
        QString text;
        for (int col = 0; col < 21; ++col) {
            std::array<uint8_t, 7> cell{};
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (dots[size_t(line * 8 + r)][size_t(col * 6 + c)])
                        cell[size_t(r)] |= uint8_t(1u << (4 - c));
            QChar found = QLatin1Char('?');
            // Only printable ASCII is tried, and the first glyph that matches wins.
            for (char32_t ch = 0x20; ch < 0x7F; ++ch) {
                const auto* glyph = jorn::TextGlyph(ch);
                if (glyph && *glyph == cell) {
                    found = QChar(char16_t(ch));
                    break;
                }
            }
            text += found;
        }
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines.append(text);
    }
    return lines;
}

QString AnswerLine(const QStringList& lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString trimmed = lines[i].trimmed();
        bool number = false;
        trimmed.toDouble(&number);
        if (number)
            return trimmed;
    }
    return {};
}

size_t EngineMark()
{
    return jorn::control::Calls().size();
}

EngineInput InputSince(size_t mark)
{
    EngineInput input;
    const auto calls = jorn::control::Calls();
    for (size_t i = mark; i < calls.size(); ++i) {
        const auto& call = calls[i];
        // Calls other than resident-task requests, and blocks shorter than 8 bytes, are ignored.
        if (call.operation != jorn::control::Operation::RequestResidentTask || call.block.size() < 8)
            continue;
        if (call.taskId == JRAI_TASK_KEY && call.block[0] == JRAI_KEY_PRESS) {
            // A nonzero byte 6 is a press at row byte 4, column byte 5. Zero counts as a release.
            if (call.block[6])
                input.presses.emplace_back(call.block[4], call.block[5]);
            else
                ++input.releases;
        } else if (call.taskId == JRAI_TASK_DIRECTKEY) {
            // The character is little-endian in bytes 0 and 1.
            input.characters.push_back(uint16_t(call.block[0] | (call.block[1] << 8)));
        }
    }
    return input;
}

void ShellTest::SetUp()
{
    jorn::control::Reset();
    ASSERT_TRUE(m_settings.IsValid());
    // The log is caught in memory: the program folder is shared by parallel tests.
    m_logOwner = std::make_unique<AppDebugLogOwner>();
    CpxDebugLog::SetDebuggerSink([this](std::string_view line) {
        std::lock_guard lock(m_logLock);
        m_log.emplace_back(line);
    });
    AppDebugLog().SetTarget(LOGTARGET_DEBUGGER);
    // All bits are set in both flags, so every category reaches the sink.
    AppDebugLog().SetReadFlag(0xFFFFFFFFu);
    AppDebugLog().SetWriteFlag(0xFFFFFFFFu);
    m_settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
    InstallEnglishTexts();
    m_app = std::make_unique<CRZ608App>();
    m_app->SetModel(QStringLiteral("Lumbra"), QStringLiteral("Lumbra"));
    m_app->SetInitialized(true);
    m_data = m_settings.Root() + QStringLiteral("/EmulatorData");
    // The engine data is copied into the temporary home, so StartEngine can rewrite the project
    // there with faults.
    ASSERT_TRUE(CopyTree(QStringLiteral(RZ_PROGRAM_DIR) + QStringLiteral("/Lumbra/EmulatorData"), m_data));
    ASSERT_TRUE(WriteStandInProject(m_data + QStringLiteral("/TM214.dlp")));
}

void ShellTest::TearDown()
{
    // Documents close while their windows exist, without questions.
    if (m_app)
        m_app->CloseAllDocuments();
    // Deferred deletions from closing the documents are delivered before the frame's OnDestroy
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_frame)
        m_frame->OnDestroy();
    if (m_app) {
        m_app->GetStateDiagram().Stop();
        // Messages of the ended emulator are let go while their receiver still exists.
        QCoreApplication::sendPostedEvents();
    }
    // The frame goes before the application, because it was built on the application's state
    // diagram and parameters.
    m_frame.reset();
    m_app.reset();
    jorn::control::Reset();
    // The sink is cleared before the log owner goes, so no line is appended afterwards.
    CpxDebugLog::SetDebuggerSink({});
    m_logOwner.reset();
}

CMainFrame& ShellTest::MakeFrame(bool create)
{
    m_frame = std::make_unique<CMainFrame>(&m_app->GetStateDiagram(), &m_app->GetAppParams());
    auto timers = std::make_unique<FakeTimerHost>();
    // The frame owns the host, and m_timers only stays usable while m_frame holds it.
    m_timers = timers.get();
    m_frame->SetTimerHost(std::move(timers));
    if (create) {
        EXPECT_EQ(m_frame->OnCreate(), 0);
        // Document templates are registered only after OnCreate succeeds.
        m_app->RegisterDocumentTemplates();
    }
    return *m_frame;
}

QString ShellTest::KeyLogFile(const QString& name) const
{
    const QString path = m_settings.Root() + QLatin1Char('/') + name;
    // Removing the file first lets QFile::copy succeed, since it does not overwrite an existing
    // file.
    QFile::remove(path);
    // The document tests' fixture; the source folder comes from the build, since
    // __FILE__ may be relative to wherever the compiler ran.
    const QString fixture = QStringLiteral(RZ_SOURCE_DIR "/tests/documents/fixtures/windows_style.v1k");
    EXPECT_TRUE(QFile::copy(fixture, path));
    // The copy is made writable even if the fixture in the source tree is read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

uint32_t ShellTest::StartEngine(const std::string& faults)
{
    // The faults go into the project before Start reads it.
    if (!faults.empty())
        WriteStandInProject(m_data + QStringLiteral("/TM214.dlp"), {}, faults);
    const auto ids = CStateDiagram::TaskIds(m_frame->WindowId());
    const uint32_t result = m_app->GetStateDiagram().Start(ids, m_data + QStringLiteral("/TM214.dlp"));
    EXPECT_TRUE(Settle()) << "the engine's start did not settle within the bound";
    return result;
}

bool ShellTest::Settle(int boundMs)
{
    int quiet = 0;
    return PumpUntil(
        [&] {
            const uint64_t before = m_messages.Delivered();
            // WaitIdle(0) polls without blocking. A busy engine resets the count of quiet rounds.
            if (!jorn::control::WaitIdle(0)) {
                quiet = 0;
                return false;
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (!jorn::control::WaitIdle(0) || m_messages.Delivered() != before) {
                quiet = 0;
                return false;
            }
            // The first quiet round returns false and the second returns true, so any busy round
            // in between starts the count again.
            return ++quiet >= 2;
        },
        boundMs);
}

CRZKey* ShellTest::KeyButton(int controlId) const
{
    // Without a frame of the test's own, the application's main frame from InitInstance is used.
    CMainFrame* frame = m_frame ? m_frame.get() : m_app->GetMainFrame();
    if (!frame || !frame->KeyBar())
        return nullptr;
    return qobject_cast<CRZKey*>(FindChildByControlId(frame->KeyBar(), controlId));
}

void ShellTest::ClickKey(int controlId)
{
    CRZKey* key = KeyButton(controlId);
    ASSERT_NE(key, nullptr) << controlId;
    // The press and the release both land on the key's centre.
    const QPoint middle = key->rect().center();
    QTest::mousePress(key, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(key, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(Settle()) << "the click on key " << controlId << " did not settle within the bound";
}

QImage ShellTest::GrabScreen() const
{
    CMainFrame* frame = m_frame ? m_frame.get() : m_app->GetMainFrame();
    QWidget* control = frame ? frame->GetLCDFrame()->Control() : nullptr;
    return control ? control->grab().toImage() : QImage();
}

QString ShellTest::ScreenAnswer() const
{
    return AnswerLine(ReadTextLines(SampleDots(GrabScreen())));
}

std::vector<std::string> ShellTest::LogLines() const
{
    std::lock_guard lock(m_logLock);
    // A copy is returned, so the caller can read it while the sink keeps appending.
    return m_log;
}

bool ShellTest::LogContains(const std::string& text) const
{
    std::lock_guard lock(m_logLock);
    for (const std::string& line : m_log)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace shell
