#pragma once

// The device's clipboard converter for calculator data. It holds nothing yet: the
// clipboard operations of the device still answer with failure.
class CClipboardString {
public:
    CClipboardString() = default;
    CClipboardString(const CClipboardString&) = delete;
    CClipboardString& operator=(const CClipboardString&) = delete;
};
