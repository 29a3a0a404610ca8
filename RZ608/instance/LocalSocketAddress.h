#pragma once

// The address of the hand-over's local socket, for both of its ends.
#include <QString>
#include <sys/un.h>

// Fills the address of the socket file at path; false when the path is empty or longer
// than a socket address holds.
bool ToLocalSocketAddress(const QString& path, sockaddr_un& address);
