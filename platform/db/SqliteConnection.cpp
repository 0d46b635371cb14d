#include "SqliteConnection.h"

#include "DateText.h"
#include "Dialect.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

namespace velmora::db {
namespace {

// One monotonic clock serves every connection and starts at its first use; a real deadline on it
// is always above 0, which leaves 0 to mean none.
QElapsedTimer &clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// A column's type as its declaration names it; length stays 0 when no length is given or the
// length is not a number.
struct DeclaredType {
    ColumnType type = ColumnType::Unknown;
    int length = 0;
};

// Matches words inside the upper-cased declaration, and the first match wins, so SMALLINT is tried
// before INT, which it contains. For example, "bigint" is Integer, "DECIMAL(10,2)" is Float,
// "TIMESTAMP" is DateTime, "TEXT" alone is LongText, "VARCHAR(40)" is Text of length 40, and
// "BLOB" or a null declaration is Unknown.
DeclaredType declaredType(const char *decl)
{
    if (!decl)
        return {};
    const QString text = QString::fromUtf8(decl).toUpper();
    DeclaredType d;
    if (text.contains(QLatin1String("SMALLINT")) || text.contains(QLatin1String("TINYINT")))
        d.type = ColumnType::SmallInt;
    else if (text.contains(QLatin1String("INT")) || text == QLatin1String("BIT"))
        d.type = ColumnType::Integer;
    else if (text.contains(QLatin1String("REAL")) || text.contains(QLatin1String("FLOA")) || text.contains(QLatin1String("DOUB"))
             || text.contains(QLatin1String("NUMERIC")) || text.contains(QLatin1String("DECIMAL")) || text.contains(QLatin1String("MONEY")))
        d.type = ColumnType::Float;
    else if (text.contains(QLatin1String("DATE")) || text.contains(QLatin1String("TIME")))
        d.type = ColumnType::DateTime;
    else if (text == QLatin1String("TEXT") || text == QLatin1String("NTEXT") || text == QLatin1String("CLOB"))
        d.type = ColumnType::LongText;
    else if (text.contains(QLatin1String("CHAR")) || text.contains(QLatin1String("TEXT"))) {
        d.type = ColumnType::Text;
        // The length is the number between the first '(' and the first ')', so "NVARCHAR(MAX)"
        // gives 0 because toInt fails; a '(' at position 0 is not read.
        const qsizetype open = text.indexOf(u'(');
        if (open > 0)
            d.length = text.mid(open + 1, text.indexOf(u')') - open - 1).trimmed().toInt();
    }
    return d;
}

// The storage class of a value, used for a column with no declared type; NULL, text and blob
// values all count as Text.
ColumnType storageType(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Float;
    default: return ColumnType::Text;
    }
}

// Copies database `from` over database `to`, 1024 pages (4 MB) a step; a
// writer on another connection restarts the copy, a busy one delays it.
void copyDatabase(sqlite3 *from, sqlite3 *to, const SqliteConnection::PageProgress &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(to)), QString(), QString::number(sqlite3_extended_errcode(to)));
    int rc = SQLITE_OK;
    // A busy or locked step sleeps 50 ms and tries again. Any other result reports pages done out
    // of all pages, then ends the loop unless it is SQLITE_OK. For 3000 pages the calls report
    // 1024, 2048 and then 3000 of 3000 at SQLITE_DONE.
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, 1024);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(50);
        else if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup), sqlite3_backup_pagecount(backup));
    }
    // The backup is finished before any throw, so the backup object is released on every path. The
    // message is then taken from the target handle, or from the text of rc when the target's code
    // is SQLITE_OK.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(to);
        throw DbError(QString::fromUtf8(code == SQLITE_OK ? sqlite3_errstr(rc) : sqlite3_errmsg(to)), QString(), QString::number(rc));
    }
}

} // namespace

// velmora_int(x): x as a whole number, or an error for a text that is none.
void strictInteger(sqlite3_context *context, int, sqlite3_value **values)
{
    sqlite3_value *value = values[0];
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(value));
        return;
    // A float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; only text is checked against
    // the int range.
    case SQLITE_FLOAT:
        sqlite3_result_int64(context, sqlite3_int64(sqlite3_value_double(value)));
        return;
    default: {
        // Text, and a blob read as text, must be a whole number within the 32-bit range once
        // trimmed. ' 42 ' gives 42, while '4.5' and '3000000000' fail the statement with the
        // message below.
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok && n >= INT32_MIN && n <= INT32_MAX) {
            sqlite3_result_int64(context, n);
            return;
        }
        const QByteArray message =
            QStringLiteral("Conversion failed when converting the value '%1' to data type int.").arg(text).toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    }
}

