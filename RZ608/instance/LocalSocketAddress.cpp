/*
 * Fills a Unix socket address from a path, and asks the kernel through SO_PEERCRED which user the
 * other end of a connected socket runs as.
 */
#include "LocalSocketAddress.h"

#include <QFile>
#include <cstring>
#include <sys/socket.h>

bool ToLocalSocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The +1 is the zero, so a path whose encoded form fills sun_path exactly is refused.
    if (encoded.isEmpty() || size_t(encoded.size()) + 1 > sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
    return true;
}

bool PeerUser(int fd, uid_t& uid)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // A short answer counts as a failure, so uid is never set from a partial structure.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    uid = credentials.uid;
    return true;
}
