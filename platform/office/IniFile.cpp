/*
 * Keeps a settings file as its raw Windows-1250 byte lines and decodes a line only to look at it,
 * so a write changes just the line it touches and leaves every other byte as read. parse() splits
 * the content into lines and notes whether it used CRLF. locate() walks the lines to find the
 * section header, the section's last non-blank line and the key, and the reads and writes are
 * built on that result. save() writes the lines back with the noted line ending, and
 * escapeValue()/unescapeValue() carry values that the code page or the line format cannot hold.
 */
#include "IniFile.h"

#include "Cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

namespace velmora::office {
namespace {

// A trimmed line that starts with "[" and has a "]" is a header. The name is the trimmed text
// between them, and anything after "]" is ignored, so "[ Main ] x" names "Main".
bool isSectionHeader(const QString &trimmed, QString *name)
{
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// Lines starting with ";" are comments. A line with no "=", or with "=" first (eq is 0), is no
// key. value may be null when only the name is wanted.
bool isKeyLine(const QString &trimmed, QString *name, QString *value)
{
    if (trimmed.startsWith(u';'))
        return false;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq <= 0)
        return false;
    *name = trimmed.left(eq).trimmed();
    if (value)
        *value = trimmed.mid(eq + 1).trimmed();
    return true;
}

void appendEscape(QString &out, char32_t codePoint)
{
    // Upper-case hex with no padding, e.g. U+1F600 becomes "&#x1F600;" and U+0A becomes "&#xA;".
    out += QStringLiteral("&#x") + QString::number(uint(codePoint), 16).toUpper() + u';';
}

} // namespace

QString IniFile::escapeValue(const QString &value)
{
    // first and end bound the value without its outer white space; characters outside that range
    // are escaped because reading trims them away, e.g. " a" becomes "&#x20;a".
    qsizetype first = 0;
    qsizetype end = value.size();
    while (first < end && value.at(first).isSpace())
        ++first;
    while (end > first && value.at(end - 1).isSpace())
        --end;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A surrogate pair becomes one escape of the full code point; an unpaired surrogate is
        // left to the next test.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            appendEscape(out, QChar::surrogateToUcs4(c, value.at(i + 1)));
            ++i;
        } else if (i < first || i >= end || c.unicode() < 0x20 || !inCp1250(c)
                   || (c == u'&' && i + 1 < value.size() && value.at(i + 1) == u'#')) {
            // This covers control characters (line breaks), characters the code page lacks, outer
            // white space, and an "&" before "#", so typed "&#x41;" is written "&#x26;#x41;".
            appendEscape(out, c.unicode());
        } else {
            out += c;
        }
    }
    return out;
}

QString IniFile::unescapeValue(const QString &text)
{
    // A text with no "&#x" needs no work and is returned unchanged.
    if (!text.contains(QLatin1String("&#x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && text.mid(i, 3) == QLatin1String("&#x")) {
            qsizetype end = i + 3;
            // At most six hex digits are read. A non-ASCII character is tested as 0, which is no
            // digit.
            while (end < text.size() && end - (i + 3) < 6 && isxdigit(text.at(end).unicode() < 0x80 ? text.at(end).toLatin1() : 0))
                ++end;
            bool ok = false;
            const uint codePoint = text.mid(i + 3, end - i - 3).toUInt(&ok, 16);
            // At least one digit, a ";" right after and a code point up to U+10FFFF are needed:
            // "&#x41;" reads as "A", while "&#x41" or "&#x;" is copied as it stands.
            if (ok && end > i + 3 && end < text.size() && text.at(end) == u';' && codePoint <= 0x10FFFF) {
                if (QChar::requiresSurrogates(codePoint)) {
                    out += QChar(QChar::highSurrogate(codePoint));
                    out += QChar(QChar::lowSurrogate(codePoint));
                } else {
                    out += QChar(char16_t(codePoint));
                }
                // i lands on the ";" and the loop's ++i steps past it.
                i = end;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    QFile file(m_path);
    // A file that cannot be opened leaves no lines and so reads as empty.
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

IniFile::IniFile(QString path, const QByteArray &content)
    : m_path(std::move(path))
{
    parse(content);
}

void IniFile::parse(const QByteArray &content)
{
    // One CRLF anywhere makes save() end every line with CRLF.
    if (content.contains("\r\n"))
        m_eol = "\r\n";
    m_lines = content.split('\n');
    // "a\nb\n" splits into "a", "b", ""; dropping the last piece keeps save() from adding a blank
    // line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast(); // the final line break
    for (QByteArray &line : m_lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

IniFile::Location IniFile::locate(const QString &section, const QString &key) const
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = decodeCp1250(m_lines[i]).trimmed();
        QString name;
        if (isSectionHeader(trimmed, &name)) {
            // The first header after the matching section ends the search, so a key in a later
            // section of the same name is never found.
            if (inSection)
                break; // the section ended without the key
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                loc.sectionLine = loc.lastLine = i;
            continue;
        }
        // Blank lines do not move lastLine, so a new key goes after the last filled line and not
        // after trailing blanks; comment lines do count.
        if (!inSection || trimmed.isEmpty())
            continue;
        loc.lastLine = i;
        if (isKeyLine(trimmed, &name, nullptr) && name.compare(key, Qt::CaseInsensitive) == 0) {
            loc.keyLine = i;
            break;
        }
    }
    return loc;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return locate(section, key).keyLine >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Location loc = locate(section, key);
    if (loc.keyLine < 0)
        return defaultValue;
    QString name;
    QString value;
    // The value is the trimmed text after the first "=".
    isKeyLine(decodeCp1250(m_lines[loc.keyLine]).trimmed(), &name, &value);
    return unescapeValue(value);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key gives an empty string, which fails toInt() and yields the default.
    const int value = readString(section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const Location loc = locate(section, key);
    if (loc.keyLine >= 0) {
        QByteArray &line = m_lines[loc.keyLine];
        // The bytes up to and including "=" are kept, so the key's spelling and spacing stay, e.g.
        // "Key = old" becomes "Key =new".
        line = line.left(line.indexOf('=') + 1) + encodeCp1250(escapeValue(value));
        return;
    }
    const QByteArray keyLine = encodeCp1250(key + u'=' + escapeValue(value));
    if (loc.sectionLine >= 0) {
        // The section exists without the key, so the key goes right after the section's last
        // non-blank line.
        m_lines.insert(loc.lastLine + 1, keyLine);
        return;
    }
    // A new section is set off by a blank line unless the file is empty or already ends blank.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QByteArray());
    m_lines.append(encodeCp1250(u'[' + section + u']'));
    m_lines.append(keyLine);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("Ne mogu da upišem datoteku %1: %2").arg(m_path, file.errorString()).toStdString());
    for (const QByteArray &line : m_lines) {
        file.write(line);
        file.write(m_eol);
    }
    // QSaveFile replaces the file only when commit() succeeds; a failed write also makes commit()
    // fail.
    if (!file.commit())
        throw IniError(QStringLiteral("Ne mogu da upišem datoteku %1: %2").arg(m_path, file.errorString()).toStdString());
}

} // namespace velmora::office
