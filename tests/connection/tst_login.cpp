/*
 * Drives the TfLogin window against a real test database on each backend, with SQLite embedded and
 * PostgreSQL on a server. It checks what a login stores in Globals, loginConnection and the
 * settings files, and which message each refusal shows. init gives each test a fresh database with
 * two clinics, one user who may log in and one user who is refused. storeSettings writes the
 * settings of an earlier login, so that the window skips first-run set-up. attempt fills the name
 * and password fields, presses "U redu" and returns the text of any message box. cleanup checks
 * that every queued modal handler ran, then tears down the data modules, the login connection, the
 * settings file and the PostgreSQL roles.
 */
#include "app/Globalini.h"
#include "app/Globals.h"
#include "connection/LoginConnections.h"
#include "connection/TdmPodaci.h"
#include "connection/TfLogin.h"
#include "connection/TfNovaKlinika.h"
#include "connection/TfPitanjce.h"
#include "database/Users.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "database/Schema.h"
#include "support/FakeServer.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// An unreadable or missing file gives an empty array, so a "does not contain" check on it passes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString adminConninfo()
{
    // Connection keywords for the server's superuser on the postgres maintenance database, used
    // for roles that live outside any one test database.
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres").arg(test::postgresHost()).arg(test::postgresPort());
}

} // namespace

class tst_Login : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    QString m_user;      // may log in
    QString m_refused;   // right name and password, no right to the database
    QString m_server;

    // The executable's own settings file, as opposed to the main settings file that
    // writeWardSetting uses.
    static QString settingsPath() { return Globalini::executableSettingsPath(); }

    // The settings of an earlier login, so the window opens without the first-run set-up.
    void storeSettings(const QString &clinic = QStringLiteral("Kardiologija"))
    {
        office::IniFile ini(settingsPath());
        // conSA holds the scrambled administrator default for the server. LOG=SQL selects the
        // name-and-password login, which windowsAuthentication switches to NT.
        ini.writeString("SQL_SERVER", "conSA", Globalini::ScrambleText(login::adminDefault(m_server)));
        ini.writeString("SQL_SERVER", "SERVER", m_server);
        ini.writeString("SQL_SERVER", "BAZA", m_db->name());
        ini.writeString("SQL_SERVER", "LOG", "SQL");
        ini.writeString("SQL_SERVER", "KLINIKE", clinic);
        ini.save();
    }

    std::unique_ptr<TfLogin> openLogin()
    {
        auto w = createForm<TfLogin>();
        w->show();
        return w;
    }

    // Presses "U redu"; a message that comes up is read and closed (all of them into `all`).
    QString attempt(TfLogin &w, const QString &user, const QString &password, QStringList *all = nullptr)
    {
        w.edName->setText(user);
        w.mskPassword->setText(password);
        QString message;
        const test::ModalHandler handler([&](QWidget *dialog) {
            message = test::messageText(dialog);
            // When messageText finds nothing, the label of a standard QMessageBox is read through
            // its Qt object name.
            if (const auto *box = dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); message.isEmpty() && box)
                message = box->text();
            if (all)
                *all << message;
            dialog->close();
        });
        // The handler must already exist here, because aOKExecute opens its message boxes modally
        // and returns only after they close.
        w.aOKExecute();
        return message;
    }

    void writeSetting(const char *key, const QString &value)
    {
        office::IniFile ini(settingsPath());
        ini.writeString("SQL_SERVER", key, value);
        ini.save();
    }
    // A setting a ward may give every user of a workstation: in the main settings file.
    static void writeWardSetting(const char *key, const QString &value)
    {
        Globalini::WriteIniString(QStringLiteral("SQL_SERVER"), QString::fromLatin1(key), value);
    }

