/*
 * Keeps the process-wide wait handler, null until set, and the wait limits in two file-local
 * globals that are set and read without locking.
 */
#include "ServerWait.h"

namespace velmora::db {
namespace {

ServerWait *g_wait = nullptr;
WaitLimits g_limits;

} // namespace

void setServerWait(ServerWait *wait)
{
    g_wait = wait;
}

ServerWait *serverWait()
{
    return g_wait;
}

void setWaitLimits(const WaitLimits &limits)
{
    g_limits = limits;
}

WaitLimits waitLimits()
{
    return g_limits;
}

} // namespace velmora::db
