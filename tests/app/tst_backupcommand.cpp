/*
 * Drives the backup command through the main window as a user would. F9 reaches
 * MainWindowServices::runBackup, which counts the runs and hands the test's archiveWritten hook to
 * a fresh BackupCommand. Each test writes the mail settings and points the backups into the test's
 * program folder. A User answers the dialogs, recording every message text and counting progress
 * windows. The cases cover no mail settings, a backup mailed to a local SMTP sink, a refused
 * connection, unreadable settings, an archive damaged after it is written, and a window that stays
 * live while the work runs. Every case runs on each database backend, and init makes a fresh
 * database and window for each test.
 */
#include "app/Backup.h"
#include "app/Globalini.h"
#include "app/Globals.h"
#include "app/ProgressDialog.h"
#include "app/TfMain.h"
#include "app/YUDlg.h"
#include "database/Backup.h"
#include "platform/office/IniFile.h"
#include "support/BackupFixture.h"
#include "support/ModalDriver.h"
#include "support/SmtpSink.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>

using namespace velmora;

namespace {

// Fixed once when the tests start, in the yyyy-MM-dd form that the backup and archive names are
// compared with.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

void writeEmailIni(const QString &smtp, const QString &recipients)
{
    // Writes the three keys of the EMail section to wherever Globalini::emailFilePath() points at
    // the time of the call.
    office::IniFile ini(Globalini::emailFilePath());
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("EMail"), recipients);
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("SMTP"), smtp);
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("EmailFrom"), QStringLiteral("odeljenje@bolnica.rs"));
    ini.save();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so a missing archive never equals a
    // non-empty attachment.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the user saw, and the answers given: message dialogs are answered with
// the first of `answers` they offer; progress windows are only counted.
struct User {
    QStringList messages;
    int progressWindows = 0;
    // By default the user says yes to the question and OK to information. A dialog offering none
    // of the answers stays open, and cleanup's check then fails.
    QStringList answers{QStringLiteral("Da"), QStringLiteral("U redu")};
    // Called with each progress dialog as it opens, so a test can act while the backup is running.
    std::function<void(ProgressDialog *)> whileWorking;

    std::unique_ptr<test::ModalHandler> watch()
    {
        // The handler lives as long as the returned pointer; pressF9 keeps it only through the key
        // click and the short wait.
        return std::make_unique<test::ModalHandler>([this](QWidget *modal) {
            if (auto *progress = qobject_cast<ProgressDialog *>(modal)) {
                ++progressWindows;
                if (whileWorking)
                    whileWorking(progress);
                return;
            }
            messages << test::messageText(modal);
            QStringList buttons;
            for (const QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                buttons << button->text().remove(u'&');
            for (const QString &answer : answers) {
                if (buttons.contains(answer)) {
                    test::clickButton(modal, answer);
                    return;
                }
            }
        });
    }
};

} // namespace

