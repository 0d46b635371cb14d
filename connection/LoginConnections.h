#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the login window needs of the servers and databases: the connection
// strings it builds, opening a database for one login try, the access check
// and the three lists. No window code here.
namespace velmora::login {

// "." and "(local)" are the embedded backend, anything else a PostgreSQL host.
QString providerFor(const QString &server);

// How a server connection is encrypted: the settings TLS (libpq's sslmode;
// empty: required for a server on another computer, preferred on this one)
// and TLS_CA (the file of the ward's certificate authority; the server's
// certificate is then verified).
struct Tls {
    QString mode;
    QString authority;
};
// The parts of a connection string that carry it (none for the embedded backend).
QString withTls(const QString &connectionString, const Tls &tls);

// Built anew for every attempt, in the original order of their parts; values
// with ";" or quotes are quoted, so a typed name never changes the structure.
QString sqlAuthString(const QString &server, const QString &user, const QString &password, const QString &database, const Tls &tls = {});
QString windowsAuthString(const QString &server, const QString &database, const Tls &tls = {});
// The administrator connection the lists use when none is stored.
QString adminDefault(const QString &server);
// The clinic list's connection: the administrator's, on the typed database.
QString clinicListString(const QString &adminConnectionString, const QString &server, const QString &database);

// The file of an embedded database in the folder of the embedded databases
// (ProgramFolders::databaseFolder()).
QString embeddedPath(const QString &databaseFolder, const QString &database);
bool isEmbedded(const QString &connectionString);

// Opens the database of a connection string for one login try. Embedded and
// "SQL" mode: the database's own user table checks the name and password (a
// refusal is DbError::isAuthenticationFailure). Throws DbError on any failure;
// its kind tells why (a missing database, a server that does not answer ...).
std::unique_ptr<db::Connection> open(const QString &connectionString, const QString &databaseFolder);

// Whether the user may use the database the connection is open on.
bool accessAllowed(db::Connection &connection, const QString &user);
// Whether the connection's user may read the program's tables (a server role
// can have the right to connect and none to the tables).
bool readsProgramTables(db::Connection &connection);
// An embedded database that may only be read.
bool readOnly(db::Connection &connection);

// The clinic a user works for, found by its name (bound, never SQL).
struct Clinic {
    int id = 0;
    bool outpatient = false; // POLIKLINIKA; a clinic without the flag is a hospital clinic
};
QStringList clinicNames(db::Connection &connection);
std::optional<Clinic> findClinic(db::Connection &connection, const QString &name);
// The first clinic of a new database, numbered 1.
void addFirstClinic(db::Connection &connection, const QString &name, bool outpatient);

// The lists of the server panel. Errors propagate (the clinic list's caller ignores them).
QStringList serverList(const QString &adminConnectionString);
QStringList databaseList(const QString &adminConnectionString, const QString &databaseFolder);
QStringList clinicList(const QString &clinicConnectionString, const QString &databaseFolder);

} // namespace velmora::login
