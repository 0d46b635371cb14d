/*
 * Checks the Globalini helpers against a temporary program folder: the paths of the main and
 * executable settings files, reading and writing keys in the main file, text scrambling, the
 * version record and the mail settings. init points Globals.ProgramFolder at the folder and
 * removes the main file, so each test starts without main settings. The folder itself lasts for
 * the whole run, so other files in it carry over.
 */
#include "app/Globalini.h"
#include "app/Globals.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace velmora;

class tst_Globalini : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        Globals.ProgramFolder = m_dir.path() + u'/';
        // Only the main file is removed; files such as the mail file stay from earlier tests.
        QFile::remove(Globalini::mainSettingsPath());
    }

    void theTwoNamesOfTheMainFile()
    {
        QCOMPARE(Globalini::mainSettingsPath(), m_dir.path() + QStringLiteral("/Velmora.ini"));
        // Under another executable name the login's settings follow the executable's name,
        // in the same folder as every other settings file.
        QCOMPARE(Globalini::executableSettingsPath(), m_dir.path() + QStringLiteral("/tst_globalini.ini"));
    }

    void routinesReadAndWriteTheMainFile()
    {
        QCOMPARE(Globalini::ReadIniString("fMain", "Gore", "none"), QStringLiteral("none"));
        QCOMPARE(Globalini::ReadIniInteger("fMain", "Status", 1), 1);
        Globalini::WriteIniString("fMain", "Gore", "120");
        Globalini::WriteIniInteger("fMain", "Status", 2);
        Globalini::WriteIniString("SQL_SERVER", "Klinike", QStringLiteral("Očna"));
        // Section and key names are read case-insensitively.
        QCOMPARE(Globalini::ReadIniString("FMAIN", "gore", {}), QStringLiteral("120"));
        QCOMPARE(Globalini::ReadIniInteger("fMain", "Status", 1), 2);
        QCOMPARE(Globalini::ReadIniString("SQL_SERVER", "KLINIKE", {}), QStringLiteral("Očna"));
        // This compares the bytes on disk, so it checks how the file encodes the non-ASCII letter;
        // a round trip through the API alone would pass with any encoding.
        QVERIFY(readBytes(Globalini::mainSettingsPath()).contains("Klinike=O\xE8na"));
    }

    void scrambling_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("scrambled");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("\xE1\xE2\xE3");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("carriage return stays") << QByteArray("a\rb") << QByteArray("\xE1\r\xE2");
        // The explicit length keeps the zero byte, which would end a C string.
        QTest::newRow("high bytes wrap") << QByteArray("\xE1\x80\xFF") << QByteArray("a\x00\x7F", 3);
    }

    void scrambling()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(Globalini::ScrambleText(plain), scrambled);
        QCOMPARE(Globalini::UnscrambleText(scrambled), plain);
        // Scrambling twice gives back the input, so one function serves both ways.
        QCOMPARE(Globalini::ScrambleText(Globalini::ScrambleText(plain)), plain);
    }

    void scrambledConnectionSurvivesTheFile()
    {
        // The connection ends with control characters, to check that they survive being written to
        // the file and read back.
        const QString connection = QStringLiteral("Provider=VelmoraPG;Persist Security Info=False;User ID=sa;"
                                                  "Initial Catalog=master;Data Source=localhost\x01\x1F");
        Globalini::WriteIniString("SQL_SERVER", "conSA", Globalini::ScrambleText(connection));
        const QByteArray onDisk = readBytes(Globalini::mainSettingsPath());
        QVERIFY(onDisk.contains("conSA=\xD0\xF2\xEF"));  // "Pro" moved by 128
        QCOMPARE(Globalini::UnscrambleText(Globalini::ReadIniString("SQL_SERVER", "conSA", {})), connection);
    }

    void versionRecordAndMailSettings()
    {
        Globalini::WriteVersionRecord();
        // The exact bytes on disk: one section, key 6, the build's version and LF line endings.
        QCOMPARE(readBytes(Globalini::versionFilePath()), QByteArray("[Verzija]\n6=" VELMORA_VERSION "\n"));

        QFile::remove(Globalini::emailFilePath());
        // exists is false when the mail file is missing.
        QVERIFY(!Globalini::ReadEmailSettings().exists);
        QFile mail(Globalini::emailFilePath());
        QVERIFY(mail.open(QIODevice::WriteOnly));
        // CRLF line endings are read. Without an EmailFrom key the sender is empty.
        mail.write("[EMail]\r\nEMail=odeljenje@bolnica.rs, sef@bolnica.rs\r\nSMTP=127.0.0.1\r\n");
        mail.close();
        const auto settings = Globalini::ReadEmailSettings();
        QVERIFY(settings.exists);
        QCOMPARE(settings.recipient, QStringLiteral("odeljenje@bolnica.rs, sef@bolnica.rs"));
        QCOMPARE(settings.smtpHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.sender, QString());
    }
};

VELMORA_TEST_MAIN(tst_Globalini)
#include "tst_globalini.moc"
