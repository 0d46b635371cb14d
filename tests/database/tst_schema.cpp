#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using db::Backend;

namespace {

// A column as both backends must agree on it.
QString describe(const db::TableColumn &c)
{
    // A flag is a bit on one backend and a small integer on the other: both hold 0 and 1.
    db::ColumnType type = c.type == db::ColumnType::SmallInt ? db::ColumnType::Integer : c.type;
    QString dflt = c.defaultText;
    dflt.remove(QRegularExpression(QStringLiteral("::[a-z ]+(\\(\\d+\\))?"))); // PostgreSQL's casts
    dflt.remove(u'(').remove(u')').remove(u'\'').remove(u'N');
    return QStringLiteral("%1 type %2 length %3%4 default [%5]")
        .arg(c.name.toLower())
        .arg(int(type))
        .arg(c.length)
        .arg(c.notNull ? QStringLiteral(" not null") : QString())
        .arg(c.hasDefault ? dflt : QStringLiteral("none"));
}

QStringList foreignKeys(db::Connection &c, const QString &table)
{
    QStringList keys;
    const QString sql = c.backend() == Backend::SQLite
                            ? QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)")
                            : QStringLiteral("SELECT a1.attname::text, t2.relname::text, a2.attname::text FROM pg_constraint k "
                                             "JOIN pg_class t1 ON t1.oid = k.conrelid JOIN pg_class t2 ON t2.oid = k.confrelid "
                                             "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) AS u(src, dst) "
                                             "JOIN pg_attribute a1 ON a1.attrelid = k.conrelid AND a1.attnum = u.src "
                                             "JOIN pg_attribute a2 ON a2.attrelid = k.confrelid AND a2.attnum = u.dst "
                                             "WHERE k.contype = 'f' AND t1.relname = lower(?)");
    for (const QVariantList &row : c.selectRows(sql, {table}))
        keys << QStringLiteral("%1 -> %2.%3").arg(row[0].toString(), row[1].toString(), row[2].toString()).toLower();
    keys.sort();
    return keys;
}

QStringList describeTable(db::Connection &c, const QString &table)
{
    QStringList lines;
    for (const db::TableColumn &column : c.tableColumns(table))
        lines << describe(column);
    lines << QStringLiteral("primary key ") + c.primaryKey(table).join(u',').toLower();
    lines << foreignKeys(c, table);
    return lines;
}

} // namespace

// The embedded and the server schema describe the same database: a change
// made to one script and forgotten in the other fails here.
class tst_Schema : public QObject {
    Q_OBJECT

private slots:
    void bothBackendsAgree()
    {
        test::TestDatabase sqlite(Backend::SQLite);
        test::TestDatabase postgres(Backend::PostgreSQL);
        // The embedded database keeps its users in a table; the server's users are its roles.
        QStringList tables = sqlite.connection().tables().filter(QRegularExpression(QStringLiteral("^(?!_korisnici$)")));
        QStringList serverTables = postgres.connection().tables();
        for (QString &t : tables)
            t = t.toLower();
        for (QString &t : serverTables)
            t = t.toLower();
        tables.sort();
        serverTables.sort();
        QCOMPARE(tables, serverTables);
        QCOMPARE(tables.size(), 24);
        for (const QString &table : std::as_const(tables)) {
            const QStringList embedded = describeTable(sqlite.connection(), table);
            const QStringList server = describeTable(postgres.connection(), table);
            if (embedded != server)
                QFAIL(qPrintable(QStringLiteral("%1\nembedded:\n  %2\nserver:\n  %3")
                                     .arg(table, embedded.join(QStringLiteral("\n  ")), server.join(QStringLiteral("\n  ")))));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
