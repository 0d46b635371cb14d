/*
 * Drives one libpq connection in nonblocking mode and keeps waits bounded and visible to the
 * window layer. Every public operation goes through run(), which refuses re-entry and calls
 * ensureConnected(). When the connection drops during a statement, run() reconnects, and it
 * repeats the statement only when it was not inside a transaction and is marked repeatable.
 * Statements are sent by exec(), and awaitAnswer() waits for them in slices of at most 100 ms,
 * asking ServerWait to keep waiting past the deadline or cancelling through giveUp(). Queries are
 * prepared unnamed, described to learn column types and base names (cached per table OID), and
 * then streamed one row at a time into a RowSink. m_busy, m_transactionOpen, m_conn and the name
 * caches are the state these methods share.
 */
#include "PgConnection.h"

#include "DateText.h"
#include "Dialect.h"
#include "ServerWait.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>

#include <charconv>
#include <cerrno>
#include <libpq-fe.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <thread>

// QT_LOGGING_RULES="velmora.db.server.debug=true": the server's notices and
// the causes of lost connections, as libpq words them.
Q_LOGGING_CATEGORY(lcPgNotices, "velmora.db.server", QtWarningMsg)

namespace velmora::db {
namespace {

// Type OIDs of the built-in types the program meets.
enum : Oid {
    // These are PostgreSQL's fixed built-in type OIDs, so PQftype results can be compared with
    // them without a catalogue lookup.
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

// Maps a result column's type OID to the program's column types. int8 and oid become Integer,
// plain text becomes LongText, and every unlisted type (varchar, bpchar and others) becomes Text.
ColumnType typeOf(Oid oid)
{
    switch (oid) {
    case kInt2: return ColumnType::SmallInt;
    case kInt4: case kInt8: case kOid: return ColumnType::Integer;
    case kBool: return ColumnType::Boolean;
    case kFloat4: case kFloat8: case kNumeric: return ColumnType::Float;
    case kDate: case kTimestamp: case kTimestampTz: return ColumnType::DateTime;
    case kText: return ColumnType::LongText;
    default: return ColumnType::Text;
    }
}

// Gives the same mapping from a pg_type name, for catalogue rows. The prefixes cover float4 and
// float8, and timestamp and timestamptz.
ColumnType typeOfName(const QString &name)
{
    if (name == QLatin1String("int2")) return ColumnType::SmallInt;
    if (name == QLatin1String("int4") || name == QLatin1String("int8")) return ColumnType::Integer;
    if (name == QLatin1String("bool")) return ColumnType::Boolean;
    if (name.startsWith(QLatin1String("float")) || name == QLatin1String("numeric")) return ColumnType::Float;
    if (name.startsWith(QLatin1String("timestamp")) || name == QLatin1String("date")) return ColumnType::DateTime;
    if (name == QLatin1String("text")) return ColumnType::LongText;
    return ColumnType::Text;
}

// Text-format values of the parameters, kept alive for the call.
struct ParamTexts {
    // Holds the encoded bytes. values points into these arrays, so a ParamTexts must outlive the
    // send call that uses it.
    QList<QByteArray> storage;
    std::vector<const char *> values;

