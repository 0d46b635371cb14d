/*
 * Keeps the users of a database. On SQLite they are rows of a _korisnici table (name, libsodium
 * password hash, access flag); on PostgreSQL they are login roles that belong to a per-database
 * group role. addOrReset() checks the name, then either upserts the hashed row or, on the server,
 * runs setUpRights() so the group is in place, checks the existing role, and sends a CREATE or
 * ALTER ROLE that the server itself builds from bound values with format(). verify() and
 * hasAccess() read back what addOrReset() wrote. initSodium() runs before every hash call.
 */
#include "Users.h"

#include "platform/db/Dialect.h"
#include "platform/db/PgConnection.h"

#include <sodium.h>

#include <stdexcept>

namespace velmora::database::users {
namespace {

// Initialised once, on the first hash call. sodium_init() returns 1 when libsodium was already
// initialised, which also passes; a failure is remembered, and every later call throws.
void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw db::DbError(QStringLiteral("libsodium se ne može pokrenuti"));
}

void ensureUserTable(db::Connection &connection)
{
    // IF NOT EXISTS lets each addOrReset() call run this. COLLATE NOCASE makes the primary key
    // reject a second name that differs only in letter case.
    connection.executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS _korisnici (KORISNIK NVARCHAR(128) NOT NULL COLLATE NOCASE, LOZINKA NVARCHAR(255) NOT NULL, "
        "PRISTUP BIT NOT NULL DEFAULT 1, CONSTRAINT PK__korisnici PRIMARY KEY (KORISNIK))"));
}

} // namespace

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The output is a NUL-terminated ASCII string that carries the algorithm, its limits and a
    // random salt, so the same password hashes differently on each call, and fromLatin1 loses
    // nothing.
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::DbError(QStringLiteral("Nema dovoljno memorije za heš lozinke"));
    return QString::fromLatin1(hash);
}

