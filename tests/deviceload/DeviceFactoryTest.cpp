#include "mainframe/DeviceFactory.h"
#include "FakeRecord.h"
#include "ProgramFolder.h"
#include "RZDevice.h"
#include "TempSettings.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether the library at that path is loaded now; the probe's own reference is dropped.
bool IsLoaded(const QString& path)
{
    void* handle = ::dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// The record of a loaded fake plug-in; null when it is not loaded.
FakeRecord* RecordOf(const QString& path)
{
    void* handle = ::dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto record = reinterpret_cast<FakeDeviceRecordFunction>(::dlsym(handle, "FakeDeviceRecord"));
    ::dlclose(handle); // still held by the factory
    return record ? record() : nullptr;
}

// Collects the debug log's lines while it lives, with the frame category readable.
class LogCapture {
public:
    LogCapture()
    {
        AppDebugLog().SetReadFlag(LOGFLAG_FRAME);
        AppDebugLog().SetTarget(LOGTARGET_DEBUGGER);
        CpxDebugLog::SetDebuggerSink([this](std::string_view line) {
            std::lock_guard lock(m_lock);
            m_lines.emplace_back(line);
        });
    }
    ~LogCapture() { CpxDebugLog::SetDebuggerSink({}); }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    AppDebugLogOwner m_owner;
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

class DeviceLoading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(settings.IsValid()); }

    // Copies a fake plug-in into the program folder under the given relative name and
    // returns its absolute path.
    QString Place(const char* fake, const QString& relative)
    {
        const QString path = settings.ProgramFolderPath() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(fake), path)) << path.toStdString();
        return path;
    }

    TempSettings settings;
};

} // namespace

