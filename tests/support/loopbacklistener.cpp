// loopbacklistener.cpp — the silent loopback listener.
#include "tests/support/loopbacklistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens a TCP socket on the loopback address. The port is left at 0 so that the kernel picks a
// free one, which getsockname can report only after bind.
LoopbackListener::LoopbackListener(int backlog)
{
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, backlog);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    close(fd);
}

int LoopbackListener::Accept() const
{
    // The socket is blocking, so this waits while the queue is empty; the caller closes the
    // returned descriptor.
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}
