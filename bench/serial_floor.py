#!/usr/bin/env python3
"""The floor of this machine: the plainest polling loop there is, beside Visor in the benchmark.

Writes one request to the simulated controller's pseudo-terminal, reads its whole reply, sleeps
the pause, and again, with nothing but os, select and termios (no pyserial). Prints "START" when
the counted exchanges begin and, at the end, one line in the benchmark's format:
RESULT exchanges failed mean_ms worst_ms cpu_ms_per_exchange user_ms sys_ms switches_per_exchange

    serial_floor.py DEVICE BAUD PAUSE_MS SETTLE EXCHANGES REQUEST_HEX
"""
import os
import resource
import select
import sys
import termios
import time

SPEEDS = {1200: termios.B1200, 2400: termios.B2400, 4800: termios.B4800, 9600: termios.B9600}


def open_line(device, baud):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    iflag, oflag, cflag, lflag, _, _, cc = termios.tcgetattr(fd)
    iflag = 0
    oflag = 0
    lflag = 0
    cflag = termios.CS8 | termios.PARENB | termios.CSTOPB | termios.CREAD | termios.CLOCAL
    cc[termios.VMIN] = 0
    cc[termios.VTIME] = 0
    speed = SPEEDS[baud]
    termios.tcsetattr(fd, termios.TCSANOW, [iflag, oflag, cflag, lflag, speed, speed, cc])
    return fd


def usage():
    u = resource.getrusage(resource.RUSAGE_SELF)
    return u.ru_utime * 1e3, u.ru_stime * 1e3, u.ru_nvcsw + u.ru_nivcsw


def main():
    device, baud, pause_ms, settle, exchanges, request = sys.argv[1:7]
    baud, pause, settle, exchanges = int(baud), int(pause_ms) / 1e3, int(settle), int(exchanges)
    request = bytes.fromhex(request)
    fd = open_line(device, baud)
    sent = []
    failed = 0
    start = None
    for n in range(settle + exchanges + 1):
        sent.append(time.monotonic())
        if n == settle:
            start = usage()
            print("START", flush=True)
        if n == settle + exchanges:
            break
        termios.tcflush(fd, termios.TCIFLUSH)
        os.write(fd, request)
        reply = b""
        deadline = time.monotonic() + 0.3
        while len(reply) < len(request) and time.monotonic() < deadline:
            if select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
                reply += os.read(fd, 64)
        check = 0
        for byte in reply[: len(request)]:
            check ^= byte
        if len(reply) < len(request) or check != 0:
            failed += n >= settle
        time.sleep(pause)
    end = usage()
    periods = [b - a for a, b in zip(sent[settle:], sent[settle + 1:])]
    user, system, switches = (e - s for e, s in zip(end, start))
    print("RESULT %d %d %.4f %.4f %.5f %.5f %.5f %.3f" % (
        exchanges, failed, 1e3 * sum(periods) / exchanges, 1e3 * max(periods),
        (user + system) / exchanges, user / exchanges, system / exchanges, switches / exchanges), flush=True)


if __name__ == "__main__":
    main()
