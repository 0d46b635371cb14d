/*
 * The login dialog reads the stored settings and takes a name and password. A hidden panel, opened
 * by Ctrl+Shift+right-click on OK, chooses server, database and clinic. On OK, aOKExecute runs the
 * SQL or the other mode's attempt: one connection opened, access and the program's tables checked,
 * with an offer to create a missing embedded database or missing tables. It then resolves the
 * clinic. Only full success reaches finish, which moves the connection into loginConnection, fills
 * Globals, writes the settings and accepts; any failure drops m_connection. runLogin returns
 * whether the login was accepted.
 */
#include "TfLogin.h"

#include "LoginConnections.h"
#include "TfNovaKlinika.h"
#include "TfPitanjce.h"
#include "app/ErrorHandler.h"
#include "app/Globalini.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/TfOProgramu.h"
#include "app/YUDlg.h"
#include "database/Schema.h"
#include "database/Users.h"
#include "platform/db/ConnectionString.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace velmora {
namespace {

// The settings section that holds the login keys, read in FormCreate and written in finish.
const QString kSqlServer = QStringLiteral("SQL_SERVER");

// Shows the hourglass until the scope ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The file of an embedded database, in the folder the settings say.
QString embeddedFile(const QString &database)
{
    return login::embeddedPath(ProgramFolders::databaseFolder(), database);
}

// Where the hidden panel is: said whenever a field of it is missing.
QString panelHint(const QString &what, const QString &field)
{
    return QStringLiteral("\r%1 izaberite ili upišite u polju „%2“ panela za izbor baze: držite Ctrl i Shift i pritisnite desni taster "
                          "miša na dugmetu „U redu“.")
        .arg(what, field);
}

// A drop-down's list replaced only when it changed, so that the item the user
// is choosing (and the text in the field) stays.
void fillList(QComboBox *box, const QStringList &items)
{
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    if (current == items)
        return;
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // The text read before clear() is put back, so a refill never loses what was typed.
    box->setEditText(text);
}

QLabel *label(const QString &text, QWidget *parent, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

} // namespace

TfLogin::TfLogin(QWidget *parent)
    : TcMain(parent)
    , m_settings(Globalini::executableSettingsPath())
    , m_version(Globalini::versionFilePath())
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QApplication::applicationName());
    // A dialog with a title bar only and no close button of its own, so leaving goes through
    // Odustani.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setPlacement(Placement::DesktopCentre);
    setFixedSize(kWidth, kHeight);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(0, 0, kWidth, 92);
    imgLogo->setAlignment(Qt::AlignCenter);

    // The href is never looked at: any activation of the link opens the about box modally.
    lblLink = new QLabel(QStringLiteral("<a href=\"about\" style=\"color:#ffffff\">O programu</a>"), this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setGeometry(4, 2, 90, 16);
    connect(lblLink, &QLabel::linkActivated, this, [this] {
        TfOProgramu about(this);
        about.exec();
    });

    auto *user = new QGroupBox(QStringLiteral("Korisnik"), this);
    user->setObjectName(QStringLiteral("gbKorisnik"));
    user->setGeometry(6, 96, kWidth - 12, 138);
    label(QStringLiteral("Korisničko ime:"), user, QRect(10, 24, 96, 20));
    edName = new QLineEdit(user);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(106, 22, 124, 24);
    label(QStringLiteral("Lozinka:"), user, QRect(10, 58, 96, 20));
    mskPassword = new QLineEdit(user);
    mskPassword->setObjectName(QStringLiteral("mskPassword"));
    mskPassword->setEchoMode(QLineEdit::Password);
    mskPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    mskPassword->setGeometry(106, 56, 124, 24);

    aOK = new QAction(QStringLiteral("&U redu"), this);
    aOK->setObjectName(QStringLiteral("aOK"));
    connect(aOK, &QAction::triggered, this, [this] { aOKExecute(); });
    aClose = new QAction(QStringLiteral("&Odustani"), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    btnOK = new QPushButton(aOK->text(), user);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(14, 96, 100, 28);
    // The button only triggers the action, so OK handling lives in aOK. The event filter also lets
    // this button open the hidden panel.
    connect(btnOK, &QPushButton::clicked, aOK, &QAction::trigger);
    btnOK->installEventFilter(this);
    btnClose = new QPushButton(aClose->text(), user);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(126, 96, 100, 28);
    // Not auto-default, so focusing Odustani never makes it the button that Enter presses.
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, aClose, &QAction::trigger);

    pnlServer = new QGroupBox(QStringLiteral("Odabir baze"), this);
    pnlServer->setObjectName(QStringLiteral("pnlServer"));
    pnlServer->setGeometry(6, 238, kWidth - 12, 104);
    const auto combo = [this](const char *name, int top) {
        auto *c = new QComboBox(pnlServer);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(70, top, 160, 24);
        // Every drop-down is filtered so that entering it refreshes its list; see eventFilter.
        c->installEventFilter(this);
        return c;
    };
    label(QStringLiteral("Klinika:"), pnlServer, QRect(10, 24, 60, 20));
    cbKlinika = combo("cbKlinika", 20);
    label(QStringLiteral("Baza:"), pnlServer, QRect(10, 50, 60, 20));
    cbBaza = combo("cbBaza", 46);
    label(QStringLiteral("Server:"), pnlServer, QRect(10, 76, 60, 20));
    cbServer = combo("cbServer", 72);
    // The panel starts hidden, and the dialog keeps its fixed kHeight until toggleServerPanel
    // grows it.
    pnlServer->hide();

    setTabOrder(edName, mskPassword);
    setTabOrder(mskPassword, btnOK);
    setTabOrder(btnOK, btnClose);
    // Tab moves from the buttons to the panel in the order database, server, clinic, which differs
    // from the panel's top-to-bottom layout.
    setTabOrder(btnClose, cbBaza);
    setTabOrder(cbBaza, cbServer);
    setTabOrder(cbServer, cbKlinika);
    edName->setFocus();
}

