/*
 * Sets and reads an open terminal's speed as a plain number through termios2, so rates without a
 * B-constant work too.
 */
#include "comm/PortBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetPortBaudRate(int fd, uint32_t baud) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    // Old rate bits left beside BOTHER would form another rate's code, and the numeric speeds
    // would be ignored.
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

uint32_t PortBaudRate(int fd) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return 0;
    return tio.c_ospeed;
}
