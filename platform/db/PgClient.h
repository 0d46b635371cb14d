#pragma once

#include "DriverHeader.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::db {

class PgConnection;

// PostgreSQL's own client programs for the whole database: pg_dump and
// pg_restore of the server's major version (or the nearest newer one), run
// as processes with the parameters of an open connection. The password
// reaches them through a password file only they can read, never through
// the command line. Failures are DbError with the program's own words.
class PgClient {
public:
    explicit PgClient(PgConnection &connection);

    // The database as one file in pg_dump's custom format; progress(tables
    // dumped, tables in all). A failed dump leaves no file.
    void dump(const QString &file, const std::function<void(int done, int total)> &progress = {}) const;
    // A custom-format dump into this (empty) database, all or nothing; the
    // objects belong to the connection's user.
    void restore(const QString &file) const;
    // The dump's table of contents, as pg_restore --list prints it.
    QStringList contents(const QString &file) const;
    // Reads every part of the dump to its end, as a restore would.
    void readThrough(const QString &file) const;

    const QString &dumpProgram() const { return m_dump; }

private:
    QString run(const QString &program, const QStringList &arguments, const std::function<void(const QString &line)> &onLine = {}) const;

    PgConnection &m_connection;
    QString m_dump;
    QString m_restore;
};

} // namespace velmora::db
