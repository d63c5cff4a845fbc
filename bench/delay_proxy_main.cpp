// bench_delay_proxy: puts a server at a distance by hand, e.g. to try psql or
// the program through it. Runs until interrupted, then prints what it counted.
//
//   bench_delay_proxy TARGET_PORT [DELAY_MS_EACH_WAY [LISTEN_PORT [TARGET_HOST [MBIT_PER_S_EACH_WAY]]]]
//
// The rate is 10 Mbit/s each way unless given (0: no limit).

#include "delayproxy.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 6) {
        std::fprintf(stderr,
                     "usage: %s TARGET_PORT [DELAY_MS_EACH_WAY [LISTEN_PORT [TARGET_HOST [MBIT_PER_S_EACH_WAY]]]]\n",
                     argv[0]);
        return 2;
    }
    const auto target_port = quint16(std::atoi(argv[1]));
    const int delay_ms = argc > 2 ? std::atoi(argv[2]) : 25;
    const auto listen_port = quint16(argc > 3 ? std::atoi(argv[3]) : 0);
    const QString host = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("127.0.0.1");
    const double bits_per_second = argc > 5 ? std::atof(argv[5]) * 1e6 : DelayProxy::default_bits_per_second;

    // Taken by sigwait below rather than by a handler.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    DelayProxy proxy(host, target_port, std::chrono::milliseconds(delay_ms), bits_per_second);
    QString error;
    if (!proxy.start(&error, listen_port)) {
        std::fprintf(stderr, "bench_delay_proxy: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u, forwarding to %s:%u, %d ms and %.1f Mbit/s each way\n", proxy.port(),
                qPrintable(host), target_port, delay_ms, bits_per_second / 1e6);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop_signals, &signal);
    proxy.stop();
    const DelayProxy::Counters c = proxy.counters();
    std::printf("%lld connections, %lld round trips, %lld bytes up, %lld bytes down\n", qint64(c.connections),
                qint64(c.round_trips), qint64(c.bytes_up), qint64(c.bytes_down));
    return 0;
}
