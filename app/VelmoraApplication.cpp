#include "VelmoraApplication.h"

#include "ErrorHandler.h"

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
