#include "WaitForServer.h"

#include "YUDlg.h"

#include <QApplication>

namespace velmora {

void WaitForServer::begin()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitForServer::pending()
{
    // Painting and timers, never input: a click must not start a second
    // action while the first one waits for the server.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

void WaitForServer::end()
{
    QApplication::restoreOverrideCursor();
}

QString WaitForServer::question(const QString &server, int seconds)
{
    return QStringLiteral("Server %1 ne odgovara već %2 s.\rDa li želite da sačekate još?\r(„Ne“ prekida ovu radnju.)").arg(server).arg(seconds);
}

bool WaitForServer::keepWaiting(const QString &server, int seconds)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool wait = MessageDialog(question(server, seconds), mtConfirmation, mbYes | mbNo) == mrYes;
    QApplication::restoreOverrideCursor();
    return wait;
}

} // namespace velmora
