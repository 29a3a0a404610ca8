// The user's instance folder, which holds the single-instance lock and the hand-over
// socket: where it is, and the folders that are refused because someone else could have
// put a lock or a socket there first.
#include "InstanceFolder.h"
#include "ScopedVariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any user but the one running the tests; it needs no account.
constexpr uid_t kOtherUser = 4242;

mode_t ModeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// A runtime folder and a temporary folder as a session has them, in a folder of their own
// inside base.
struct Scene {
    explicit Scene(const QString& base) : root(base + QStringLiteral("/scene-XXXXXX"))
    {
        runtime = Make(root.filePath(QStringLiteral("runtime")), 0700);
        temp = Make(root.filePath(QStringLiteral("tmp")), 01777);
    }
    static QString Make(const QString& path, mode_t mode)
    {
        ::mkdir(QFile::encodeName(path).constData(), 0700);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    QString Fallback() const { return temp + QStringLiteral("/QELVO-") + QString::number(::geteuid()); }
    static void Chown(const QString& path, uid_t uid)
    {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
    }

    QTemporaryDir root;
    QString runtime;
    QString temp;
};

enum class Where { Runtime, Fallback, Refused };

struct Case {
    const char* name;
    // Unset XDG_RUNTIME_DIR instead of pointing it at the scene's runtime folder.
    bool noRuntime;
    std::function<void(Scene&)> arrange;
    Where expected;
};

void RunCases(std::span<const Case> cases)
{
    const QString base = QDir::tempPath();
    ScopedVariable xdg("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    for (const Case& c : cases) {
        Scene scene(base);
        ASSERT_TRUE(scene.root.isValid());
        tmpdir.Set(scene.temp);
        if (c.noRuntime)
            xdg.Unset();
        else
            xdg.Set(scene.runtime);
        if (c.arrange)
            c.arrange(scene);
        QString reason;
        const QString path = InstanceFolder::Path(&reason);
        switch (c.expected) {
        case Where::Runtime:
            EXPECT_EQ(path, scene.runtime + QStringLiteral("/QELVO")) << c.name;
            break;
        case Where::Fallback:
            EXPECT_EQ(path, scene.Fallback()) << c.name;
            break;
        case Where::Refused:
            EXPECT_TRUE(path.isEmpty()) << c.name << ": " << path.toStdString();
            EXPECT_FALSE(reason.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(ModeOf(path), mode_t(S_IFDIR | 0700)) << c.name;
        EXPECT_TRUE(InstanceFolder::IsPrivate(path, ::geteuid())) << c.name;
        EXPECT_EQ(InstanceFolder::Location(), path) << c.name;
    }
}

TEST(InstanceFolder, IsMadeInAPrivateRuntimeFolderElseInTheTemporaryFolderAndRefusedWhenOthersCouldUseIt)
{
    const Case cases[] = {
        {"a private runtime folder", false, {}, Where::Runtime},
        {"no runtime folder", true, {}, Where::Fallback},
        {"a runtime folder others may enter", false,
         [](Scene& s) { ::chmod(QFile::encodeName(s.runtime).constData(), 0755); }, Where::Fallback},
        {"a runtime folder that is a link to a private one", false,
         [](Scene& s) {
             const QString link = s.root.filePath(QStringLiteral("link"));
             ASSERT_TRUE(QFile::link(s.runtime, link));
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
         },
         Where::Fallback},
        {"a relative runtime folder", false, [](Scene&) { qputenv("XDG_RUNTIME_DIR", "runtime"); },
         Where::Fallback},
        {"the folder there already, the user's alone", true,
         [](Scene& s) { ::mkdir(QFile::encodeName(s.Fallback()).constData(), 0700); }, Where::Fallback},
        {"the folder there already, open to others", true, [](Scene& s) { Scene::Make(s.Fallback(), 0777); },
         Where::Refused},
        {"a link in the folder's place", true,
         [](Scene& s) { ASSERT_TRUE(QFile::link(s.runtime, s.Fallback())); }, Where::Refused},
        {"a file in the folder's place", true,
         [](Scene& s) {
             QFile file(s.Fallback());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         Where::Refused},
        {"a temporary folder where others may rename what it holds", true,
         [](Scene& s) { ::chmod(QFile::encodeName(s.temp).constData(), 0777); }, Where::Refused},
    };
    RunCases(cases);

    // A folder that was refused is left as it was found.
    Scene scene(QDir::tempPath());
    ScopedVariable xdg("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    xdg.Unset();
    tmpdir.Set(scene.temp);
    Scene::Make(scene.Fallback(), 0755);
    EXPECT_TRUE(InstanceFolder::Path().isEmpty());
    EXPECT_EQ(ModeOf(scene.Fallback()), mode_t(S_IFDIR | 0755));
}

TEST(InstanceFolder, FoldersOfAnotherUserAreNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user takes root";
    const Case cases[] = {
        {"the runtime folder is another user's", false, [](Scene& s) { Scene::Chown(s.runtime, kOtherUser); },
         Where::Fallback},
        {"the folder there already is another user's", true,
         [](Scene& s) {
             Scene::Make(s.Fallback(), 0700);
             Scene::Chown(s.Fallback(), kOtherUser);
         },
         Where::Refused},
        {"the temporary folder is another user's", true, [](Scene& s) { Scene::Chown(s.temp, kOtherUser); },
         Where::Refused},
    };
    RunCases(cases);
}

} // namespace
