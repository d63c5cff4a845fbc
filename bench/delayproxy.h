#pragma once

// A TCP proxy that puts a station at a distance from the server: it listens
// on a local port, forwards every connection to the server's port and holds
// each chunk of bytes for a set time in each direction (25 ms each way is a
// 50 ms round trip), in order, without slowing the stream otherwise: what
// arrives is read at once and sent when its time has come, however much is
// already waiting. It counts the bytes each way and the round trips.
//
// A round trip is a change of direction on one connection: client bytes that
// follow server bytes, or a connection's first client bytes. A client that
// waits for an answer before it speaks again pays one round trip per answer;
// bytes sent one after another without an answer between them (a pipeline)
// are one. The TCP handshake is not delayed nor counted: a connection to the
// proxy is made at once, so opening a connection costs what its protocol
// exchanges cost (the handshake would add one round trip on a real link).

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

    // Forwards to `target_host` (an IPv4 address or a name) and `target_port`;
    // `one_way_delay` is the hold in each direction.
    DelayProxy(QString target_host, quint16 target_port, std::chrono::microseconds one_way_delay);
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

    Counters counters() const;

private:
    struct Connection;
    void accept_loop();
    void reap_finished();

    const QString target_host_;
    const quint16 target_port_;
    const std::chrono::microseconds delay_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::thread acceptor_;
    std::mutex connections_mutex_;
    std::list<std::unique_ptr<Connection>> connections_;

    mutable std::mutex counters_mutex_;
    Counters counters_;
};
