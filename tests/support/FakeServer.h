#pragma once

#include <atomic>
#include <thread>

namespace velmora::test {

// A listener on 127.0.0.1 that a test starts in place of a database server:
// Silent accepts connections and never says a word (a hung server, a
// firewall that swallows packets); NoTls answers a request for encryption
// with "no", as a server without TLS does, and then says nothing. It runs
// on a thread of its own, so that a program waiting for it cannot hold it up.
class FakeServer {
public:
    enum class Mode { Silent, NoTls };
    explicit FakeServer(Mode mode);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    int port() const { return m_port; }
    // Connections accepted so far.
    int accepted() const { return m_accepted; }

private:
    void serve();

    Mode m_mode;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace velmora::test
