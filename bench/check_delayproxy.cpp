// The delaying proxy of the distance benchmarks, checked before they trust
// it: bytes arrive unchanged and in order, each direction is held for the
// set time (not much longer), opening a connection costs its handshake, each
// direction carries its rate and no more (and without a rate a long stream is
// not slowed beyond the delay), a closed side reaches the other end, and
// bytes and round trips are counted as its header defines them. Run by
// scripts/bench, not by the test suite: it measures time.

#include "delayproxy.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A server socket the proxy forwards to; the test holds both ends of each
// connection and plays client and server itself.
class Target {
public:
    Target()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~Target() { ::close(fd_); }
    quint16 port() const { return port_; }
    int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

int connect_local(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool write_all(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Exactly `size` bytes, or fewer when the other side closed.
QByteArray read_exactly(int fd, qsizetype size)
{
    QByteArray got(size, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < size) {
        const ssize_t n = ::recv(fd, got.data() + have, size_t(size - have), 0);
        if (n <= 0)
            break;
        have += n;
    }
    got.truncate(have);
    return got;
}

// A client connected through the proxy and the server end it reached.
struct Pair {
    int client = -1;
    int server = -1;
    Pair(const DelayProxy& proxy, const Target& target)
    {
        client = connect_local(proxy.port());
        if (client >= 0)
            server = target.accept();
    }
    ~Pair()
    {
        ::close(client);
        ::close(server);
    }
    bool ok() const { return client >= 0 && server >= 0; }
};

QByteArray random_bytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

}  // namespace

class check_delayproxy : public QObject {
    Q_OBJECT

private slots:
    // Sent in pieces of every size, read back whole: the same bytes in the
    // same order each way, counted once each.
    void passes_bytes_unchanged_data()
    {
        QTest::addColumn<int>("delay_ms");
        QTest::addColumn<int>("size");
        QTest::newRow("one byte, no delay") << 0 << 1;
        QTest::newRow("one byte, 25 ms") << 25 << 1;
        QTest::newRow("64 KiB, 25 ms") << 25 << (64 << 10);
        QTest::newRow("1 MiB, 25 ms") << 25 << (1 << 20);
    }
    void passes_bytes_unchanged()
    {
        QFETCH(int, delay_ms);
        QFETCH(int, size);
        Target target;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), std::chrono::milliseconds(delay_ms));
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        Pair pair(proxy, target);
        QVERIFY(pair.ok());

        const QByteArray up = random_bytes(size);
        const QByteArray down = random_bytes(size);
        // Pieces of 1 to 5000 bytes, each its own send: the proxy sees many
        // small chunks it must keep in order.
        for (qsizetype at = 0; at < size;) {
            const qsizetype piece = qMin<qsizetype>(size - at, 1 + QRandomGenerator::global()->bounded(5000));
            QVERIFY(write_all(pair.client, up.constData() + at, piece));
            at += piece;
        }
        QCOMPARE(read_exactly(pair.server, size), up);
        QVERIFY(write_all(pair.server, down.constData(), size));
        QCOMPARE(read_exactly(pair.client, size), down);

        const DelayProxy::Counters c = proxy.counters();
        QCOMPARE(c.bytes_up, size);
        QCOMPARE(c.bytes_down, size);
        QCOMPARE(c.round_trips, 2);  // the handshake, the question
        QCOMPARE(c.connections, 1);
    }

