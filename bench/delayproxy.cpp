#include "delayproxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the sender closed its side
};

// One way of one connection: a reader that takes bytes as they come and a
// writer that sends each chunk when it is due. Apart, so that a slow or
// held writer never stops the reading.
struct Direction {
    int from = -1;
    int to = -1;
    bool up = false;
    // The first moment the sender could put a byte on the link (after the
    // handshake), and when the link is free again of what went before;
    // both the reader's alone.
    Clock::time_point ready;
    Clock::time_point link_free;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Chunk> queue;
    bool stopping = false;
    std::thread reader;
    std::thread writer;

    void push(Chunk chunk)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(chunk));
        }
        wake.notify_one();
    }

    // When `size` bytes read now have crossed the link: they leave once the
    // sender may send and the bytes before them have left, take their size
    // over the rate, and arrive one delay later.
    Clock::time_point arrival(std::size_t size, double bits_per_second, std::chrono::microseconds delay)
    {
        Clock::time_point start = std::max({Clock::now(), ready, link_free});
        if (bits_per_second > 0)
            start += std::chrono::nanoseconds(std::int64_t(double(size) * 8e9 / bits_per_second));
        link_free = start;
        return start + delay;
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
    }
};

bool send_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void no_delay(int fd)
{
    // Nagle would hold a small chunk back behind an unacknowledged one and
    // add a wait of its own to the set delay.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int connect_to(const QString& host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0)
        no_delay(fd);
    return fd;
}

}  // namespace

struct DelayProxy::Connection {
    int client_fd = -1;
    int server_fd = -1;
    Direction up;
    Direction down;
    // The direction of the last bytes seen (0 none yet, 1 up, 2 down);
    // guarded by the proxy's counters mutex.
    int last = 0;
    std::atomic<int> running{0};

    ~Connection()
    {
        for (Direction* d : {&up, &down}) {
            if (d->reader.joinable())
                d->reader.join();
            if (d->writer.joinable())
                d->writer.join();
        }
        ::close(client_fd);
        ::close(server_fd);
    }

    void shut_down()
    {
        up.stop();
        down.stop();
        ::shutdown(client_fd, SHUT_RDWR);
        ::shutdown(server_fd, SHUT_RDWR);
    }
};

DelayProxy::Counters DelayProxy::Counters::operator-(const Counters& earlier) const
{
    return {bytes_up - earlier.bytes_up, bytes_down - earlier.bytes_down, round_trips - earlier.round_trips,
            connections - earlier.connections};
}

DelayProxy::DelayProxy(QString target_host, quint16 target_port, std::chrono::microseconds one_way_delay,
                       double bits_per_second)
    : target_host_(std::move(target_host)), target_port_(target_port), delay_(one_way_delay),
      bits_per_second_(bits_per_second)
{
}

DelayProxy::~DelayProxy()
{
    stop();
}

bool DelayProxy::start(QString* error, quint16 port)
{
    const auto fail = [&](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        stop();
        return false;
    };
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        return fail("socket");
    const int on = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail("bind");
    if (::listen(listen_fd_, 64) != 0)
        return fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("getsockname");
    port_ = ntohs(address.sin_port);
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0)
        return fail("pipe");
    acceptor_ = std::thread([this] { accept_loop(); });
    return true;
}

void DelayProxy::stop()
{
    if (wake_pipe_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_pipe_[1], &byte, 1);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    std::list<std::unique_ptr<Connection>> ending;
    {
        std::lock_guard lock(connections_mutex_);
        ending.swap(connections_);
    }
    for (const auto& c : ending)
        c->shut_down();
    ending.clear();
    for (int* fd : {&listen_fd_, &wake_pipe_[0], &wake_pipe_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

DelayProxy::Counters DelayProxy::counters() const
{
    std::lock_guard lock(counters_mutex_);
    return counters_;
}

void DelayProxy::reap_finished()
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(connections_mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->running.load() == 0) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void DelayProxy::accept_loop()
{
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // On loopback the client's connect has returned already: what it
        // would have waited for is put on its bytes instead.
        const Clock::time_point connected = Clock::now();
        reap_finished();
        no_delay(client);
        const int server = connect_to(target_host_, target_port_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        c->client_fd = client;
        c->server_fd = server;
        c->up.from = client;
        c->up.to = server;
        c->up.up = true;
        c->down.from = server;
        c->down.to = client;
        // SYN, SYN-ACK: the client sends after one round trip; the server
        // accepts when the client's ACK arrives, one way later.
        c->up.ready = connected + 2 * delay_;
        c->down.ready = connected + 3 * delay_;
        {
            std::lock_guard lock(counters_mutex_);
            ++counters_.connections;
            ++counters_.round_trips;
        }
        c->running = 4;
        for (Direction* d : {&c->up, &c->down}) {
            d->reader = std::thread([this, c, d] {
                std::string buffer(1 << 16, '\0');
                for (;;) {
                    const ssize_t n = ::recv(d->from, buffer.data(), buffer.size(), 0);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0) {
                        d->push({d->arrival(0, bits_per_second_, delay_), {}});
                        break;
                    }
                    {
                        std::lock_guard lock(counters_mutex_);
                        if (d->up) {
                            counters_.bytes_up += n;
                            if (c->last != 1)
                                ++counters_.round_trips;
                            c->last = 1;
                        } else {
                            counters_.bytes_down += n;
                            c->last = 2;
                        }
                    }
                    // Under a rate, in segments as TCP sends them: the
                    // first bytes of a long answer arrive before its last.
                    const std::size_t segment = bits_per_second_ > 0 ? 1448 : std::size_t(n);
                    for (std::size_t at = 0; at < std::size_t(n); at += segment) {
                        const std::size_t size = std::min(segment, std::size_t(n) - at);
                        d->push({d->arrival(size, bits_per_second_, delay_), buffer.substr(at, size)});
                    }
                }
                --c->running;
            });
            d->writer = std::thread([c, d] {
                std::unique_lock lock(d->mutex);
                for (;;) {
                    d->wake.wait(lock, [d] { return d->stopping || !d->queue.empty(); });
                    if (d->stopping)
                        break;
                    const Clock::time_point due = d->queue.front().due;
                    if (d->wake.wait_until(lock, due, [d] { return d->stopping; }))
                        break;
                    Chunk chunk = std::move(d->queue.front());
                    d->queue.pop_front();
                    // Segments already due go in one send.
                    const Clock::time_point now = Clock::now();
                    while (!chunk.bytes.empty() && !d->queue.empty() && !d->queue.front().bytes.empty()
                           && d->queue.front().due <= now) {
                        chunk.bytes += d->queue.front().bytes;
                        d->queue.pop_front();
                    }
                    lock.unlock();
                    const bool closed = chunk.bytes.empty();
                    if (closed)
                        ::shutdown(d->to, SHUT_WR);
                    else if (!send_all(d->to, chunk.bytes.data(), chunk.bytes.size()))
                        c->shut_down();  // the receiver is gone: so is the connection
                    lock.lock();
                    if (closed)
                        break;
                }
                lock.unlock();
                --c->running;
            });
        }
        std::lock_guard lock(connections_mutex_);
        connections_.push_back(std::move(connection));
    }
}
