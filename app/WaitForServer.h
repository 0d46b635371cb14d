#pragma once

#include "platform/db/ServerWait.h"

namespace velmora {

// How the windows wait for a server that is slow to answer: the hourglass
// shows, the windows go on painting (the user's keys and clicks wait), and
// after each period the program's message dialog asks whether to wait on or
// give the action up. VelmoraApplication installs it for the whole run.
class WaitForServer : public db::ServerWait {
public:
    void begin() override;
    void pending() override;
    void end() override;
    bool keepWaiting(const QString &server, int seconds) override;

    // The question, for a server silent for that many seconds.
    static QString question(const QString &server, int seconds);
};

} // namespace velmora
