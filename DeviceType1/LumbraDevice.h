#pragma once

// Device plug-in of the Lumbra model. The device work fills this in.
extern "C" {
int GetMajorVersion();
int GetMinorVersion();
}