class tst_BackupCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<TfMain> m_window;
    std::function<void(const QString &)> m_archiveWritten;
    // Counts every call to runBackup, including the ones triggered while a backup is already
    // running.
    int m_runs = 0;

    // The main window as the program makes it, with F9 running the backup.
    void openMainWindow()
    {
        MainWindowServices services;
        // Login always succeeds, so the window opens without a dialog.
        services.login = [](QWidget *) { return true; };
        services.runBackup = [this](QWidget *window) {
            ++m_runs;
            BackupCommand command(window);
            // The hook is copied in on each run, so a test must set m_archiveWritten before it
            // presses F9.
            command.archiveWritten = m_archiveWritten;
            command.execute();
        };
        m_window = createForm<TfMain>(std::move(services));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Backups and archives in a folder of the test, on both backends.
    database::BackupSettings pointAt(const QString &prefix)
    {
        return test::pointBackupsAt(m_db->connection(), m_db->programFolder() + QStringLiteral("Rezerve"), prefix);
    }

    void pressF9(User &user)
    {
        // The window is activated again after any earlier dialog, so that F9 goes to the main
        // window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const auto watching = user.watch();
        QTest::keyClick(m_window.get(), Qt::Key_F9);
        QTest::qWait(50); // a message the handler has not seen yet would still be open
    }

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        m_db->makeCurrent();
        // Reset so that one test's hook and count do not carry into the next.
        m_archiveWritten = nullptr;
        m_runs = 0;
        openMainWindow();
    }
    void cleanup()
    {
        // Every dialog must have been answered by the time the test ends.
        QVERIFY(!QApplication::activeModalWidget());
        // The window goes before the database it was opened on.
        m_window.reset();
        m_db.reset();
    }

    void withoutEmailIniNothingHappens()
    {
        User user;
        pressF9(user);
        // runBackup is still called once. Without the mail file the command shows nothing and
        // writes no backup or archive.
        QCOMPARE(m_runs, 1);
        QVERIFY(user.messages.isEmpty());
        QCOMPARE(user.progressWindows, 0);
        const database::BackupSettings settings = database::readBackupSettings(m_db->connection());
        QVERIFY(!QFileInfo::exists(settings.bekapMreza));
        QVERIFY(!QFileInfo::exists(settings.bekap + kToday));
    }

    void backupAndMail()
    {
        test::SmtpSink sink;
        QVERIFY2(sink.failure().isEmpty(), qPrintable(sink.failure()));
        writeEmailIni(sink.server(), QStringLiteral("sef@bolnica.rs, arhiva@bolnica.rs"));
        const database::BackupSettings settings = pointAt(QStringLiteral("Odeljenje_"));
        // The archive is named by the day, inside the network folder.
        const QString archive = settings.bekapMreza + u'/' + kToday + QStringLiteral(".zip");

        User user;
        pressF9(user);
        QCOMPARE(user.messages,
                 (QStringList{QStringLiteral("Backup je uspešno napravljen na ") + settings.bekap + QStringLiteral("\nŽelite li da backup pošaljete na e-mail?"),
                              QStringLiteral("E-mail je uspešno poslat.")}));
        // The archive holds one entry, named by the prefix and the day.
        QCOMPARE(test::archiveEntryNames(archive), QStringList{QStringLiteral("Odeljenje_") + kToday});
        QVERIFY(!QFileInfo::exists(settings.bekap + kToday)); // the archive holds it now

        const QList<QJsonObject> mails = sink.messages();
        QCOMPARE(mails.size(), 1);
        const QJsonObject mail = mails.first();
        QCOMPARE(mail.value("from_name").toString(), QStringLiteral("Ruzudor"));
        QCOMPARE(mail.value("from_address").toString(), QStringLiteral("odeljenje@bolnica.rs"));
        QCOMPARE(mail.value("subject").toString(), QStringLiteral("Backup"));
        QCOMPARE(mail.value("body").toString().trimmed(), QStringLiteral("Backup"));
        // The recipient list is split at the comma and trimmed into two envelope addresses.
        QCOMPARE(mail.value("rcpt_tos").toArray(), (QJsonArray{"sef@bolnica.rs", "arhiva@bolnica.rs"}));
        const QJsonArray attachments = mail.value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments.first()["filename"].toString(), kToday + QStringLiteral(".zip"));
        // The base64 attachment must equal the archive on disk byte for byte.
        QCOMPARE(QByteArray::fromBase64(attachments.first()["data"].toString().toLatin1()), readFile(archive));

        // A second database backs up into the same folder the same day, and the user says No.
        test::TestDatabase other(test::currentBackend());
        other.makeCurrent();
        // After other.makeCurrent() the mail file is read from another path, so the settings
        // written for the first database are copied there.
        QVERIFY(QFile::copy(m_db->programFolder() + QStringLiteral("email.ini"), Globalini::emailFilePath()));
        test::pointBackupsAt(other.connection(), m_db->programFolder() + QStringLiteral("Rezerve"), QStringLiteral("Hirurgija_"));
        User second;
        second.answers = {QStringLiteral("Ne")};
        pressF9(second);
        QCOMPARE(second.messages.size(), 1);
        QVERIFY(second.messages.first().startsWith(QStringLiteral("Backup je uspešno napravljen na ")));
        // The second backup of the day is added to the same archive and does not replace it.
        QCOMPARE(test::archiveEntryNames(archive), (QStringList{QStringLiteral("Odeljenje_") + kToday, QStringLiteral("Hirurgija_") + kToday}));
        // Answering "Ne" sends nothing, so the sink still holds only the first mail.
        QCOMPARE(sink.messages().size(), 1);
        // The first database becomes current again for cleanup.
        m_db->makeCurrent();
    }

    void aRefusedConnectionKeepsTheArchive()
    {
        // No server listens on this port, so the connection is refused.
        writeEmailIni(QStringLiteral("127.0.0.1:%1").arg(test::closedPort()), QStringLiteral("sef@bolnica.rs"));
        const database::BackupSettings settings = pointAt(QStringLiteral("Odeljenje_"));
        User user;
        pressF9(user);
        // The success question comes first and the failure message second; the archive keeps its
        // entry either way.
        QCOMPARE(user.messages.size(), 2);
        QVERIFY2(user.messages.last().startsWith(QStringLiteral("Nisam uspeo da pošaljem e-mail zbog greške: Failed to connect to 127.0.0.1")),
                 qPrintable(user.messages.last()));
        QCOMPARE(test::archiveEntryNames(settings.bekapMreza + u'/' + kToday + QStringLiteral(".zip")), QStringList{QStringLiteral("Odeljenje_") + kToday});
    }

    void unreadableSettingsAreABackupError()
    {
        // The host is never contacted, because the backup fails before any mail is sent.
        writeEmailIni(QStringLiteral("127.0.0.1"), QStringLiteral("sef@bolnica.rs"));
        // Without this table the backup settings cannot be read, and the message names the table.
        m_db->connection().execute(QStringLiteral("DROP TABLE _regi"));
        User user;
        pressF9(user);
        QCOMPARE(user.messages.size(), 1);
        QVERIFY2(user.messages.first().startsWith(QStringLiteral("Nisam uspeo da napravim backup, zbog greske: ")), qPrintable(user.messages.first()));
        QVERIFY2(user.messages.first().contains(QStringLiteral("_regi")), qPrintable(user.messages.first()));
    }

    void aBackupThatFailsItsCheckIsNotReportedAsMade()
    {
        writeEmailIni(QStringLiteral("127.0.0.1"), QStringLiteral("sef@bolnica.rs"));
        const database::BackupSettings settings = pointAt(QStringLiteral("Odeljenje_"));
        const QString archive = settings.bekapMreza + u'/' + kToday + QStringLiteral(".zip");
        // Overwrites 64 bytes in the middle of the archive after it is written, so the check that
        // reads the backup back from the archive fails.
        m_archiveWritten = [](const QString &path) {
            QFile f(path);
            if (f.open(QIODevice::ReadWrite)) {
                f.seek(f.size() / 2);
                f.write(QByteArray(64, '\x55'));
            }
        };
        User user;
        pressF9(user);
        QCOMPARE(user.messages.size(), 1);
        QVERIFY2(user.messages.first().startsWith(QStringLiteral("Nisam uspeo da napravim backup, zbog greske: provera backup-a iz arhive ")
                                                  + archive),
                 qPrintable(user.messages.first()));
        // After a failed check both the archive and the plain backup stay on disk.
        QVERIFY(QFileInfo::exists(archive));
        QVERIFY(QFileInfo::exists(settings.bekap + kToday));
    }

    void theWindowLivesAndNoSecondBackupStartsMeanwhile()
    {
        writeEmailIni(QStringLiteral("127.0.0.1"), QStringLiteral("sef@bolnica.rs"));
        pointAt(QStringLiteral("Odeljenje_"));
        // The work waits at the archive until the window has been looked at.
        QSemaphore looked;
        bool waited = false;
        m_archiveWritten = [&](const QString &) { waited = looked.tryAcquire(1, 20000); };
        int paints = 0;
        struct PaintCounter : QObject {
            int *count;
            explicit PaintCounter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                // Returning false lets the paint event through to the window.
                return false;
            }
        } counter(&paints);
        m_window->installEventFilter(&counter);

        bool disabled = false, repainted = false, busyCursor = false;
        int runsMeanwhile = -1;
        User user;
        user.answers = {QStringLiteral("Ne")};
        user.whileWorking = [&](ProgressDialog *progress) {
            // Only the first progress window is examined.
            if (user.progressWindows != 1)
                return;
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            disabled = !m_window->aBackup->isEnabled();
            // Both the key and a direct trigger are tried while the backup runs; runsMeanwhile
            // must stay at 1.
            QTest::keyClick(m_window.get(), Qt::Key_F9);
            m_window->aBackup->trigger();
            runsMeanwhile = m_runs;
            const int before = paints;
            m_window->update();
            // The timer is parented to the progress dialog. before is captured by value because
            // the lambda outlives this callback.
            QTimer::singleShot(200, progress, [&, before] {
                repainted = paints > before;
                looked.release();
            });
        };
        pressF9(user);
        m_window->removeEventFilter(&counter);
        QVERIFY(waited);
        QVERIFY(busyCursor);
        QVERIFY(disabled);
        QCOMPARE(runsMeanwhile, 1);
        QVERIFY(repainted);
        // Once the work ends, the action is enabled again and the wait cursor is gone.
        QVERIFY(m_window->aBackup->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(user.messages.size(), 1);
        QVERIFY(user.messages.first().startsWith(QStringLiteral("Backup je uspešno napravljen na ")));
    }

    void aNewDatabaseBacksUpWithoutSetUp()
    {
        if (test::currentBackend() != db::Backend::SQLite)
            return; // a server database's folder is the program's own (tst_backup)
        writeEmailIni(QStringLiteral("127.0.0.1"), QStringLiteral("sef@bolnica.rs"));
        User user;
        user.answers = {QStringLiteral("Ne")};
        pressF9(user);
        // Without pointAt the backups go to the Backup subfolder of the embedded database's
        // folder. The message shows the name with a trailing "_", while the archive entry also
        // carries the day.
        const QString folder = m_db->embeddedFolder() + QStringLiteral("/Backup");
        QCOMPARE(user.messages, QStringList{QStringLiteral("Backup je uspešno napravljen na ") + folder + u'/' + m_db->name()
                                            + QStringLiteral("_\nŽelite li da backup pošaljete na e-mail?")});
        QCOMPARE(test::archiveEntryNames(folder + u'/' + kToday + QStringLiteral(".zip")), QStringList{m_db->name() + u'_' + kToday});
    }
};

VELMORA_TEST_MAIN(tst_BackupCommand)
#include "tst_backupcommand.moc"
