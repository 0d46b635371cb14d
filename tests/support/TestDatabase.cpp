/*
 * Creates a throwaway database per test, either a SQLite file in the object's temporary folder or
 * a PostgreSQL database made and dropped through an admin connection to the postgres database on
 * the test server. It hands out that database's connection, target and connection string, and can
 * point the program's Globals at it. Helpers here also run the server script, add both backends as
 * data rows and narrow root's file access for a scope.
 */
#include "TestDatabase.h"

#include "database/Schema.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include "app/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <sys/fsuid.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// Counts the databases made in this process, so each gets its own name.
int serial = 0;

QString adminConninfo()
{
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres connect_timeout=5").arg(postgresHost()).arg(postgresPort());
}

} // namespace

QString postgresHost()
{
    return qEnvironmentVariable("VELMORA_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
}

int postgresPort()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only a
    // nonzero value replaces 54329.
    return qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT") ? qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT") : 54329;
}

QString postgresFolder()
{
    return QStringLiteral("/tmp/velmora-pgtest-%1").arg(postgresPort());
}

void serverScript(const QString &action)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(VELMORA_PG_SERVER_SCRIPT), action, QString::number(postgresPort())});
    // A run that takes over two minutes or exits nonzero fails the test with the script's standard
    // error.
    if (!script.waitForFinished(120000) || script.exitCode() != 0)
        QFAIL(qPrintable(QStringLiteral("pg_server.sh %1 failed: %2").arg(action, QString::fromUtf8(script.readAllStandardError()))));
}

TestDatabase::TestDatabase(db::Backend backend, bool withSchema)
    : m_backend(backend)
{
    // Application name, process id and serial keep names apart across processes and within one;
    // e.g. "MyTests", pid 4242, third database gives vt_mytests_4242_3. Lower case matters because
    // the name goes into SQL unquoted, and PostgreSQL folds unquoted identifiers to lower case.
    m_name = QStringLiteral("vt_%1_%2_%3").arg(QCoreApplication::applicationName().toLower()).arg(QCoreApplication::applicationPid()).arg(++serial);
    if (backend == db::Backend::SQLite) {
        QDir(m_dir.path()).mkpath(QStringLiteral("Baze"));
        const QString path = m_dir.filePath(QStringLiteral("Baze/") + m_name + QStringLiteral(".db"));
        m_target = QStringLiteral("sqlite:") + path;
        m_connection = std::make_unique<db::SqliteConnection>(path, db::SqliteConnection::OpenMode::CreateIfMissing);
    } else {
        db::PgConnection admin(adminConninfo());
        // Dropping first clears a database left behind under the same name before creating it.
        admin.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
        admin.executeScript(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        m_target = QStringLiteral("postgresql://postgres@%1:%2/%3").arg(postgresHost()).arg(postgresPort()).arg(m_name);
        m_connection = std::make_unique<db::PgConnection>(m_target);
    }
    if (withSchema)
        database::createSchema(*m_connection);
}

TestDatabase::~TestDatabase()
{
    // The test's own connection is closed before the drop, and a failed drop is only logged rather
    // than thrown out of the destructor.
    m_connection.reset();
    if (m_backend == db::Backend::PostgreSQL) {
        try {
            db::PgConnection admin(adminConninfo());
            admin.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
            admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS velmora_%1").arg(m_name)); // the group of its users
        } catch (const db::DbError &error) {
            qWarning("could not drop %s: %s", qPrintable(m_name), error.what());
        }
    }
}

std::unique_ptr<db::Connection> TestDatabase::openAnother() const
{
    return db::openTarget(m_target, false);
}

QString TestDatabase::connectionString() const
{
    db::ConnectionString cs;
    if (m_backend == db::Backend::SQLite) {
        cs.add(QStringLiteral("Provider"), db::ConnectionString::kSqliteProvider)
            .add(QStringLiteral("Persist Security Info"), QStringLiteral("False"))
            .add(QStringLiteral("Initial Catalog"), m_name)
            .add(QStringLiteral("Data Source"), QStringLiteral("."));
    } else {
        cs.add(QStringLiteral("Provider"), db::ConnectionString::kPostgresProvider)
            .add(QStringLiteral("Persist Security Info"), QStringLiteral("False"))
            .add(QStringLiteral("User ID"), QStringLiteral("postgres"))
            .add(QStringLiteral("Initial Catalog"), m_name)
            .add(QStringLiteral("Data Source"), QStringLiteral("%1:%2").arg(postgresHost()).arg(postgresPort()));
    }
    return cs.toString();
}

void TestDatabase::makeCurrent() const
{
    Globals.ProgramFolder = programFolder();
    Globals.ConnectionString = connectionString();
    Globals.DatabaseName = m_name;
    // Globals.Connection is a plain pointer into this object, valid only while it lives.
    Globals.Connection = m_connection.get();
}

AsAnotherUser::AsAnotherUser()
    : m_root(::geteuid() == 0)
{
    if (m_root)
        ::setfsuid(65534);
}

AsAnotherUser::~AsAnotherUser()
{
    if (m_root)
        ::setfsuid(0);
}

void addBackendRows()
{
    QTest::addColumn<db::Backend>("backend");
    QTest::newRow("sqlite") << db::Backend::SQLite;
    QTest::newRow("postgres") << db::Backend::PostgreSQL;
}

db::Backend currentBackend()
{
    // Reads the backend column of the current initTestCase_data row, so the test must have added
    // it with addBackendRows.
    return *static_cast<db::Backend *>(QTest::qGlobalData("backend", qMetaTypeId<db::Backend>()));
}

} // namespace velmora::test
