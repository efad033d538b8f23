// serialline.h — the line settings of a serial port: any baud rate, raw 8 data bits, no parity, one stop bit.
#pragma once

// Both work on an open terminal descriptor and set errno on failure.
// Raw 8N1 at `baud`, receiver on, modem lines ignored, no flow control of any kind, so every
// byte passes unchanged in both directions.
bool SetSerialLine(int fd, int baud);
// The output rate the port runs at now; -1 when it cannot be read.
int GetSerialBaud(int fd);
