/*
 * Builds and reads the connection strings of the login window and runs the database checks the
 * login needs. The builders go through ConnectionString, putting Provider first and Data Source
 * last; sqlAuthString and windowsAuthString also pass their result through withTls, which leaves
 * embedded strings unchanged. open() connects first. For the embedded backend it then checks
 * either that the file can be read or the name and password against the database's own user table;
 * a server backend's check is left to the server. The list functions feed the server panel's
 * drop-downs, the database list either scanning the folder or querying PostgreSQL directly.
 */
#include "LoginConnections.h"

#include "database/Users.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::login {
namespace {

using db::ConnectionString;

// Every string built in this file sets this key to False.
const QString kPersist = QStringLiteral("Persist Security Info");

} // namespace

QString providerFor(const QString &server)
{
    return ConnectionString::isEmbeddedServer(server) ? ConnectionString::kSqliteProvider : ConnectionString::kPostgresProvider;
}

QString withTls(const QString &connectionString, const Tls &tls)
{
    // Nothing is parsed or changed when the string is embedded or when neither setting is given.
    // Otherwise only the non-empty settings are added.
    if (isEmbedded(connectionString) || (tls.mode.isEmpty() && tls.authority.isEmpty()))
        return connectionString;
    ConnectionString cs = ConnectionString::parse(connectionString);
    if (!tls.mode.isEmpty())
        cs.add(ConnectionString::kTlsMode, tls.mode);
    if (!tls.authority.isEmpty())
        cs.add(ConnectionString::kTlsAuthority, tls.authority);
    return cs.toString();
}

QString sqlAuthString(const QString &server, const QString &user, const QString &password, const QString &database, const Tls &tls)
{
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), providerFor(server)).add(kPersist, QStringLiteral("False")).add(QStringLiteral("User ID"), user);
    // An empty password leaves the Password part out entirely rather than adding it with an empty
    // value.
    if (!password.isEmpty())
        cs.add(QStringLiteral("Password"), password);
    cs.add(QStringLiteral("Initial Catalog"), database).add(QStringLiteral("Data Source"), server);
    return withTls(cs.toString(), tls);
}

QString windowsAuthString(const QString &server, const QString &database, const Tls &tls)
{
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), providerFor(server))
        .add(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"))
        .add(kPersist, QStringLiteral("False"))
        .add(QStringLiteral("Initial Catalog"), database)
        .add(QStringLiteral("Data Source"), server);
    return withTls(cs.toString(), tls);
}

QString adminDefault(const QString &server)
{
    // The server's administrator and its maintenance database.
    const bool embedded = ConnectionString::isEmbeddedServer(server);
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), providerFor(server))
        .add(kPersist, QStringLiteral("False"))
        .add(QStringLiteral("User ID"), embedded ? QStringLiteral("sa") : QStringLiteral("postgres"))
        .add(QStringLiteral("Initial Catalog"), embedded ? QStringLiteral("master") : QStringLiteral("postgres"))
        .add(QStringLiteral("Data Source"), server);
    return cs.toString();
}

QString clinicListString(const QString &adminConnectionString, const QString &server, const QString &database)
{
    const ConnectionString admin = ConnectionString::parse(adminConnectionString);
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), providerFor(server)).add(kPersist, QStringLiteral("False"));
    // The administrator's login carries over: integrated security if the administrator string has
    // it, otherwise its User ID, plus its password when present. Only the database and the server
    // come from the arguments.
    if (admin.contains(QStringLiteral("Integrated Security")))
        cs.add(QStringLiteral("Integrated Security"), admin.value(QStringLiteral("Integrated Security")));
    else
        cs.add(QStringLiteral("User ID"), admin.value(QStringLiteral("User ID")));
    if (admin.contains(QStringLiteral("Password")))
        cs.add(QStringLiteral("Password"), admin.value(QStringLiteral("Password")));
    cs.add(QStringLiteral("Initial Catalog"), database).add(QStringLiteral("Data Source"), server);
    return cs.toString();
}

QString embeddedPath(const QString &databaseFolder, const QString &database)
{
    // This is plain concatenation, so databaseFolder must already end with a separator. Example:
    // folder "/data/" and database "Velmora" give "/data/Velmora.db".
    return databaseFolder + database + QStringLiteral(".db");
}

bool isEmbedded(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    // Either test is enough: an embedded provider name, matched ignoring case, or an embedded
    // server in Data Source.
    return cs.value(QStringLiteral("Provider")).compare(ConnectionString::kSqliteProvider, Qt::CaseInsensitive) == 0
           || ConnectionString::isEmbeddedServer(cs.value(QStringLiteral("Data Source")));
}

