#pragma once

// What both ends of the hand-over's local socket share: its address, and whom the other
// end runs as.
#include <QString>
#include <sys/types.h>
#include <sys/un.h>

// Fills the address of the socket file at path; false when the path is empty or longer
// than a socket address holds.
bool ToLocalSocketAddress(const QString& path, sockaddr_un& address);

// The user the process at the other end of a connected socket runs as (for a client, the
// one that listened); false when the system cannot say.
bool PeerUser(int fd, uid_t& uid);