TfLogin::~TfLogin() = default;

void TfLogin::FormCreate()
{
    TcMain::FormCreate();
    const QPixmap logo(Globals.ProgramFolder + QStringLiteral("Graphics/logo.bmp"));
    if (logo.isNull())
        imgLogo->setText(QApplication::applicationName()); // the settings are read all the same
    else
        imgLogo->setPixmap(logo.scaled(kWidth, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // The TLS settings are read once here and reused for every login attempt and list query.
    m_tls = {ProgramFolders::wardSetting(QStringLiteral("TLS")), ProgramFolders::wardSetting(QStringLiteral("TLS_CA"), true)};
    if (m_settings.exists())
        Globals.AdminConnectionString = Globalini::UnscrambleText(m_settings.readString(kSqlServer, QStringLiteral("conSA"), QString()));
    // A stored administrator string marks a machine that has logged in before. The last server,
    // database, user, mode and clinic are restored, and the set-up question is skipped.
    if (!Globals.AdminConnectionString.isEmpty()) {
        const auto read = [this](const char *key) { return m_settings.readString(kSqlServer, QString::fromLatin1(key), QString()); };
        edName->setText(read("KORISNIK"));
        m_loginServer = read("SERVER");
        const QString database = read("BAZA");
        m_loginMode = read("LOG");
        Globals.PosloviValue = read("Poslovi");
        m_clinic = read("KLINIKE");
        Globals.ArchiverPath = m_settings.readString(QStringLiteral("WIN_RAR"), QStringLiteral("WinRar"),
                                                     QStringLiteral("C:\\Program Files\\WinRAR\\winrar.exe"));
        cbServer->setEditText(m_loginServer);
        cbBaza->setEditText(database);
        cbKlinika->setEditText(m_clinic);
        // With a remembered name, the cursor starts in the password field.
        if (!edName->text().isEmpty())
            mskPassword->setFocus();
        return;
    }

    // First run: the set-up dialog supplies the server and the mode. If it ends the program,
    // m_endsProgram is set, and runLogin checks it before showing this window.
    TfPitanjce setUp(this);
    setUp.exec();
    if (setUp.endsProgram()) {
        m_endsProgram = true;
        return;
    }
    m_loginServer = setUp.serverName();
    m_loginMode = setUp.loginMode();
    // The stored conSA is used when that key exists; otherwise the default administrator string of
    // the chosen server.
    Globals.AdminConnectionString =
        m_settings.hasKey(kSqlServer, QStringLiteral("conSA"))
            ? Globalini::UnscrambleText(m_settings.readString(kSqlServer, QStringLiteral("conSA"), QString()))
            : login::adminDefault(m_loginServer);
    Globals.ArchiverPath.clear();
    // A newcomer on the embedded backend cannot know the hidden panel yet: the
    // database field offers the one database there is, or a new one.
    if (db::ConnectionString::isEmbeddedServer(m_loginServer)) {
        const QStringList databases = login::databaseList(Globals.AdminConnectionString, ProgramFolders::databaseFolder());
        // Example: no .db files suggest the name Velmora, and exactly one file suggests its own
        // name. With two or more files, the field stays empty.
        if (databases.size() <= 1)
            cbBaza->setEditText(databases.isEmpty() ? QStringLiteral("Velmora") : databases.first());
    }
}

void TfLogin::FormShow()
{
    TcMain::FormShow();
    setWindowTitle(QApplication::applicationName());
    // Every showing returns to the compact form with the panel hidden, whatever an earlier showing
    // left.
    pnlServer->hide();
    setFixedSize(kWidth, kHeight);
}

bool TfLogin::serverPanelShown() const
{
    // isVisibleTo(this) follows the panel's own flag even while the dialog itself is not yet
    // visible.
    return pnlServer->isVisibleTo(this);
}

void TfLogin::toggleServerPanel()
{
    const bool show = !serverPanelShown();
    pnlServer->setVisible(show);
    // The fixed size follows the panel, so the dialog grows and shrinks with it.
    setFixedSize(kWidth, show ? kHeightWithServer : kHeight);
}

bool TfLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Only the right button with both Ctrl and Shift held counts; other modifiers may also be
    // down. The press is consumed, so it never reaches the button as a click.
    if (watched == btnOK && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton
            && (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == (Qt::ControlModifier | Qt::ShiftModifier)) {
            toggleServerPanel();
            return true;
        }
    }
    // Focus that comes back from a drop-down's own list is no entering: the
    // list stays as it is while the chosen item goes into the field.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // A failing list query is reported against that field. The event still goes on to the base
        // filter, so focus proceeds normally.
        try {
            if (watched == cbServer)
                cbServerEnter();
            else if (watched == cbBaza)
                cbBazaEnter();
            else if (watched == cbKlinika)
                cbKlinikaEnter();
        } catch (const std::exception &error) {
            reportError(error, watched);
        }
    }
    return TcMain::eventFilter(watched, event);
}

