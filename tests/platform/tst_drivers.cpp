/*
 * Exercises the database layer against each backend row (SQLite or PostgreSQL) added in
 * initTestCase_data, covering value round trips, column and table metadata, server errors,
 * transactions, connection-string parsing and the failure paths of a server connection. Most slots
 * build a fresh test::TestDatabase and drive it through db::Connection, opening a second
 * connection where visibility or reconnection matters. The failure tests use FakeServer listeners,
 * SIGSTOP on a server process, or pg_terminate_backend sent from a detached thread. RecordingWait
 * records how the waiting hook is called, and WaitScope installs it together with limits for one
 * slot. Slots that only make sense on PostgreSQL return at once on SQLite.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"
#include "platform/db/PgConnection.h"
#include "platform/db/ServerWait.h"
#include "support/FakeServer.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <thread>

using namespace velmora;
using db::Backend;

namespace {

// Counts the process's open descriptors by listing /proc/self/fd, which is Linux-only; it is used
// only in before-and-after comparisons, so any constant offset cancels out.
int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

QString serverString(const QString &host, int port, const QString &more = QString())
{
    return QStringLiteral("Provider=VelmoraPG;Persist Security Info=False;User ID=postgres;Initial Catalog=postgres;Data Source=%1:%2")
               .arg(host)
               .arg(port)
           + more;
}

// What the window layer does while a connection waits, recorded; the answers
// to the question are given in advance.
struct RecordingWait : db::ServerWait {
    // One answer is consumed per question, front first; once the list runs out, every further
    // question is answered no.
    QList<bool> answers;
    // Milliseconds from construction to each question; the stopped-server test checks both the
    // first value and the gap between questions.
    QList<qint64> askedAt;
    // Counted separately so that a test can require that every begin was matched by an end.
    int begun = 0;
    int ended = 0;
    int pendings = 0;
    QElapsedTimer clock;
    // The clock starts in the constructor, so askedAt is measured from the moment the recorder is
    // created, shortly before the timed call.
    RecordingWait() { clock.start(); }
    void begin() override { ++begun; }
    void pending() override { ++pendings; }
    void end() override { ++ended; }
    // Both the text and the number passed in are ignored; only the time of the question is kept.
    bool keepWaiting(const QString &, int) override
    {
        askedAt << clock.elapsed();
        // With answers {true, false}, the first call returns true, the second false, and any later
        // call false.
        return !answers.isEmpty() && answers.takeFirst();
    }
};

// Installs a ServerWait and limits for one test.
struct WaitScope {
    // Both settings are process-wide. The destructor resets them to none and to default limits, so
    // a failed QVERIFY, which returns early from the slot, still leaves nothing behind for the
    // next slot.
    WaitScope(db::ServerWait *wait, db::WaitLimits limits)
    {
        db::setServerWait(wait);
        db::setWaitLimits(limits);
    }
    ~WaitScope()
    {
        db::setServerWait(nullptr);
        db::setWaitLimits({});
    }
};

// The server process id of the session changes whenever the connection is made again, so comparing
// ids before and after tells whether a new session was opened.
qint64 backendPid(db::Connection &c)
{
    return c.selectValue(QStringLiteral("select pg_backend_pid()")).toLongLong();
}

// Ends a connection's server process from another connection, as a server going down does.
void terminateLater(qint64 pid, int afterMs)
{
    // The thread is detached so the caller can meanwhile sit blocked in its own statement. The pid
    // and delay are captured by value because the thread outlives the caller's frame.
    std::thread([pid, afterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        // Opens its own admin session with a libpq keyword string, because the connection under
        // test is busy and is the one being ended.
        db::PgConnection admin(QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres").arg(test::postgresHost()).arg(test::postgresPort()));
        // Uses the native $1 placeholder with an int cast, since the value is bound as a 64-bit
        // number.
        admin.selectNative(QStringLiteral("select pg_terminate_backend($1::int)"), {pid});
    }).detach();
}

} // namespace

class tst_Drivers : public QObject {
    Q_OBJECT

private slots:
    // Each slot runs once per backend row; test::currentBackend() reports the row that is running.
    void initTestCase_data() { test::addBackendRows(); }

    // Writes bound values of each kind, including nulls and a 5000-character text, then reads them
    // back through a join and checks both the values and the reported column metadata.
    void roundTripOfEveryType()
    {
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        const QDateTime admitted(QDate(2007, 3, 15), QTime(0, 0));
        const QDateTime discharged(QDate(2026, 12, 31), QTime(23, 59, 58));
        // Column names containing spaces are written in square brackets, as the program's own
        // statements write them, on both backends.
        c.execute(QStringLiteral("insert into PACIJENT (ID, IME, GODINA_RODJENJA, [REGISTARSKI BROJ]) values (?, ?, ?, ?)"),
                  {7, QStringLiteral("Čedomir Đ. Šćekić-Žužić"), 1950, QVariant()});
        c.execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, DATUM_PRIJEMA, DATUM_OTPUSTA, [Kosti, zglobovi, mišići koža], TEZINA_PRE) "
                                 "values (?, ?, ?, ?, ?, ?)"),
                  {7, 1, admitted, discharged, QString(5000, u'ž'), QVariant()});
        // The boolean true is expected back as the integer 1 (r[9]).
        c.execute(QStringLiteral("insert into LEKAR (ID, LEKAR, DIREKTOR_KLINIKE) values (1, ?, ?)"), {QStringLiteral("Dr Ćirić"), true});

        QList<db::ColumnInfo> columns;
        // LEKAR is joined by a comma, a cross join, so one row in each table gives exactly one
        // result row. The column metadata is filled through the pointer argument.
        const auto rows = c.selectRows(QStringLiteral(
            "select P.ID, P.IME, P.GODINA_RODJENJA, P.[REGISTARSKI BROJ], V.DATUM_PRIJEMA, V.DATUM_OTPUSTA, "
            "V.[Kosti, zglobovi, mišići koža], V.TEZINA_PRE, V.ID as VISIT, L.DIREKTOR_KLINIKE, L.NACELNIK_ODELJENJA "
            "from PACIJENT P inner join POSETA V on V.PACIJENT_FK = P.ID, LEKAR L"), {}, &columns);
        QCOMPARE(rows.size(), 1);
        const QVariantList &r = rows.first();
        QCOMPARE(r[0].toLongLong(), 7);
        QCOMPARE(r[1].toString(), QStringLiteral("Čedomir Đ. Šćekić-Žužić"));
        QCOMPARE(r[2].toInt(), 1950);
        // A null bound as an empty QVariant comes back as an invalid QVariant, not as 0 or an
        // empty string.
        QVERIFY(!r[3].isValid());
        QCOMPARE(r[4].toDateTime(), admitted);
        QCOMPARE(r[5].toDateTime(), discharged);
        QCOMPARE(r[6].toString(), QString(5000, u'ž'));
        QVERIFY(!r[7].isValid());
        QCOMPARE(r[9].toLongLong(), 1);
        QCOMPARE(r[10].toLongLong(), 0); // the column default

        // Index 7 (an unset numeric) and index 9 are not type-checked, only valued.
        QCOMPARE(columns[0].type, db::ColumnType::Integer);
        QCOMPARE(columns[1].type, db::ColumnType::Text);
        QCOMPARE(columns[1].length, 255);
        QCOMPARE(columns[2].type, db::ColumnType::SmallInt);
        QCOMPARE(columns[4].type, db::ColumnType::DateTime);
        QCOMPARE(columns[6].type, db::ColumnType::LongText);
        // Base table and column of joined and renamed columns.
        QCOMPARE(columns[3].baseTable.toUpper(), QStringLiteral("PACIJENT"));
        // Table names are upper-cased before comparing because the backends differ in case
        // folding, while the bracketed column name keeps its exact case and space.
        QCOMPARE(columns[3].baseColumn, QStringLiteral("REGISTARSKI BROJ"));
        // The alias becomes the column name, yet the base table and column still point to
        // POSETA.ID.
        QCOMPARE(columns[8].name.toUpper(), QStringLiteral("VISIT"));
        QCOMPARE(columns[8].baseTable.toUpper(), QStringLiteral("POSETA"));
        QCOMPARE(columns[8].baseColumn.toUpper(), QStringLiteral("ID"));
    }

    // Computed columns have no base table. count(*) over an empty table gives 0 and is reported as
    // Integer on both backends.
    void expressionsHaveNoBaseTable()
    {
        test::TestDatabase database(test::currentBackend());
        QList<db::ColumnInfo> columns;
        const auto rows = database.connection().selectRows(QStringLiteral("select count(*) as N, 'x' as T from GRAD"), {}, &columns);
        QCOMPARE(rows.first().first().toLongLong(), 0);
        QVERIFY(columns[0].baseTable.isEmpty());
        QCOMPARE(columns[0].type, db::ColumnType::Integer);
    }

    void catalogue()
    {
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        // Keys come back in key-column order, and the lookup ignores case, so "Poseta" finds
        // POSETA.
        QCOMPARE(c.primaryKey(QStringLiteral("Poseta")).join(u',').toUpper(), QStringLiteral("PACIJENT_FK,ID"));
        QCOMPARE(c.primaryKey(QStringLiteral("VREDNOST_KONZILIJARNI")).join(u',').toUpper(),
                 QStringLiteral("PACIJENT_FK,POSETA_FK,KONZILIJARNI_FK,ID"));
        // A table without a primary key gives an empty list, and an unknown table gives no
        // columns; neither of them throws.
        QVERIFY(c.primaryKey(QStringLiteral("_regi")).isEmpty());
        QVERIFY(c.tableColumns(QStringLiteral("NoSuchTable")).isEmpty());

        const QList<db::TableColumn> doctor = c.tableColumns(QStringLiteral("lekar"));
        // Indices follow the table's column order: the first column is not null, the second has no
        // default and the third has one.
        QCOMPARE(doctor.size(), 5);
        QVERIFY(doctor[0].notNull);
        QVERIFY(!doctor[1].hasDefault);
        QVERIFY(doctor[2].hasDefault);
        QCOMPARE(doctor[1].length, 255);
        bool sawNegira = false;
        for (const db::TableColumn &column : c.tableColumns(QStringLiteral("POSETA"))) {
            if (column.name == QLatin1String("Ranije bolesti")) {
                // startsWith leaves room for any text a backend may put after the default's
                // literal.
                QVERIFY(column.defaultText.startsWith(QStringLiteral("'negira'")));
                sawNegira = true;
            }
        }
        QVERIFY(sawNegira);
        QVERIFY(c.tables().contains(QStringLiteral("pacijent"), Qt::CaseInsensitive));
    }

    // A statement the server refuses throws DbError carrying the server's message, the failing SQL
    // and a non-empty error code.
    void errorsCarryTheServersWords()
    {
        test::TestDatabase database(test::currentBackend());
        try {
            database.connection().selectRows(QStringLiteral("select NEMA from GRAD"));
            QFAIL("no error");
        } catch (const db::DbError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("nema"), Qt::CaseInsensitive), error.what());
            QCOMPARE(error.sql(), QStringLiteral("select NEMA from GRAD"));
            QVERIFY(!error.code().isEmpty());
        }
        // A duplicate key is the server's refusal too.
        database.connection().execute(QStringLiteral("insert into GRAD (ID) values (1)"));
        // The first insert succeeds; the identical second one breaks the key and must throw.
        QVERIFY_THROWS_EXCEPTION(db::DbError, database.connection().execute(QStringLiteral("insert into GRAD (ID) values (1)")));
    }

    // A delete that a reference blocks throws with a message starting with "DELETE", and the row
    // stays in place.
    void refusedDeleteBeginsWithDELETE()
    {
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        c.execute(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd')"));
        c.execute(QStringLiteral("insert into PACIJENT (ID, MESTO_PREBIVALISTA) values (1, 1)"));
        try {
            c.execute(QStringLiteral("delete from GRAD where ID = 1"));
            QFAIL("the delete went through");
        } catch (const db::DbError &error) {
            QVERIFY2(error.message().startsWith(QLatin1String("DELETE")), error.what());
        }
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from GRAD")).toInt(), 1);
        // An insert that breaks a reference is not a refused delete.
        try {
            // GRAD has no row with ID 99, so this insert breaks the reference from the other side.
            c.execute(QStringLiteral("insert into PACIJENT (ID, MESTO_PREBIVALISTA) values (2, 99)"));
            QFAIL("the insert went through");
        } catch (const db::DbError &error) {
            QVERIFY(!error.message().startsWith(QLatin1String("DELETE")));
        }
    }

    // Writes made outside a transaction are visible to a second connection right away, in both
    // directions.
    void twoConnectionsSeeEachOthersWrites()
    {
        test::TestDatabase database(test::currentBackend());
        auto other = database.openAnother();
        database.connection().execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Penzioner')"));
        QCOMPARE(other->selectValue(QStringLiteral("select NAZIV from STATUS where ID = 1")).toString(), QStringLiteral("Penzioner"));
        // execute returns the number of affected rows, here 1.
        QCOMPARE(other->execute(QStringLiteral("update STATUS set NAZIV = ? where ID = ?"), {QStringLiteral("Osiguranik"), 1}), 1);
        QCOMPARE(database.connection().selectValue(QStringLiteral("select NAZIV from STATUS")).toString(), QStringLiteral("Osiguranik"));
    }

    void longStatementsTimeOut()
    {
        test::TestDatabase database(test::currentBackend(), false);
        db::Connection &c = database.connection();
        // The time-out is in seconds, as the "30s" check in endedConnectionIsMadeAgain shows.
        c.setTimeout(1);
        // The SQLite query is an unbounded recursive count that never finishes by itself;
        // pg_sleep(5) outlasts the one-second limit.
        const QString slow = test::currentBackend() == Backend::SQLite
                                 ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n")
                                 : QStringLiteral("select pg_sleep(5)");
        // After the time-out the same connection must still run statements.
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.selectRows(slow));
        // The connection is still usable.
        QCOMPARE(c.selectValue(QStringLiteral("select 1")).toInt(), 1);
    }

    void backslashesAreLettersWhateverTheServerDefault()
    {
        test::TestDatabase database(test::currentBackend());
        // Only new sessions pick up the database-level setting, which is why the statements below
        // run on a freshly opened connection.
        if (test::currentBackend() == Backend::PostgreSQL)
            database.connection().executeScript(
                QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(database.name()));
        const auto c = database.openAnother(); // a session that starts with the database's default
        // The names mix backslashes and quotes, so any wrong escaping would either match another
        // row or match none.
        const QStringList names = {QStringLiteral("O\\'Brajen"), QStringLiteral("O'Brajen"), QStringLiteral("O\\"), QStringLiteral("\\'")};
        for (int i = 0; i < names.size(); ++i)
            c->execute(QStringLiteral("insert into GRAD (ID, MESTO) values (?, ?)"), {i + 1, names[i]});
        for (int i = 0; i < names.size(); ++i) {
            // Bound, and as a literal of the program's own statements: each finds itself alone.
            QCOMPARE(c->selectRows(QStringLiteral("select ID from GRAD where MESTO = ?"), {names[i]}).size(), 1);
            const auto rows = c->selectRows(QStringLiteral("select ID from GRAD where MESTO = N") + db::dialect::quoteString(names[i]));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(0).toInt(), i + 1);
        }
    }

    // Three failed opens in a row, so a descriptor leaked on each attempt would show up as a
    // difference in the final count.
    void notADatabaseLeavesNothingOpen()
    {
        test::TestDatabase database(test::currentBackend(), false);
        const int before = openFileDescriptors();
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                // On SQLite a plain text file is placed in the data folder and opened as a
                // database; on PostgreSQL a database that does not exist is named.
                if (test::currentBackend() == Backend::SQLite) {
                    // A file in Baze/ that is some other program's.
                    const QString path = database.embeddedFolder() + QStringLiteral("/beleske.db");
                    QFile file(path);
                    QVERIFY(file.open(QIODevice::WriteOnly));
                    file.write(QByteArray("Ovo nije baza podataka, samo beleške lekara.\n").repeated(100));
                    file.close();
                    db::openTarget(QStringLiteral("sqlite:") + path, false);
                } else {
                    db::openTarget(QStringLiteral("postgresql://postgres@%1:%2/nema_takve_baze").arg(test::postgresHost()).arg(test::postgresPort()),
                                   false);
                }
                QFAIL("opened what is no database");
            } catch (const db::DbError &error) {
                // Only the SQLite message is checked; it must be in the program's words.
                if (test::currentBackend() == Backend::SQLite)
                    QVERIFY2(error.message().contains(QStringLiteral("nije baza podataka")), qPrintable(error.message()));
            }
        }
        QCOMPARE(openFileDescriptors(), before);
    }

    // A Transaction destroyed without commit() undoes its work, and a commit makes the work
    // visible to other connections.
    void transactionHoldsTogether()
    {
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        {
            db::Transaction tx(c);
            c.execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Penzioner')"));
            c.execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (2, N'Student')"));
        } // no commit: nothing stays
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from STATUS")).toInt(), 0);
        try {
            db::Transaction tx(c);
            c.execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Penzioner')"));
            // This insert throws a unique violation, so commit() is never reached and the
            // destructor rolls back the first insert during unwinding.
            c.execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Dvaput')"));
            tx.commit();
            QFAIL("a duplicate key was taken");
        } catch (const db::DbError &error) {
            QVERIFY(error.isUniqueViolation());
        }
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from STATUS")).toInt(), 0);
        {
            db::Transaction tx(c);
            c.execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Penzioner')"));
            tx.commit();
        }
        // Counting from a second connection shows the commit reached the server and does not
        // merely sit inside this session.
        QCOMPARE(database.openAnother()->selectValue(QStringLiteral("select count(*) from STATUS")).toInt(), 1);
    }

    // Parses and re-renders the program's connection strings without touching any server.
    void connectionStrings()
    {
        const db::ConnectionString cs = db::ConnectionString::parse(
            QStringLiteral("Provider=VelmoraPG;Persist Security Info=False;User ID=ana;Password=\"a;b\"\"c\";Initial Catalog=odeljenje;Data Source=srv:5433"));
        // Key lookup ignores case. The quoted value keeps its ';' and reads its doubled quote as
        // one quote, giving a;b"c.
        QCOMPARE(cs.value(QStringLiteral("password")), QStringLiteral("a;b\"c"));
        QCOMPARE(cs.value(QStringLiteral("Data Source")), QStringLiteral("srv:5433"));
        // toString reproduces the original text exactly, quoting included.
        QCOMPARE(cs.toString(), QStringLiteral("Provider=VelmoraPG;Persist Security Info=False;User ID=ana;Password=\"a;b\"\"c\";"
                                               "Initial Catalog=odeljenje;Data Source=srv:5433"));
        // Data Source is split into host and port, each value is single-quoted, and a remote host
        // gets sslmode 'require'.
        QCOMPARE(cs.toLibpq(), QStringLiteral("host='srv' port='5433' user='ana' password='a;b\"c' dbname='odeljenje' "
                                              "sslmode='require' application_name='Velmora'"));
        // Only the "(LOCAL)" form counts as the embedded server; localhost is a server name like
        // any other.
        QVERIFY(db::ConnectionString::isEmbeddedServer(QStringLiteral("(LOCAL)")));
        QVERIFY(!db::ConnectionString::isEmbeddedServer(QStringLiteral("localhost")));
        QCOMPARE(db::libpqQuote(QStringLiteral("o'k\\")), QStringLiteral("'o\\'k\\\\'"));
        // An embedded database is a file of the data folder; its name never leaves it.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::openConnection(QStringLiteral("Provider=VelmoraSQLite;Initial Catalog=../x;Data Source=."), QStringLiteral("/tmp")));
        // A catalog that does not exist in the folder throws instead of being created.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::openConnection(QStringLiteral("Provider=VelmoraSQLite;Initial Catalog=nema;Data Source=."), QStringLiteral("/tmp")));
    }

    // Each row appends `parts` to a fixed prefix and names the sslmode fragment expected in the
    // libpq string.
    void encryptionByDefault_data()
    {
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("another computer: required") << "Data Source=db.bolnica.rs" << "sslmode='require'";
        QTest::newRow("with a port") << "Data Source=10.1.2.3:5433" << "sslmode='require'";
        // Loopback addresses, localhost and a socket folder (a path) count as this computer and
        // get 'prefer'; any other host gets 'require'.
        QTest::newRow("this computer: preferred") << "Data Source=127.0.0.1:5432" << "sslmode='prefer'";
        QTest::newRow("localhost") << "Data Source=localhost" << "sslmode='prefer'";
        QTest::newRow("socket folder") << "Data Source=/run/postgresql:5432" << "sslmode='prefer'";
        // A root certificate with no mode raises the mode to 'verify-full'.
        QTest::newRow("the ward's authority: verified") << "Data Source=db.bolnica.rs;SSL Root Cert=/etc/velmora/ca.crt"
                                                        << "sslmode='verify-full' sslrootcert='/etc/velmora/ca.crt'";
        // An explicit SSL Mode wins over the default chosen from the host or the certificate.
        QTest::newRow("mode set") << "Data Source=db.bolnica.rs;SSL Mode=verify-ca;SSL Root Cert=/etc/ca.crt"
                                  << "sslmode='verify-ca' sslrootcert='/etc/ca.crt'";
        QTest::newRow("switched off") << "Data Source=db.bolnica.rs;SSL Mode=disable" << "sslmode='disable'";
    }

    void encryptionByDefault()
    {
        QFETCH(QString, parts);
        QFETCH(QString, expected);
        const QString libpq = db::ConnectionString::parse(QStringLiteral("Provider=VelmoraPG;User ID=ana;") + parts).toLibpq();
        // Requiring a leading space and a trailing " application_name" pins the fragment to its
        // place, right before application_name.
        QVERIFY2(libpq.contains(u' ' + expected + QStringLiteral(" application_name")), qPrintable(libpq));
    }

    // The test server speaks TLS with a certificate of its own authority.
    void encryptedAndVerified()
    {
        // Only PostgreSQL has a TLS-speaking server; the other rows pass without checks.
        if (test::currentBackend() != Backend::PostgreSQL)
            return;
        const QString folder = test::postgresFolder();
        // No data folder is passed, since a server database needs none.
        const auto open = [&](const QString &host, int port, const QString &more) {
            return db::openConnection(serverString(host, port, more), QString());
        };
        // With the authority's root certificate, both the configured host name and localhost
        // connect encrypted.
        for (const QString &host : {test::postgresHost(), QStringLiteral("localhost")}) {
            auto c = open(host, test::postgresPort(), QStringLiteral(";SSL Root Cert=") + folder + QStringLiteral("/ca.crt"));
            QVERIFY(static_cast<db::PgConnection &>(*c).tlsInUse());
            // Checks encryption from the server's side as well; the boolean ssl column reads back
            // as 1.
            QCOMPARE(c->selectValue(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")).toLongLong(), 1);
        }
        // This computer's server encrypts by preference.
        QVERIFY(static_cast<db::PgConnection &>(*open(test::postgresHost(), test::postgresPort(), QString())).tlsInUse());
        // A root certificate of another authority must fail with a certificate refusal, in the
        // program's words.
        try {
            open(test::postgresHost(), test::postgresPort(), QStringLiteral(";SSL Root Cert=") + folder + QStringLiteral("/other-ca.crt"));
            QFAIL("a certificate of another authority was taken");
        } catch (const db::DbError &error) {
            QVERIFY2(error.isCertificateRefused(), qPrintable(error.code() + error.message()));
            QVERIFY2(error.message().startsWith(QStringLiteral("Sertifikat servera")), qPrintable(error.message()));
        }
        // The listener refuses TLS, so an explicit require must fail with a TLS refusal naming the
        // address.
        const test::FakeServer plain(test::FakeServer::Mode::NoTls);
        try {
            open(QStringLiteral("127.0.0.1"), plain.port(), QStringLiteral(";SSL Mode=require"));
            QFAIL("a server without encryption was taken");
        } catch (const db::DbError &error) {
            QVERIFY2(error.isTlsRefused(), qPrintable(error.code() + error.message()));
            QCOMPARE(error.message(), QStringLiteral("Server 127.0.0.1:%1 ne nudi šifrovanu vezu (TLS), a ova radna stanica je zahteva.").arg(plain.port()));
        }
    }

    // A listener that accepts and never answers: one attempt, given up at the bound.
    void silentServerIsGivenUpAtTheBound()
    {
        if (test::currentBackend() != Backend::PostgreSQL)
            return;
        // Accepts connections and never replies, so the open can end only by reaching the wait
        // limit.
        const test::FakeServer silent(test::FakeServer::Mode::Silent);
        RecordingWait wait;
        // With these limits, the open is expected to give up between 1 and 2.5 seconds.
        const WaitScope scope(&wait, {1, 1});
        QElapsedTimer clock;
        clock.start();
        try {
            db::openConnection(serverString(QStringLiteral("127.0.0.1"), silent.port()), QString());
            QFAIL("connected to a silent server");
        } catch (const db::DbError &error) {
            QVERIFY2(error.isNoAnswer(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("ne odgovara")), qPrintable(error.message()));
        }
        QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        // One accepted connection shows the open was tried once and not repeated.
        QCOMPARE(silent.accepted(), 1);
        QCOMPARE(wait.begun, 1);
        QCOMPARE(wait.ended, 1);
        // Five or more pending calls during the roughly one-second wait show the hook was called
        // repeatedly while the connection was waiting.
        QVERIFY2(wait.pendings >= 5, qPrintable(QString::number(wait.pendings))); // the windows were painted meanwhile
        QVERIFY(wait.askedAt.isEmpty());                                       // a connection is not asked about
    }

    // Nothing listens at the address: said in the program's words, at once.
    void unreachableServerInTheProgramsWords()
    {
        if (test::currentBackend() != Backend::PostgreSQL)
            return;
        // A port is taken from a listener that is then closed, so nothing listens there and the
        // connect is refused at once.
        int port = 0;
        {
            const test::FakeServer closed(test::FakeServer::Mode::Silent);
            port = closed.port();
        } // the port is free again
        try {
            db::openConnection(serverString(QStringLiteral("127.0.0.1"), port), QString());
            QFAIL("connected to nothing");
        } catch (const db::DbError &error) {
            QVERIFY(error.isConnectionFailure());
            // The whole message is compared, address and port included.
            QCOMPARE(error.message(), QStringLiteral("Server 127.0.0.1:%1 nije dostupan (na tom računaru ne radi server baze podataka).").arg(port));
        }
    }

    // A stopped server process: the question comes after each period, the
    // statement is given up when the answer is no, and the next one works.
    void stoppedServerIsAskedAndGivenUp()
    {
        // SIGSTOP freezes the session's server process, so its statement gets no answer while the
        // connection itself stays open.
        if (test::currentBackend() != Backend::PostgreSQL)
            return;
        test::TestDatabase database(Backend::PostgreSQL);
        auto c = database.openAnother();
        const qint64 pid = backendPid(*c);
        RecordingWait wait;
        // The first question, after about one second, is answered yes, and the second, about a
        // second later, no, which gives the statement up.
        wait.answers = {true, false};
        const WaitScope scope(&wait, {10, 1});
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        // The guard sends SIGCONT if a check fails and the slot returns early, so the server
        // process is never left frozen.
        auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
        QElapsedTimer clock;
        clock.start();
        try {
            c->selectValue(QStringLiteral("select count(*) from GRAD"));
            QFAIL("a stopped server answered");
        } catch (const db::DbError &error) {
            QVERIFY2(error.isNoAnswer(), qPrintable(error.message()));
        }
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(wait.askedAt.size(), 2);
        // Each question is expected 1 to 1.6 seconds after the previous one, the first counted
        // from the recorder's creation.
        QVERIFY2(wait.askedAt[0] >= 1000 && wait.askedAt[0] < 1600, qPrintable(QString::number(wait.askedAt[0])));
        QVERIFY2(wait.askedAt[1] - wait.askedAt[0] >= 1000 && wait.askedAt[1] - wait.askedAt[0] < 1600, qPrintable(QString::number(wait.askedAt[1])));
        QVERIFY2(elapsed < wait.askedAt[1] + 3000, qPrintable(QString::number(elapsed))); // the cancel is given two seconds
        QCOMPARE(wait.begun, wait.ended);
        // The process is resumed here by hand, because the next statement needs it, and the guard
        // is dismissed so the signal is sent only once.
        resume.dismiss();
        ::kill(pid_t(pid), SIGCONT);
        // The next statement has a connection again.
        QCOMPARE(c->selectValue(QStringLiteral("select 41 + 1")).toInt(), 42);
    }

    // The server ended the connection (a restart, an administrator): a read
    // is made again on a new connection, a write is not repeated.
    void endedConnectionIsMadeAgain()
    {
        // Four cases: ended while idle, during a read, during a write waiting for a lock, and
        // inside a transaction.
        if (test::currentBackend() != Backend::PostgreSQL)
            return;
        test::TestDatabase database(Backend::PostgreSQL);
        db::Connection &admin = database.connection();
        admin.execute(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd')"));
        auto c = database.openAnother();
        // Set so the check below can show the setting is carried over to a new session.
        c->setTimeout(30);

        // Ended while idle: the next statement goes to a new connection, and the time-out stays.
        qint64 pid = backendPid(*c);
        admin.selectValue(QStringLiteral("select pg_terminate_backend(?)"), {pid});
        // Polls until the process is gone from pg_stat_activity, so the next statement surely
        // meets an ended connection.
        QTRY_VERIFY(admin.selectValue(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid}).toInt() == 0);
        // The update is expected to succeed with one row, on a session with a new process id.
        QCOMPARE(c->execute(QStringLiteral("update GRAD set MESTO = N'Novi Sad' where ID = 1")), 1);
        QVERIFY(backendPid(*c) != pid);
        // The time-out set earlier is expected on the new session as the server's
        // statement_timeout.
        QCOMPARE(c->selectValue(QStringLiteral("select current_setting('statement_timeout')")).toString(), QStringLiteral("30s"));

        // Ended while a read runs: read again, once.
        pid = backendPid(*c);
        // Ends the session 400 ms into a one-second read; the read must still return its value,
        // from a new session.
        terminateLater(pid, 400);
        QCOMPARE(c->selectValue(QStringLiteral("select 7 from pg_sleep(1)")).toInt(), 7);
        QVERIFY(backendPid(*c) != pid);

        // Ended while a write waits for a lock: not repeated, and said so.
        auto holder = database.openAnother();
        // The holder's open transaction locks the row, so the update below blocks until its own
        // session is ended.
        holder->executeScript(QStringLiteral("BEGIN; UPDATE GRAD SET POZIVNI_BROJ = '011' WHERE ID = 1"));
        terminateLater(backendPid(*c), 400);
        try {
            c->execute(QStringLiteral("update GRAD set MESTO = N'Niš' where ID = 1"));
            QFAIL("a write cut off went through");
        } catch (const db::DbError &error) {
            // kReconnected tells the caller that the connection was made again and the write was
            // not repeated.
            QCOMPARE(error.code(), QLatin1String(db::DbError::kReconnected));
            QVERIFY2(error.message().contains(QStringLiteral("snimite ponovo")), qPrintable(error.message()));
        }
        holder->executeScript(QStringLiteral("ROLLBACK"));
        // The value from the first case is still in place, proving the interrupted write did not
        // run on the new session.
        QCOMPARE(admin.selectValue(QStringLiteral("select MESTO from GRAD where ID = 1")).toString(), QStringLiteral("Novi Sad"));
        QCOMPARE(c->execute(QStringLiteral("update GRAD set MESTO = N'Niš' where ID = 1")), 1); // saved again by the user

        // Ended inside a transaction: nothing of it stays, and nothing goes on outside it.
        pid = backendPid(*c);
        try {
            db::Transaction tx(*c);
            c->execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (1, N'Penzioner')"));
            // The session is ended between the two inserts of the transaction.
            admin.selectValue(QStringLiteral("select pg_terminate_backend(?)"), {pid});
            QTRY_VERIFY(admin.selectValue(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid}).toInt() == 0);
            // This insert must throw rather than run outside the transaction on a new session.
            c->execute(QStringLiteral("insert into STATUS (ID, NAZIV) values (2, N'Student')"));
            tx.commit();
            QFAIL("a transaction went on after its connection ended");
        } catch (const db::DbError &error) {
            QCOMPARE(error.code(), QLatin1String(db::DbError::kReconnected));
        }
        // The first insert was lost with the ended session, so nothing of the transaction stays.
        QCOMPARE(admin.selectValue(QStringLiteral("select count(*) from STATUS")).toInt(), 0);
        // The connection works again once the failed transaction is over.
        QCOMPARE(c->selectValue(QStringLiteral("select count(*) from GRAD")).toInt(), 1);
    }

    void embeddedDatabaseByConnectionString()
    {
        // On the PostgreSQL row, only checks that the program's connection string opens a working
        // connection.
        if (test::currentBackend() != Backend::SQLite) {
            // The same for a server database, by the program's connection string.
            const QString cs = QStringLiteral("Provider=VelmoraPG;Persist Security Info=False;User ID=postgres;Initial Catalog=postgres;Data Source=%1:%2")
                                   .arg(test::postgresHost()).arg(test::postgresPort());
            QCOMPARE(db::openConnection(cs, QString())->selectValue(QStringLiteral("select 41 + 1")).toInt(), 42);
            return;
        }
        test::TestDatabase database(Backend::SQLite);
        // The catalog name is resolved inside the given data folder; Data Source "." stands for
        // the embedded server.
        auto c = db::openConnection(QStringLiteral("Provider=VelmoraSQLite;Persist Security Info=False;Initial Catalog=%1;Data Source=.").arg(database.name()),
                                    database.embeddedFolder());
        QCOMPARE(c->databaseName(), database.name());
        QVERIFY(c->tables().contains(QStringLiteral("GRAD")));
    }
};

// Runs the test class with a console application and no GUI.
QTEST_GUILESS_MAIN(tst_Drivers)
#include "tst_drivers.moc"
