#pragma once

// Writing a whole buffer to a file descriptor: a write may take only part of it, and a
// signal may cut one off before it takes anything.
#include <cerrno>
#include <cstddef>
#include <unistd.h>

// False, errno set by the write, when a write fails or takes nothing.
inline bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
