/*
 * Checks how ProgramFolders::locate tells a program in a folder of its own from an installed tree,
 * and where settings, databases and help then live. initTestCase points the three XDG variables
 * into one temporary home for the whole run. cleanup clears the config and system folders but
 * keeps the data folder, and requires every queued modal action to have run. The tests give a
 * folder of its own a Help subfolder, and lay an installed tree out as bin/ beside
 * share/velmora/Help. The shared database folder comes from FASCIKLA_BAZA in the user's or the
 * system's Velmora.ini.
 */
#include "app/Globalini.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/TfOProgramu.h"
#include "platform/office/IniFile.h"
#include "support/ModalDriver.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace velmora;

// Where the program reads its resources and keeps its settings and embedded
// databases: in a folder of its own, or installed under a prefix with the
// user's XDG folders.
class tst_ProgramFolders : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home; // stands in for the user's XDG folders and /etc/xdg
    // The XDG config home, data home and config dirs, all inside m_home.
    QString m_config;
    QString m_data;
    QString m_system;

    // bin/ and share/velmora/Help/ under a prefix, as `cmake --install` lays them.
    static QString makeInstalledTree(const QTemporaryDir &prefix)
    {
        QDir(prefix.path()).mkpath(QStringLiteral("bin"));
        QDir(prefix.path()).mkpath(QStringLiteral("share/velmora/Help"));
        // locate is given the bin folder, as the executable's own directory.
        return prefix.path() + QStringLiteral("/bin");
    }
    static void writeKey(const QString &path, const QString &value)
    {
        // The folder is made first, since the system folder's velmora subfolder does not exist
        // until a key is written there.
        QDir().mkpath(QFileInfo(path).absolutePath());
        office::IniFile ini(path);
        ini.writeString(QStringLiteral("SQL_SERVER"), QStringLiteral("FASCIKLA_BAZA"), value);
        ini.save();
    }

