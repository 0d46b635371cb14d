/*
 * Reads and writes connection strings of semicolon-separated key=value parts, and opens the
 * connection they name. parse() keeps the parts in order with duplicates, and value() and
 * contains() match keys without case, value() returning the first. toLibpq() turns the parts into
 * a libpq parameter string and chooses the TLS mode. openConnection() opens an SQLite file when
 * the provider or server names the embedded one, otherwise a server connection.
 */
#include "ConnectionString.h"

#include "PgConnection.h"
#include "SqliteConnection.h"

#include <QDir>

#include <unistd.h>

namespace velmora::db {

const QString ConnectionString::kSqliteProvider = QStringLiteral("VelmoraSQLite");
const QString ConnectionString::kPostgresProvider = QStringLiteral("VelmoraPG");
const QString ConnectionString::kTlsMode = QStringLiteral("SSL Mode");
const QString ConnectionString::kTlsAuthority = QStringLiteral("SSL Root Cert");

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        // Text with no further '=' ends parsing, so a trailing fragment without one is dropped.
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i) == u' ')
            ++i;
        QString value;
        // A quoted value runs to the matching quote, a doubled quote standing for one, and
        // whatever follows the closing quote up to the next ';' is skipped: Password="a;""b"
        // x;User ID=u gives a;"b for Password and u for User ID.
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        // A part with nothing before its '=' is dropped.
        if (!key.isEmpty())
            cs.add(key, value);
    }
    return cs;
}

ConnectionString &ConnectionString::add(const QString &key, const QString &value)
{
    m_parts.append({key, value});
    return *this;
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &part : m_parts) {
        if (part.first.compare(key, Qt::CaseInsensitive) == 0)
            return part.second;
    }
    return QString();
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &part : m_parts) {
        if (part.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &part : m_parts) {
        QString value = part.second;
        // Quotes a value that parse() would otherwise cut or trim, so toString() and parse() give
        // the same parts: the value it's is written "it's" and read back unchanged.
        const bool quote = value.contains(u';') || value.contains(u'"') || value.contains(u'\'')
                           || value != value.trimmed();
        if (quote)
            value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
        parts << part.first + u'=' + value;
    }
    return parts.join(u';');
}

bool ConnectionString::isEmbeddedServer(const QString &server)
{
    const QString s = server.trimmed();
    return s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

// Quotes a value for a libpq parameter string: a backslash or apostrophe gets a backslash before
// it, and the whole goes in apostrophes, so O'Neil becomes 'O\'Neil'.
QString libpqQuote(const QString &value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

bool ConnectionString::isThisComputer(const QString &host)
{
    const QString h = host.trimmed().toLower();
    // An empty host, a socket folder and the loopback names count as this computer; any other host
    // must equal this machine's name, compared without case.
    if (h.isEmpty() || h.startsWith(u'/') || h == QLatin1String("localhost") || h == QLatin1String("::1") || h.startsWith(QLatin1String("127.")))
        return true;
    // The buffer is zeroed and one byte is held back from gethostname(), so the name stays
    // NUL-terminated even when cut short.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && h == QString::fromLocal8Bit(name).toLower();
}

QString ConnectionString::toLibpq() const
{
    QStringList parts;
    const QString source = value(QStringLiteral("Data Source")).trimmed();
    QString host = source;
    if (!source.isEmpty()) {
        // host:port; the host may be a socket folder (/run/postgresql:5432)
        const qsizetype colon = source.lastIndexOf(u':');
        // The part after the last ':' is a port only when it is all digits and something comes
        // before the colon. An address in brackets is passed whole. db.ward:5433 gives host
        // db.ward and port 5433, and /run/postgresql:5432 gives the socket folder and port 5432.
        bool digits = colon > 0 && colon + 1 < source.size();
        for (qsizetype i = colon + 1; digits && i < source.size(); ++i)
            digits = source.at(i).isDigit();
        if (digits && !source.startsWith(u'[')) {
            host = source.left(colon);
            parts << QStringLiteral("host=") + libpqQuote(host);
            parts << QStringLiteral("port=") + libpqQuote(source.mid(colon + 1));
        } else {
            parts << QStringLiteral("host=") + libpqQuote(source);
        }
    }
    const QString user = value(QStringLiteral("User ID"));
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + libpqQuote(user);
    // The password is written whenever its key is present, so an empty one is passed as ''.
    if (contains(QStringLiteral("Password")))
        parts << QStringLiteral("password=") + libpqQuote(value(QStringLiteral("Password")));
    const QString database = value(QStringLiteral("Initial Catalog"));
    if (!database.isEmpty())
        parts << QStringLiteral("dbname=") + libpqQuote(database);
    // Patient data cross the ward's network encrypted: required for a server on
    // another computer, preferred on this one, and with the ward's own
    // certificate authority the server's certificate and name are verified.
    const QString authority = value(kTlsAuthority).trimmed();
    // An explicit SSL Mode wins. Otherwise a certificate authority gives verify-full, a host on
    // this computer gives prefer (with no Data Source the host is empty and counts as such), and
    // any other host gives require.
    QString mode = value(kTlsMode).trimmed().toLower();
    if (mode.isEmpty())
        mode = !authority.isEmpty() ? QStringLiteral("verify-full") : isThisComputer(host) ? QStringLiteral("prefer") : QStringLiteral("require");
    parts << QStringLiteral("sslmode=") + libpqQuote(mode);
    if (!authority.isEmpty())
        parts << QStringLiteral("sslrootcert=") + libpqQuote(authority);
    parts << QStringLiteral("application_name='Velmora'");
    return parts.join(u' ');
}

std::unique_ptr<Connection> openConnection(const QString &connectionString, const QString &embeddedFolder)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString provider = cs.value(QStringLiteral("Provider"));
    // The embedded database is chosen by the provider name, matched without case, or by a Data
    // Source of . or (local).
    if (provider.compare(ConnectionString::kSqliteProvider, Qt::CaseInsensitive) == 0
        || ConnectionString::isEmbeddedServer(cs.value(QStringLiteral("Data Source")))) {
        const QString name = cs.value(QStringLiteral("Initial Catalog"));
        // The catalog becomes a file name in embeddedFolder, so a name with a path separator or a
        // leading dot (.. among them) is refused before it can reach outside that folder.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
            throw DbError(QStringLiteral("Neispravan naziv baze: '%1'").arg(name));
        return std::make_unique<SqliteConnection>(QDir(embeddedFolder).filePath(name + QStringLiteral(".db")),
                                                  SqliteConnection::OpenMode::Existing);
    }
    return std::make_unique<PgConnection>(cs.toLibpq());
}

std::unique_ptr<Connection> openTarget(const QString &target, bool createEmbedded, const QString &otherDatabase)
{
    // A target of sqlite:<path> opens that file, creating it only when createEmbedded is set. Any
    // other target goes to PgConnection as it is, together with otherDatabase.
    if (target.startsWith(QLatin1String("sqlite:"))) {
        return std::make_unique<SqliteConnection>(target.mid(7), createEmbedded ? SqliteConnection::OpenMode::CreateIfMissing
                                                                                : SqliteConnection::OpenMode::Existing);
    }
    return std::make_unique<PgConnection>(target, otherDatabase);
}

} // namespace velmora::db