// SQLite calls this every 20000 virtual-machine steps of a statement on this connection. Returning
// 1 interrupts the statement, whose step then fails with SQLITE_INTERRUPT, which fail() words as a
// time-out. An m_deadline of 0 means no limit.
int progressHandler(void *context)
{
    const auto *connection = static_cast<SqliteConnection *>(context);
    return connection->m_deadline && clock().elapsed() > connection->m_deadline ? 1 : 0;
}

// Existing requires the file to be there already; only CreateIfMissing adds the create flag.
SqliteConnection::SqliteConnection(const QString &path, OpenMode mode)
    : m_path(path)
{
    if (mode == OpenMode::Existing && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("Baza podataka ne postoji: %1").arg(path), QString(), QStringLiteral("SQLITE_CANTOPEN"));
    open(path, SQLITE_OPEN_READWRITE | (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0));
    try {
        // The first read opens the file: one that is no database says so here.
        try {
            selectRows(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const DbError &error) {
            // A file this user may only read, in a folder where the files
            // beside it cannot be made, is read as it stands.
            const int code = error.code().toInt() & 0xff;
            // The code is an extended result code, and its low byte is the primary code, so every
            // CANTOPEN or READONLY variant qualifies; only an Existing, readable file gets the
            // second try.
            if (mode != OpenMode::Existing || (code != SQLITE_CANTOPEN && code != SQLITE_READONLY) || !QFileInfo(path).isReadable())
                throw;
            // open() writes the new handle into m_db, so the first handle is closed beforehand.
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
            // With immutable=1, SQLite takes no locks and looks for no journal or log files, so
            // the file is read as it stands.
            uri.setQuery(QStringLiteral("immutable=1"));
            open(uri.toString(QUrl::FullyEncoded), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            // Read again so that a file that is no database fails here too and reaches the handler
            // below.
            selectRows(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        // Foreign keys are enforced per connection, so each open turns them on; WAL is set only on
        // a writable handle, which skips it for the immutable fallback.
        executeScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
        // Two connections of one program share the file: readers never wait for the writer.
        if (!readOnly())
            executeScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    } catch (const DbError &error) {
        sqlite3_close_v2(m_db); // a constructor that throws runs no destructor
        m_db = nullptr;
        // A file that is no database gets a message naming its path, and the error keeps the same
        // code.
        if (error.isNotADatabase())
            throw DbError(QStringLiteral("Datoteka %1 nije baza podataka.").arg(QDir::toNativeSeparators(path)), QString(), error.code());
        throw;
    }
}

// Opens `name` into m_db and sets up the handle: extended codes, velmora_int, the deadline check
// and the busy timeout. The constructor calls it again for the read-only fallback, so every
// setting here lands on the new handle.
void SqliteConnection::open(const QString &name, int flags)
{
    // One thread uses a connection: no locking inside sqlite3.
    const int rc = sqlite3_open_v2(name.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 can leave a handle even when it fails, and that handle carries the message
    // and must be closed; the handle is null only when memory ran out.
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("%1: %2").arg(message, m_path), QString(), QString::number(rc));
    }
    // Extended codes let fail() tell SQLITE_CONSTRAINT_FOREIGNKEY apart from other constraint
    // errors.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_create_function_v2(m_db, "velmora_int", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, strictInteger, nullptr,
                               nullptr, nullptr);
    // `this` is the handler's context, so the handler reads this connection's m_deadline.
    sqlite3_progress_handler(m_db, 20000, progressHandler, this);
    // The busy timeout belongs to the handle, so it is set again on every open.
    setTimeout(m_timeoutSeconds);
}

bool SqliteConnection::readOnly() const
{
    // sqlite3_db_readonly gives 1, 0, or -1 for no such database; only 1 counts as read-only.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_db);
}

QString SqliteConnection::databaseName() const
{
    // The file name without its last suffix, so "data/shop.v2.db" gives "shop.v2".
    return QFileInfo(m_path).completeBaseName();
}

// One setting serves two limits: the busy timeout, which is how long a statement waits for another
// connection's lock, and the deadline that startClock() derives. A value of 0 turns off both.
void SqliteConnection::setTimeout(int seconds)
{
    m_timeoutSeconds = seconds;
    sqlite3_busy_timeout(m_db, seconds * 1000);
}

void SqliteConnection::startClock()
{
    // With a 120 s time-out at clock time 5000 ms, the deadline is 125000 ms.
    m_deadline = m_timeoutSeconds > 0 ? clock().elapsed() + qint64(m_timeoutSeconds) * 1000 : 0;
}

// Always throws, using the message sqlite3 holds for the last call, so it must run before anything
// else touches the handle.
void SqliteConnection::fail(const QString &sql, int code) const
{
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (code == SQLITE_INTERRUPT)
        message = QStringLiteral("Query timeout expired (%1 s): %2").arg(m_timeoutSeconds).arg(message);
    else if ((code & 0xff) == SQLITE_READONLY)
        message = QStringLiteral("Baza %1 je otvorena samo za čitanje; izmena nije snimljena.").arg(databaseName());
    const QString codeText = QString::number(code);
    // A DELETE blocked by a foreign key gets its own error from referencedDeleteError().
    if (code == SQLITE_CONSTRAINT_FOREIGNKEY && isDeleteStatement(sql))
        throw referencedDeleteError(message, sql, codeText);
    throw DbError(message, sql, codeText);
}

// Compiles only the first statement of `sql`, then binds params[i] to placeholder i + 1. Integers
// and bool bind as 64-bit integers, dates bind as the text isoDateTimeText() makes, and anything
// else binds its toString() text. When a bind fails, the statement is finalized before fail()
// throws.
sqlite3_stmt *SqliteConnection::prepare(const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params[i];
        int bound = SQLITE_OK;
        // isNull() is tested first, so a null of any type, such as a null QString, binds NULL
        // rather than empty text.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            bound = sqlite3_bind_null(stmt, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            bound = sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            bound = sqlite3_bind_double(stmt, i + 1, value.toDouble());
            break;
        case QMetaType::QDateTime:
            // SQLITE_TRANSIENT makes SQLite copy the text at once, because the temporary
            // QByteArray is gone at the end of the statement.
            bound = sqlite3_bind_text(stmt, i + 1, isoDateTimeText(toStoredMsecs(value.toDateTime())).toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            bound = sqlite3_bind_text(stmt, i + 1, isoDateTimeText(toStoredMsecs(value.toDate().startOfDay())).toUtf8().constData(),
                                      -1, SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            bound = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        // More values than placeholders give SQLITE_RANGE here.
        if (bound != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(sql, bound);
        }
    }
    return stmt;
}

// Streams the rows into `sink`: the column descriptions first, then one call per value and
// endRow() after each row. The finalizer releases the statement on every exit, including when
// fail() or the sink throws.
void SqliteConnection::queryNative(const QString &sql, const Params &params, RowSink &sink)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    struct Finalizer {
        sqlite3_stmt *s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};

    // The deadline starts before the first step, because stepping is what runs the query.
    startClock();
    const int count = sqlite3_column_count(stmt);
    QList<ColumnInfo> columns(count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo &c = columns[i];
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const DeclaredType declared = declaredType(sqlite3_column_decltype(stmt, i));
        c.type = declared.type;
        c.length = declared.length;
        // The table and column of origin are null for an expression, and baseTable and baseColumn
        // then stay empty.
        if (const char *table = sqlite3_column_table_name(stmt, i))
            c.baseTable = QString::fromUtf8(table);
        if (const char *origin = sqlite3_column_origin_name(stmt, i))
            c.baseColumn = QString::fromUtf8(origin);
    }

    // The first row is stepped before sink.columns() so that columns without a declared type can
    // take their type from it.
    int rc = sqlite3_step(stmt);
    // Expressions carry no declared type: the first row's values tell it.
    for (int i = 0; i < count; ++i) {
        // A NULL in the first row makes the column Text, and so does a result with no rows.
        if (columns[i].type == ColumnType::Unknown)
            columns[i].type = rc == SQLITE_ROW ? storageType(sqlite3_column_type(stmt, i)) : ColumnType::Text;
    }
    sink.columns(columns);

    std::vector<ColumnType> types(count);
    for (int i = 0; i < count; ++i)
        types[i] = columns[i].type;

    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int i = 0; i < count; ++i) {
            const int storage = sqlite3_column_type(stmt, i);
            switch (storage) {
            case SQLITE_NULL:
                sink.nullValue(i);
                break;
            case SQLITE_INTEGER:
                sink.integerValue(i, sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                sink.floatValue(i, sqlite3_column_double(stmt, i));
                break;
            default: {
                // The pointer lives only until the next step, so the sink must copy the text;
                // blobs also take this path.
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                const std::string_view text(data, size_t(sqlite3_column_bytes(stmt, i)));
                qint64 msecs = 0;
                // A DateTime column whose text does not parse is delivered as text, and one
                // holding a number arrives through integerValue or floatValue.
                if (types[i] == ColumnType::DateTime && parseIsoDateTime(text, &msecs))
                    sink.dateTimeValue(i, msecs);
                else
                    sink.textValue(i, text);
                break;
            }
            }
        }
        sink.endRow();
    }
    // Cleared so that statements run later without startClock(), such as executeScript(), are not
    // interrupted by a stale deadline.
    m_deadline = 0;
    // fail() runs while the finalizer still holds the statement, so the step's message is still
    // there.
    if (rc != SQLITE_DONE)
        fail(sql, rc);
}

// Runs one statement to its end and discards any rows. sqlite3_changes64 counts rows changed by
// the most recent INSERT, UPDATE or DELETE on this handle, so a statement of another kind returns
// the count an earlier one left.
qint64 SqliteConnection::executeNative(const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    struct Finalizer {
        sqlite3_stmt *s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};
    startClock();
    int rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    m_deadline = 0;
    if (rc != SQLITE_DONE)
        fail(sql, rc); // the message is read while the statement still holds it
    return sqlite3_changes64(m_db);
}

void SqliteConnection::executeScript(const QString &script)
{
    char *error = nullptr;
    // sqlite3_exec runs every statement of `script` in turn and stops at the first error, while
    // the statements before it stay applied. No deadline is set here, but the busy timeout still
    // holds.
    const int rc = sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(m_db));
        // The message sqlite3_exec allocated is freed with sqlite3_free, which also accepts null.
        sqlite3_free(error);
        throw DbError(message, script, QString::number(sqlite3_extended_errcode(m_db)));
    }
}

