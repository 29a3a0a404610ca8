#pragma once

// The folder that holds what must be the user's alone while the program runs: the
// single-instance lock and the hand-over socket. Whoever may write into the folder could
// put a lock or a socket there first, locking the user out or receiving the files the
// user's second starts hand over. So the folder is
//   $XDG_RUNTIME_DIR/QELVO  when $XDG_RUNTIME_DIR is a private folder of the user,
//   <temporary folder>/QELVO-<uid>  otherwise,
// made with mode 0700 when it is missing, and used only when it is a real folder (a link
// is not followed) that the user owns and no one else may enter, in a parent where no one
// else may rename it away (the parent is the user's or root's, and open to others only
// with the sticky bit, as /tmp is). The runtime folder is judged by the same two rules:
// private itself, in a parent that keeps it.
//
// A path is judged as the folder it names, never through a link at its end: trailing
// slashes are dropped first (a name ending in "/" would lead the system through a link),
// and each folder is opened without following a link and judged by what the open folder
// is. A parent may be reached through links (/tmp itself may be one).
//
// The user is the process's effective user. Thread-safe; the environment is read at each
// call.
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace InstanceFolder {

// The folder the user's instance files belong in, whether or not it can be used; not made.
QString Location();

// The folder at Location(), made when missing; empty when it cannot be made or is not the
// user's alone (the reason, naming the folder, in *reason).
QString Path(QString* reason = nullptr);

// Whether the folder at path is uid's alone: a real folder, not a link, owned by uid,
// without rights for the group or others. The reason in *reason when not.
bool IsPrivate(const QString& path, uid_t uid, QString* reason = nullptr);

// The owner every check takes a folder to have: the one the system reports unless tests
// stand in, so that folders of another user are shown without root. An empty function
// gives the system's answer back.
using OwnerProbe = std::function<uid_t(const struct stat& status)>;
void SetOwnerProbe(OwnerProbe probe);

} // namespace InstanceFolder
