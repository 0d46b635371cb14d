/*
 * The program entry. It creates the application, locates the program's folders and wires the
 * layers' functions into MainWindowServices. It then creates the main window, and creating it runs
 * the login. When the login succeeds, it runs the event loop until that window finishes, then
 * tears things down in order.
 */
#include "app/Backup.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/TfMain.h"
#include "app/VelmoraApplication.h"
#include "catalogues/TfKatalog.h"
#include "clinical/TfPacijent.h"
#include "connection/TdmPodaci.h"
#include "connection/TfLogin.h"

int main(int argc, char *argv[])
{
    velmora::VelmoraApplication application(argc, argv);
    // The folders are located from the executable's directory before any window is created.
    velmora::ProgramFolders::locate(QCoreApplication::applicationDirPath());

    velmora::MainWindowServices services;
    services.login = velmora::runLogin;
    services.createDataModules = velmora::createDataModules;
    services.openCatalogues = velmora::openCatalogues;
    services.openPatients = velmora::openPatients;
    services.runBackup = velmora::runBackup;

    // createForm calls FormCreate, so the login has already run when this line returns.
    auto mainWindow = velmora::createForm<velmora::TfMain>(std::move(services));
    // A failed login exits with status 0 and never shows a window.
    if (!mainWindow->loggedIn())
        return 0;
    // The program ends when the main window closes.
    QObject::connect(mainWindow.get(), &QDialog::finished, &application, &QCoreApplication::quit);
    mainWindow->show();
    const int status = application.exec();
    // The data modules close their datasets and connections as the program ends.
    mainWindow.reset();
    velmora::destroyDataModules();
    velmora::loginConnection.reset();
    return status;
}
