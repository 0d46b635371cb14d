/*
 * Runs a loopback TCP listener on a background thread, which polls a stop pipe, the listening
 * socket and each accepted client together. The constructor opens the socket and the pipe, then
 * starts serve(). The destructor wakes the poll through the pipe, joins the thread, and only then
 * closes the descriptors, so they stay open as long as the thread uses them.
 */
#include "FakeServer.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace velmora::test {

FakeServer::FakeServer(Mode mode)
    : m_mode(mode)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays zero, so bind takes any free port, which getsockname then reads back into
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A failure in socket, bind, listen, getsockname or pipe ends the process, since the test
    // cannot go on without a port.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::pipe(m_stop) != 0)
        qFatal("FakeServer: no listening socket");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeServer::~FakeServer()
{
    const char stop = 1;
    // One byte on the write end makes fds[0] readable, which breaks the serve loop.
    [[maybe_unused]] const auto written = ::write(m_stop[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void FakeServer::serve()
{
    std::vector<int> clients;
    for (;;) {
        // The set is rebuilt on each pass: index 0 is the stop pipe, 1 the listener, and 2 onward
        // the clients in order.
        std::vector<pollfd> fds{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const int client : clients)
            fds.push_back({client, POLLIN, 0});
        // With no timeout the thread sleeps until something happens. A failed poll, such as one
        // interrupted by a signal, is simply retried.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                clients.push_back(client);
                ++m_accepted;
            }
        }
        // Erasing from clients inside this loop is harmless, because fds is a separate copy.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            unsigned char request[8];
            const ssize_t got = ::recv(fds[i].fd, request, sizeof request, 0);
            // Zero bytes means the client closed and a negative count means an error. Either way
            // the socket is closed and left out of the next poll.
            if (got <= 0) {
                ::close(fds[i].fd);
                std::erase(clients, fds[i].fd);
                continue;
            }
            // An SSLRequest or GSSENCRequest: length 8, code 1234/5679 or 1234/5680.
            const bool encryptionRequest = got == 8 && request[3] == 8 && request[4] == 0x04 && request[5] == 0xd2
                                           && request[6] == 0x16 && (request[7] == 0x2f || request[7] == 0x30);
            if (m_mode == Mode::NoTls && encryptionRequest) {
                const char no = 'N';
                // MSG_NOSIGNAL keeps a peer that already left from raising SIGPIPE. Silent mode,
                // and any request that is not for encryption, get no answer at all.
                [[maybe_unused]] const auto sent = ::send(fds[i].fd, &no, 1, MSG_NOSIGNAL);
            }
        }
    }
    for (const int client : clients)
        ::close(client);
}

} // namespace velmora::test