private slots:
    void initTestCase_data() { test::addBackendRows(); }

    void init()
    {
        const db::Backend backend = test::currentBackend();
        m_db = std::make_unique<test::TestDatabase>(backend);
        // Globals is reset to its defaults so that no earlier test's user, clinic or connection
        // leaks in.
        Globals = GlobalState{};
        Globals.ProgramFolder = m_db->programFolder();
        // Without a settings file or a version file, only what each test writes decides between
        // first-run set-up and an earlier login.
        QFile::remove(settingsPath());
        QFile::remove(Globalini::versionFilePath());
        db::Connection &c = m_db->connection();
        // Clinic 1 is not an outpatient clinic. Clinic 2 has a double quote and an apostrophe
        // (doubled in SQL) in its name, so both kinds of quote reach the login through the
        // settings.
        c.execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, POLIKLINIKA) values (1, N'Kardiologija', 0)"));
        c.execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE) values (2, N'Klinika \"Sv. Đorđe''s\"')"));
        if (backend == db::Backend::SQLite) {
            m_server = QStringLiteral(".");
            m_user = QStringLiteral("lekar");
            m_refused = QStringLiteral("bez_prava");
            database::users::addOrReset(c, m_user, QStringLiteral("tajna"));
            database::users::addOrReset(c, m_refused, QStringLiteral("tajna"));
            // m_refused keeps a valid password but loses PRISTUP, so only the right to the
            // database is missing.
            c.execute(QStringLiteral("update _korisnici set PRISTUP = 0 where KORISNIK = ?"), {m_refused});
        } else {
            m_server = QStringLiteral("%1:%2").arg(test::postgresHost()).arg(test::postgresPort());
            m_user = m_db->name() + QStringLiteral("_lekar");
            m_refused = m_db->name() + QStringLiteral("_bez_prava");
            // After CONNECT is revoked from PUBLIC, a role gets into the database only with its
            // own grant, so the plain role m_refused is refused.
            c.executeScript(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(m_db->name()));
            database::users::addOrReset(c, m_user, QStringLiteral("tajna"));
            c.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'tajna'").arg(m_refused));
        }
    }

    void cleanup()
    {
        // Every handler queued with onNextModal must have met its dialog; a leftover one means an
        // expected message never came.
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        // The data modules go first, then the login connection and the global pointer, so nothing
        // keeps a connection to the database that is about to be dropped.
        destroyDataModules();
        loginConnection.reset();
        Globals.Connection = nullptr;
        // While the folder exists: a folder that is gone would send the settings to the tester's home.
        Globals.ProgramFolder = m_db->programFolder();
        QFile::remove(settingsPath());
        const bool pg = m_db->backend() == db::Backend::PostgreSQL;
        const QString name = m_db->name();
        // Roles belong to the whole PostgreSQL server, not to the database, so they are dropped
        // through a separate administrator connection after the test database is released. The
        // quoted role is the name from the "apostrophe and semicolon" row.
        m_db.reset();
        if (pg) {
            db::PgConnection admin(adminConninfo());
            admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS %1_lekar; DROP ROLE IF EXISTS %1_bez_prava; DROP ROLE IF EXISTS \"%1_o'brien; x\"").arg(name));
        }
    }

    void goodLogin()
    {
        storeSettings();
        auto w = openLogin();
        // The database name comes from BAZA in the stored settings.
        QCOMPARE(w->cbBaza->currentText(), m_db->name());
        // The spaces around the name and the password must not stop the login, and no message may
        // appear.
        QCOMPARE(attempt(*w, QStringLiteral("  ") + m_user, QStringLiteral(" tajna ")), QString());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Globals.UserName, m_user);
        QCOMPARE(Globals.DatabaseName, m_db->name());
        QCOMPARE(Globals.ServerName, m_server);
        // The stored clinic "Kardiologija" resolves to ID 1, and its POLIKLINIKA of 0 clears
        // ClinicIsOutpatient.
        QCOMPARE(Globals.ClinicId, 1);
        QVERIFY(!Globals.ClinicIsOutpatient);
        // The password is kept in the in-memory connection string but, as checked below, never in
        // the settings file.
        QVERIFY(Globals.ConnectionString.contains(QStringLiteral(";Password=tajna;")));
        QVERIFY(Globals.Connection);
        QCOMPARE(Globals.Connection->selectValue(QStringLiteral("select count(*) from KLINIKE")).toInt(), 2);

        const office::IniFile ini(settingsPath());
        QCOMPARE(ini.readString("SQL_SERVER", "KORISNIK", {}), m_user);
        QCOMPARE(ini.readString("SQL_SERVER", "BAZA", {}), m_db->name());
        QCOMPARE(ini.readString("SQL_SERVER", "LOG", {}), QStringLiteral("SQL"));
        QCOMPARE(ini.readString("SQL_SERVER", "KLINIKE", {}), QStringLiteral("Kardiologija"));
        QVERIFY(!fileBytes(settingsPath()).contains("tajna"));
        // A successful login records the program version in the version file.
        QCOMPARE(office::IniFile(Globalini::versionFilePath()).readString("Verzija", "6", {}), QStringLiteral(VELMORA_VERSION));

        // The data modules take over; the shared one's connection stays.
        createDataModules();
        // Once the data modules exist, the global connection is the shared module's and
        // loginConnection has been handed off, leaving it empty.
        QCOMPARE(Globals.Connection, dmPodaciZajednicke->acConnect());
        QVERIFY(!loginConnection);
    }

    void refusedAttempts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        // In the rows, @user, @refused and @db are placeholders that refusedAttempts fills with
        // the names from init.
        QTest::newRow("wrong password") << "@user" << "pogresna" << "@db" << "Neispravni korisnički podaci ime i/ili lozinka !!!";
        QTest::newRow("password of spaces") << "@user" << "    " << "@db" << "Neispravni korisnički podaci ime i/ili lozinka !!!";
        QTest::newRow("empty user") << "  " << "tajna" << "@db" << "Ime je obavezno za unos.";
        // Where a database is chosen is said, as for the clinic.
        QTest::newRow("empty database") << "@user" << "tajna" << ""
                                        << "Niste odabrali bazu podataka !!!\nBazu izaberite ili upišite u polju „Baza:“ panela za izbor "
                                           "baze: držite Ctrl i Shift i pritisnite desni taster miša na dugmetu „U redu“.";
        QTest::newRow("no right to the database") << "@refused" << "tajna" << "@db" << "Nemate pravo pristupa nad bazom @db !!!";
        // An apostrophe and a semicolon in the name, and a second Password key in the password,
        // must be taken as literal text and rejected as wrong credentials.
        QTest::newRow("apostrophe and semicolon") << "@db_o'brien; x" << "tajna';Password=tajna" << "@db"
                                                  << "Neispravni korisnički podaci ime i/ili lozinka !!!";
        // A double quote with an always-true comparison in the name must also be treated as plain
        // text.
        QTest::newRow("quote in the name") << "@user\" OR \"1\"=\"1" << "tajna" << "@db" << "Neispravni korisnički podaci ime i/ili lozinka !!!";
    }

    void refusedAttempts()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, message);
        const auto fill = [&](QString s) {
            return s.replace(QStringLiteral("@user"), m_user).replace(QStringLiteral("@refused"), m_refused).replace(QStringLiteral("@db"), m_db->name());
        };
        storeSettings();
        auto w = openLogin();
        w->cbBaza->setEditText(fill(database));
        // The window must be active before the focus and selection checks below can mean anything.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(attempt(*w, fill(user), password), fill(message));
        QVERIFY(w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        // After a refusal, focus goes back to the password field.
        QCOMPARE(w->focusWidget(), w->mskPassword);
        // What was typed is selected: the next try replaces it, never adds to it.
        QCOMPARE(w->mskPassword->selectedText(), w->mskPassword->text());
        QTest::keyClicks(w->mskPassword, QStringLiteral("x"));
        QCOMPARE(w->mskPassword->text(), QStringLiteral("x"));
        QVERIFY(!loginConnection);
        // Nothing was written, let alone a password.
        QVERIFY(!office::IniFile(settingsPath()).hasKey("SQL_SERVER", "KORISNIK"));
        QVERIFY(!fileBytes(settingsPath()).contains("tajna"));

        // A second attempt uses its own values only.
        w->cbBaza->setEditText(m_db->name());
        QCOMPARE(attempt(*w, m_user, QStringLiteral("tajna")), QString());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // The User ID in the new connection string is m_user, not any name from the refused
        // attempt.
        QCOMPARE(db::ConnectionString::parse(Globals.ConnectionString).value(QStringLiteral("User ID")), m_user);
        QVERIFY(!fileBytes(settingsPath()).contains("tajna"));
    }

    // Every reason a login fails is said in its own words.
    void eachFailureInItsOwnWords_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "password" << "Neispravni korisnički podaci ime i/ili lozinka !!!";
        QTest::newRow("no right to the database") << "connect" << "Nemate pravo pristupa nad bazom @db !!!";
        QTest::newRow("file that is no database") << "notadb" << "Datoteka @folder/Beleske.db nije baza podataka.";
        QTest::newRow("no such database on the server") << "missing" << "Baza podataka nema_je ne postoji na serveru @server.";
        QTest::newRow("no right to the tables") << "tables" << "Korisnik @db_citac ima pravo da se poveže sa bazom @db, ali ne i da čita njene tabele.";
        QTest::newRow("server offers no encryption") << "notls" << "Server 127.0.0.1:@port ne nudi šifrovanu vezu (TLS), a ova radna stanica je zahteva.";
        QTest::newRow("certificate of another authority") << "certificate" << "Sertifikat servera @server nije potvrđen";
    }

    void eachFailureInItsOwnWords()
    {
        QFETCH(QString, failure);
        QFETCH(QString, expected);
        const bool pg = m_db->backend() == db::Backend::PostgreSQL;
        const QStringList serverOnly{"connect", "missing", "tables", "notls", "certificate"};
        // The first comparison sorts the rows on its own. On PostgreSQL, pg is true and only
        // "notadb" makes the sides equal, so that row is the one skipped. On SQLite, pg is false
        // and every row except "notadb" makes the sides equal, so only "notadb" runs.
        if (pg == (failure == QLatin1String("notadb")) || (!pg && serverOnly.contains(failure)))
            return; // a reason of the other backend
        storeSettings();
        QString user = m_user;
        std::unique_ptr<test::FakeServer> plain;
        if (failure == QLatin1String("connect")) {
            user = m_refused;
        } else if (failure == QLatin1String("notadb")) {
            QFile file(m_db->embeddedFolder() + QStringLiteral("/Beleske.db"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A file that has a database's name but text content, so the embedded backend must
            // report that it is not a database.
            file.write(QByteArray("Beleške lekara, ne baza.\n").repeated(200));
            file.close();
            writeSetting("BAZA", QStringLiteral("Beleske"));
        } else if (failure == QLatin1String("missing")) {
            writeSetting("BAZA", QStringLiteral("nema_je"));
        } else if (failure == QLatin1String("tables")) {
            user = m_db->name() + QStringLiteral("_citac");
            // A role with CONNECT only and no SELECT, so it gets into the database but cannot read
            // the tables.
            m_db->connection().executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'tajna'; GRANT CONNECT ON DATABASE %2 TO %1")
                                                 .arg(user, m_db->name()));
        } else if (failure == QLatin1String("notls")) {
            // A local fake server that offers no TLS. With the ward setting TLS=require, the
            // workstation must refuse it.
            plain = std::make_unique<test::FakeServer>(test::FakeServer::Mode::NoTls);
            writeSetting("SERVER", QStringLiteral("127.0.0.1:%1").arg(plain->port()));
            writeWardSetting("TLS", QStringLiteral("require"));
        } else if (failure == QLatin1String("certificate")) {
            // The CA file used here is not the one that signed the server's certificate, so
            // verification fails.
            writeWardSetting("TLS_CA", test::postgresFolder() + QStringLiteral("/other-ca.crt"));
        }
        auto w = openLogin();
        const QString message = attempt(*w, user, failure == QLatin1String("password") ? QStringLiteral("pogresna") : QStringLiteral("tajna"));
        // @port becomes 0 when no fake server was started; only the "notls" row's expected text
        // uses it.
        const QString wanted = QString(expected)
                                   .replace(QStringLiteral("@db"), m_db->name())
                                   .replace(QStringLiteral("@folder"), QDir::cleanPath(m_db->embeddedFolder()))
                                   .replace(QStringLiteral("@server"), m_server)
                                   .replace(QStringLiteral("@port"), QString::number(plain ? plain->port() : 0));
        // Only the start of the message is compared, because some reasons append advice, as the
        // checks below show.
        QVERIFY2(message.startsWith(wanted), qPrintable(message));
        if (failure == QLatin1String("missing"))
            QVERIFY2(message.contains(QStringLiteral("velmora-admin init postgresql://postgres@%1/nema_je").arg(m_server)), qPrintable(message));
        if (failure == QLatin1String("tables"))
            QVERIFY2(message.contains(QStringLiteral("velmora-admin adduser")), qPrintable(message));
        QVERIFY(w->isVisible());
        QVERIFY(!loginConnection);
        if (failure == QLatin1String("tables"))
            m_db->connection().executeScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(user));
    }

    // The ward's own certificate authority: the server's certificate is verified.
    void verifiedServerCertificate()
    {
        if (m_db->backend() != db::Backend::PostgreSQL)
            return;
        storeSettings();
        // With the ward's own CA, the login and later the data modules connect with verified TLS.
        writeWardSetting("TLS_CA", test::postgresFolder() + QStringLiteral("/ca.crt"));
        auto w = openLogin();
        QCOMPARE(attempt(*w, m_user, QStringLiteral("tajna")), QString());
        QVERIFY(Globals.ConnectionString.contains(QStringLiteral("SSL Root Cert=") + test::postgresFolder()));
        // The cast to PgConnection holds because this test runs only on PostgreSQL.
        QVERIFY(static_cast<db::PgConnection *>(Globals.Connection)->tlsInUse());
        createDataModules(); // the data modules connect the same way
        QVERIFY(static_cast<db::PgConnection *>(dmPodaci->acConnect())->tlsInUse());
    }

    // A database file that may only be read opens for reading, and says so.
    void readOnlyDatabaseOpensForReading()
    {
        if (m_db->backend() != db::Backend::SQLite)
            return;
        const QString folder = m_db->embeddedFolder();
        {
            // The archive database gets a schema, the user and one clinic. The connection ends at
            // the closing brace, before the file is made read-only.
            const auto c = db::openTarget(QStringLiteral("sqlite:") + folder + QStringLiteral("/Arhiva.db"), true);
            database::createSchema(*c);
            database::users::addOrReset(*c, m_user, QStringLiteral("tajna"));
            login::addFirstClinic(*c, QStringLiteral("Kardiologija"), false);
        }
        storeSettings();
        writeSetting("BAZA", QStringLiteral("Arhiva"));
        // Others may read the folder and the file, and write the settings beside them.
        QFile::setPermissions(m_db->programFolder(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
        QFile::setPermissions(folder + QStringLiteral("/Arhiva.db"), QFileDevice::Permissions(0x4444));
        // The guard runs on every exit from the test, including an early return from a failed
        // check. It gives the folder back full rights for its owner and none for anyone else.
        auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFileDevice::Permissions(0x7700)); });
        // For the rest of the test the login runs as test::AsAnotherUser, so the read-only rights
        // set above are the ones that apply.
        const test::AsAnotherUser reader;
        auto w = openLogin();
        QStringList messages;
        attempt(*w, m_user, QStringLiteral("tajna"), &messages);
        // Exactly one message, the read-only notice, comes up, and the login is still accepted.
        QCOMPARE(messages, QStringList{QStringLiteral("Baza Arhiva je otvorena samo za čitanje: podaci mogu da se pregledaju, ali ne i da se menjaju.")});
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Globals.Connection->selectValue(QStringLiteral("select NAZIV_KLINIKE from KLINIKE")).toString(), QStringLiteral("Kardiologija"));
        try {
            // A write must fail with a read-only DbError, not succeed.
            Globals.Connection->execute(QStringLiteral("update KLINIKE set NAZIV = N'x'"));
            QFAIL("a read-only database took a write");
        } catch (const db::DbError &error) {
            QVERIFY(error.isReadOnly());
            QCOMPARE(error.message(), QStringLiteral("Baza Arhiva je otvorena samo za čitanje; izmena nije snimljena."));
        }
        loginConnection.reset();
        Globals.Connection = nullptr;
    }

    // A clinic and a user named in Cyrillic, which Windows-1250 has no letters
    // for, are written so that the next login reads them back.
    void cyrillicNamesSurviveTheSettings()
    {
        // Clinic 3 is an outpatient clinic. On SQLite the user also gets a Cyrillic name, while
        // PostgreSQL keeps m_user as its role name.
        const QString clinic = QStringLiteral("Клиника за кардиологију");
        const QString user = m_db->backend() == db::Backend::SQLite ? QStringLiteral("Марко") : m_user;
        m_db->connection().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, POLIKLINIKA) values (3, ?, 1)"), {clinic});
        if (m_db->backend() == db::Backend::SQLite)
            database::users::addOrReset(m_db->connection(), user, QStringLiteral("tajna"));
        storeSettings(clinic);
        // The second pass types nothing: it uses the name the first login wrote to the settings.
        // Reading the clinic and the user back proves that both survive the file.
        for (int login = 0; login < 2; ++login) {
            auto w = openLogin();
            QCOMPARE(w->cbKlinika->currentText(), clinic);
            QCOMPARE(attempt(*w, login == 0 ? user : w->edName->text(), QStringLiteral("tajna")), QString());
            QCOMPARE(Globals.ClinicId, 3);
            QCOMPARE(Globals.UserName, user);
            loginConnection.reset();
            Globals.Connection = nullptr;
        }
        // Still Windows-1250 on disk: the Cyrillic letters are escapes, never "?".
        const QByteArray bytes = fileBytes(settingsPath());
        // The clinic's first letters must appear as numeric character references.
        QVERIFY2(bytes.contains("KLINIKE=&#x41A;&#x43B;"), bytes.constData());
        QVERIFY(!bytes.contains('?'));
    }

    // Choosing a database or a clinic from a drop-down, by the mouse or the keys, fills the field.
    void dropDownsFillTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("database by the mouse") << "cbBaza" << true;
        QTest::newRow("database by the keys") << "cbBaza" << false;
        QTest::newRow("clinic by the mouse") << "cbKlinika" << true;
        QTest::newRow("clinic by the keys") << "cbKlinika" << false;
    }

    void dropDownsFillTheField()
    {
        QFETCH(QString, field);
        QFETCH(bool, mouse);
        if (m_db->backend() == db::Backend::SQLite) {
            QFile::copy(m_db->embeddedFolder() + u'/' + m_db->name() + QStringLiteral(".db"), m_db->embeddedFolder() + QStringLiteral("/Druga.db"));
        }
        storeSettings();
        auto w = openLogin();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Ctrl+Shift with the right button on "U redu" opens the server panel that holds the
        // database and clinic boxes.
        QTest::mousePress(w->btnOK, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
        auto *box = w->findChild<QComboBox *>(field);
        const QString wanted = field == QLatin1String("cbBaza") ? m_db->name() : QStringLiteral("Klinika \"Sv. Đorđe's\"");
        // The box starts with text other than the wanted entry, so that choosing the entry visibly
        // changes it.
        box->setEditText(field == QLatin1String("cbBaza") ? QStringLiteral("x") : QStringLiteral("Kardiologija"));
        box->setFocus(Qt::TabFocusReason); // entering fills the list
        // QTRY_VERIFY polls with events processed until the list contains the entry or the wait
        // times out.
        QTRY_VERIFY(box->findText(wanted) >= 0);
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex item = box->model()->index(box->findText(wanted), 0);
        if (mouse) {
            list->scrollTo(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        } else {
            list->setCurrentIndex(item);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QTRY_VERIFY(!list->isVisible());
        // A short wait lets late events from the closing popup run, so any later change to the
        // text would show in the checks below.
        QTest::qWait(50);
        QCOMPARE(box->currentText(), wanted);
        // The editor's own text must match as well as the combo box's current text.
        QCOMPARE(box->lineEdit()->text(), wanted);
    }

    void clinics_data()
    {
        QTest::addColumn<QString>("clinic");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("outpatient");
        QTest::newRow("by name") << "Kardiologija" << 1 << false;
        QTest::newRow("apostrophe and quotes in the name") << "Klinika \"Sv. Đorđe's\"" << 2 << false;
        // A clinic name that does not exist, or an empty name while two clinics exist, gives ID 0:
        // the login stays open with a message that points to the Ctrl and Shift panel.
        QTest::newRow("no such clinic") << "Nema" << 0 << false;
        QTest::newRow("empty with two clinics") << "" << 0 << false;
    }

    void clinics()
    {
        QFETCH(QString, clinic);
        QFETCH(int, id);
        QFETCH(bool, outpatient);
        storeSettings(clinic);
        auto w = openLogin();
        const QString message = attempt(*w, m_user, QStringLiteral("tajna"));
        if (id == 0) {
            QVERIFY2(message.contains(QStringLiteral("Ctrl i Shift")), qPrintable(message));
            QVERIFY(w->isVisible());
            return;
        }
        QCOMPARE(message, QString());
        QCOMPARE(Globals.ClinicId, id);
        QCOMPARE(Globals.ClinicIsOutpatient, outpatient);
    }

    void theOnlyClinicIsTakenWhenNoneIsNamed()
    {
        // One clinic is left and it is marked outpatient, so an empty setting has a single clinic
        // to fall back on.
        m_db->connection().execute(QStringLiteral("delete from KLINIKE where ID = 2"));
        m_db->connection().execute(QStringLiteral("update KLINIKE set POLIKLINIKA = 1"));
        storeSettings(QString());
        auto w = openLogin();
        QCOMPARE(attempt(*w, m_user, QStringLiteral("tajna")), QString());
        QCOMPARE(Globals.ClinicId, 1);
        QVERIFY(Globals.ClinicIsOutpatient);
        // The clinic that was taken is written back to the settings by name.
        QCOMPARE(office::IniFile(settingsPath()).readString("SQL_SERVER", "Klinike", {}), QStringLiteral("Kardiologija"));
    }

    void serverPanel()
    {
        storeSettings();
        auto w = openLogin();
        // The window opens at its plain size, and the server panel adds height.
        QCOMPARE(w->height(), TfLogin::kHeight);
        QCOMPARE(w->width(), TfLogin::kWidth);
        QVERIFY(!w->serverPanelShown());
        QTest::mouseClick(w->btnOK, Qt::RightButton, Qt::ControlModifier); // Ctrl alone does nothing
        QVERIFY(!w->serverPanelShown());
        QTest::mousePress(w->btnOK, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w->serverPanelShown());
        QCOMPARE(w->height(), TfLogin::kHeightWithServer);
        // Tab order of the panel: database, server, clinic.
        QWidget *next = w->cbBaza;
        QStringList order;
        // The walk is capped at 20 steps so a broken focus chain cannot loop forever. Ending on
        // cbBaza shows the chain wraps back to the database box.
        for (int i = 0; i < 20 && order.size() < 3; ++i) {
            next = next->nextInFocusChain();
            if (next == w->cbServer || next == w->cbKlinika || next == w->cbBaza)
                order << next->objectName();
        }
        QCOMPARE(order, (QStringList{"cbServer", "cbKlinika", "cbBaza"}));
        QTest::mousePress(w->btnOK, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!w->serverPanelShown());
        QCOMPARE(w->height(), TfLogin::kHeight);

        // Entering the clinic field without a database asks for the database first.
        w->cbBaza->setEditText(QString());
        QString message;
        {
            const test::ModalHandler handler([&](QWidget *d) {
                message = test::messageText(d);
                d->close();
            });
            // The handler lives only for this call, so the later Enter calls must not show a
            // message.
            w->cbKlinikaEnter();
        }
        QCOMPARE(message, QStringLiteral("Molim vas, prethodno unesite naziv baze"));
        // After the message, focus is put on the database box that was left empty.
        QCOMPARE(w->focusWidget(), w->cbBaza);
        // With the database, the clinic list comes from it; the database list from the server.
        w->cbBaza->setEditText(m_db->name());
        w->cbKlinikaEnter();
        if (m_db->backend() == db::Backend::SQLite) {
            QCOMPARE(w->cbKlinika->count(), 2);
            // On SQLite the server list offers "." for the local embedded folder.
            w->cbServerEnter();
            QCOMPARE(w->cbServer->itemText(0), QStringLiteral("."));
            w->cbServer->setEditText(QStringLiteral("."));
            w->cbBazaEnter();
            QVERIFY(w->cbBaza->findText(m_db->name()) >= 0);
            QCOMPARE(w->cbBaza->currentText(), m_db->name());
        } else {
            QCOMPARE(w->cbKlinika->count(), 2); // read as the server's administrator
            w->cbServer->setEditText(m_server);
            w->cbBazaEnter();
            QVERIFY(w->cbBaza->findText(m_db->name()) >= 0);
            // The server's system databases are kept out of the database list.
            QVERIFY(w->cbBaza->findText(QStringLiteral("template1")) < 0);
            QVERIFY(w->cbBaza->findText(QStringLiteral("postgres")) < 0);
        }
    }

    // A new installation in one start: the first-run set-up, then a login that
    // makes the database, its first user and its clinic.
    void newInstallation()
    {
        const bool embedded = m_db->backend() == db::Backend::SQLite;
        QTemporaryDir fresh;
        // A fresh empty program folder has no settings, so creating the window starts first-run
        // set-up. The handler for that dialog is therefore queued before createForm.
        Globals.ProgramFolder = fresh.path() + u'/';
        std::unique_ptr<test::TestDatabase> empty;
        QString database = QStringLiteral("Velmora");
        if (!embedded) {
            // On a server the database already exists but, as the question checked below expects,
            // it has no tables yet.
            empty = std::make_unique<test::TestDatabase>(db::Backend::PostgreSQL, false);
            database = empty->name();
        }
        test::onNextModal([&](QWidget *dialog) {
            auto *setUp = qobject_cast<TfPitanjce *>(dialog);
            QVERIFY(setUp);
            setUp->edSerName->setText(m_server);
            setUp->btnOK->click();
        });
        auto w = createForm<TfLogin>();
        QVERIFY(!w->endsProgram());
        QCOMPARE(w->loginMode(), QStringLiteral("SQL"));
        QVERIFY(w->edName->text().isEmpty());
        // The embedded backend offers a database to make; a server's field stays empty.
        QCOMPARE(w->cbBaza->currentText(), embedded ? QStringLiteral("Velmora") : QString());
        w->show();
        w->cbBaza->setEditText(database);
        // On a server, the first login uses the postgres account with no password.
        w->edName->setText(embedded ? QStringLiteral("ana") : QStringLiteral("postgres"));
        w->mskPassword->setText(embedded ? QStringLiteral("tajna") : QString());

        QStringList questions;
        // The new clinic dialog is filled and confirmed. Every other dialog is a question, which
        // is recorded and answered "Da".
        const test::ModalHandler handler([&](QWidget *dialog) {
            if (auto *clinic = qobject_cast<TfNovaKlinika *>(dialog)) {
                clinic->edNaziv->setText(QStringLiteral("Kardiološka poliklinika"));
                clinic->chkPoliklinika->setChecked(true);
                test::clickButton(clinic, QStringLiteral("U redu"));
                return;
            }
            questions << test::messageText(dialog);
            test::clickButton(dialog, QStringLiteral("Da"));
        });
        QVERIFY(w->aOKExecute());
        // Exactly one question is asked: create the database on SQLite, or fill its tables on a
        // server.
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(embedded ? QStringLiteral("ne postoji") : QStringLiteral("nema tabele")), qPrintable(questions.first()));
        QCOMPARE(Globals.ClinicId, 1);
        QVERIFY(Globals.ClinicIsOutpatient);
        QCOMPARE(Globals.Connection->selectValue(QStringLiteral("select NAZIV_KLINIKE from KLINIKE")).toString(), QStringLiteral("Kardiološka poliklinika"));
        if (embedded) {
            QVERIFY(QFile::exists(fresh.filePath(QStringLiteral("Baze/Velmora.db"))));
            QVERIFY(database::users::verify(*Globals.Connection, QStringLiteral("ana"), QStringLiteral("tajna")));
            // The new database file must not hold the password in plain text.
            QVERIFY(!fileBytes(fresh.filePath(QStringLiteral("Baze/Velmora.db"))).contains("tajna"));
        }
        const office::IniFile ini(settingsPath());
        // First-run set-up stores the administrator default for the chosen server, in scrambled
        // form.
        QCOMPARE(Globalini::UnscrambleText(ini.readString("SQL_SERVER", "conSA", {})), login::adminDefault(m_server));
        QVERIFY(!fileBytes(settingsPath()).contains("tajna"));
        loginConnection.reset();
        Globals.Connection = nullptr;
    }

    // The administrator's one setting points the embedded backend at a shared
    // folder: the login, its database list and the data modules use it.
    void sharedFolderOfDatabases()
    {
        if (m_db->backend() != db::Backend::SQLite)
            return; // the setting is for embedded databases
        QTemporaryDir workstation;
        // The workstation folder is new and empty. The test later checks that no local Baze folder
        // appears in it, which shows the shared folder was used instead.
        Globals.ProgramFolder = workstation.path() + u'/';
        storeSettings();
        // FASCIKLA_BAZA goes into the main settings file and points at the test's embedded folder.
        Globalini::WriteIniString(QStringLiteral("SQL_SERVER"), QStringLiteral("FASCIKLA_BAZA"), m_db->embeddedFolder());
        auto w = openLogin();
        w->cbServer->setEditText(m_server);
        w->cbBazaEnter();
        // The list built from the shared folder starts with the test database.
        QCOMPARE(w->cbBaza->findText(m_db->name()), 0);
        QCOMPARE(attempt(*w, m_user, QStringLiteral("tajna")), QString());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        createDataModules();
        QCOMPARE(Globals.Connection->selectValue(QStringLiteral("select count(*) from KLINIKE")).toInt(), 2);
        QVERIFY(!QFileInfo::exists(workstation.filePath(QStringLiteral("Baze"))));
    }

    // A shared folder that is not mounted: no new database is offered in its place.
    void sharedFolderNotMounted()
    {
        if (m_db->backend() != db::Backend::SQLite)
            return;
        storeSettings();
        const QString missing = Globals.ProgramFolder + QStringLiteral("mreza/Baze");
        Globalini::WriteIniString(QStringLiteral("SQL_SERVER"), QStringLiteral("FASCIKLA_BAZA"), missing);
        auto w = openLogin();
        const QString message = attempt(*w, m_user, QStringLiteral("tajna"));
        // The message must name the missing folder and say that it is unreachable. The check below
        // confirms the folder is not created.
        QVERIFY2(message.contains(QStringLiteral("nije dostupna")) && message.contains(missing), qPrintable(message));
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(w->isVisible());
    }

    void newDatabaseDeclined()
    {
        if (m_db->backend() != db::Backend::SQLite)
            return; // a server database is made by its administrator
        storeSettings();
        auto w = openLogin();
        w->cbBaza->setEditText(QStringLiteral("Nova"));
        const QString message = attempt(*w, m_user, QStringLiteral("tajna")); // "Ne" closes the question
        QVERIFY(message.contains(QStringLiteral("ne postoji")));
        // Declining the question leaves no new database file behind.
        QVERIFY(!QFile::exists(Globals.ProgramFolder + QStringLiteral("Baze/Nova.db")));
        QVERIFY(w->isVisible());
    }

    void escapeEndsTheProgram()
    {
        storeSettings();
        auto w = openLogin();
        // Escape closes the window as rejected, which the program takes as ending.
        QTest::keyClick(w->edName, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void windowsAuthentication()
    {
        if (m_db->backend() == db::Backend::PostgreSQL) {
            // The system user connects without a password over the server's socket.
            const QString me = qEnvironmentVariable("USER", QStringLiteral("root"));
            db::PgConnection admin(adminConninfo());
            // The DO block creates a login role for the system user only if none exists yet, so
            // repeated runs do not fail.
            admin.executeScript(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE \"%1\" LOGIN; END IF; END$$").arg(me));
            m_db->connection().executeScript(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO \"%2\"; GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%2\"")
                                                 .arg(m_db->name(), me));
            // The server is given as the socket folder and the port, so that the connection goes
            // over the local socket without a password.
            m_server = QStringLiteral("/tmp/velmora-pgtest-%1:%1").arg(test::postgresPort());
        }
        storeSettings();
        office::IniFile ini(settingsPath());
        // LOG=NT switches the window to the system-user login, so the name and password are left
        // empty.
        ini.writeString("SQL_SERVER", "LOG", "NT");
        ini.save();
        auto w = openLogin();
        QCOMPARE(attempt(*w, QString(), QString()), QString());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Globals.UserName, QStringLiteral("Windows NT Autorizacija"));
        QVERIFY(Globals.ConnectionString.contains(QStringLiteral("Integrated Security=SSPI")));
        QCOMPARE(office::IniFile(settingsPath()).readString("SQL_SERVER", "KORISNIK", {}), QStringLiteral("Windows NT Autorizacija"));

        // A database the system user may not use: the platform's message box;
        // one that does not exist says so.
        auto again = openLogin();
        if (m_db->backend() == db::Backend::PostgreSQL) {
            // A second test database, on which the system user was given no grant above.
            const test::TestDatabase closed(db::Backend::PostgreSQL);
            again->cbBaza->setEditText(closed.name());
            QCOMPARE(attempt(*again, QString(), QString()), QStringLiteral("Nemate pravo pristupa nad bazom : %1\nPokušajte ponovo").arg(closed.name()));
        }
        again->cbBaza->setEditText(QStringLiteral("nema_je"));
        if (m_db->backend() == db::Backend::SQLite) {
            // On SQLite a missing database brings up the question about creating it, and "Ne"
            // answers it.
            test::onNextModal([](QWidget *d) { test::clickButton(d, QStringLiteral("Ne")); }); // no new database
        }
        const QString message = attempt(*again, QString(), QString());
        if (m_db->backend() == db::Backend::PostgreSQL)
            QVERIFY2(message.startsWith(QStringLiteral("Baza podataka nema_je ne postoji na serveru")), qPrintable(message));
        QVERIFY(again->isVisible());
    }
};

VELMORA_TEST_MAIN(tst_Login)
#include "tst_login.moc"