void TfLogin::cbServerEnter()
{
    const WaitCursor wait;
    // serverList only parses the administrator string; it opens no connection.
    fillList(cbServer, login::serverList(Globals.AdminConnectionString));
}

void TfLogin::cbBazaEnter()
{
    // With no server named, the database list is emptied instead of queried.
    if (cbServer->currentText().trimmed().isEmpty()) {
        fillList(cbBaza, {});
        return;
    }
    const WaitCursor wait;
    // A server typed into the field is the one asked; otherwise the administrator's.
    QString admin = Globals.AdminConnectionString;
    const QString server = cbServer->currentText().trimmed();
    // Example: stored Data Source db1 and typed db2 give adminDefault("db2"), the postgres
    // administrator on db2 without a password.
    if (db::ConnectionString::parse(admin).value(QStringLiteral("Data Source")).trimmed() != server)
        admin = login::adminDefault(server);
    // withTls changes only a server string; for an embedded one the folder's files are listed.
    fillList(cbBaza, login::databaseList(login::withTls(admin, m_tls), ProgramFolders::databaseFolder()));
}

void TfLogin::cbKlinikaEnter()
{
    // A clinic list needs a database name, so the user is warned and sent back to that field.
    if (cbBaza->currentText().trimmed().isEmpty()) {
        MessageDialog(QStringLiteral("Molim vas, prethodno unesite naziv baze"), mtWarning, mbOK);
        cbBaza->setFocus();
        return;
    }
    try {
        // The query uses the stored server m_loginServer, not the one typed in the panel, with the
        // administrator's credentials on the typed database.
        fillList(cbKlinika, login::clinicList(login::withTls(login::clinicListString(Globals.AdminConnectionString, m_loginServer,
                                                                                      cbBaza->currentText().trimmed()),
                                                             m_tls),
                                              ProgramFolders::databaseFolder()));
    } catch (const std::exception &) {
        // The list stays as it was: the clinic can still be typed.
    }
}

void TfLogin::warn(const QString &text)
{
    MessageDialog(text, mtWarning, mbOK);
    // The next try replaces what was typed, never adds to it.
    mskPassword->setFocus();
    mskPassword->selectAll();
}

