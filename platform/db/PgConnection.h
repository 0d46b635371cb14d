#pragma once

#include "Connection.h"
#include "DriverHeader.h"

#include <QHash>
#include <QPair>

#include <functional>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace velmora::db {

// The server backend: PostgreSQL through libpq, rows streamed in single-row
// mode straight into the caller's sink.
//
// Every round trip is bounded on this side (ServerWait.h): the socket is only
// ever waited on with a deadline, a server that stays silent is asked to
// cancel and given up, keep-alives and a TCP user time-out find a dead peer.
// A connection the server dropped (a restart) is made again by the next
// statement: a read that the drop interrupted is repeated once, a write never
// is (DbError::kReconnected says so, and the caller's input stays).
class PgConnection : public Connection {
public:
    // A libpq connection string ("host=... dbname=...") or URI; throws DbError.
    // `database`, when given, is opened in place of the one the string names.
    explicit PgConnection(const QString &conninfo, const QString &database = QString());
    // The database a libpq connection string or URI names; empty when none.
    static QString targetDatabase(const QString &conninfo);
    ~PgConnection() override;

    Backend backend() const override { return Backend::PostgreSQL; }
    QString databaseName() const override { return m_database; }
    QString userName() const { return m_user; }
    // The server as the messages name it: host, or host:port.
    const QString &serverName() const { return m_server; }
    // The open libpq connection (made again first when the server had dropped it).
    PGconn *handle();
    // Whether the traffic is encrypted (TLS).
    bool tlsInUse() const;
    // The SCRAM-SHA-256 verifier of a role's password, computed on this side:
    // the password itself never reaches the server or its log.
    QString passwordVerifier(const QString &role, const QString &password);

    void executeScript(const QString &script) override;
    QStringList tables() override;
    void setTimeout(int seconds) override;

    void queryNative(const QString &sql, const Params &params, RowSink &sink) override;
    qint64 executeNative(const QString &sql, const Params &params) override;

    // Native statements with $n parameters, for the catalogue.
    QList<QVariantList> selectNative(const QString &sql, const Params &params = {});

protected:
    QStringList loadPrimaryKey(const QString &table) override;
    QList<TableColumn> loadTableColumns(const QString &table) override;

private:
    class Result;

    void connect();
    void reconnect(const QString &sql);
    void ensureConnected(const QString &sql);
    // One statement of the caller: connected first, and made again once when
    // the server dropped the connection, repeated only when `repeatable` says so.
    enum class Kind { Read, Write };
    void run(const QString &sql, Kind kind, const std::function<bool()> &repeatable, const std::function<void()> &body);
    // Sends with `send` and returns the last result (the first error), as PQexec would.
    PGresult *exec(const QString &sql, const std::function<int(PGconn *)> &send);
    PGresult *nextResult(const QString &sql);
    void awaitAnswer(const QString &sql);
    [[noreturn]] void giveUp(const QString &sql);
    void drop();
    void applySession();
    void streamQuery(const QString &sql, const Params &params, RowSink &sink, qint64 &delivered);
    [[noreturn]] void fail(PGresult *result, const QString &sql) const;
    void resolveBaseNames(const QList<unsigned> &tables);
    QString regclassText(const QString &table) const;

    PGconn *m_conn = nullptr;
    QByteArray m_conninfo;
    QByteArray m_otherDatabase;
    QString m_server;
    QString m_database;
    QString m_user;
    int m_timeoutSeconds = 120;
    bool m_transactionOpen = false;
    bool m_busy = false;
    // (table oid, column number) -> column name; table oid -> table name
    QHash<unsigned, QString> m_tableNames;
    QHash<QPair<unsigned, int>, QString> m_columnNames;
};

} // namespace velmora::db
