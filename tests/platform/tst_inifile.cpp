/*
 * Tests the Windows-1250 codec and IniFile, which reads and edits INI files stored in that code
 * page. Each slot builds its file in a private temporary directory, either through writeBytes or
 * through IniFile::save. It then checks the exact bytes on disk with readBytes and what a fresh
 * IniFile reads back. Characters outside the code page travel as &#x…; hexadecimal escapes. An
 * edit must change only the line or section it touches, keeping case, spacing, line endings and
 * unknown bytes everywhere else as they were.
 */
#include "platform/office/Cp1250.h"
#include "platform/office/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using velmora::office::IniFile;

class tst_IniFile : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so a file left by one slot is
    // still there for later slots unless a slot deletes or overwrites it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes raw bytes with no encoding, so tests can plant exact code-page bytes, CRLF endings or
    // bytes that map to nothing.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        // A missing or unreadable file yields an empty array, which then fails the byte comparison
        // instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void codecRoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Decoding all 256 byte values and encoding the result must give the same 256 bytes back,
        // so every byte maps to a character that encodes to that byte again.
        QCOMPARE(velmora::office::encodeCp1250(velmora::office::decodeCp1250(all)), all);
        QCOMPARE(velmora::office::decodeCp1250("\xE8\x8A\xD0\x9E\xE6"), QStringLiteral("čŠĐžć"));
        // The bare codec turns a character it cannot hold into '?'; IniFile's escaping below
        // avoids that loss.
        QCOMPARE(velmora::office::encodeCp1250(QStringLiteral("Ж")), QByteArray("?"));
    }

    void serbianTextIsWindows1250OnDisk()
    {
        const QString file = path("cp.ini");
        IniFile ini(file);
        ini.writeString("SQL_SERVER", "KLINIKE", QStringLiteral("Klinika za bolesti srca, Čačak"));
        ini.save();
        // A new file gets LF line endings and the letters as single code-page bytes, not UTF-8.
        QCOMPARE(readBytes(file), QByteArray("[SQL_SERVER]\nKLINIKE=Klinika za bolesti srca, \xC8" "a\xE8" "ak\n"));
        // A second IniFile reads the file anew, so this checks decoding and not a value held in
        // memory.
        QCOMPARE(IniFile(file).readString("SQL_SERVER", "KLINIKE", {}), QStringLiteral("Klinika za bolesti srca, Čačak"));
    }

    // Values the code page cannot hold are written so that they read back the
    // same, and the file stays Windows-1250 that any editor shows as before.
    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("Latin script as it is") << QStringLiteral("Čačak, Đorđe") << QByteArray("\xC8" "a\xE8" "ak, \xD0or\xF0" "e");
        // Each character outside the code page becomes &#x, its code point in upper-case hex, and
        // a semicolon.
        QTest::newRow("Cyrillic") << QStringLiteral("Клиника") << QByteArray("&#x41A;&#x43B;&#x438;&#x43D;&#x438;&#x43A;&#x430;");
        // A character outside the BMP is one escape of its whole code point, not two surrogate
        // halves.
        QTest::newRow("Greek and an emoji") << QStringLiteral("Ωμέγα 🙂") << QByteArray("&#x3A9;&#x3BC;&#x3AD;&#x3B3;&#x3B1; &#x1F642;");
        // An ampersand that would start an escape is itself escaped as &#x26;, so the typed text
        // is not read back as a letter.
        QTest::newRow("an escape typed as text") << QStringLiteral("A&#x41A;B") << QByteArray("A&#x26;#x41A;B");
        // An ampersand not followed by #x is written unchanged.
        QTest::newRow("ampersand alone") << QStringLiteral("Lekar & sestra") << QByteArray("Lekar & sestra");
        // Only the spaces at the ends are escaped; inner spaces stay plain.
        QTest::newRow("spaces at the ends") << QStringLiteral(" x ") << QByteArray("&#x20;x&#x20;");
        // Line breaks are escaped, so the value stays on its one line.
        QTest::newRow("line break inside") << QStringLiteral("a\nb\r") << QByteArray("a&#xA;b&#xD;");
        QTest::newRow("Windows path") << QStringLiteral("C:\\Program Files\\WinRAR\\winrar.exe") << QByteArray("C:\\Program Files\\WinRAR\\winrar.exe");
        // A lone surrogate has no code-page byte, so it is escaped by its own value.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("&#xD800;");
        // An empty value leaves nothing after the equals sign.
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, onDisk);
        const QString file = path("escape.ini");
        // Every row uses the same file name, so the previous row's file is removed to start from
        // an empty one.
        QFile::remove(file);
        IniFile ini(file);
        ini.writeString("SQL_SERVER", "KLINIKE", value);
        ini.save();
        QCOMPARE(readBytes(file), QByteArray("[SQL_SERVER]\nKLINIKE=") + onDisk + '\n');
        // The default x tells a stored empty value apart from a missing key: the empty row must
        // read back empty.
        QCOMPARE(IniFile(file).readString("SQL_SERVER", "KLINIKE", QStringLiteral("x")), value);
        // The escape functions are also checked directly, without a file in between.
        QCOMPARE(IniFile::unescapeValue(IniFile::escapeValue(value)), value);
    }

    // What does not form an escape is read as it stands.
    void halfEscapesStayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no semicolon") << QStringLiteral("&#x41A");
        QTest::newRow("no digits") << QStringLiteral("&#x;");
        // At most six hex digits form an escape, so seven stay text.
        QTest::newRow("seven digits") << QStringLiteral("&#x1234567;");
        // Code points above 10FFFF do not form an escape.
        QTest::newRow("beyond Unicode") << QStringLiteral("&#x110000;");
        // Only the hexadecimal form is decoded; a decimal reference stays text.
        QTest::newRow("decimal") << QStringLiteral("&#1050;");
    }

    void halfEscapesStayText()
    {
        QFETCH(QString, text);
        QCOMPARE(IniFile::unescapeValue(text), text);
    }

    void sectionsAndKeysIgnoreCase()
    {
        const QString file = path("case.ini");
        writeBytes(file, "[Sql_Server]\nKlinike=Interna\n");
        IniFile ini(file);
        QCOMPARE(ini.readString("SQL_SERVER", "KLINIKE", "x"), QStringLiteral("Interna"));
        QVERIFY(ini.hasKey("sql_server", "klinike"));
        ini.writeString("SQL_SERVER", "KLINIKE", "Hirurgija");
        ini.save();
        // The rewrite keeps the file's own spelling of section and key.
        QCOMPARE(readBytes(file), QByteArray("[Sql_Server]\nKlinike=Hirurgija\n"));
    }

    void writesKeepEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray file = "; comment\r\n[fMain]\r\nGore = 10\r\nLevo=20\r\n\r\n[fLogin]\r\nStatus=1\r\n";
        // The key keeps its original text up to the equals sign, space included, while the old
        // value and its leading space are replaced.
        QTest::newRow("value replaced in place")
            << file << "FMAIN" << "gore" << "15"
            << QByteArray("; comment\r\n[fMain]\r\nGore =15\r\nLevo=20\r\n\r\n[fLogin]\r\nStatus=1\r\n");
        // A new key goes after the last key of its section and before the blank line, with the
        // file's CRLF ending.
        QTest::newRow("key appended to its section")
            << file << "fMain" << "Sirina" << "640"
            << QByteArray("; comment\r\n[fMain]\r\nGore = 10\r\nLevo=20\r\nSirina=640\r\n\r\n[fLogin]\r\nStatus=1\r\n");
        // A missing section is added at the end, after a blank line.
        QTest::newRow("section appended")
            << file << "fPacijent" << "Status" << "2"
            << QByteArray(file + "\r\n[fPacijent]\r\nStatus=2\r\n");
        // Lines that are not written keep their raw bytes, including bytes the code page may not
        // map and a trailing space.
        QTest::newRow("odd bytes elsewhere untouched")
            << QByteArray("[a]\nx=\xFF\x81 \n[b]\ny=1\n") << "b" << "y" << "2"
            << QByteArray("[a]\nx=\xFF\x81 \n[b]\ny=2\n");
        // The missing final line break is added once the last line is rewritten.
        QTest::newRow("file without final line break")
            << QByteArray("[a]\nx=1") << "a" << "x" << "2" << QByteArray("[a]\nx=2\n");
    }

    void writesKeepEveryOtherLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString file = path("keep.ini");
        writeBytes(file, before);
        IniFile ini(file);
        ini.writeString(section, key, value);
        ini.save();
        QCOMPARE(readBytes(file), after);
    }

    void readsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        // Spaces around a number are ignored, so Status= 2 reads as 2.
        QTest::newRow("number") << "Status" << 2;
        // Text that is not a number, an empty value and a missing key all give the default 1.
        QTest::newRow("not a number") << "Gore" << 1;
        QTest::newRow("empty") << "Levo" << 1;
        QTest::newRow("missing") << "Visina" << 1;
    }

    void readsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        const QString file = path("defaults.ini");
        writeBytes(file, "[fMain]\nStatus= 2 \nGore=abc\nLevo=\n");
        QCOMPARE(IniFile(file).readInteger("fMain", key, 1), expected);
    }

    void missingFileReadsAsDefaults()
    {
        // Constructing on a missing file does not throw; the file reads as empty.
        const IniFile ini(path("none.ini"));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString("SQL_SERVER", "SERVER", "dflt"), QStringLiteral("dflt"));
        QVERIFY(!ini.hasKey("SQL_SERVER", "SERVER"));
    }

    void keyOfAnotherSectionIsNotFound()
    {
        const QString file = path("sections.ini");
        writeBytes(file, "[a]\nx=1\n[b]\ny=2\n");
        const IniFile ini(file);
        // Keys are looked up only in the named section: y exists, but under b.
        QVERIFY(!ini.hasKey("a", "y"));
        QCOMPARE(ini.readString("b", "y", {}), QStringLiteral("2"));
    }

    void unwritableFileFails()
    {
        IniFile ini(path("no/such/folder/x.ini"));
        ini.writeString("a", "b", "c");
        // writeString only changes memory; the failure to open the file comes from save, as
        // IniError.
        QVERIFY_THROWS_EXCEPTION(velmora::office::IniError, ini.save());
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