QString TfLogin::refusal(const db::DbError &error, const QString &database) const
{
    // The checks run in this order and the first match decides. An error of none of these kinds is
    // shown with its own message only.
    if (error.isAuthenticationFailure())
        return QStringLiteral("Neispravni korisnički podaci ime i/ili lozinka !!!");
    if (error.isPermissionDenied())
        return QStringLiteral("Nemate pravo pristupa nad bazom ") + database + QStringLiteral(" !!!");
    if (error.isMissingDatabase()) {
        // The administrator URL of the login server and database, inserted into the commands the
        // message quotes.
        const QString target = QStringLiteral("postgresql://postgres@%1/%2").arg(m_loginServer, database);
        return QStringLiteral("Baza podataka %1 ne postoji na serveru %2.\rAdministrator servera je pravi, zajedno sa tabelama programa, "
                              "komandom\r    velmora-admin init %3\ra korisnike joj dodaje komandom\r    velmora-admin adduser %3 IME")
            .arg(database, m_loginServer, target);
    }
    if (error.isTlsRefused())
        return error.message()
               + QStringLiteral("\rNa serveru uključite TLS (ssl = on). Bez šifrovanja (ključ TLS=prefer u odeljku [SQL_SERVER] "
                                "podešavanja) radite samo sa serverom na ovom računaru.");
    if (error.isCertificateRefused())
        return error.message() + QStringLiteral("\rProverite datoteku sertifikacionog tela ustanove (ključ TLS_CA u odeljku [SQL_SERVER] podešavanja).");
    if (error.isNoAnswer() || error.isConnectionFailure())
        return error.message() + QStringLiteral("\rProverite da li je server uključen i dostupan sa ovog računara, pa pokušajte ponovo.");
    if (error.isNotADatabase())
        return error.message() + QStringLiteral("\rIzaberite drugu bazu ili je vratite iz rezervne kopije.");
    return error.message();
}

bool TfLogin::databaseUsable(const QString &user, const QString &database)
{
    // A database without the program's tables goes straight to the offer to create them, before
    // any read-right check. A read-only database still passes, with only a notice.
    if (!database::hasProgramTables(*m_connection))
        return offerSchema(database);
    if (!login::readsProgramTables(*m_connection)) {
        warn(QStringLiteral("Korisnik %1 ima pravo da se poveže sa bazom %2, ali ne i da čita njene tabele.\rAdministrator mu daje "
                            "prava komandom\r    velmora-admin adduser postgresql://postgres@%3/%2 %1")
                 .arg(user, database, m_loginServer));
        return false;
    }
    if (login::readOnly(*m_connection))
        MessageDialog(QStringLiteral("Baza %1 je otvorena samo za čitanje: podaci mogu da se pregledaju, ali ne i da se menjaju.").arg(database),
                      mtInformation, mbOK);
    return true;
}

bool TfLogin::aOKExecute()
{
    // Name and password are both trimmed, so surrounding spaces are never part of either.
    const QString user = edName->text().trimmed();
    const QString password = mskPassword->text().trimmed();
    const QString database = cbBaza->currentText().trimmed();
    const QString clinic = cbKlinika->currentText().trimmed();
    // A server chosen in the panel takes effect; otherwise the stored one.
    const QString typedServer = cbServer->currentText().trimmed();
    // The typed server replaces m_loginServer before the attempt, so finish stores the server
    // actually used.
    if (!typedServer.isEmpty())
        m_loginServer = typedServer;
    // The connection of any earlier try is closed before a new one is opened.
    m_connection.reset();

    QString connectionString;
    // Any mode other than exactly SQL, an empty one included, takes the other path.
    const bool ok = m_loginMode == QLatin1String("SQL") ? sqlAttempt(user, password, database, &connectionString)
                                                         : windowsAttempt(database, &connectionString);
    if (!ok) {
        m_connection.reset();
        return false;
    }
    // Published before the clinic check; resolveClinic works on m_connection, not on this string.
    Globals.ConnectionString = connectionString;
    if (!resolveClinic(clinic, database)) {
        m_connection.reset();
        return false;
    }
    finish(user, database);
    return true;
}

