#pragma once

#include <QString>

namespace velmora::db {

// How long a connection waits for a server that stays silent (a stopped
// server process, a cut cable, a listener that never answers), and what the
// program does meanwhile. The window layer installs a ServerWait that keeps
// the windows painted and asks the user whether to wait on; without one a
// statement waits out the statement time-out and one period more, then gives up.
struct WaitLimits {
    int connectSeconds = 10; // a connection attempt as a whole, the TLS handshake and the login included
    int answerSeconds = 10;  // an answer, before the question is asked again
};

class ServerWait {
public:
    virtual ~ServerWait() = default;
    // A wait that lasts longer than a moment began; pending() is then called
    // about ten times a second until end().
    virtual void begin() = 0;
    virtual void pending() = 0;
    virtual void end() = 0;
    // The server has not answered a statement for `seconds`: true waits one
    // period more, false gives the statement up.
    virtual bool keepWaiting(const QString &server, int seconds) = 0;
};

// Process-wide: every connection to a server uses them. Not owned.
void setServerWait(ServerWait *wait);
ServerWait *serverWait();
void setWaitLimits(const WaitLimits &limits);
WaitLimits waitLimits();

} // namespace velmora::db
