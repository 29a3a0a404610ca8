#pragma once

// Engine library interface. The stand-in engine fills this in.
extern "C" {
int JRAI_LibraryVersion();
}
