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
#include <vector>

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
            EXPECT_EQ(path, scene.Fallback()) << c.name << reason.toStdString();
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
    const auto mode = [](mode_t bits, QString Scene::*folder) {
        return [bits, folder](Scene& s) { ::chmod(QFile::encodeName(s.*folder).constData(), bits); };
    };
    const auto modeOfRoot = [](mode_t bits) {
        return [bits](Scene& s) { ::chmod(QFile::encodeName(s.root.path()).constData(), bits); };
    };
    const Case cases[] = {
        {"a private runtime folder", false, {}, Where::Runtime},
        {"no runtime folder", true, {}, Where::Fallback},
        {"a runtime folder others may enter", false, mode(0755, &Scene::runtime), Where::Fallback},
        {"a runtime folder the group may enter", false, mode(0750, &Scene::runtime), Where::Fallback},
        {"a runtime folder the group may write to", false, mode(0770, &Scene::runtime), Where::Fallback},
        {"a runtime folder that is a link to a private one", false,
         [](Scene& s) {
             const QString link = s.root.filePath(QStringLiteral("link"));
             ASSERT_TRUE(QFile::link(s.runtime, link));
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
         },
         Where::Fallback},
        // A name ending in a slash leads the system through the link.
        {"the same link named with a trailing slash", false,
         [](Scene& s) {
             const QString link = s.root.filePath(QStringLiteral("link"));
             ASSERT_TRUE(QFile::link(s.runtime, link));
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link + QStringLiteral("//")));
         },
         Where::Fallback},
        {"a private runtime folder named with a trailing slash", false,
         [](Scene& s) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.runtime + QStringLiteral("/"))); },
         Where::Runtime},
        {"a relative runtime folder", false, [](Scene&) { qputenv("XDG_RUNTIME_DIR", "runtime"); },
         Where::Fallback},
        // Whoever may rename the runtime folder away may put another in its place.
        {"a runtime folder in a parent others may rename it from", false, modeOfRoot(0777), Where::Fallback},
        {"a runtime folder in a parent the group may rename it from", false, modeOfRoot(0770),
         Where::Fallback},
        {"a runtime folder in a sticky parent", false, modeOfRoot(01777), Where::Runtime},
        {"the folder there already, the user's alone", true,
         [](Scene& s) { ::mkdir(QFile::encodeName(s.Fallback()).constData(), 0700); }, Where::Fallback},
        {"the folder there already, open to others", true, [](Scene& s) { Scene::Make(s.Fallback(), 0777); },
         Where::Refused},
        {"the folder there already, open to the group", true,
         [](Scene& s) { Scene::Make(s.Fallback(), 0750); }, Where::Refused},
        {"the folder there already, writable by the group", true,
         [](Scene& s) { Scene::Make(s.Fallback(), 0770); }, Where::Refused},
        {"a link in the folder's place", true,
         [](Scene& s) { ASSERT_TRUE(QFile::link(s.runtime, s.Fallback())); }, Where::Refused},
        {"a file in the folder's place", true,
         [](Scene& s) {
             QFile file(s.Fallback());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         Where::Refused},
        {"a temporary folder where others may rename what it holds", true, mode(0777, &Scene::temp),
         Where::Refused},
        {"a temporary folder where the group may rename what it holds", true, mode(0770, &Scene::temp),
         Where::Refused},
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

// Folders given to another user: through the owner the checks are told (anyone may run
// this), and as root also for real. A folder is told by its path, looked up at each
// question: a later scene's folder may take the number of a removed one.
class OtherUsersFolders {
public:
    explicit OtherUsersFolders(bool forReal) : m_forReal(forReal)
    {
        if (!forReal)
            InstanceFolder::SetOwnerProbe([this](const struct stat& status) {
                for (const QString& path : m_given) {
                    struct stat given {};
                    if (::lstat(QFile::encodeName(path).constData(), &given) == 0 &&
                        given.st_dev == status.st_dev && given.st_ino == status.st_ino)
                        return kOtherUser;
                }
                return status.st_uid;
            });
    }
    ~OtherUsersFolders() { InstanceFolder::SetOwnerProbe({}); }
    OtherUsersFolders(const OtherUsersFolders&) = delete;
    OtherUsersFolders& operator=(const OtherUsersFolders&) = delete;

    void Give(const QString& path)
    {
        if (m_forReal)
            Scene::Chown(path, kOtherUser);
        else
            m_given.push_back(path);
    }

private:
    bool m_forReal;
    std::vector<QString> m_given;
};

TEST(InstanceFolder, FoldersOfAnotherUserAreNeverUsed)
{
    for (const bool forReal : {false, true}) {
        if (forReal && ::geteuid() != 0)
            continue; // giving a folder away takes root; the told owner above stands in
        SCOPED_TRACE(forReal ? "chown" : "told owner");
        OtherUsersFolders others(forReal);
        const Case cases[] = {
            {"the runtime folder is another user's", false, [&](Scene& s) { others.Give(s.runtime); },
             Where::Fallback},
            {"the runtime folder's parent is another user's", false,
             [&](Scene& s) { others.Give(s.root.path()); }, Where::Fallback},
            {"the folder there already is another user's", true,
             [&](Scene& s) {
                 Scene::Make(s.Fallback(), 0700);
                 others.Give(s.Fallback());
             },
             Where::Refused},
            {"the temporary folder is another user's", true, [&](Scene& s) { others.Give(s.temp); },
             Where::Refused},
        };
        RunCases(cases);
    }
}

} // namespace
