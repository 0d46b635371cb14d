#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace velmora::database {

// Who may use a database. On the embedded backend the database keeps its own
// users (table _korisnici: name, salted Argon2id hash, access flag); on
// PostgreSQL the users are the server's login roles.
namespace users {

// Whose password addOrReset() may change on a server: the program's users
// (members of the database's group role), or any role (a superuser, a role
// of another program) when the administrator asks for it explicitly.
enum class RoleChange { VelmoraUsersOnly, AnyRole };

// Adds the user, or gives an existing one a new password. PostgreSQL: a login
// role that is a member of the database's group role (setUpRights()); the
// password reaches the server only as a SCRAM-SHA-256 verifier computed on
// this side. Names travel as bound parameters, quoted by the server, never as
// SQL syntax. Refuses (DbError) a name longer than the server keeps, and
// without AnyRole a superuser or a role that is no user of the program.
void addOrReset(db::Connection &connection, const QString &name, const QString &password,
                RoleChange change = RoleChange::VelmoraUsersOnly);

// PostgreSQL: who may use the database. CONNECT is taken from PUBLIC; the
// group role "velmora_<database>" may connect, read and write every table
// (also tables made later, through default privileges of the tables' owner)
// and only read _regi, the administrator's backup settings. The group is made
// when the role running this may make roles; otherwise the rest waits for
// adduser. Nothing on the embedded backend.
void setUpRights(db::Connection &connection);
// The group role of the database's users.
QString groupRole(db::Connection &connection);

// The longest user name the embedded user table takes.
constexpr int kMaxEmbeddedName = 128;

// Embedded backend: whether the name and password match a user of the database.
bool verify(db::Connection &connection, const QString &name, const QString &password);

// Whether the user may use the database: the embedded user's access flag, or
// the PostgreSQL role's right to connect. An unknown user has none.
bool hasAccess(db::Connection &connection, const QString &name);

QString hashPassword(const QString &password);
bool matchesHash(const QString &hash, const QString &password);

} // namespace users
} // namespace velmora::database
