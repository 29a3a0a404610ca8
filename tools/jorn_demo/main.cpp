// jorn_demo --data DIR [--keys "2,+,3,EXE"] [--png FILE] [--scale N] [--first-start]
//
// A minimal host: runs the engine on the emulator data in DIR (filled from the installed
// data when it holds no project file), presses the named keys, prints the screen and Ans,
// and ends the emulator with saving, so the next run continues where this one stopped.
#include "HandleTable.h"
#include "InfoRam.h"
#include "JornAppIF.h"
#include "JornControl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>

namespace {

// Key names for --keys, looked up after trimming and upper-casing; each value packs the key-matrix
// row in its high nibble and the column in its low nibble, so "2" (0x63) is sent as row 6, column
// 3.
const std::map<QString, uint8_t> kKeyNames = {
    {"0", 0x72},    {"1", 0x73},    {"2", 0x63},    {"3", 0x53},    {"4", 0x74},     {"5", 0x64},
    {"6", 0x54},    {"7", 0x75},    {"8", 0x65},    {"9", 0x55},    {".", 0x62},     {"EXP", 0x52},
    {"(-)", 0x42},  {"EXE", 0x32},  {"+", 0x43},    {"-", 0x33},    {"*", 0x44},     {"/", 0x34},
    {"^", 0x58},    {"X2", 0x68},   {"(", 0x56},    {")", 0x46},    {"COMMA", 0x36}, {"STO", 0x26},
    {"SIN", 0x47},  {"COS", 0x37},  {"TAN", 0x27},  {"LOG", 0x67},  {"LN", 0x57},    {"XTT", 0x77},
    {"AC", 0x11},   {"DEL", 0x45},  {"MENU", 0x49}, {"EXIT", 0x48}, {"SHIFT", 0x79}, {"ALPHA", 0x78},
    {"OPTN", 0x69}, {"VARS", 0x59}, {"UP", 0x29},   {"DOWN", 0x38}, {"LEFT", 0x39},  {"RIGHT", 0x28},
    {"F1", 0x7A},   {"F2", 0x6A},   {"F3", 0x5A},   {"F4", 0x4A},   {"F5", 0x3A},    {"F6", 0x2A},
};

// Set by --first-start and read by OnTask at the first boot.
bool g_firstStart = false;
// The emulator handle viewed as bytes and indexed with the INFORAM_ offsets; main sets it before
// any resident task is created, and OnTask relies on that.
uint8_t* g_infoRam = nullptr;

// Emulator notice callback: only engine errors are reported, on standard error, and every notice
// is answered with 0.
uint32_t OnEmulator(uint32_t notice, JRAI_NOTICE_BLOCK* block, void*)
{
    if (notice == JRAI_NOTICE_EMULATOR_ERROR)
        std::fprintf(stderr, "engine error: cause %d, error %d (%s)\n", block->jnbEmulatorError.jneeCause,
                     block->jnbEmulatorError.jneeError, block->jnbEmulatorError.jneeInfo);
    return 0;
}

// Resident task callback for every task id that main registers.
uint32_t OnTask(uint32_t notice, JRAI_NOTICE_BLOCK* block, void*)
{
    const int32_t task = block->jnbCommon.jncVal1;
    // On the check task's busy notice while the boot flag is still 0, the first-start flag is set
    // if asked and the boot flag raised; after that the flag reads 1, so later busy notices skip
    // this block.
    if (task == JRAI_TASK_CHECK && notice == JRAI_NOTICE_BUSY && g_infoRam[INFORAM_bootinfo_BootFlag] == 0) {
        if (g_firstStart)
            g_infoRam[INFORAM_FirstStart_flag] = 1;
        g_infoRam[INFORAM_bootinfo_BootFlag] = 1;
    }
    // No clipboard and no dialogs here: data requests are cancelled.
    const bool dataTask = task == JRAI_TASK_GETCOPYDATA || task == JRAI_TASK_SETCOPYDATA ||
                          task == JRAI_TASK_GETSPREADSDATA || task == JRAI_TASK_SETSPREADSDATA ||
                          task == JRAI_TASK_GETSDCARDPATH;
    if (dataTask) {
        // The request is answered with an empty buffer of length 0, and the task is told it
        // failed: the SD-card path as a bad parameter, the clipboard and spreadsheet data as
        // cancelled.
        uint8_t none[256] = {};
        JRAI_RequestResidentTask(uint32_t(task), none, 0);
        return task == JRAI_TASK_GETSDCARDPATH ? JRAI_RESULT_BAD_PARAMETER : JRAI_RESULT_CANCEL;
    }
    return 0;
}

// Copies each installed file whose relative path is missing under data, creating folders as
// needed; files already there are kept, so a state saved by an earlier run survives. Returns false
// at the first copy that fails.
bool FillFromInstalled(const QString& data)
{
    const QString installed = QStringLiteral(JORN_DEMO_INSTALLED_DATA);
    QDirIterator it(installed, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = data + source.mid(installed.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::exists(target) && !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Prints the command line and gives exit code 2.
int Usage()
{
    std::fprintf(
        stderr,
        "usage: jorn_demo --data DIR [--keys \"2,+,3,EXE\"] [--png FILE] [--scale N] [--first-start]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString data, keys, png;
    int scale = 1;
    const QStringList args = app.arguments();
    // An option that needs a value but comes last, and any unknown argument, ends in the usage
    // text. --scale is clamped to 1..8, so an unreadable number (0) becomes 1.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--data" && i + 1 < args.size())
            data = args[++i];
        else if (a == "--keys" && i + 1 < args.size())
            keys = args[++i];
        else if (a == "--png" && i + 1 < args.size())
            png = args[++i];
        else if (a == "--scale" && i + 1 < args.size())
            scale = std::clamp(args[++i].toInt(), 1, 8);
        else if (a == "--first-start")
            g_firstStart = true;
        else
            return Usage();
    }
    if (data.isEmpty())
        return Usage();
    // Made absolute so the project path handed to the engine does not depend on the working
    // folder.
    data = QDir(data).absolutePath();
    if (!FillFromInstalled(data)) {
        std::fprintf(stderr, "cannot fill %s from the installed data\n", qPrintable(data));
        return 1;
    }

    JRAI_HANDLE handle = nullptr;
    const QByteArray project = (data + "/TM214.dlp").toUtf8();
    if (JRAI_CreateEmulator("", project.constData(), OnEmulator, nullptr, &handle, JRAI_ENGINE_CONSTANT, 0) !=
        0)
        return 1;
    g_infoRam = static_cast<uint8_t*>(handle);
    // The resident tasks are registered before the key task is started and before the listed tasks
    // are armed with an empty buffer.
    for (uint32_t id : {2u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        JRAI_CreateResidentTask(id, OnTask, nullptr);
    JRAI_KEY_REQUEST key{};
    key.command = JRAI_KEY_START;
    JRAI_RequestResidentTask(JRAI_TASK_KEY, &key, 0);
    uint8_t arm[256] = {};
    for (uint32_t id : {14u, 6u, 8u, 9u, 12u, 13u, 15u})
        JRAI_RequestResidentTask(id, arm, 0);
    // Gives the engine up to 10 s to finish booting before any key is pressed.
    jorn::control::WaitIdle(10000);

    // Each key is sent as a press followed by a release with row, column and press reset to 0.
    // Unknown names are reported and skipped, and empty items between commas are dropped.
    for (const QString& name : keys.split(',', Qt::SkipEmptyParts)) {
        const auto it = kKeyNames.find(name.trimmed().toUpper());
        if (it == kKeyNames.end()) {
            std::fprintf(stderr, "unknown key %s\n", qPrintable(name));
            continue;
        }
        key.command = JRAI_KEY_PRESS;
        key.row = it->second >> 4;
        key.column = it->second & 0xF;
        key.press = 1;
        JRAI_RequestResidentTask(JRAI_TASK_KEY, &key, 0);
        key.row = key.column = key.press = 0;
        JRAI_RequestResidentTask(JRAI_TASK_KEY, &key, 0);
    }
    jorn::control::WaitIdle(10000);

    // Printed after a second wait for idle, so the screen and Ans show the effect of the last key.
    std::printf("%s\n", qPrintable(jorn::control::ScreenText()));
    std::printf("Ans: %s\n", qPrintable(jorn::control::AnsText()));

    int result = 0;
    if (!png.isEmpty()) {
        // The image is 128×64 pixels times the scale, e.g. 384×192 at --scale 3; the painter and
        // its handle live in the inner scope, so both are gone before the image is saved.
        QImage image(128 * scale, 64 * scale, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            ScopedPainterHandle dc(&painter);
            JRAI_DISPLAY_REQUEST paint{};
            paint.command = JRAI_DISPLAY_PAINT;
            paint.width = 128 * scale;
            paint.height = 64 * scale;
            paint.dc = dc.Id();
            if (JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &paint, 0) != 0)
                result = 1;
        }
        if (!image.save(png, "PNG"))
            result = 1;
    }
    // The emulator is ended with saving even when painting failed, so the data folder keeps this
    // run's state; any failing step makes the exit code 1.
    if (JRAI_TerminateEmulatorEx(handle, JRAI_TERMINATE_SAVE) != 0)
        result = 1;
    return result;
}
