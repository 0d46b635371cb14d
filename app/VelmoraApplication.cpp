#include "VelmoraApplication.h"

#include "ErrorHandler.h"
#include "WaitForServer.h"

#include <QIcon>

namespace velmora {

VelmoraApplication::VelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Velmora"));
    setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    // The installed desktop entry and icon (packaging/), so the desktop shows
    // the program's windows under its name and icon.
    setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.velmora.Velmora")));
    // A server that is slow to answer never freezes the windows.
    static WaitForServer waitForServer;
    db::setServerWait(&waitForServer);
}

VelmoraApplication::~VelmoraApplication()
{
    db::setServerWait(nullptr);
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportError(error, receiver);
    }
    return false;
}

} // namespace velmora