QStringList SqliteConnection::tables()
{
    QStringList names;
    // The ESCAPE makes '_' literal, so only names starting with "sqlite_" are left out; LIKE
    // ignores ASCII case, so "SQLITE_x" is left out too.
    for (const QVariantList &row : selectRows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name")))
        names << row.value(0).toString();
    return names;
}

void SqliteConnection::backupTo(const QString &path, const PageProgress &progress)
{
    // The file at that name and its journal, log and shared-memory files are removed first, and
    // removed again on a DbError, so no earlier or half-written copy stays.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    sqlite3 *target = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        // A failed open can still leave a handle, and the catch below closes it.
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("%1: %2").arg(target ? QString::fromUtf8(sqlite3_errmsg(target)) : QStringLiteral("out of memory"), path),
                          QString(), QString::number(rc));
        copyDatabase(m_db, target, progress);
        // The copy is one file on its own, without a write-ahead log beside it.
        char *error = nullptr;
        if (sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(target));
            sqlite3_free(error);
            throw DbError(message, QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        // sqlite3_close fails while the handle is still in use, and the catch then closes it with
        // sqlite3_close_v2.
        if (sqlite3_close(target) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(target)));
    } catch (const DbError &) {
        sqlite3_close_v2(target);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        throw;
    }
}

