#pragma once

// A TCP proxy that puts a station at a distance from the server, as a WAN
// link would: it listens on a local port, forwards every connection to the
// server's port and holds each byte for a set time in each direction (25 ms
// each way is a 50 ms round trip), in order. Each direction carries at most
// a set rate (10 Mbit/s unless told otherwise): bytes leave one after another
// at that rate, so a large answer takes its size over the rate plus the
// delay. A reader never waits for a writer: what arrives is read at once and
// sent when its time has come.
//
// Opening a connection costs its TCP handshake: the client's SYN and the
// server's SYN-ACK take one round trip before the client can send, and the
// server learns of the connection (its accept returns) one way later. The
// proxy connects to the server at once, but the client's first bytes arrive
// no sooner than three one-way delays after its connect, and bytes the server
// sends before any question no sooner than four.
//
// It counts the bytes each way and the round trips: a connection's
// handshake is one; after it, a change of direction on one connection is one
// (client bytes that follow server bytes, or a connection's first client
// bytes). A client that waits for an answer before it speaks again pays one
// round trip per answer; bytes sent one after another without an answer
// between them (a pipeline) are one.

#include <QString>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class DelayProxy {
public:
    struct Counters {
        std::int64_t bytes_up = 0;    // client to server
        std::int64_t bytes_down = 0;  // server to client
        std::int64_t round_trips = 0;
        std::int64_t connections = 0;

        std::int64_t bytes() const { return bytes_up + bytes_down; }
        Counters operator-(const Counters& earlier) const;
    };

    // A WAN link's rate, each way.
    static constexpr double default_bits_per_second = 10e6;

    // Forwards to `target_host` (an IPv4 address or a name) and `target_port`;
    // `one_way_delay` is the hold in each direction, `bits_per_second` the
    // rate of each direction (0: no limit).
    DelayProxy(QString target_host, quint16 target_port, std::chrono::microseconds one_way_delay,
               double bits_per_second = default_bits_per_second);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Listens on 127.0.0.1 at `port` (0: one the system picks). False with
    // `error` set when it cannot.
    bool start(QString* error, quint16 port = 0);
    // Ends every connection and the listener.
    void stop();

    quint16 port() const { return port_; }
    std::chrono::microseconds one_way_delay() const { return delay_; }
    double bits_per_second() const { return bits_per_second_; }

    Counters counters() const;

private:
    struct Connection;
    void accept_loop();
    void reap_finished();

    const QString target_host_;
    const quint16 target_port_;
    const std::chrono::microseconds delay_;
    const double bits_per_second_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::thread acceptor_;
    std::mutex connections_mutex_;
    std::list<std::unique_ptr<Connection>> connections_;

    mutable std::mutex counters_mutex_;
    Counters counters_;
};
