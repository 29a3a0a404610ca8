#pragma once

// Pieces of the launch utility library that its exports share and that tests and fuzz
// targets reach directly (they link ParvelCore).
#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace Parvel {

// Shows the plain box "Parvel(<place>)" through the message-box seam.
void ShowFailure(int place);

// The lock file of a lock name inside folder: the name with every character that could
// leave the folder ("/", "\", NUL) replaced by "_"; "." and ".." (and an empty name)
// become underscores as well.
QString LaunchLockPath(const QString& folder, std::string_view name);

// Whether a lock's holder, by its process id, is running: neither ended (no such process)
// nor ending (its main thread has ended or is in its exit, as after a kill, while other
// threads may still be going). An id that cannot be judged is taken as running.
bool IsHolderRunning(qint64 pid);

// Called when taking a lock starts waiting for a holder that is ending (its id given),
// for the tests that let the holder end at that moment; an empty function for none.
void SetExitingHolderHook(std::function<void(qint64 pid)> hook);

// The full path of a loaded module (a dlopen handle, or null for the main program);
// empty when it cannot be read. Lexically normal, absolute.
std::string ModulePath(void* module);

// The last component of the folder that holds the file; empty when the file sits at the
// root (or the path has no folder).
std::string BelongingFolderName(const std::string& modulePath);

} // namespace Parvel