// Overwrites this connection's database with the file at `path`, page by page through
// copyDatabase(); the source must exist and is opened without the create flag.
void SqliteConnection::restoreFrom(const QString &path, const PageProgress &progress)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("Baza podataka ne postoji: %1").arg(path), QString(), QStringLiteral("SQLITE_CANTOPEN"));
    sqlite3 *source = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The closer closes the source on every exit, including after a failed open that left a
    // handle.
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{source};
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("%1: %2").arg(source ? QString::fromUtf8(sqlite3_errmsg(source)) : QStringLiteral("out of memory"), path),
                      QString(), QString::number(rc));
    copyDatabase(source, m_db, progress);
}

QString SqliteConnection::integrityCheck()
{
    VariantRows rows;
    queryNative(QStringLiteral("PRAGMA integrity_check"), {}, rows);
    QStringList lines;
    for (const QVariantList &row : rows.rows)
        lines << row.value(0).toString();
    return lines.join(u'\n');
}

QStringList SqliteConnection::loadPrimaryKey(const QString &table)
{
    QList<QPair<int, QString>> keyed;
    // pk is a column's 1-based place in the primary key, and 0 outside it, so sorting the pairs
    // gives the key order. For PRIMARY KEY (b, a), the rows give (2, a) and (1, b), which sort to
    // [b, a]. A table without a declared key yields an empty list.
    for (const QVariantList &row : selectRows(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0"), {table}))
        keyed.append({row.value(1).toInt(), row.value(0).toString()});
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    for (const auto &k : keyed)
        names << k.second;
    return names;
}

QList<TableColumn> SqliteConnection::loadTableColumns(const QString &table)
{
    QList<TableColumn> columns;
    // "notnull" is quoted because NOTNULL is an SQLite keyword, and ordering by cid keeps
    // declaration order.
    for (const QVariantList &row :
         selectRows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"), {table})) {
        TableColumn c;
        c.name = row.value(0).toString();
        const DeclaredType declared = declaredType(row.value(1).toString().toUtf8().constData());
        c.type = declared.type;
        c.length = declared.length;
        // A primary-key column counts as not null: "id INTEGER PRIMARY KEY" has notnull 0 but pk
        // 1.
        c.notNull = row.value(2).toInt() != 0 || row.value(4).toInt() > 0;
        // dflt_value is the default's SQL text and is null only when there is no default; DEFAULT
        // NULL gives the text "NULL" and so counts as a default.
        c.hasDefault = !row.value(3).isNull();
        c.defaultText = row.value(3).toString();
        columns.append(c);
    }
    return columns;
}

} // namespace velmora::db
