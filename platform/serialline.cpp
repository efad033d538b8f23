// serialline.cpp — serial line settings through termios2, which takes rates that have no B-constant.
// termios2 comes from the kernel headers; <termios.h> must not be included beside them.
#include "platform/serialline.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetSerialLine(int fd, int baud)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                           IXANY | INPCK);
    line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    line.c_ispeed = static_cast<speed_t>(baud);
    line.c_ospeed = static_cast<speed_t>(baud);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &line) == 0;
}

int GetSerialBaud(int fd)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return -1;
    return static_cast<int>(line.c_ospeed);
}