    // Each direction arrives no sooner than the delay and not much later.
    void delays_each_direction_data()
    {
        QTest::addColumn<int>("delay_ms");
        QTest::newRow("none") << 0;
        QTest::newRow("5 ms") << 5;
        QTest::newRow("25 ms") << 25;
        QTest::newRow("100 ms") << 100;
    }
    void delays_each_direction()
    {
        QFETCH(int, delay_ms);
        Target target;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), std::chrono::milliseconds(delay_ms));
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        Pair pair(proxy, target);
        QVERIFY(pair.ok());

        // Never sooner than the delay; the median not much later (a busy
        // machine may hold one exchange back now and then).
        const qint64 delay_ns = qint64(delay_ms) * 1000000;
        const qint64 slack_ns = 5 * 1000000;
        QList<qint64> took[2];  // down, up
        for (int i = 0; i < 7; ++i) {
            for (const bool up : {true, false}) {
                const int from = up ? pair.client : pair.server;
                const int to = up ? pair.server : pair.client;
                QElapsedTimer clock;
                clock.start();
                QVERIFY(write_all(from, "ping", 4));
                QCOMPARE(read_exactly(to, 4), QByteArray("ping"));
                took[up] << clock.nsecsElapsed();
            }
        }
        for (const bool up : {true, false}) {
            QList<qint64>& t = took[up];
            std::sort(t.begin(), t.end());
            const QString way = up ? QStringLiteral("up") : QStringLiteral("down");
            QVERIFY2(t.first() >= delay_ns,
                     qPrintable(QStringLiteral("%1 way took %2 ms").arg(way).arg(t.first() / 1e6, 0, 'f', 2)));
            QVERIFY2(t.at(3) < delay_ns + slack_ns,
                     qPrintable(QStringLiteral("%1 way took %2 ms (median)").arg(way).arg(t.at(3) / 1e6, 0, 'f', 2)));
        }
        QCOMPARE(proxy.counters().round_trips, 1 + 7);  // the handshake, the exchanges
    }

    // A connect costs a round trip before the client's first bytes can
    // leave: they reach the server three one-way delays after the connect,
    // its answer is back after four; a server that speaks first is heard
    // after four as well.
    void delays_the_handshake_data()
    {
        QTest::addColumn<int>("delay_ms");
        QTest::addColumn<bool>("server_first");
        QTest::newRow("25 ms, the client asks") << 25 << false;
        QTest::newRow("100 ms, the client asks") << 100 << false;
        QTest::newRow("25 ms, the server speaks first") << 25 << true;
    }
    void delays_the_handshake()
    {
        QFETCH(int, delay_ms);
        QFETCH(bool, server_first);
        Target target;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), std::chrono::milliseconds(delay_ms));
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        const qint64 d_ns = qint64(delay_ms) * 1000000;
        const qint64 slack_ns = 5 * 1000000;
        // The median of five connections: a busy machine may hold one back.
        QList<qint64> there;
        QList<qint64> back;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            Pair pair(proxy, target);
            QVERIFY(pair.ok());
            if (!server_first) {
                QVERIFY(write_all(pair.client, "ping", 4));
                QCOMPARE(read_exactly(pair.server, 4), QByteArray("ping"));
                there << clock.nsecsElapsed();
            }
            QVERIFY(write_all(pair.server, "pong", 4));
            QCOMPARE(read_exactly(pair.client, 4), QByteArray("pong"));
            back << clock.nsecsElapsed();
        }
        std::sort(there.begin(), there.end());
        std::sort(back.begin(), back.end());
        const auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 2); };
        if (!server_first) {
            QVERIFY2(there.first() >= 3 * d_ns, qPrintable(QStringLiteral("first bytes after %1 ms").arg(ms(there.first()))));
            QVERIFY2(there.at(2) < 3 * d_ns + slack_ns,
                     qPrintable(QStringLiteral("first bytes after %1 ms (median)").arg(ms(there.at(2)))));
        }
        QVERIFY2(back.first() >= 4 * d_ns, qPrintable(QStringLiteral("answer after %1 ms").arg(ms(back.first()))));
        QVERIFY2(back.at(2) < 4 * d_ns + slack_ns,
                 qPrintable(QStringLiteral("answer after %1 ms (median)").arg(ms(back.at(2)))));
        // Each connection: its handshake and, when the client asked, its question.
        QCOMPARE(proxy.counters().round_trips, server_first ? 5 : 10);
        QCOMPARE(proxy.counters().connections, 5);
    }

    // Each direction carries its rate: a stream takes its size over the rate
    // plus the delay, not less and not much more, also while the other
    // direction is full at the same time.
    void caps_each_direction_data()
    {
        QTest::addColumn<double>("bits_per_second");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("both_ways");
        QTest::newRow("10 Mbit/s, 1.25 MB up and down in turn") << 10e6 << 1250000 << false;
        QTest::newRow("10 Mbit/s, 1.25 MB both ways at once") << 10e6 << 1250000 << true;
        QTest::newRow("2 Mbit/s, 250 kB up and down in turn") << 2e6 << 250000 << false;
    }
    void caps_each_direction()
    {
        QFETCH(double, bits_per_second);
        QFETCH(int, size);
        QFETCH(bool, both_ways);
        Target target;
        const int delay_ms = 25;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), std::chrono::milliseconds(delay_ms),
                         bits_per_second);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        Pair pair(proxy, target);
        QVERIFY(pair.ok());
        // Past the handshake's hold.
        QThread::msleep(5 * delay_ms);
        const QByteArray bytes = random_bytes(size);
        const auto send_through = [&](int from, int to) {
            QElapsedTimer clock;
            clock.start();
            std::thread writer([&] { write_all(from, bytes.constData(), size); });
            const QByteArray got = read_exactly(to, size);
            writer.join();
            return got == bytes ? clock.nsecsElapsed() : qint64(-1);
        };
        qint64 took[2] = {0, 0};  // up, down
        if (both_ways) {
            std::thread down([&] { took[1] = send_through(pair.server, pair.client); });
            took[0] = send_through(pair.client, pair.server);
            down.join();
        } else {
            took[0] = send_through(pair.client, pair.server);
            took[1] = send_through(pair.server, pair.client);
        }
        const qint64 expected_ns = qint64(size * 8.0 / bits_per_second * 1e9) + qint64(delay_ms) * 1000000;
        for (int way = 0; way < 2; ++way) {
            const QString text = QStringLiteral("%1: %2 ms, expected %3 ms")
                                     .arg(way == 0 ? QStringLiteral("up") : QStringLiteral("down"))
                                     .arg(took[way] / 1e6, 0, 'f', 1)
                                     .arg(expected_ns / 1e6, 0, 'f', 1);
            qInfo("%s", qPrintable(text));
            QVERIFY2(took[way] >= expected_ns, qPrintable(text));
            QVERIFY2(took[way] < expected_ns * 11 / 10 + 20000000, qPrintable(text));
        }
    }

    // Without a rate, a long stream costs the delay once, not once per chunk:
    // 64 MiB through a 25 ms proxy takes about as long as without it, plus
    // the delay.
    void does_not_limit_throughput_without_a_rate()
    {
        Target target;
        const int delay_ms = 25;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), std::chrono::milliseconds(delay_ms), 0);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        const qsizetype size = qsizetype(64) << 20;
        const QByteArray bytes(size, 'x');
        const auto send_through = [&](int client, int server) {
            QElapsedTimer clock;
            clock.start();
            std::thread writer([&] { write_all(client, bytes.constData(), size); });
            const qsizetype got = read_exactly(server, size).size();
            writer.join();
            return got == size ? clock.elapsed() : qint64(-1);
        };
        qint64 direct_ms = 0;
        {
            const int client = connect_local(target.port());
            const int server = target.accept();
            direct_ms = send_through(client, server);
            ::close(client);
            ::close(server);
        }
        Pair pair(proxy, target);
        QVERIFY(pair.ok());
        const qint64 proxied_ms = send_through(pair.client, pair.server);
        QVERIFY(direct_ms >= 0 && proxied_ms >= 0);
        qInfo("64 MiB: %lld ms direct, %lld ms through a %d ms proxy", direct_ms, proxied_ms, delay_ms);
        QVERIFY2(proxied_ms >= delay_ms, "the stream was not held");
        // (The handshake's hold is part of the proxied time.)
        QVERIFY2(proxied_ms <= 3 * direct_ms + delay_ms + 300, "the proxy slows a long stream");
    }

    // A side that closes reaches the other end after the delay; the other
    // side can still answer (a half-closed connection stays usable).
    void passes_a_closed_side()
    {
        Target target;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), 10ms);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        Pair pair(proxy, target);
        QVERIFY(pair.ok());
        QVERIFY(write_all(pair.client, "last", 4));
        QVERIFY(::shutdown(pair.client, SHUT_WR) == 0);
        QCOMPARE(read_exactly(pair.server, 4), QByteArray("last"));
        QCOMPARE(read_exactly(pair.server, 1), QByteArray());  // the end of the stream
        QVERIFY(write_all(pair.server, "bye", 3));
        ::shutdown(pair.server, SHUT_WR);
        QCOMPARE(read_exactly(pair.client, 3), QByteArray("bye"));
        QCOMPARE(read_exactly(pair.client, 1), QByteArray());
    }

    // Round trips by the header's rule; steps are taken one at a time
    // (each side reads what was sent before the next step), "c" client
    // bytes, "s" server bytes. Two connections count together; each one's
    // handshake is one of its round trips.
    void counts_round_trips_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("round_trips");
        QTest::newRow("nothing sent") << "" << 1;
        QTest::newRow("one question, one answer") << "cs" << 2;
        QTest::newRow("a question never answered") << "c" << 2;
        QTest::newRow("three exchanges") << "cscscs" << 4;
        QTest::newRow("a pipeline of three is one") << "cccsss" << 2;
        QTest::newRow("the server speaks first") << "scs" << 2;
        QTest::newRow("answers in pieces") << "csssc" << 3;
    }
    void counts_round_trips()
    {
        QFETCH(QString, steps);
        QFETCH(int, round_trips);
        Target target;
        DelayProxy proxy(QStringLiteral("127.0.0.1"), target.port(), 1ms);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        qint64 up = 0;
        qint64 down = 0;
        for (int connection = 0; connection < 2; ++connection) {
            Pair pair(proxy, target);
            QVERIFY(pair.ok());
            for (const QChar step : steps) {
                const bool client = step == QLatin1Char('c');
                const QByteArray bytes(client ? 3 : 7, client ? 'c' : 's');
                QVERIFY(write_all(client ? pair.client : pair.server, bytes.constData(), bytes.size()));
                QCOMPARE(read_exactly(client ? pair.server : pair.client, bytes.size()), bytes);
                (client ? up : down) += bytes.size();
            }
        }
        const DelayProxy::Counters c = proxy.counters();
        QCOMPARE(c.round_trips, 2 * round_trips);
        QCOMPARE(c.bytes_up, up);
        QCOMPARE(c.bytes_down, down);
        QCOMPARE(c.connections, 2);
    }

    // A proxy whose server is not there closes the client's connection.
    void closes_when_the_server_is_missing()
    {
        quint16 unused = 0;
        {
            Target gone;
            unused = gone.port();
        }
        DelayProxy proxy(QStringLiteral("127.0.0.1"), unused, 1ms);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        const int client = connect_local(proxy.port());
        QVERIFY(client >= 0);
        QCOMPARE(read_exactly(client, 1), QByteArray());
        ::close(client);
    }
};

QTEST_GUILESS_MAIN(check_delayproxy)
#include "check_delayproxy.moc"