bool TfLogin::sqlAttempt(const QString &user, const QString &password, const QString &database, QString *connectionString)
{
    // The cheap checks come first (name, database, then the file) before any connection is tried.
    if (user.isEmpty()) {
        warn(QStringLiteral("Ime je obavezno za unos."));
        return false;
    }
    if (database.isEmpty()) {
        warn(QStringLiteral("Niste odabrali bazu podataka !!!") + panelHint(QStringLiteral("Bazu"), QStringLiteral("Baza:")));
        return false;
    }
    const bool embedded = db::ConnectionString::isEmbeddedServer(m_loginServer);
    // A missing embedded file leads to the offer to create it. Declining ends the attempt;
    // accepting falls through to a normal open of the new file.
    if (embedded && !QFile::exists(embeddedFile(database))) {
        if (!offerNewDatabase(database, user, password))
            return false;
    }
    *connectionString = login::sqlAuthString(m_loginServer, user, password, database, m_tls);
    // One try: a server that does not answer is not asked twice.
    try {
        const WaitCursor wait;
        // login::open reports every failure as DbError, and refusal turns each kind into a
        // message.
        m_connection = login::open(*connectionString, ProgramFolders::databaseFolder());
    } catch (const db::DbError &error) {
        warn(refusal(error, database));
        return false;
    }
    // Even an accepted name and password are refused when the user table grants no access to this
    // database.
    if (!login::accessAllowed(*m_connection, user)) {
        warn(QStringLiteral("Nemate pravo pristupa nad bazom ") + database + QStringLiteral(" !!!"));
        return false;
    }
    return databaseUsable(user, database);
}

bool TfLogin::windowsAttempt(const QString &database, QString *connectionString)
{
    const bool embedded = db::ConnectionString::isEmbeddedServer(m_loginServer);
    // Unlike the SQL path, an empty database name is not refused here; it goes on to the open.
    if (embedded && !database.isEmpty() && !QFile::exists(embeddedFile(database))) {
        if (!offerNewDatabase(database, QString(), QString()))
            return false;
    }
    *connectionString = login::windowsAuthString(m_loginServer, database, m_tls);
    try {
        const WaitCursor wait;
        m_connection = login::open(*connectionString, ProgramFolders::databaseFolder());
    } catch (const db::DbError &error) {
        // A refusal of the user is the platform's message box; any other reason is said as it is.
        const bool refused = error.isAuthenticationFailure() || error.isPermissionDenied() || error.code().isEmpty();
        PlatformMessageBox(refused ? QStringLiteral("Nemate pravo pristupa nad bazom : ") + database + QStringLiteral("\rPokušajte ponovo")
                                   : refusal(error, database),
                           QApplication::applicationName() + QStringLiteral(" - erroR"));
        return false;
    }
    // The user named in the read-right message comes from the USER environment variable, not from
    // the name field.
    return databaseUsable(qEnvironmentVariable("USER"), database);
}

bool TfLogin::offerNewDatabase(const QString &database, const QString &user, const QString &password)
{
    // A shared folder that is not mounted is not the place for a new database.
    const QString shared = ProgramFolders::sharedDatabaseFolder();
    // Only a non-empty shared-folder setting that is not a directory stops the creation.
    if (!shared.isEmpty() && !QFileInfo(shared).isDir()) {
        warn(QStringLiteral("Zajednička fascikla baza %1 nije dostupna (ključ FASCIKLA_BAZA u podešavanjima).").arg(shared));
        return false;
    }
    if (MessageDialog(QStringLiteral("Baza podataka %1 ne postoji.\rŽelite li da napravite novu bazu?").arg(database), mtConfirmation,
                      mbYes | mbNo)
        != mrYes)
        return false;
    // The name becomes part of a file path, so separators and a leading dot are refused. This
    // check comes after the user's yes.
    if (database.contains(u'/') || database.contains(u'\\') || database.startsWith(u'.')) {
        warn(QStringLiteral("Naziv baze ne sme da sadrži znake / i \\ niti da počinje tačkom."));
        return false;
    }
    // SQL mode needs a password because the first user is created with it below.
    if (m_loginMode == QLatin1String("SQL") && password.isEmpty()) {
        warn(QStringLiteral("Za prvog korisnika nove baze lozinka je obavezna."));
        return false;
    }
    const QString path = embeddedFile(database);
    QDir().mkpath(ProgramFolders::databaseFolder());
    // made records that the file was opened, so a later failure is reported even with an empty
    // message. The cancel path resets it first, so a cancel stays silent.
    bool made = false;
    try {
        const std::unique_ptr<db::Connection> created = db::openTarget(QStringLiteral("sqlite:") + path, true);
        made = true;
        database::createSchema(*created);
        if (!user.isEmpty())
            database::users::addOrReset(*created, user, password);
        if (!askClinic(*created)) {
            made = false;
            throw db::DbError(QString()); // cancelled: the new file goes again
        }
    } catch (const db::DbError &error) {
        // The database file and SQLite's write-ahead log and shared-memory files are removed on
        // any failure or cancel.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        if (!error.message().isEmpty() || made)
            warn(QStringLiteral("Nova baza nije napravljena: ") + error.message());
        return false;
    }
    return true;
}

