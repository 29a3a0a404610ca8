#pragma once

// Launch utility library: single-instance lock, recursive folder copy, module and
// OS version queries. Filled in by the launch-library work.
extern "C" {
int ParvelLibraryVersion();
}