bool matchesHash(const QString &hash, const QString &password)
{
    initSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // The limits and salt are read from the stored string itself; a mismatch or a malformed hash
    // gives false.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

namespace {

// A statement whose names the server quotes itself (format's %I and %L), from bound values.
QString serverStatement(db::Connection &connection, const QString &pattern, const QStringList &values)
{
    // Each value becomes a text-typed placeholder, and the pattern itself is sent as a quoted
    // literal. Example: "GRANT %I TO %I" with {velmora_odeljenje, ana} runs SELECT format('GRANT
    // %I TO %I', CAST(? AS text), CAST(? AS text)), and the server returns the finished statement.
    QStringList arguments;
    db::Params params;
    for (const QString &value : values) {
        arguments << QStringLiteral("CAST(? AS text)");
        params << value;
    }
    return connection.selectValue(QStringLiteral("SELECT format(%1, %2)").arg(db::dialect::quoteString(pattern), arguments.join(QStringLiteral(", "))),
                                  params)
        .toString();
}

int maxNameBytes(db::Connection &connection)
{
    // The server's limit in bytes; a longer name is cut to this length by the server.
    return connection.selectValue(QStringLiteral("SELECT CAST(current_setting('max_identifier_length') AS integer)")).toInt();
}

} // namespace

QString groupRole(db::Connection &connection)
{
    // Example: database odeljenje gives the role velmora_odeljenje. The length is checked in UTF-8
    // bytes, and only on PostgreSQL.
    const QString group = QStringLiteral("velmora_") + connection.databaseName();
    if (connection.backend() == db::Backend::PostgreSQL && group.toUtf8().size() > maxNameBytes(connection))
        throw db::DbError(QStringLiteral("Naziv baze %1 je predug za grupu njenih korisnika (%2).").arg(connection.databaseName(), group));
    return group;
}

void setUpRights(db::Connection &connection)
{
    if (connection.backend() != db::Backend::PostgreSQL)
        return;
    const QString group = groupRole(connection);
    // Statements are collected here and sent as one script at the end.
    QStringList script;
    // Only the roles given the right connect, not every role of the server.
    script << serverStatement(connection, QStringLiteral("REVOKE CONNECT ON DATABASE %I FROM PUBLIC"), {connection.databaseName()});
    // One row, for the current user: whether the group exists, and whether this user may create
    // roles. A missing row reads as false for both through value()'s defaults.
    const QList<QVariantList> roles = connection.selectRows(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM pg_roles WHERE rolname = ?), rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"),
        {group});
    const bool exists = roles.value(0).value(0).toInt() > 0;
    const bool mayCreate = roles.value(0).value(1).toLongLong() != 0;
    // The REVOKE still runs, so CONNECT is taken from PUBLIC even when the group cannot be made
    // yet.
    if (!exists && !mayCreate) {
        // The owner without the right to make roles: adduser, run by one who has it, finishes this.
        connection.executeScript(script.join(QStringLiteral(";\n")));
        return;
    }
    if (!exists)
        script << serverStatement(connection, QStringLiteral("CREATE ROLE %I NOLOGIN"), {group});
    // The tables' owner makes the tables of later versions: they reach the group through its default privileges.
    const QString owner = connection.selectValue(QStringLiteral(
        "SELECT COALESCE((SELECT tableowner FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'pacijent'), "
        "CAST(current_user AS text))")).toString();
    const QString schema = connection.selectValue(QStringLiteral("SELECT CAST(current_schema() AS text)")).toString();
    script << serverStatement(connection, QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I"), {connection.databaseName(), group})
           << serverStatement(connection, QStringLiteral("GRANT USAGE ON SCHEMA %I TO %I"), {schema, group})
           << serverStatement(connection, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I"), {schema, group})
           << serverStatement(connection,
                              QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I"),
                              {owner, schema, group});
    // The backup settings are the administrator's: the users read them.
    if (connection.tables().contains(QStringLiteral("_regi"), Qt::CaseInsensitive))
        script << serverStatement(connection, QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON _regi FROM %I"), {group});
    // Reached both when the group already exists and when it was just scripted above, so the
    // grants are sent again on each call.
    connection.executeScript(script.join(QStringLiteral(";\n")));
}

void addOrReset(db::Connection &connection, const QString &name, const QString &password, RoleChange change)
{
    // A blank name is refused on both backends.
    if (name.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("Ime korisnika je obavezno."));
    if (connection.backend() == db::Backend::SQLite) {
        // size() counts UTF-16 code units, not bytes.
        if (name.size() > kMaxEmbeddedName)
            throw db::DbError(QStringLiteral("Ime korisnika je duže od %1 znakova.").arg(kMaxEmbeddedName));
        ensureUserTable(connection);
        const QString hash = hashPassword(password);
        // UPDATE first, and INSERT only when no row changed. A reset also gives the access flag
        // back.
        if (connection.execute(QStringLiteral("UPDATE _korisnici SET LOZINKA = ?, PRISTUP = 1 WHERE KORISNIK = ?"), {hash, name}) == 0)
            connection.execute(QStringLiteral("INSERT INTO _korisnici (KORISNIK, LOZINKA, PRISTUP) VALUES (?, ?, 1)"), {name, hash});
        return;
    }
    // The server would cut a longer name and make a role nobody can log in as.
    const int maxBytes = maxNameBytes(connection);
    if (name.toUtf8().size() > maxBytes)
        throw db::DbError(QStringLiteral("Ime korisnika „%1“ je duže od %2 bajtova, koliko server pamti.").arg(name).arg(maxBytes));
    // Runs before the role lookup, so the group exists, if this role may create one, by the time
    // it is granted below.
    setUpRights(connection);
    const QString group = groupRole(connection);
    // No row when the role does not exist; otherwise its superuser flag and whether it is a member
    // of the group.
    const QList<QVariantList> role = connection.selectRows(
        QStringLiteral("SELECT r.rolsuper, pg_has_role(r.rolname, ?, 'MEMBER') FROM pg_roles r WHERE r.rolname = ?"), {group, name});
    const bool exists = !role.isEmpty();
    // With AnyRole both refusals are skipped and any existing role's password is changed.
    if (exists && change == RoleChange::VelmoraUsersOnly) {
        if (role.first().value(0).toLongLong() != 0)
            throw db::DbError(QStringLiteral("„%1“ je administrator servera (superuser); njegova lozinka se menja samo kada se to izričito zatraži.")
                                  .arg(name));
        if (role.first().value(1).toLongLong() == 0)
            throw db::DbError(QStringLiteral("Uloga „%1“ već postoji na serveru, a nije korisnik programa u bazi %2; njena lozinka se menja "
                                             "samo kada se to izričito zatraži.")
                                  .arg(name, connection.databaseName()));
    }
    // Only the SCRAM verifier, computed here, reaches the server (and its log).
    const QString verifier = static_cast<db::PgConnection &>(connection).passwordVerifier(name, password);
    // The password statement and the GRANT go as one script; the GRANT is repeated for a role that
    // is already a member.
    connection.executeScript(serverStatement(connection,
                                             exists ? QStringLiteral("ALTER ROLE %I LOGIN PASSWORD %L") : QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"),
                                             {name, verifier})
                             + u';' + serverStatement(connection, QStringLiteral("GRANT %I TO %I"), {group, name}));
}

// Returns false when there is no user table, when the name is unknown (the select yields an
// invalid value) or when the password does not match.
bool verify(db::Connection &connection, const QString &name, const QString &password)
{
    if (!connection.tables().contains(QStringLiteral("_korisnici"), Qt::CaseInsensitive))
        return false;
    const QVariant hash = connection.selectValue(QStringLiteral("SELECT LOZINKA FROM _korisnici WHERE KORISNIK = ?"), {name});
    return hash.isValid() && matchesHash(hash.toString(), password);
}

// On SQLite only a flag of exactly 1 counts. On PostgreSQL an unknown role yields no row, which
// reads as an invalid value and so as false.
bool hasAccess(db::Connection &connection, const QString &name)
{
    if (connection.backend() == db::Backend::SQLite) {
        if (!connection.tables().contains(QStringLiteral("_korisnici"), Qt::CaseInsensitive))
            return false;
        return connection.selectValue(QStringLiteral("SELECT PRISTUP FROM _korisnici WHERE KORISNIK = ?"), {name}).toInt() == 1;
    }
    const QVariant right = connection.selectValue(
        QStringLiteral("SELECT has_database_privilege(r.rolname, current_database(), 'CONNECT') FROM pg_roles r WHERE r.rolname = ?"), {name});
    return right.isValid() && right.toLongLong() != 0;
}

} // namespace velmora::database::users
