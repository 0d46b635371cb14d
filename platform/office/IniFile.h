#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace velmora::office {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Windows-style settings file in Windows-1250. Sections and keys compare
// without case; a write replaces the value in place or appends the key or the
// section, and every other line stays byte for byte as it was. A value reads
// back as it was written, also one the code page cannot hold (escapeValue()).
class IniFile {
public:
    // Reads the file; a missing file is an empty one.
    explicit IniFile(QString path);
    // The given text in place of the file's (what save() then writes to path).
    IniFile(QString path, const QByteArray &content);

    // A value as it stands in the file, and back. Windows-1250 has no
    // Cyrillic (nor Greek, nor most of Unicode), and reading trims a value
    // and ends it at the line's end. So a character the code page lacks, a
    // control character (a line break) and white space at either end are
    // written as "&#xHEX;", the character's Unicode code point in hex, as in
    // HTML; a "&" that begins "&#" is written "&#x26;" so that typed text
    // never reads as an escape. Everything else is written as itself, so a
    // file of Latin-script values looks as it always did. unescapeValue()
    // reads "&#x" with 1 to 6 hex digits and ";" up to U+10FFFF; anything
    // else stays as it is.
    static QString escapeValue(const QString &value);
    static QString unescapeValue(const QString &text);

    const QString &path() const { return m_path; }
    bool exists() const;

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that is not a whole number yields the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Change the text in memory; save() puts it on disk.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Replaces the file as a whole, so a failed write leaves the old one; throws IniError.
    void save() const;

private:
    struct Location {
        qsizetype sectionLine = -1; // the "[section]" line
        qsizetype lastLine = -1;    // last non-blank line of the section
        qsizetype keyLine = -1;
    };
    Location locate(const QString &section, const QString &key) const;
    void parse(const QByteArray &content);

    QString m_path;
    QList<QByteArray> m_lines;
    QByteArray m_eol = "\n";
};

} // namespace velmora::office
