#pragma once

#include "Connection.h"
#include "DriverHeader.h"

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::db {

// The embedded backend: one database file, reached through the sqlite3 C API.
class SqliteConnection : public Connection {
public:
    enum class OpenMode { Existing, CreateIfMissing };
    // Throws DbError when the file cannot be opened (or does not exist and
    // may not be created); a file that is no database says so (isNotADatabase).
    SqliteConnection(const QString &path, OpenMode mode);
    ~SqliteConnection() override;

    Backend backend() const override { return Backend::SQLite; }
    QString databaseName() const override;
    const QString &path() const { return m_path; }
    // The file (or its folder) may only be read: reads work, writes are refused.
    bool readOnly() const;
    sqlite3 *handle() const { return m_db; }

    void executeScript(const QString &script) override;
    QStringList tables() override;

    // pages copied and pages in all
    using PageProgress = std::function<void(int done, int total)>;
    // Copies the database into a new file at `path` (one there is replaced)
    // with the online backup API, a few pages at a time, so that writers on
    // other connections go on; a failed copy leaves no file.
    void backupTo(const QString &path, const PageProgress &progress = {});
    // Replaces the whole content of this database with the database file at `path`.
    void restoreFrom(const QString &path, const PageProgress &progress = {});
    // "ok", or the problems PRAGMA integrity_check finds, one a line.
    QString integrityCheck();
    void setTimeout(int seconds) override;

    void queryNative(const QString &sql, const Params &params, RowSink &sink) override;
    qint64 executeNative(const QString &sql, const Params &params) override;

protected:
    QStringList loadPrimaryKey(const QString &table) override;
    QList<TableColumn> loadTableColumns(const QString &table) override;

private:
    void open(const QString &name, int flags);
    sqlite3_stmt *prepare(const QString &sql, const Params &params);
    [[noreturn]] void fail(const QString &sql, int code) const;
    void startClock();

    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_timeoutSeconds = 120;
    qint64 m_deadline = 0;
    friend int progressHandler(void *);
};

} // namespace velmora::db