std::unique_ptr<db::Connection> open(const QString &connectionString, const QString &databaseFolder)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    auto connection = db::openConnection(connectionString, databaseFolder);
    // For a server backend the connection is returned as opened, so the name and password are
    // judged by the server alone.
    if (!isEmbedded(connectionString))
        return connection;
    const QString database = cs.value(QStringLiteral("Initial Catalog"));
    if (cs.contains(QStringLiteral("Integrated Security"))) {
        // The system user who can read the file is let in (to read only, when that is all the file allows).
        if (!QFileInfo(embeddedPath(databaseFolder, database)).isReadable())
            throw db::DbError(QStringLiteral("Datoteka baze %1 nije dostupna").arg(database));
        return connection;
    }
    // A refused name or password throws with PostgreSQL's invalid-password code 28P01. The caller
    // can then read an embedded refusal the same way as a server one.
    if (!database::users::verify(*connection, cs.value(QStringLiteral("User ID")), cs.value(QStringLiteral("Password"))))
        throw db::DbError(QStringLiteral("Login failed for user '%1'.").arg(cs.value(QStringLiteral("User ID"))), QString(), QStringLiteral("28P01"));
    return connection;
}

bool accessAllowed(db::Connection &connection, const QString &user)
{
    return database::users::hasAccess(connection, user);
}

bool readsProgramTables(db::Connection &connection)
{
    if (connection.backend() != db::Backend::PostgreSQL)
        return true; // whoever opens the file reads it
    const QVariant right = connection.selectValue(QStringLiteral(
        "SELECT has_table_privilege(c.oid, 'SELECT') FROM pg_class c WHERE c.relname = 'klinike' AND c.relnamespace = current_schema()::regnamespace"));
    // A missing klinike table in the current schema yields an invalid value, which counts as
    // readable. Only an explicit false refuses.
    return !right.isValid() || right.toLongLong() != 0;
}

bool readOnly(db::Connection &connection)
{
    const auto *embedded = dynamic_cast<db::SqliteConnection *>(&connection);
    // A server connection always answers false here; only an embedded one can report read-only.
    return embedded && embedded->readOnly();
}

QStringList clinicNames(db::Connection &connection)
{
    QStringList names;
    for (const QVariantList &row : connection.selectRows(QStringLiteral("SELECT NAZIV_KLINIKE FROM KLINIKE")))
        names << row.value(0).toString();
    return names;
}

std::optional<Clinic> findClinic(db::Connection &connection, const QString &name)
{
    const QList<QVariantList> rows =
        connection.selectRows(QStringLiteral("SELECT ID, POLIKLINIKA FROM KLINIKE WHERE Naziv_Klinike = ?"), {name});
    if (rows.isEmpty())
        return std::nullopt;
    // When names repeat, only the first row is used. POLIKLINIKA counts as outpatient only when it
    // equals 1.
    return Clinic{rows.first().value(0).toInt(), rows.first().value(1).toLongLong() == 1};
}

void addFirstClinic(db::Connection &connection, const QString &name, bool outpatient)
{
    // The ID is fixed at 1, and NAZIV and NAZIV_KLINIKE both get the given name.
    connection.execute(QStringLiteral("INSERT INTO KLINIKE (ID, NAZIV, NAZIV_KLINIKE, POLIKLINIKA) VALUES (1, ?, ?, ?)"),
                       {name, name, outpatient ? 1 : 0});
}

QStringList serverList(const QString &adminConnectionString)
{
    // "." is always offered first. The administrator's own server is added only when it is a named
    // host, so an embedded or empty Data Source yields just ".".
    QStringList servers{QStringLiteral(".")};
    const QString server = ConnectionString::parse(adminConnectionString).value(QStringLiteral("Data Source")).trimmed();
    if (!server.isEmpty() && !ConnectionString::isEmbeddedServer(server))
        servers << server;
    return servers;
}

QStringList databaseList(const QString &adminConnectionString, const QString &databaseFolder)
{
    if (isEmbedded(adminConnectionString)) {
        QStringList names;
        // Each .db file of the folder, sorted by name, contributes its name without the last
        // extension; other files are skipped.
        for (const QFileInfo &file : QDir(databaseFolder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
            names << file.completeBaseName();
        return names;
    }
    // A fresh administrator connection in libpq form is opened for this one query and closed on
    // return. Template databases and the postgres maintenance database are excluded, and the rest
    // are ordered by oid.
    db::PgConnection admin(ConnectionString::parse(adminConnectionString).toLibpq());
    QStringList names;
    for (const QVariantList &row : admin.selectNative(QStringLiteral(
             "SELECT datname::text FROM pg_database WHERE NOT datistemplate AND datname <> 'postgres' ORDER BY oid")))
        names << row.value(0).toString();
    return names;
}

QStringList clinicList(const QString &clinicConnectionString, const QString &databaseFolder)
{
    const auto connection = db::openConnection(clinicConnectionString, databaseFolder);
    QList<db::ColumnInfo> columns;
    const QList<QVariantList> rows = connection->selectRows(QStringLiteral("select * from Klinike"), {}, &columns);
    // The name column is found case-insensitively among the result columns, the last match
    // winning. If none matches, name stays -1; value(-1) then gives an invalid QVariant and each
    // entry becomes an empty string.
    int name = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(QLatin1String("Naziv_klinike"), Qt::CaseInsensitive) == 0)
            name = i;
    }
    QStringList clinics;
    for (const QVariantList &row : rows)
        clinics << row.value(name).toString();
    return clinics;
}

} // namespace velmora::login
