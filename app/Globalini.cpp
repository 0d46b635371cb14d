/*
 * Builds the paths of the program's settings files and reads and writes them through
 * office::IniFile. Each read or write helper opens a fresh IniFile on the main settings file, and
 * each write saves at once. ReadEmailSettings() reports whether email.ini exists, together with
 * its three keys. The scramble routines move every byte except carriage return by 128. The text
 * overloads wrap that in the IniFile escape and Windows-1250.
 */
#include "Globalini.h"

#include "Globals.h"
#include "ProgramFolders.h"
#include "platform/office/Cp1250.h"
#include "platform/office/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace velmora::Globalini {

QString mainSettingsPath()
{
    return ProgramFolders::settingsFolder() + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

QString executableSettingsPath()
{
    // completeBaseName() drops only the last suffix, so "Velmora.exe" gives "Velmora". The
    // comparison ignores case.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The executable named after the program ("velmora" on Linux) shares the
    // main settings file, as the two names meet on a file system that ignores case.
    if (exe.completeBaseName().compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0)
        return mainSettingsPath();
    return ProgramFolders::settingsFolder() + exe.completeBaseName() + QStringLiteral(".ini");
}

QString versionFilePath()
{
    return ProgramFolders::settingsFolder() + QStringLiteral("Verzija.ini");
}

QString emailFilePath()
{
    return ProgramFolders::settingsFolder() + QStringLiteral("email.ini");
}

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return office::IniFile(mainSettingsPath()).readString(section, key, defaultValue);
}

int ReadIniInteger(const QString &section, const QString &key, int defaultValue)
{
    return office::IniFile(mainSettingsPath()).readInteger(section, key, defaultValue);
}

void WriteIniString(const QString &section, const QString &key, const QString &value)
{
    office::IniFile file(mainSettingsPath());
    file.writeString(section, key, value);
    file.save();
}

void WriteIniInteger(const QString &section, const QString &key, int value)
{
    // The integer is stored as decimal text, e.g. 2 becomes "2", which ReadIniInteger() reads
    // back.
    WriteIniString(section, key, QString::number(value));
}

void WriteVersionRecord()
{
    office::IniFile file(versionFilePath());
    // The key is the program number as text, e.g. 6 becomes "6", and the value is the compiled
    // VELMORA_VERSION.
    file.writeString(QStringLiteral("Verzija"), QString::number(Globals.ProgramNumber), QStringLiteral(VELMORA_VERSION));
    file.save();
}

EmailSettings ReadEmailSettings()
{
    const office::IniFile file(emailFilePath());
    EmailSettings s;
    // Existence is kept apart because a missing file and a missing key both read as empty strings
    // here.
    s.exists = file.exists();
    const QString section = QStringLiteral("EMail");
    s.recipient = file.readString(section, QStringLiteral("EMail"), QString());
    s.smtpHost = file.readString(section, QStringLiteral("SMTP"), QString());
    s.sender = file.readString(section, QStringLiteral("EmailFrom"), QString());
    return s;
}

QByteArray ScrambleText(const QByteArray &text)
{
    QByteArray out = text;
    for (char &c : out) {
        // For example 'A' (65) becomes 193, and a second pass turns 193 back into 65.
        if (c != '\r')
            c = static_cast<char>((static_cast<unsigned char>(c) + 128) % 256);
    }
    return out;
}

QByteArray UnscrambleText(const QByteArray &text)
{
    return ScrambleText(text); // +128 and -128 are the same modulo 256
}

QString ScrambleText(const QString &text)
{
    // Through the settings files' escape, so that a name the code page lacks survives.
    return office::decodeCp1250(ScrambleText(office::encodeCp1250(office::IniFile::escapeValue(text))));
}

QString UnscrambleText(const QString &text)
{
    // Reverses ScrambleText(): encode, unscramble, decode, and unescape last.
    return office::IniFile::unescapeValue(office::decodeCp1250(UnscrambleText(office::encodeCp1250(text))));
}

} // namespace velmora::Globalini