TEST_F(DeviceLoading, BindsTheFirstAcceptedCandidateInNameOrder)
{
    const QString major2 = Place(FAKE_A_MAJOR2, "Model/a_major2.so");
    const QString noDelete = Place(FAKE_B_NO_DELETE, "Model/b_no_delete.so");
    const QString noMinor = Place(FAKE_C_NO_MINOR, "Model/c_no_minor.so");
    const QString valid = Place(FAKE_D_VALID, "Model/d_valid.so");
    const QString later = Place(FAKE_D_VALID, "Model/e_valid_too.so");
    Place(FAKE_D_VALID, "Model/f_not_a_plugin.so.1");
    LogCapture log;

    CDeviceFactory factory;
    ASSERT_TRUE(factory.FindDevice("Model"));
    // A refused candidate stays loaded, as every module once opened, and is never called:
    // one that lacks an export not even for its version, one of another version for that
    // alone.
    for (const auto& [rejected, versionAsked] : {std::pair{major2, 1}, {noDelete, 0}, {noMinor, 0}}) {
        const FakeRecord* record = RecordOf(rejected);
        ASSERT_NE(record, nullptr) << rejected.toStdString();
        EXPECT_EQ(record->majorAsked, versionAsked) << rejected.toStdString();
        EXPECT_EQ(record->created, 0) << rejected.toStdString();
    }
    EXPECT_TRUE(IsLoaded(valid));
    EXPECT_FALSE(IsLoaded(later)) << "the search ends at the first accepted one";
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Skin dll [Model/d_valid.so]\n"});

    // Binding another candidate lets go of the first: devices come from the new one.
    ASSERT_TRUE(factory.LoadDevice("Model/e_valid_too.so"));
    CRZDevice* device = factory.CreateDevice(0, 0, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(RecordOf(later)->created, 1);
    EXPECT_EQ(RecordOf(valid)->created, 0);
    factory.DeleteDevice(device);
    EXPECT_EQ(RecordOf(later)->deleted, 1);
    EXPECT_EQ(factory.GetPluginFolder(), QFileInfo(later).absolutePath());
}

TEST_F(DeviceLoading, TheModelFolderIsAFolderOfTheProgramFolder)
{
    struct Case {
        const char* modelFolder;
        const char* bound; // relative to the program folder
    };
    // An empty model folder searches the program folder itself; a leading colon is part
    // of a folder's name, never one of Qt's resources.
    const Case cases[] = {{"", "libdevice.so"}, {":Model", ":Model/libdevice.so"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelFolder);
        const QString path = Place(FAKE_D_VALID, QString::fromUtf8(c.bound));
        LogCapture log;
        CDeviceFactory factory;
        ASSERT_TRUE(factory.FindDevice(QString::fromUtf8(c.modelFolder)));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Skin dll [" + std::string(c.bound) + "]\n"});
        EXPECT_EQ(factory.GetPluginFolder(), QFileInfo(path).absolutePath());
    }
}

TEST_F(DeviceLoading, NothingToBindGivesFalse)
{
    Place(FAKE_D_VALID, "Model/libdevice.so.1");
    QFile readme(settings.ProgramFolderPath() + "Model/readme.txt");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    Place(FAKE_A_MAJOR2, "Model/old.so");
    CDeviceFactory factory;
    EXPECT_FALSE(factory.FindDevice("Model"));
    EXPECT_FALSE(factory.FindDevice("Missing"));
    EXPECT_EQ(factory.CreateDevice(1, 2, 3), nullptr);
    factory.DeleteDevice(nullptr);
}

TEST_F(DeviceLoading, LoadsOnlyInsideTheProgramFolder)
{
    TempSettings elsewhere(QStringLiteral("Elsewhere"));
    const QString outside = elsewhere.ProgramFolderPath() + "libplanted.so";
    QFile::copy(QString::fromUtf8(FAKE_D_VALID), outside);
    SetProgramFolderOverride(settings.ProgramFolderPath());

    CDeviceFactory factory;
    EXPECT_FALSE(factory.FindDevice("../Elsewhere"));
    EXPECT_FALSE(factory.FindDevice(elsewhere.ProgramFolderPath()));
    EXPECT_FALSE(factory.LoadDevice("../Elsewhere/libplanted.so"));
    EXPECT_FALSE(factory.LoadDevice(outside.toUtf8().constData()));
    EXPECT_FALSE(factory.LoadDevice("libplanted.so")) << "never through the library search";
    EXPECT_FALSE(factory.LoadDevice(nullptr));
    EXPECT_FALSE(IsLoaded(outside));
}

TEST_F(DeviceLoading, CreatesWithTheLogValuesAndTearsDownInOrder)
{
    const QString path = Place(FAKE_D_VALID, "Model/libdevice.so");
    {
        CDeviceFactory factory;
        ASSERT_TRUE(factory.FindDevice("Model"));
        CRZDevice* device = factory.CreateDevice(0x11, 0x22, 0x33);
        ASSERT_NE(device, nullptr);
        FakeRecord* record = RecordOf(path);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->writeFlags, 0x11u);
        EXPECT_EQ(record->readFlags, 0x22u);
        EXPECT_EQ(record->targets, 0x33u);
        EXPECT_STREQ(device->GetModelName(), "Fake");

        factory.DeleteDevice(device);
        EXPECT_EQ(record->deleted, 1) << "the plug-in frees its object";
    }
    // The plug-in stays loaded, as every module once opened; nothing more is asked of it.
    ASSERT_NE(RecordOf(path), nullptr);
    EXPECT_EQ(RecordOf(path)->created, 1);
    EXPECT_EQ(RecordOf(path)->deleted, 1);
}

TEST_F(DeviceLoading, PluginThatMakesNoDeviceGivesNull)
{
    const QString path = Place(FAKE_E_NULL_CREATE, "Model/libdevice.so");
    CDeviceFactory factory;
    ASSERT_TRUE(factory.FindDevice("Model"));
    EXPECT_EQ(factory.CreateDevice(1, 2, 3), nullptr);
    ASSERT_NE(RecordOf(path), nullptr);
    EXPECT_EQ(RecordOf(path)->created, 1);
}

TEST_F(DeviceLoading, RealPluginComesThroughTheModelList)
{
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR));
    CRZ608App app;
    std::vector<CalcModelEntry> list;
    QString listPath;
    ASSERT_TRUE(app.ReadModelList(list, listPath));
    ASSERT_FALSE(list.empty());

    CDeviceFactory factory;
    ASSERT_TRUE(factory.FindDevice(list.front().strPath));
    CRZDevice* device = factory.CreateDevice(0, 0, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetModelName(), "Lumbra");
    factory.DeleteDevice(device);
}
