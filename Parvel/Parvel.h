#pragma once

// Launch utility library: the user's single-instance lock, the recursive
// keep-or-replace folder copy, the name of the folder holding a module, a module's
// version record and the operating-system version test.
//
// Every export is a plain C function with an undecorated name. ELF binds by name; the
// ordinals below are the numbers the exports have always had and are kept as their
// documentation. Bad arguments give false (or null) without a message; a failure inside
// shows a plain message box "Parvel(<place>)" and then gives false.
#include "VersionRecord.h"

#include <stdbool.h>
#include <stdint.h>

#define PARVEL_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
inline constexpr int kOrdinalIsOsVersionOrLater = 2;
inline constexpr int kOrdinalGetExclusiveLaunchHandle = 3;
inline constexpr int kOrdinalGetBelongingDirName = 4;
inline constexpr int kOrdinalGetResourceVersionFixedFileInfo = 5;
inline constexpr int kOrdinalGetResourceVersionString = 6;
inline constexpr int kOrdinalCheckAndCopyFile = 7;

// Longest lock name accepted, in bytes.
inline constexpr int kMaxLaunchLockName = 248;
// How long taking a lock waits for a holder that is ending.
inline constexpr int kExitingHolderWaitMs = 5000;

extern "C" {
#endif

/* A held single-instance lock. */
typedef struct ParvelLaunchLock* PARVEL_LAUNCH_HANDLE;

/* What an attempt to take a lock found. */
enum ParvelLaunchOutcome {
    PARVEL_LAUNCH_TAKEN = 0,       /* the lock is the caller's now */
    PARVEL_LAUNCH_HELD = 1,        /* a live holder has it, this process included */
    PARVEL_LAUNCH_UNAVAILABLE = 2, /* no lock can be had: the name is refused, there is no
                                      folder for it, or its file cannot be made (or the
                                      file an ended holder left cannot be removed) */
};

/* Ordinal 2. True when the system is of the asked platform class (NT when nt is set)
   and at least the given version and, for NT, service-pack level. */
PARVEL_EXPORT bool is_os_version_or_later(bool nt, uint32_t major, uint32_t minor, uint32_t servicePackMin);

/* Ordinal 3. Takes the lock of that name: a lock file in the user's instance folder
   (global; a folder no other user may write to, see InstanceFolder.h) or in the user's
   runtime folder. Null when the name is null, empty or longer than 248 bytes, when the
   lock is held already (this process included), or when the lock file cannot be made,
   as when no instance folder of the user's alone can be had; take_exclusive_launch_handle
   tells these apart. A lock whose holder has ended is taken over; one whose holder is
   ending (killed, its last threads still going) is waited for briefly, as long as
   kExitingHolderWaitMs. */
PARVEL_EXPORT PARVEL_LAUNCH_HANDLE get_exclusive_launch_handle(const char* name, bool global);

/* get_exclusive_launch_handle that tells why it gives null: the outcome (a
   ParvelLaunchOutcome) into *outcome, and for PARVEL_LAUNCH_UNAVAILABLE the reason, in
   the system's words where it has some, into reason (size bytes, cut to fit, always
   terminated); either may be null. */
PARVEL_EXPORT PARVEL_LAUNCH_HANDLE take_exclusive_launch_handle(const char* name, bool global, int* outcome,
                                                                char* reason, uint32_t size);

/* Releases a lock taken with get_exclusive_launch_handle; null is ignored. */
PARVEL_EXPORT void release_exclusive_launch_handle(PARVEL_LAUNCH_HANDLE handle);

/* Ordinal 4. The name of the folder that holds the module (a dlopen handle, or null for
   the main program), into out of size bytes; false when it does not fit. */
PARVEL_EXPORT bool get_belonging_dir_name(void* module, uint32_t size, char* out);

/* Ordinal 5. The module's fixed version information. */
PARVEL_EXPORT bool get_resource_version_fixedfileinfo(void* module, VS_FIXEDFILEINFO* out);

/* Ordinal 6. A version string of the module's first translation ("ProductVersion",
   "FileDescription", ...), into out of size bytes; the value must be shorter than size. */
PARVEL_EXPORT bool get_resource_version_string(void* module, const char* key, uint32_t size, char* out);

/* Ordinal 7. Copies the files of srcFolder that match pattern into dstFolder (made with
   every missing parent), in name order; with recurse, subfolders whose names match are
   copied the same way. With failIfExists an existing target is kept (not an error);
   without it, it is replaced. A file is written beside its target and renamed into
   place, so no half-written target remains. Symbolic links to folders are not followed.
   A missing source folder copies nothing and gives true; every other failure false. */
PARVEL_EXPORT bool CheckAndCopyFile(const char* dstFolder, const char* srcFolder, const char* pattern,
                                    bool recurse, bool failIfExists);

#ifdef __cplusplus
}
#endif