bool TfLogin::offerSchema(const QString &database)
{
    // Declining fails the attempt, and aOKExecute then drops the connection.
    if (MessageDialog(QStringLiteral("Baza podataka %1 nema tabele programa.\rŽelite li da ih napravite?").arg(database), mtConfirmation,
                      mbYes | mbNo)
        != mrYes)
        return false;
    try {
        database::createSchema(*m_connection);
    } catch (const db::DbError &error) {
        warn(QStringLiteral("Tabele nisu napravljene: ") + error.message());
        return false;
    }
    // The answer is also false when the first-clinic dialog is cancelled; the tables that were
    // just made remain.
    return askClinic(*m_connection);
}

bool TfLogin::askClinic(db::Connection &connection)
{
    TfNovaKlinika dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The clinic field shows the new name. Within this same OK, resolveClinic works from the text
    // read before the attempt, so an empty field takes the new database's single clinic.
    login::addFirstClinic(connection, dialog.clinicName(), dialog.polyclinic());
    cbKlinika->setEditText(dialog.clinicName());
    return true;
}

bool TfLogin::resolveClinic(const QString &typed, const QString &database)
{
    db::Connection &c = *m_connection;
    QString clinic = typed;
    const QString howToChoose = panelHint(QStringLiteral("Kliniku"), QStringLiteral("Klinika:"));
    // Example: an empty field with exactly one clinic takes that clinic. With zero, two or more,
    // the user is sent to the panel along with the count.
    if (clinic.isEmpty()) {
        const QStringList names = login::clinicNames(c);
        if (names.size() != 1) {
            warn(QStringLiteral("Niste odabrali kliniku, a baza %1 ih ima %2.").arg(database).arg(names.size()) + howToChoose);
            return false;
        }
        clinic = names.first();
    }
    // The name is matched against Naziv_Klinike as a bound value. The first matching row gives the
    // id and the outpatient flag.
    const std::optional<login::Clinic> found = login::findClinic(c, clinic);
    if (!found) {
        warn(QStringLiteral("Klinika „%1“ ne postoji u bazi %2.").arg(clinic, database) + howToChoose);
        return false;
    }
    Globals.ClinicId = found->id;
    Globals.ClinicIsOutpatient = found->outpatient;
    m_clinic = clinic;
    return true;
}

void TfLogin::finish(const QString &user, const QString &database)
{
    // Ownership passes to loginConnection, which Globals.Connection then points at, leaving
    // m_connection empty.
    loginConnection = std::move(m_connection);
    Globals.Connection = loginConnection.get();
    // In NT mode the stored user name is a fixed label, not the typed name.
    Globals.UserName = m_loginMode == QLatin1String("NT") ? QStringLiteral("Windows NT Autorizacija") : user;
    Globals.DatabaseName = database;
    Globals.ServerName = m_loginServer;

    // Never a password: the administrator's string is the one without it.
    m_settings.writeString(kSqlServer, QStringLiteral("SERVER"), Globals.ServerName);
    m_settings.writeString(kSqlServer, QStringLiteral("BAZA"), Globals.DatabaseName);
    m_settings.writeString(kSqlServer, QStringLiteral("KORISNIK"), Globals.UserName);
    m_settings.writeString(kSqlServer, QStringLiteral("LOG"), m_loginMode);
    m_settings.writeString(kSqlServer, QStringLiteral("conSA"), Globalini::ScrambleText(Globals.AdminConnectionString));
    m_settings.writeString(kSqlServer, QStringLiteral("Poslovi"), Globals.PosloviValue);
    m_settings.writeString(kSqlServer, QStringLiteral("Klinike"), m_clinic);
    // The version file records this build's version under the program's number as key.
    m_version.writeString(QStringLiteral("Verzija"), QString::number(Globals.ProgramNumber), QStringLiteral(VELMORA_VERSION));
    try {
        m_settings.save();
        m_version.save();
    } catch (const std::exception &error) {
        reportError(error, this); // the login stands; only the settings are not kept
    }
    // The dialog is accepted after the settings are written, whether or not saving them succeeded.
    accept();
}

bool runLogin(QWidget *mainWindow)
{
    auto login = createForm<TfLogin>(mainWindow);
    // A login whose first-run set-up ended the program is never shown and counts as not accepted.
    if (login->endsProgram())
        return false;
    return login->exec() == QDialog::Accepted;
}

} // namespace velmora
