#pragma once

// A relay between the Firebird client and a server on this computer that
// counts network round trips: a round trip is a request the client sends
// after the server's last answer (however many segments either takes).
// Clients connect to port() instead of the server's port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace molvik::bench {

class RoundTripRelay {
public:
    explicit RoundTripRelay(int serverPort) : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 8) != 0 || ::pipe(wake_) != 0) {
            if (listener_ >= 0)
                ::close(listener_);
            throw std::runtime_error("relay: cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RoundTripRelay()
    {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &stop, 1);
        thread_.join();
        for (const Pair& pair : pairs_) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    RoundTripRelay(const RoundTripRelay&) = delete;
    RoundTripRelay& operator=(const RoundTripRelay&) = delete;

    int port() const { return port_; }
    long long roundTrips() const { return roundTrips_.load(); }

private:
    struct Pair {
        int client = -1, server = -1;
        bool answered = true;  // the server spoke last (or nobody yet)
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // Moves what `from` has to `to`; false when the connection ended. The
    // sends block: Firebird's client and server take turns, so neither
    // side is sending while the relay waits on the other.
    static bool pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void run()
    {
        for (;;) {
            std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[0].revents)
                return;
            // Only the pairs `watched` was made from.
            for (size_t i = 0; 2 * i + 3 < watched.size(); ++i) {
                Pair& pair = pairs_[i];
                bool open = true;
                if (watched[2 + 2 * i].revents) {
                    open = pass(pair.client, pair.server);
                    if (open && pair.answered)
                        ++roundTrips_;
                    pair.answered = false;
                }
                if (open && watched[3 + 2 * i].revents) {
                    pair.answered = true;
                    open = pass(pair.server, pair.client);
                }
                if (!open) {
                    ::close(pair.client);
                    ::close(pair.server);
                    pair.client = pair.server = -1;
                }
            }
            std::erase_if(pairs_, [](const Pair& pair) { return pair.client < 0; });
            if (watched[1].revents & POLLIN)
                accept();
        }
    }

    void accept()
    {
        Pair pair;
        pair.client = ::accept(listener_, nullptr, nullptr);
        if (pair.client < 0)
            return;
        pair.server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in server = loopback(serverPort_);
        if (pair.server < 0 || ::connect(pair.server, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
            ::close(pair.client);
            if (pair.server >= 0)
                ::close(pair.server);
            return;
        }
        // As the client and server do: without it small answers wait for
        // delayed acknowledgements.
        const int on = 1;
        ::setsockopt(pair.client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(pair.server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        pairs_.push_back(pair);
    }

    int serverPort_;
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Pair> pairs_;  // touched by the relay's thread only, until it ends
    std::atomic<long long> roundTrips_{0};
    std::thread thread_;
};

}  // namespace molvik::bench
