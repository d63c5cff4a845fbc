#pragma once

// A scale for the weighing-window tests: a pty pair whose slave the scale
// port opens as its device, the test writing frames on the master.

#include <QByteArray>
#include <QString>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The master side of a pty pair: the port opens the slave.
struct FakeScale {
    int master = -1;
    QString device;
    bool open()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return false;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        device = QString::fromLocal8Bit(name);
        return true;
    }
    void send(const QByteArray& bytes) const
    {
        const ssize_t n = ::write(master, bytes.constData(), size_t(bytes.size()));
        Q_UNUSED(n);
    }
    ~FakeScale()
    {
        if (master >= 0)
            ::close(master);
    }
};

