/*
 * Builds the main window and runs the program's start-up. The constructor creates three actions,
 * puts the backup action on a menu bar and turns the other two into large buttons that trigger
 * them. FormCreate then runs the start-up steps in a fixed order: the start-up hook, the formats,
 * the keypad filter, the login, the data modules, the status panels and the help folder. A failed
 * login stops the sequence early and leaves loggedIn false. Each action hands its work to a
 * function from MainWindowServices. Closing the window asks the user to confirm first.
 */
#include "TfMain.h"

#include "ErrorHandler.h"
#include "Globals.h"
#include "HelpViewer.h"
#include "KeypadFilter.h"
#include "StartupHook.h"
#include "YUDlg.h"
#include "platform/core/Formatting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Makes a button that mirrors an action. The button shows the action's text, triggers the action
// when clicked and follows its enabled state, so the button and any shortcut share one handler.
QPushButton *largeButton(QAction *action, QWidget *parent)
{
    auto *button = new QPushButton(action->text(), parent);
    // The first character of the action's name is replaced by "btn", so "aPacijent" becomes
    // "btnPacijent".
    button->setObjectName(action->objectName().replace(0, 1, QStringLiteral("btn")));
    QFont font = TcMain::programFont();
    font.setPixelSize(21);
    font.setBold(true);
    button->setFont(font);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With autoDefault off, a focused button does not become the dialog's default button.
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Keeps the button enabled in step with the action whenever the action emits changed,
    // including when it is disabled later.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace

TfMain::TfMain(MainWindowServices services, QWidget *parent)
    : TcSubMain(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QApplication::applicationName());
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The designed size. The restored settings can change it, because this is not an edit dialog.
    resize(600, 380);

    aBackup = new QAction(QStringLiteral("Backup [F9]"), this);
    aBackup->setObjectName(QStringLiteral("aBackup"));
    aBackup->setShortcut(Qt::Key_F9);
    // A std::function converts to bool, so an action whose service was not supplied starts
    // disabled.
    aBackup->setEnabled(bool(m_services.runBackup));
    connect(aBackup, &QAction::triggered, this, &TfMain::aBackupExecute);
    // The window also gets the action, so F9 works anywhere in it even though there is no button
    // for backup.
    addAction(aBackup);

    aPacijent = new QAction(QStringLiteral("Unos pacijenata i poseta"), this);
    aPacijent->setObjectName(QStringLiteral("aPacijent"));
    aPacijent->setEnabled(bool(m_services.openPatients));
    connect(aPacijent, &QAction::triggered, this, &TfMain::aPacijentExecute);

    aKatalozi = new QAction(QStringLiteral("Katalozi"), this);
    aKatalozi->setObjectName(QStringLiteral("aKatalozi"));
    aKatalozi->setEnabled(bool(m_services.openCatalogues));
    connect(aKatalozi, &QAction::triggered, this, &TfMain::aKataloziExecute);

    // Help is not offered in the main window.
    aHelp->setShortcut(QKeySequence());

    mmMain = new QMenuBar(this);
    mmMain->setObjectName(QStringLiteral("mmMain"));
    mmMain->addAction(aBackup);
    // The menu bar goes into the layout's menu-bar slot, above the client area rather than inside
    // it.
    layout()->setMenuBar(mmMain);

    auto *group = new QWidget(this);
    group->setObjectName(QStringLiteral("fcButtonGroup"));
    group->setStyleSheet(QStringLiteral(
        "QPushButton { border: 2px solid #6d7f99; border-radius: 14px; color: #1f2d44;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fc, stop:1 #d6dfeb); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3ebf5); }"
        "QPushButton:pressed { background: #c5d2e3; }"
        "QPushButton:focus { border: 3px solid #2f5fa8; }"
        "QPushButton:disabled { color: #8a94a3; }"));
    auto *buttons = new QVBoxLayout(group);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    // The lower button comes first in the tab order.
    btnPacijent = largeButton(aPacijent, group);
    btnKatalozi = largeButton(aKatalozi, group);
    // Both buttons have a stretch factor of 1, so they share the group's height equally. Katalozi
    // is shown on top.
    buttons->addWidget(btnKatalozi, 1);
    buttons->addWidget(btnPacijent, 1);
    clientLayout()->addWidget(group);
}

// The steps depend on one another. The data modules need the login's connection, and the panel
// texts read Globals values that are filled in by then.
void TfMain::FormCreate()
{
    // 1. the common creation
    TcSubMain::FormCreate();
    // 2. the start-up hook
    runStartupHook(QDir::currentPath());
    // 3.
    Globals.ProgramNumber = 6;
    // 4. the process-wide number and date formats
    format::applyProgramSettings();
    // 5. the error handler lives in the application object; the keypad filter here
    static KeypadFilter *keypadFilter = nullptr;
    // The static pointer installs the filter once per process, even if FormCreate runs again. Its
    // parent is qApp, so the application owns it.
    if (!keypadFilter) {
        keypadFilter = new KeypadFilter(qApp);
        qApp->installEventFilter(keypadFilter);
    }
    // 6. and 7. the login, which destroys its own windows
    m_loggedIn = m_services.login ? m_services.login(this) : true;
    // Returning here skips the data modules, panels and help folder. main checks loggedIn and
    // never shows the window.
    if (!m_loggedIn)
        return;
    // 8. the data modules
    if (m_services.createDataModules)
        m_services.createDataModules();
    // 9.
    setWindowTitle(QApplication::applicationName());
    // 10.
    setPanelText(0, QStringLiteral(" Server: ") + Globals.ServerName);
    setPanelText(1, QStringLiteral(" Baza podataka: ") + Globals.DatabaseName);
    setPanelText(2, QStringLiteral(" Korisnik: ") + Globals.UserName);
    // 11.
    HelpViewer::setHelpFolder(Globals.ProgramFolder + QStringLiteral("Help/"));
}

void TfMain::FormShow()
{
    TcSubMain::FormShow();
    // Focus is set after the base handler runs, so the restore done there cannot move it.
    btnKatalozi->setFocus();
}

bool TfMain::FormCloseQuery()
{
    // "No" keeps the window open. The user's date format is restored only when the program really
    // ends.
    if (MessageDialog(QStringLiteral("Želite li da izadjete iz programa ?"), mtWarning, mbYes | mbNo) == mrNo)
        return false;
    format::restoreUserDateFormat();
    return true;
}

void TfMain::aBackupExecute()
{
    // The isEnabled check refuses a second start through the button, the menu or F9 while a backup
    // is already running.
    if (!m_services.runBackup || !aBackup->isEnabled())
        return;
    // No second backup while one runs.
    aBackup->setEnabled(false);
    // The destructor re-enables the action whenever this function leaves, whether runBackup
    // returns normally or throws. An exception that is not a std::exception still unwinds through
    // it.
    const struct Reenable {
        QAction *action;
        ~Reenable() { action->setEnabled(true); }
    } reenable{aBackup};
    try {
        m_services.runBackup(this);
    } catch (const std::exception &error) {
        // A std::exception is reported here, and the main window stays open.
        reportError(error, this);
    }
}

void TfMain::aPacijentExecute()
{
    if (m_services.openPatients)
        m_services.openPatients(this);
}

void TfMain::aKataloziExecute()
{
    if (m_services.openCatalogues)
        m_services.openCatalogues(this);
}

} // namespace velmora