private slots:
    void initTestCase()
    {
        m_config = m_home.filePath(QStringLiteral("config"));
        m_data = m_home.filePath(QStringLiteral("data"));
        m_system = m_home.filePath(QStringLiteral("etc-xdg"));
        // Set before any locate call, so every test sees the same XDG folders.
        qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_data.toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_system.toLocal8Bit());
    }

    void cleanup()
    {
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        // The data folder is kept; clearing config and system means each test starts without
        // settings.
        QDir(m_config).removeRecursively();
        QDir(m_system).removeRecursively();
    }

    void aFolderOfItsOwnKeepsEverything()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("Help"));
        ProgramFolders::locate(folder.path());
        // Paths carry a trailing slash, the form they are joined with.
        const QString own = folder.path() + u'/';
        QCOMPARE(Globals.ProgramFolder, own);
        QVERIFY(!ProgramFolders::installed());
        QVERIFY(ProgramFolders::ownsProgramFolder());
        QCOMPARE(ProgramFolders::settingsFolder(), own);
        QCOMPARE(Globalini::mainSettingsPath(), own + QStringLiteral("Velmora.ini"));
        QCOMPARE(Globalini::versionFilePath(), own + QStringLiteral("Verzija.ini"));
        QCOMPARE(ProgramFolders::databaseFolder(), own + QStringLiteral("Baze/"));
        QVERIFY(!QFileInfo::exists(m_config)); // nothing is made in the user's folders
    }

    // A window used before any folder is set (a test, a tool) writes to the
    // working directory as before, never into the user's folders.
    void anEmptyProgramFolderIsTheWorkingDirectory()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("Help"));
        ProgramFolders::locate(folder.path());
        // Clearing after locate shows that the paths follow Globals.ProgramFolder at the time of
        // the call; bare names resolve in the working directory.
        Globals.ProgramFolder.clear();
        QCOMPARE(ProgramFolders::settingsFolder(), QString());
        QCOMPARE(Globalini::mainSettingsPath(), QStringLiteral("Velmora.ini"));
        QVERIFY(!QFileInfo::exists(m_config));
    }

    void anInstalledProgramUsesTheUsersFolders()
    {
        QTemporaryDir prefix;
        ProgramFolders::locate(makeInstalledTree(prefix));
        QVERIFY(ProgramFolders::installed());
        QVERIFY(!ProgramFolders::ownsProgramFolder()); // even for root, who may write anywhere
        // The program folder moves to share/velmora under the prefix, beside its Help.
        QCOMPARE(Globals.ProgramFolder, prefix.path() + QStringLiteral("/share/velmora/"));
        QCOMPARE(ProgramFolders::settingsFolder(), m_config + QStringLiteral("/velmora/"));
        // locate makes the config folder itself.
        QVERIFY(QFileInfo(m_config + QStringLiteral("/velmora")).isDir());
        QCOMPARE(ProgramFolders::databaseFolder(), m_data + QStringLiteral("/velmora/Baze/"));

        // Every settings file goes there, and a key written is read back from there.
        Globalini::WriteIniString(QStringLiteral("fMain"), QStringLiteral("Gore"), QStringLiteral("40"));
        QVERIFY(QFile::exists(m_config + QStringLiteral("/velmora/Velmora.ini")));
        QCOMPARE(Globalini::emailFilePath(), m_config + QStringLiteral("/velmora/email.ini"));
        QCOMPARE(QFileInfo(Globalini::executableSettingsPath()).absolutePath(), m_config + QStringLiteral("/velmora"));
        // Nothing is written under the prefix.
        QVERIFY(QDir(prefix.path() + QStringLiteral("/bin")).isEmpty());
        QVERIFY(QDir(prefix.path() + QStringLiteral("/share/velmora")).entryList(QDir::Files).isEmpty());
    }

    void sharedFolderOfDatabases_data()
    {
        QTest::addColumn<QString>("userValue");   // FASCIKLA_BAZA in the user's Velmora.ini
        QTest::addColumn<QString>("systemValue"); // the same in /etc/xdg/velmora/Velmora.ini
        QTest::addColumn<QString>("expected");    // under m_home
        // With no value, the databases go under the data home.
        QTest::newRow("none") << QString() << QString() << QStringLiteral("data/velmora/Baze/");
        QTest::newRow("for every user") << QString() << QStringLiteral("/SHARE/odeljenje") << QStringLiteral("share/odeljenje/");
        QTest::newRow("the user's own comes first") << QStringLiteral("/SHARE/moje/") << QStringLiteral("/SHARE/odeljenje")
                                                    << QStringLiteral("share/moje/");
        // A relative value resolves against its file's folder: etc-xdg/velmora/../../share/baze is
        // m_home/share/baze, and a trailing slash is added.
        QTest::newRow("relative to its file") << QString() << QStringLiteral("../../share/baze") << QStringLiteral("share/baze/");
    }

    void sharedFolderOfDatabases()
    {
        QFETCH(QString, userValue);
        QFETCH(QString, systemValue);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        ProgramFolders::locate(makeInstalledTree(prefix));
        const QString share = m_home.filePath(QStringLiteral("share"));
        if (!userValue.isEmpty())
            writeKey(Globalini::mainSettingsPath(), userValue.replace(QStringLiteral("/SHARE"), share));
        if (!systemValue.isEmpty())
            writeKey(m_system + QStringLiteral("/velmora/Velmora.ini"), systemValue.replace(QStringLiteral("/SHARE"), share));
        QCOMPARE(ProgramFolders::databaseFolder(), m_home.path() + u'/' + expected);
        // The shared folder is empty exactly when neither file sets the key.
        QCOMPARE(ProgramFolders::sharedDatabaseFolder().isEmpty(), userValue.isEmpty() && systemValue.isEmpty());
    }

    // The same key names the shared folder for a program in a folder of its own.
    void sharedFolderForAFolderOfItsOwn()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("Help"));
        ProgramFolders::locate(folder.path());
        // An absolute value is used as written, with a trailing slash added; the folder need not
        // exist.
        writeKey(Globalini::mainSettingsPath(), QStringLiteral("/srv/odeljenje/Baze"));
        QCOMPARE(ProgramFolders::databaseFolder(), QStringLiteral("/srv/odeljenje/Baze/"));
    }

    void aboutBoxSaysWhere()
    {
        QTemporaryDir prefix;
        ProgramFolders::locate(makeInstalledTree(prefix));
        // The help page is written into the installed program folder, where the about box's help
        // looks for it.
        QFile page(Globals.ProgramFolder + QStringLiteral("Help/Dobro.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Uputstvo</title></head><body><h1>Velmora</h1></body></html>");
        page.close();

        TfOProgramu about;
        QCOMPARE(about.windowTitle(), QStringLiteral("O programu"));
        const QString text = about.lblFolders->text();
        QVERIFY2(text.contains(m_config + QStringLiteral("/velmora/")), qPrintable(text));
        QVERIFY2(text.contains(m_data + QStringLiteral("/velmora/Baze/")), qPrintable(text));
        QVERIFY2(text.contains(Globals.ProgramFolder), qPrintable(text));
        // The box shows the folders, not the key name.
        QVERIFY(!text.contains(QStringLiteral("FASCIKLA_BAZA")));

        // "Uputstvo" opens the help, Enter on the focused "Zatvori" closes the box.
        QString helpTitle;
        // The outer handler runs once about.exec() opens the box. The inner one must be queued
        // before the click, since the help opens modally inside that click. The inner handler
        // reads the title and closes the help with Escape, and then Return on "Zatvori" accepts
        // the box.
        test::onNextModal([&](QWidget *) {
            test::onNextModal([&](QWidget *help) {
                helpTitle = help->findChild<QTextBrowser *>()->documentTitle();
                QTest::keyClick(help, Qt::Key_Escape);
            });
            about.btnUputstvo->click();
            QTest::keyClick(about.btnZatvori, Qt::Key_Return);
        });
        // Accepted comes from Return on the focused "Zatvori".
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        QCOMPARE(helpTitle, QStringLiteral("Uputstvo"));
    }
};

VELMORA_TEST_MAIN(tst_ProgramFolders)
#include "tst_programfolders.moc"
