/*
 * Checks the module-information calls on libraries loaded with dlopen: the name of the folder
 * holding a module, and the two version-record queries. Module owns one dlopen handle and closes
 * it on destruction. PlaceProbe copies the probe library to a chosen path under a temporary
 * folder, so folder names can be varied. FakeMessageBoxes collects the message boxes requested
 * while it lives, and BoxTexts turns them into texts to compare. Damaged records come as separate
 * modules whose paths are set by the build, and each flaw must produce exactly its listed box
 * texts.
 */
#include "FakeMessageBoxes.h"
#include "Parvel.h"
#include "ParvelInternal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer through a macro, Clang through __has_feature; either sets
// the same flag.
#define RZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZ_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef RZ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// The test program's own record, generated like every module's.
extern "C" const RzVersionInfo rz_version_info;

namespace {

// RTLD_NOW resolves every symbol at load, so a missing one fails dlopen here. RTLD_LOCAL keeps the
// module's symbols out of later global lookups.
struct Module {
    explicit Module(const QString& path) : handle(::dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~Module()
    {
        // A failed load leaves handle null, and nothing is closed then.
        if (handle)
            ::dlclose(handle);
    }
    // Copying is deleted so each handle is closed exactly once.
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    void* handle;
};

// The probe module copied to root + relative path.
QString PlaceProbe(const QTemporaryDir& root, const QString& relative)
{
    // The copy's result is not checked; a missing file shows up as a null handle in the caller's
    // assert.
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::copy(QStringLiteral(PARVEL_PROBE), path);
    return path;
}

QStringList BoxTexts(const FakeMessageBoxes& boxes)
{
    QStringList texts;
    for (const MessageBoxRequest& request : boxes.Requests()) {
        // Every requested box must carry code -1; the texts are what the tests compare.
        EXPECT_EQ(request.code, -1);
        texts << request.text;
    }
    return texts;
}

} // namespace

TEST(BelongingDirName, IsTheLastComponentOfTheModulesFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Case {
        const char* place;
        const char* expected;
    };
    // Only the last component of the folder counts, so "MyTool" and "apps" are returned whole. For
    // "Apps/Tool/libprobe.so", the module file is libprobe.so, so the folder is Tool.
    const Case cases[] = {
        {"Tool/Tool", "Tool"},
        {"MyTool/Tool", "MyTool"}, // the module's name inside an earlier folder name
        {"XTool/apps/Tool", "apps"},
        {"Apps/Tool/libprobe.so", "Tool"},
    };
    // One collector spans the whole loop, so any box from any case fails the final check.
    FakeMessageBoxes boxes;
    for (const Case& c : cases) {
        Module module(PlaceProbe(root, QString::fromLatin1(c.place)));
        ASSERT_TRUE(module.handle) << ::dlerror();
        char out[64] = {};
        EXPECT_TRUE(get_belonging_dir_name(module.handle, sizeof(out), out)) << c.place;
        EXPECT_STREQ(out, c.expected) << c.place;
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST(BelongingDirName, NeedsRoomForTheNameAndItsEnd)
{
    QTemporaryDir root;
    Module module(PlaceProbe(root, QStringLiteral("Tool/Tool")));
    ASSERT_TRUE(module.handle);
    FakeMessageBoxes boxes;
    // "Tool" needs five bytes with its end, so a size of 4 fails and 5 succeeds.
    char out[8] = "unset";
    EXPECT_FALSE(get_belonging_dir_name(module.handle, 4, out));
    EXPECT_TRUE(get_belonging_dir_name(module.handle, 5, out));
    EXPECT_STREQ(out, "Tool");
    EXPECT_FALSE(get_belonging_dir_name(module.handle, 0, out));
    EXPECT_FALSE(get_belonging_dir_name(module.handle, 5, nullptr));
    EXPECT_TRUE(boxes.Requests().empty()) << "bad arguments and a short buffer show nothing";
}

TEST(BelongingDirName, MainProgramAndRootFolder)
{
    char out[256];
    ASSERT_TRUE(get_belonging_dir_name(nullptr, sizeof(out), out));
    EXPECT_STREQ(out, "bin"); // the test programs live in <build>/tests/bin
    // The path form: a module directly in the root folder gives an empty name.
    EXPECT_EQ(Parvel::BelongingFolderName("/Tool"), "");
    EXPECT_EQ(Parvel::BelongingFolderName("/a/Tool"), "a");
}

TEST(VersionRecord, AnswersFromTheGeneratedRecord)
{
    Module module(QStringLiteral(PARVEL_PROBE));
    ASSERT_TRUE(module.handle);
    FakeMessageBoxes boxes;

    VS_FIXEDFILEINFO info{};
    ASSERT_TRUE(get_resource_version_fixedfileinfo(module.handle, &info));
    // The fixed part carries this signature value. File version MS holds the major version in its
    // high 16 bits and the minor version in its low ones.
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwFileVersionMS, (uint32_t(PROJECT_VERSION_MAJOR) << 16) | PROJECT_VERSION_MINOR);
    EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);

    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"CompanyName", "QELVO"},
        {"ProductName", "Tavrin"},
        {"FileDescription", "Parvel probe module"},
        {"InternalName", "parvel_probe"},
        {"OriginalFilename", "libparvel_probe.so"},
    };
    for (const Case& c : cases) {
        char out[64] = {};
        EXPECT_TRUE(get_resource_version_string(module.handle, c.key, sizeof(out), out)) << c.key;
        EXPECT_STREQ(out, c.value);
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST(VersionRecord, ValueMustBeShorterThanTheBuffer)
{
    Module module(QStringLiteral(PARVEL_PROBE));
    FakeMessageBoxes boxes;
    char out[16] = {};
    EXPECT_TRUE(get_resource_version_string(module.handle, "ProductName", 7, out)); // "Tavrin" + end
    EXPECT_STREQ(out, "Tavrin");
    EXPECT_TRUE(boxes.Requests().empty());
    // One byte short of the value, or a key the record lacks, each fails and requests one box,
    // unlike the successful call above.
    EXPECT_FALSE(get_resource_version_string(module.handle, "ProductName", 6, out));
    EXPECT_FALSE(get_resource_version_string(module.handle, "NoSuchValue", sizeof(out), out));
    EXPECT_EQ(BoxTexts(boxes), (QStringList{"Parvel(848)", "Parvel(848)"}));
}

TEST(VersionRecord, MainProgramHasItsOwnRecord)
{
    char out[64] = {};
    ASSERT_TRUE(get_resource_version_string(nullptr, "InternalName", sizeof(out), out));
    EXPECT_STREQ(out, "parvel_tests");
}

TEST(VersionRecord, FlawsShowTheirPlaces)
{
    struct Case {
        const char* module;
        QStringList fixedBoxes;
        QStringList stringBoxes;
    };
    // Each module carries one flaw. An empty list of expected boxes means that call must succeed;
    // otherwise it must fail with exactly those texts in that order.
    const Case cases[] = {
        // The module's dependency (the launch library) has a record; it is not this one's.
        {PARVEL_RECORD_NO_RECORD, {"Parvel(752)"}, {"Parvel(826)"}},
        {PARVEL_RECORD_HEADER, {"Parvel(927)", "Parvel(752)"}, {"Parvel(927)", "Parvel(826)"}},
        {PARVEL_RECORD_NO_FIXED_PART, {"Parvel(759)"}, {}},
        {PARVEL_RECORD_SIGNATURE, {"Parvel(765)"}, {}},
        {PARVEL_RECORD_NO_TRANSLATION, {}, {"Parvel(833)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        Module module(QString::fromUtf8(c.module));
        ASSERT_TRUE(module.handle) << ::dlerror();
        char out[64] = {};
        VS_FIXEDFILEINFO info{};
        {
            // A separate collector per call keeps the fixed-part boxes and the string boxes apart.
            FakeMessageBoxes boxes;
            EXPECT_EQ(get_resource_version_fixedfileinfo(module.handle, &info), c.fixedBoxes.isEmpty());
            EXPECT_EQ(BoxTexts(boxes), c.fixedBoxes);
        }
        {
            FakeMessageBoxes boxes;
            EXPECT_EQ(get_resource_version_string(module.handle, "ProductName", sizeof(out), out),
                      c.stringBoxes.isEmpty());
            EXPECT_EQ(BoxTexts(boxes), c.stringBoxes);
        }
    }
}

// Every module defines the record under the same name. Loading one must leave the
// program's record and the memory behind it as they were: a module whose record bound to
// the program's would have the sanitizer mark the bytes behind the program's record as
// its own padding, turning the program's neighbouring objects unreadable and tripping
// the sanitizer's checks when the next module loads.
TEST(VersionRecord, LoadedModuleLeavesTheProgramsRecordAlone)
{
#ifdef RZ_ADDRESS_SANITIZER
    const char* begin = reinterpret_cast<const char*>(&rz_version_info);
    // The offsets from the record's start that the sanitizer holds unreadable.
    const auto marks = [begin] {
        std::vector<size_t> poisoned;
        // Twice the record's size is scanned, covering the record and the bytes that follow it,
        // where a wrongly sized neighbour's padding marks would fall.
        for (size_t i = 0; i < 2 * sizeof(RzVersionInfo); ++i) {
            if (__asan_address_is_poisoned(begin + i))
                poisoned.push_back(i);
        }
        return poisoned;
    };
    const std::vector<size_t> before = marks();
    Module module(QString::fromUtf8(PARVEL_RECORD_HEADER));
    ASSERT_TRUE(module.handle) << ::dlerror();
    EXPECT_EQ(marks(), before);
#else
    GTEST_SKIP() << "only the address sanitizer watches the records";
#endif
}

TEST(VersionRecord, BadArgumentsShowNothing)
{
    FakeMessageBoxes boxes;
    char out[8];
    // A null handle stands for the main program. A null info, a null key, a size of 0 or a null
    // buffer each give false, and no box is requested.
    EXPECT_FALSE(get_resource_version_fixedfileinfo(nullptr, nullptr));
    EXPECT_FALSE(get_resource_version_string(nullptr, nullptr, sizeof(out), out));
    EXPECT_FALSE(get_resource_version_string(nullptr, "ProductName", 0, out));
    EXPECT_FALSE(get_resource_version_string(nullptr, "ProductName", sizeof(out), nullptr));
    EXPECT_TRUE(boxes.Requests().empty());
}