    explicit ParamTexts(const Params &params)
    {
        storage.reserve(params.size());
        for (const QVariant &v : params) {
            if (v.isNull()) {
                storage.append(QByteArray());
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
                // PostgreSQL's boolean input accepts 1 and 0.
                storage.append(v.toBool() ? "1" : "0");
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // Seventeen significant digits make the text convert back to the same double.
                storage.append(QByteArray::number(v.toDouble(), 'g', 17));
                break;
            case QMetaType::QDateTime:
                storage.append(isoDateTimeText(toStoredMsecs(v.toDateTime())).toUtf8());
                break;
            case QMetaType::QDate:
                // A date is sent as the start of its day, in the same ISO text as a date and time.
                storage.append(isoDateTimeText(toStoredMsecs(v.toDate().startOfDay())).toUtf8());
                break;
            default:
                storage.append(v.toString().toUtf8());
                break;
            }
        }
        // Pointers are taken in a second pass, once storage has stopped growing. A null parameter
        // becomes a null pointer, which libpq sends as SQL NULL.
        for (qsizetype i = 0; i < params.size(); ++i)
            values.push_back(params[i].isNull() ? nullptr : storage[i].constData());
    }
};

// A wait shorter than this passes unnoticed; a longer one keeps the windows painted.
constexpr int kMomentMs = 100;
// How long a cancel request is given before a silent server's connection is dropped.
constexpr int kCancelGraceMs = 2000;

// Bytes that the TLS layer has already read from the socket: poll() does not see them.
bool tlsPending(PGconn *conn)
{
    auto *ssl = static_cast<SSL *>(PQsslStruct(conn, "OpenSSL"));
    // Without TLS, PQsslStruct yields no structure and nothing is pending.
    return ssl && SSL_pending(ssl) > 0;
}

// Waits at most `ms` for the socket; true when it is ready, or has failed (libpq then says how).
bool waitSocket(PGconn *conn, bool read, bool write, int ms)
{
    if (read && tlsPending(conn))
        return true;
    pollfd fd{PQsocket(conn), short((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
    // With no socket, the call reports readiness, so the caller asks libpq, which then reports the
    // failure.
    if (fd.fd < 0)
        return true;
    int rc = 0;
    do {
        // The poll is retried when a signal interrupts it. A negative time becomes 0, which only
        // checks readiness. An error result also counts as ready, so libpq reports it.
        rc = ::poll(&fd, 1, std::max(ms, 0));
    } while (rc < 0 && errno == EINTR);
    return rc != 0;
}

// Tells the window layer about a wait once it lasts longer than a moment.
class WaitNotice {
public:
    WaitNotice() { m_clock.start(); }
    ~WaitNotice()
    {
        if (m_wait)
            m_wait->end();
    }
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;

    qint64 elapsed() const { return m_clock.elapsed(); }
    // The window layer hears of a wait only after 100 ms, and only if a ServerWait exists. A 50 ms
    // wait never begins one. Once begun, every tick reports pending, and the destructor ends it.
    void tick()
    {
        if (!m_wait) {
            if (m_clock.elapsed() < kMomentMs || !serverWait())
                return;
            m_wait = serverWait();
            m_wait->begin();
        }
        m_wait->pending();
    }

private:
    QElapsedTimer m_clock;
    ServerWait *m_wait = nullptr;
};

QString hostText(PGconn *conn)
{
    const QString host = QString::fromUtf8(PQhost(conn));
    const QString port = QString::fromUtf8(PQport(conn));
    // The default port is left out: "srv" rather than "srv:5432", but "srv:5433" when the port is
    // 5433.
    return port.isEmpty() || port == QLatin1String("5432") ? host : host + u':' + port;
}

// Server notices (a shutdown announced while the connection is idle, a
// rollback without a transaction) go to the error log, not to the terminal.
void logNotice(void *, const char *message)
{
    // Logged at debug level, so notices stay hidden unless the velmora.db.server rule enables
    // them.
    qCDebug(lcPgNotices).noquote() << QString::fromUtf8(message).trimmed();
}

// Why a connection attempt failed, in the program's words. The server's
// refusals carry their SQLSTATE (the connection asks for verbose errors);
// what libpq finds on this side does not.
DbError connectError(PGconn *conn)
{
    const QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    qCInfo(lcPgNotices).noquote() << "connection failed:" << text;
    const QString server = hostText(conn);
    const QString database = QString::fromUtf8(PQdb(conn));
    // With verbose errors, a server refusal reads like "FATAL:  28P01: ...". The five-character
    // code after the severity is the SQLSTATE.
    static const QRegularExpression sqlState(QStringLiteral("(?:FATAL|ERROR|PANIC):\\s+([0-9A-Z]{5}):"));
    const QRegularExpressionMatch match = sqlState.match(text);
    const QString code = match.hasMatch() ? match.captured(1) : QString();
    // The first line, without libpq's prefix and the server's source location.
    QString detail = text.section(u'\n', 0, 0);
    if (match.hasMatch())
        detail = detail.mid(match.capturedEnd()).trimmed();
    // A server that asks for a password the string does not have refuses the user too.
    if (code.startsWith(QLatin1String("28")) || (code.isEmpty() && PQconnectionNeedsPassword(conn)))
        return DbError(QStringLiteral("Server %1 nije prihvatio korisničko ime i lozinku.").arg(server), QString(),
                       code.isEmpty() ? QStringLiteral("28P01") : code);
    if (code == QLatin1String("3D000"))
        return DbError(QStringLiteral("Baza podataka %1 ne postoji na serveru %2.").arg(database, server), QString(), code);
    if (code == QLatin1String("42501"))
        return DbError(QStringLiteral("Korisnik nema pravo pristupa bazi %1 na serveru %2.").arg(database, server), QString(), code);
    if (code == QLatin1String("57P03") || code == QLatin1String("53300"))
        return DbError(QStringLiteral("Server %1 trenutno ne prima nove veze; pokušajte ponovo za koji trenutak.").arg(server), QString(), code);
    if (!code.isEmpty())
        return DbError(QStringLiteral("Server %1 je odbio vezu: %2").arg(server, detail), QString(), code);
    // These two checks cover failures found on this side, which carry no SQLSTATE.
    if (text.contains(QLatin1String("does not support SSL")))
        return DbError(QStringLiteral("Server %1 ne nudi šifrovanu vezu (TLS), a ova radna stanica je zahteva.").arg(server), QString(),
                       QLatin1String(DbError::kTlsRefused));
    if (text.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        return DbError(QStringLiteral("Sertifikat servera %1 nije potvrđen, pa veza nije uspostavljena (%2).").arg(server, detail),
                       QString(), QLatin1String(DbError::kCertificateRefused));
    // The usual reasons in the program's words; another one as the system words it.
    static const std::pair<const char *, const char *> kReasons[] = {
        {"Connection refused", "na tom računaru ne radi server baze podataka"},
        {"could not translate host name", "ime servera nije poznato mreži"},
        {"No route to host", "računar servera nije dostupan na mreži"},
        {"Network is unreachable", "mreža nije dostupna"},
        {"Connection reset", "server je prekinuo vezu"},
        {"server closed the connection", "server je prekinuo vezu"},
    };
    // The loop does not stop at the first hit, so the last matching entry gives the reason.
    // Unmatched text keeps libpq's first line.
    for (const auto &[words, reason] : kReasons) {
        if (text.contains(QLatin1String(words)))
            detail = QString::fromUtf8(reason);
    }
    // kUnreachable starts with 08, so isConnectionFailure() is true for it.
    return DbError(QStringLiteral("Server %1 nije dostupan (%2).").arg(server, detail), QString(), QLatin1String(DbError::kUnreachable));
}

} // namespace

// A result that is cleared when it goes.
class PgConnection::Result {
public:
    // Owns one PGresult and clears it when it goes out of scope. Copying is forbidden, so it is
    // cleared once.
    explicit Result(PGresult *result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *r;
};

PgConnection::PgConnection(const QString &conninfo, const QString &database)
    : m_conninfo(conninfo.toUtf8())
    , m_otherDatabase(database.toUtf8())
{
    // The session settings need the live connection, so connect() must come first.
    connect();
    try {
        applySession();
    } catch (...) {
        drop(); // a constructor that throws runs no destructor
        throw;
    }
    // The database and user are read back from the connection, so a database given through
    // `database` is what m_database reports.
    m_database = QString::fromUtf8(PQdb(m_conn));
    m_user = QString::fromUtf8(PQuser(m_conn));
}

QString PgConnection::targetDatabase(const QString &conninfo)
{
    // Works on key=value strings and URIs alike. An unparsable string yields no options and so an
    // empty name.
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    QString name;
    for (const PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val)
            name = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return name;
}

PgConnection::~PgConnection()
{
    drop();
}

// Opens the connection asynchronously, within connectSeconds, and leaves it nonblocking. A failure
// throws a DbError and leaves m_conn untouched.
void PgConnection::connect()
{
    // Keep-alives and a TCP user time-out let the system find a peer that is
    // gone; the caller's connection string comes last, so its own settings win.
    static const char *const keys[] = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout",
                                       "dbname", "dbname", nullptr};
    // With expand_dbname set to 1, the first dbname value is expanded as the whole connection
    // string, and later entries override earlier ones. The second dbname replaces the string's
    // database when m_otherDatabase is set. With these keep-alive values, an idle dead peer is
    // noticed after about 30 s plus 3 × 10 s.
    const char *const values[] = {"1", "30", "10", "3", "30000", m_conninfo.constData(),
                                  m_otherDatabase.isEmpty() ? nullptr : m_otherDatabase.constData(), nullptr};
    PGconn *conn = PQconnectStartParams(keys, values, 1);
    if (!conn)
        throw DbError(QStringLiteral("Nema dovoljno memorije za vezu sa serverom."), QString(), QLatin1String(DbError::kUnreachable));
    // Verbose errors only while connecting, so connectError() can find the SQLSTATE; 709 restores
    // the default.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    PQsetNoticeProcessor(conn, logNotice, nullptr);
    // A string that libpq cannot use fails here, before any network wait.
    if (PQstatus(conn) == CONNECTION_BAD) {
        const DbError error = connectError(conn);
        PQfinish(conn);
        throw error;
    }
    // At least one second. With connectSeconds 0 the bound is 1000 ms.
    const qint64 bound = qint64(qMax(1, waitLimits().connectSeconds)) * 1000;
    WaitNotice notice;
    // The asynchronous protocol starts as if PQconnectPoll had asked to write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const qint64 left = bound - notice.elapsed();
        if (left <= 0) {
            const QString server = hostText(conn);
            PQfinish(conn);
            throw DbError(QStringLiteral("Server %1 ne odgovara: veza nije uspostavljena ni posle %2 s.").arg(server).arg(bound / 1000),
                          QString(), QLatin1String(DbError::kNoAnswer));
        }
        // PQconnectPoll is called only when the socket is ready. Each wait lasts at most 100 ms,
        // so the wait notice keeps ticking and the bound is checked often.
        if (waitSocket(conn, state == PGRES_POLLING_READING, state == PGRES_POLLING_WRITING, int(qMin<qint64>(left, kMomentMs))))
            state = PQconnectPoll(conn);
        notice.tick();
    }
    if (state == PGRES_POLLING_FAILED) {
        const DbError error = connectError(conn);
        PQfinish(conn);
        throw error;
    }
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    // Output that the socket cannot take at once is flushed by awaitAnswer(), never waited on blindly.
    PQsetnonblocking(conn, 1);
    m_conn = conn;
    m_server = hostText(conn);
    // A fresh connection has no transaction, even when the lost one had.
    m_transactionOpen = false;
}

void PgConnection::drop()
{
    PQfinish(m_conn);
    // A null handle makes the next ensureConnected() connect again.
    m_conn = nullptr;
}

// Uses exec() directly instead of run(), because it also runs inside run() through reconnect(),
// where m_busy is already set. statement_timeout is in ms: 30 seconds gives 30000.
void PgConnection::applySession()
{
    // Backslashes in literals are letters, whatever the server or the database defaults to.
    const QString settings = QStringLiteral("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET client_min_messages = warning; "
                                            "SET standard_conforming_strings = on; SET statement_timeout = %1")
                                 .arg(qint64(m_timeoutSeconds) * 1000);
    const QByteArray text = settings.toUtf8();
    const Result result(exec(settings, [&](PGconn *c) { return PQsendQuery(c, text.constData()); }));
    if (PQresultStatus(result.r) != PGRES_COMMAND_OK && PQresultStatus(result.r) != PGRES_TUPLES_OK)
        fail(result.r, settings);
}

void PgConnection::reconnect(const QString &sql)
{
    drop();
    // The lost server's name is kept for the message.
    const QString server = m_server;
    try {
        connect();
        applySession();
    } catch (const DbError &error) {
        // After a failed attempt no connection is kept, so a later statement tries again.
        drop();
        throw DbError(QStringLiteral("Veza sa serverom %1 je prekinuta i ne može ponovo da se uspostavi. %2").arg(server, error.message()), sql,
                      error.code());
    }
}

void PgConnection::ensureConnected(const QString &sql)
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        // A server that went down meanwhile has said so on the socket: that is
        // read before a statement goes out, so the statement goes to a live one.
        for (int i = 0; i < 8 && waitSocket(m_conn, true, false, 0); ++i) {
            if (!PQconsumeInput(m_conn))
                break;
        }
        if (PQstatus(m_conn) == CONNECTION_OK)
            return;
    }
    const bool inTransaction = m_transactionOpen;
    reconnect(sql);
    // The server has already lost a transaction that was open, so the caller must start over even
    // though the connection is back.
    if (inTransaction)
        throw DbError(QStringLiteral("Veza sa serverom %1 je bila prekinuta usred radnje i ponovo je uspostavljena; "
                                     "ništa od te radnje nije snimljeno. Pokušajte ponovo.")
                          .arg(m_server),
                      sql, QLatin1String(DbError::kReconnected));
}

PGconn *PgConnection::handle()
{
    // Runs an empty body only to make sure a live connection exists, reconnecting if needed.
    run(QString(), Kind::Read, [] { return false; }, [] {});
    return m_conn;
}

void PgConnection::run(const QString &sql, Kind kind, const std::function<bool()> &repeatable, const std::function<void()> &body)
{
    // A statement asked for while another one waits (from a timer the wait let run) is refused.
    if (m_busy)
        throw DbError(QStringLiteral("Veza sa serverom %1 je zauzeta prethodnom radnjom.").arg(m_server), sql);
    m_busy = true;
    // After every call, the transaction flag is refreshed from the server's state. An active,
    // failed or open transaction all count as open.
    const auto done = qScopeGuard([this] {
        m_busy = false;
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
            m_transactionOpen = PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    });
    ensureConnected(sql);
    try {
        body();
    } catch (const DbError &error) {
        // Only a connection lost during the body leads to a reconnect. A statement error on a live
        // connection, or a given-up wait (which has dropped or kept the connection itself), is
        // passed on unchanged.
        if (error.isNoAnswer() || !m_conn || PQstatus(m_conn) == CONNECTION_OK)
            throw;
        qCInfo(lcPgNotices).noquote() << "connection lost:" << error.message();
        const bool inTransaction = m_transactionOpen;
        reconnect(sql);
        // The body is repeated only outside a transaction and when the caller says it is
        // repeatable. Writes and interrupted transactions get the "check and save again" message.
        if (inTransaction || !repeatable())
            throw DbError(QStringLiteral("Veza sa serverom %1 je bila prekinuta i ponovo je uspostavljena. %2")
                              .arg(m_server, kind == Kind::Write || inTransaction
                                                 ? QStringLiteral("Izmena možda nije snimljena: proverite podatke i snimite ponovo.")
                                                 : QStringLiteral("Čitanje je prekinuto; pokušajte ponovo.")),
                          sql, QLatin1String(DbError::kReconnected));
        // A failure of the repeat goes to the caller as it is.
        body();
    }
}

void PgConnection::awaitAnswer(const QString &sql)
{
    ServerWait *const asker = serverWait();
    // answerSeconds, at least one second, is the period before asking whether to keep waiting.
    const qint64 period = qint64(qMax(1, waitLimits().answerSeconds)) * 1000;
    // Without anyone to ask, the server's own statement time-out comes first.
    qint64 deadline = asker ? period : qint64(m_timeoutSeconds > 0 ? m_timeoutSeconds : 120) * 1000 + period;
    // All sent and a result ready to take.
    const auto answered = [this](int flushed) { return flushed == 0 && !PQisBusy(m_conn); };
    WaitNotice notice;
    for (;;) {
        // PQflush returns 0 when all is sent, 1 when output remains, and -1 on failure.
        const int flushed = PQflush(m_conn);
        // A broken connection returns here; the next result says what happened.
        // The socket is read only while no result is ready: every read moves
        // what is buffered, and a large result read row by row would be moved
        // once per row.
        if (flushed < 0 || answered(flushed) || !PQconsumeInput(m_conn) || answered(flushed))
            return;
        if (notice.elapsed() >= deadline) {
            // Each yes from the asker moves the deadline one more period past now.
            if (asker && asker->keepWaiting(m_server, int(notice.elapsed() / 1000))) {
                deadline = notice.elapsed() + period;
                continue;
            }
            // The answer may have come while the question was open.
            if (!PQconsumeInput(m_conn) || answered(PQflush(m_conn)))
                return;
            giveUp(sql);
        }
        // The wait covers writing only while output remains, and never lasts past the deadline or
        // 100 ms.
        waitSocket(m_conn, true, flushed == 1, int(qMin<qint64>(deadline - notice.elapsed(), kMomentMs)));
        notice.tick();
    }
}

void PgConnection::giveUp(const QString &sql)
{
    // The server is asked to cancel on a thread of its own: a server that does
    // not answer may not answer the cancel request either.
    if (PGcancel *cancel = PQgetCancel(m_conn)) {
        // The thread owns the cancel object and frees it. It is detached, so a cancel request that
        // hangs does not hold up this call.
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    }
    const DbError noAnswer(QStringLiteral("Server %1 ne odgovara; radnja je prekinuta.").arg(m_server), sql,
                           QLatin1String(DbError::kNoAnswer));
    WaitNotice notice;
    // For up to 2 s, the remaining results are read and discarded. When they run out, the
    // connection is in step again and is kept.
    while (notice.elapsed() < kCancelGraceMs && PQconsumeInput(m_conn)) {
        if (!PQisBusy(m_conn)) {
            PGresult *r = PQgetResult(m_conn);
            if (!r)
                throw noAnswer; // cancelled: the connection goes on
            PQclear(r);
            continue;
        }
        waitSocket(m_conn, true, false, kMomentMs);
        notice.tick();
    }
    // Still silent: the next statement makes a new connection.
    drop();
    throw noAnswer;
}

PGresult *PgConnection::nextResult(const QString &sql)
{
    awaitAnswer(sql);
    return PQgetResult(m_conn);
}

// Sends through `send` and reads every result until libpq returns none, which libpq needs before
// the next command. The last result is kept, unless an error appears, in which case the first
// error is kept. The caller owns the returned result.
PGresult *PgConnection::exec(const QString &sql, const std::function<int(PGconn *)> &send)
{
    // A send that fails reports PQerrorMessage through fail().
    if (!send(m_conn))
        fail(nullptr, sql);
    std::unique_ptr<PGresult, void (*)(PGresult *)> kept(nullptr, PQclear);
    bool failed = false;
    while (PGresult *r = nextResult(sql)) {
        if (failed) {
            PQclear(r); // the first error is the one that counts
            continue;
        }
        const ExecStatusType status = PQresultStatus(r);
        // An empty query counts as success here.
        failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
        kept.reset(r);
    }
    // No result at all is a failure, worded from the connection's error message.
    if (!kept)
        fail(nullptr, sql);
    return kept.release();
}

bool PgConnection::tlsInUse() const
{
    return m_conn && PQsslInUse(m_conn);
}

QString PgConnection::passwordVerifier(const QString &role, const QString &password)
{
    PGconn *conn = handle();
    // The SCRAM verifier is computed on this side and returned as text; the plain password is not
    // sent to the server. handle() first makes sure the connection is live, which the call needs.
    char *verifier = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        throw DbError(QStringLiteral("Lozinka ne može da se pripremi za server: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    const QString text = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return text;
}

void PgConnection::setTimeout(int seconds)
{
    // Stored first, so applySession() after a reconnect uses the new value too.
    m_timeoutSeconds = seconds;
    executeScript(QStringLiteral("SET statement_timeout = %1").arg(qint64(seconds) * 1000));
}

// Always throws. It takes the message, its detail and the SQLSTATE from the result, or libpq's
// connection message when the result has none. A foreign-key violation (23503) on a DELETE becomes
// referencedDeleteError.
void PgConnection::fail(PGresult *result, const QString &sql) const
{
    QString message;
    QString code;
    if (result) {
        message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        const char *detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
        if (detail)
            message += QStringLiteral(" (") + QString::fromUtf8(detail) + u')';
        code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (code == QLatin1String("23503") && isDeleteStatement(sql))
        throw referencedDeleteError(message, sql, code);
    throw DbError(message, sql, code);
}

void PgConnection::executeScript(const QString &script)
{
    const QByteArray text = script.toUtf8();
    // PQsendQuery lets a script hold several statements. A script is never repeated after a
    // reconnect.
    run(script, Kind::Write, [] { return false; }, [&] {
        const Result result(exec(script, [&](PGconn *c) { return PQsendQuery(c, text.constData()); }));
        const ExecStatusType status = PQresultStatus(result.r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
            fail(result.r, script);
    });
}

qint64 PgConnection::executeNative(const QString &sql, const Params &params)
{
    const ParamTexts texts(params);
    const QByteArray statement = sql.toUtf8();
    qint64 changed = 0;
    run(sql, Kind::Write, [] { return false; }, [&] {
        const Result result(exec(sql, [&](PGconn *c) {
            // Parameters go as text with no declared types, so the server infers them.
            return PQsendQueryParams(c, statement.constData(), int(params.size()), nullptr, texts.values.data(), nullptr, nullptr, 0);
        }));
        const ExecStatusType status = PQresultStatus(result.r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(result.r, sql);
        const char *tuples = PQcmdTuples(result.r);
        // PQcmdTuples gives the count from a tag like "UPDATE 3", so 3 here. It is empty for
        // commands without a count, which gives 0.
        changed = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
    });
    return changed;
}

QList<QVariantList> PgConnection::selectNative(const QString &sql, const Params &params)
{
    VariantRows rows;
    // Goes through queryNative(), so the rows are collected by a VariantRows sink.
    queryNative(sql, params, rows);
    return rows.rows;
}

void PgConnection::resolveBaseNames(const QList<unsigned> &tables)
{
    QStringList oids;
    for (const unsigned oid : tables)
        oids << QString::number(oid);
    // All OIDs travel as one comma-separated parameter and are turned into oid[] on the server, so
    // any number of tables needs one parameter. Keys are (table OID, attnum), which match
    // PQftablecol.
    const QString sql = QStringLiteral(
        "SELECT c.oid::int8, c.relname::text, a.attnum::int4, a.attname::text FROM pg_class c "
        "JOIN pg_attribute a ON a.attrelid = c.oid WHERE c.oid = ANY(string_to_array($1, ',')::oid[]) AND a.attnum > 0");
    const ParamTexts texts({oids.join(u',')});
    const QByteArray statement = sql.toUtf8();
    // Calls exec() directly because it runs inside streamQuery(), already within run().
    const Result result(exec(sql, [&](PGconn *c) {
        return PQsendQueryParams(c, statement.constData(), 1, nullptr, texts.values.data(), nullptr, nullptr, 0);
    }));
    if (PQresultStatus(result.r) != PGRES_TUPLES_OK)
        fail(result.r, sql);
    for (int row = 0; row < PQntuples(result.r); ++row) {
        const unsigned oid = QByteArray(PQgetvalue(result.r, row, 0)).toUInt();
        m_tableNames.insert(oid, QString::fromUtf8(PQgetvalue(result.r, row, 1)));
        m_columnNames.insert({oid, QByteArray(PQgetvalue(result.r, row, 2)).toInt()}, QString::fromUtf8(PQgetvalue(result.r, row, 3)));
    }
    for (const unsigned oid : tables)
        m_tableNames.insert(oid, m_tableNames.value(oid)); // remember misses too
}

void PgConnection::queryNative(const QString &sql, const Params &params, RowSink &sink)
{
    // A read that the server's restart cut off is read again, unless rows had gone to the sink.
    qint64 delivered = 0;
    // A lost read is repeated only while no row has reached the sink, so the sink never gets rows
    // twice.
    run(sql, Kind::Read, [&] { return delivered == 0; }, [&] { streamQuery(sql, params, sink, delivered); });
}

// Prepares and describes the statement first, so column types and base names are known before any
// row arrives. It then streams the rows in single-row mode and counts them in `delivered`.
void PgConnection::streamQuery(const QString &sql, const Params &params, RowSink &sink, qint64 &delivered)
{
    const QByteArray statement = sql.toUtf8();
    const auto prepare = [&] {
        const Result prepared(exec(sql, [&](PGconn *c) { return PQsendPrepare(c, "", statement.constData(), int(params.size()), nullptr); }));
        if (PQresultStatus(prepared.r) != PGRES_COMMAND_OK)
            fail(prepared.r, sql);
    };
    prepare();
    const Result described(exec(sql, [](PGconn *c) { return PQsendDescribePrepared(c, ""); }));
    if (PQresultStatus(described.r) != PGRES_COMMAND_OK)
        fail(described.r, sql);

    const int count = PQnfields(described.r);
    QList<unsigned> unknownTables;
    for (int i = 0; i < count; ++i) {
        const Oid table = PQftable(described.r, i);
        if (table != InvalidOid && !m_tableNames.contains(table) && !unknownTables.contains(table))
            unknownTables.append(table);
    }
    if (!unknownTables.isEmpty()) {
        resolveBaseNames(unknownTables);
        // The catalogue query used the unnamed statement, so the query is prepared again before it
        // is executed.
        prepare(); // the catalogue query took the unnamed statement's place
    }

    QList<ColumnInfo> columns(count);
    std::vector<Oid> types(count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo &c = columns[i];
        c.name = QString::fromUtf8(PQfname(described.r, i));
        types[i] = PQftype(described.r, i);
        c.type = typeOf(types[i]);
        const int mod = PQfmod(described.r, i);
        // For varchar and bpchar, atttypmod is the length plus 4: varchar(40) gives 44, and so 40.
        // A smaller modifier means no declared length.
        if ((types[i] == kVarchar || types[i] == kBpchar) && mod >= 4)
            c.length = mod - 4;
        const Oid table = PQftable(described.r, i);
        if (table != InvalidOid) {
            c.baseTable = m_tableNames.value(table);
            c.baseColumn = m_columnNames.value({table, PQftablecol(described.r, i)});
        } else if (c.type == ColumnType::LongText) {
            // An expression of text (names joined with ' '): a text, as on the embedded backend.
            c.type = ColumnType::Text;
        }
    }

    const ParamTexts texts(params);
    if (!PQsendQueryPrepared(m_conn, "", int(params.size()), texts.values.data(), nullptr, nullptr, 0))
        fail(nullptr, sql);
    // Single-row mode must be chosen right after the send, before the first result is read.
    PQsetSingleRowMode(m_conn);
    sink.columns(columns);

    // Whatever happens, the connection is left without a pending result.
    const auto drain = [&] {
        while (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
            PGresult *r = nextResult(sql);
            if (!r)
                break;
            PQclear(r);
        }
    };
    try {
        while (PGresult *raw = nextResult(sql)) {
            const Result result(raw);
            const ExecStatusType status = PQresultStatus(raw);
            // The final zero-row TUPLES_OK ends the stream; the loop goes on until libpq returns
            // no result.
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
                continue;
            if (status != PGRES_SINGLE_TUPLE)
                fail(raw, sql);
            for (int i = 0; i < count; ++i) {
                if (PQgetisnull(raw, 0, i)) {
                    sink.nullValue(i);
                    continue;
                }
                const char *value = PQgetvalue(raw, 0, i);
                const std::string_view text(value, size_t(PQgetlength(raw, 0, i)));
                switch (types[i]) {
                case kInt2: case kInt4: case kInt8: case kOid: {
                    qint64 n = 0;
                    // Text that does not parse leaves 0.
                    std::from_chars(text.data(), text.data() + text.size(), n);
                    sink.integerValue(i, n);
                    break;
                }
                case kBool:
                    // PostgreSQL's text form of a boolean is t or f.
                    sink.integerValue(i, text == "t" ? 1 : 0);
                    break;
                case kFloat4: case kFloat8: case kNumeric: {
                    double d = 0;
                    std::from_chars(text.data(), text.data() + text.size(), d);
                    sink.floatValue(i, d);
                    break;
                }
                case kDate: case kTimestamp: case kTimestampTz: {
                    qint64 msecs = 0;
                    // A value that does not parse as an ISO date and time goes to the sink as
                    // text.
                    if (parseIsoDateTime(text, &msecs))
                        sink.dateTimeValue(i, msecs);
                    else
                        sink.textValue(i, text);
                    break;
                }
                default:
                    sink.textValue(i, text);
                    break;
                }
            }
            sink.endRow();
            ++delivered;
        }
    } catch (const DbError &error) {
        // After a given-up wait, giveUp() has either read every result or dropped the connection,
        // so there is nothing to drain.
        if (!error.isNoAnswer())
            drain();
        throw;
    } catch (...) {
        drain();
        throw;
    }
}

QStringList PgConnection::tables()
{
    QStringList names;
    // Only the tables of the current schema, ordered by name.
    for (const QVariantList &row : selectNative(QStringLiteral(
             "SELECT tablename::text FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename")))
        names << row.value(0).toString();
    return names;
}

QString PgConnection::regclassText(const QString &table) const
{
    // A quoted identifier makes to_regclass resolve the name as written, case included. An unknown
    // table gives null, so no rows match.
    return dialect::quoteIdentifier(table, Backend::PostgreSQL);
}

QStringList PgConnection::loadPrimaryKey(const QString &table)
{
    QStringList names;
    // Ordered by position in the index key, so a composite key keeps its column order.
    for (const QVariantList &row : selectNative(QStringLiteral(
             "SELECT a.attname::text FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
             "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)"),
                                                {regclassText(table)}))
        names << row.value(0).toString();
    return names;
}

QList<TableColumn> PgConnection::loadTableColumns(const QString &table)
{
    QList<TableColumn> columns;
    // attnum > 0 leaves out system columns, and attisdropped leaves out dropped ones. The default
    // text comes from pg_get_expr.
    const QString sql = QStringLiteral(
        "SELECT a.attname::text, t.typname::text, a.attnotnull, pg_get_expr(d.adbin, d.adrelid), a.atttypmod "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    for (const QVariantList &row : selectNative(sql, {regclassText(table)})) {
        TableColumn c;
        c.name = row.value(0).toString();
        const QString type = row.value(1).toString();
        c.type = typeOfName(type);
        // The boolean arrives through the sink as the integer 1 or 0.
        c.notNull = row.value(2).toLongLong() != 0;
        // A column without a default row in pg_attrdef gives NULL from the outer join.
        c.hasDefault = !row.value(3).isNull();
        c.defaultText = row.value(3).toString();
        const int mod = row.value(4).toInt();
        if ((type == QLatin1String("varchar") || type == QLatin1String("bpchar")) && mod >= 4)
            c.length = mod - 4;
        columns.append(c);
    }
    return columns;
}

} // namespace velmora::db
