/*
 * Checks the stored procedures as run through database::StoredProc, on a demo database of 12
 * patients that init builds fresh for each test and cleanup drops. A StoredProc is given a name,
 * bound to the connection, given its parameters by name and opened. After that it reads like a
 * Dataset, with columns, a record count, fields by name and a cursor. The tests pin down the
 * result columns of each procedure, the discharge letter's row and its name field, the default and
 * required-column lookups, names with spaces, and the helpers in database::procedures.
 */
#include "database/DemoData.h"
#include "database/Procedures.h"
#include "database/StoredProc.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace velmora;

namespace {

// Column names are upper-cased, so the comparisons below do not depend on the case a backend
// reports.
QStringList columnNames(data::Dataset &d)
{
    QStringList names;
    for (int c = 0; c < d.columnCount(); ++c)
        names << d.columnInfo(c).name.toUpper();
    return names;
}

} // namespace

class tst_Procedures : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    // The database is made per test function call and per data row, so updates made by one test do
    // not reach the next.
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        database::fillDemoData(m_db->connection(), 12);
    }
    void cleanup() { m_db.reset(); }

    // Each row gives the procedure name with or without the ;1 suffix, the arguments in the order
    // of parameterNames(), the expected columns, and whether rows are required. Repeated column
    // names get _1 suffixes, as ID and ID_1 show. Table arguments such as 'LEKAR' keep their
    // quotes.
    void resultColumns_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("rows");
        QTest::newRow("sp_LabNalazi") << "sp_LabNalazi;1" << QVariantList{1, 1}
                                      << QStringList{"NAZIVGRUPENALAZA", "ID", "PACIJENTID", "POSETAID"} << true;
        QTest::newRow("sp_KlinikaZaStampu") << "sp_KlinikaZaStampu;1" << QVariantList{1}
                                            << QStringList{"ID", "NAZIV", "NAZIV_INSTITUTA", "NAZIV_KLINIKE", "ADRESA", "TELEFON", "GRAD"} << true;
        QTest::newRow("sp_StampaDijagnostika") << "sp_StampaDijagnostika" << QVariantList{1, 1}
                                               << QStringList{"PACIJENT_FK", "POSETA_FK", "ID", "DIJAGNOSTIKA", "PACIJENT_FK_1", "POSETA_FK_1",
                                                              "DIJAGNOSTIKA_FK", "ID_1", "VREDNOST", "DATUM", "NAZIVDIJAGNOSTIKE"} << true;
        QTest::newRow("sp_StampaKonzilijarni") << "sp_StampaKonzilijarni;1" << QVariantList{1, 1}
                                               << QStringList{"ID", "PACIJENT_FK", "POSETA_FK", "KONZILIJARNI", "ID_1", "NAZIV"} << false;
        QTest::newRow("sp_StampaPreporuceneTerapije") << "sp_StampaPreporuceneTerapije" << QVariantList{1, 1}
                                                      << QStringList{"ID", "PACIJENT_FK", "POSETA_FK", "LEK", "DOZA", "NAZIV_LEKA"} << true;
        QTest::newRow("sp_Nadji") << "sp_Nadji;1" << QVariantList{"LEKAR", "LEKAR", "DIREKTOR_KLINIKE = 1"} << QStringList{"LEKAR"} << true;
        QTest::newRow("sp_PrimarniKljucevi") << "sp_PrimarniKljucevi;1" << QVariantList{"Poseta"} << QStringList{"COLUMN_NAME"} << true;
        QTest::newRow("sp_VratiKoloneSaDefValue") << "sp_VratiKoloneSaDefValue;1" << QVariantList{"'LEKAR'"}
                                                  << QStringList{"COLUMN_NAME", "COLUMN_DEF"} << true;
        QTest::newRow("sp_VratiNotNullDefValue") << "sp_VratiNotNullDefValue;1" << QVariantList{"'POSETA'", "ID"}
                                                 << QStringList{"TABLE_NAME", "COLUMN_NAME"} << true;
    }

    void resultColumns()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, arguments);
        QFETCH(QStringList, columns);
        QFETCH(bool, rows);
        database::StoredProc proc(QStringLiteral("sp"), procedure);
        proc.setConnection(&m_db->connection());
        const QStringList parameters = proc.parameterNames();
        // Arguments bind by position through the names the procedure reports, so no row may give
        // more arguments than the procedure has parameters.
        for (int i = 0; i < arguments.size(); ++i)
            proc.setParameter(parameters[i], arguments[i]);
        proc.open();
        QCOMPARE(columnNames(proc), columns);
        // Only rows flagged true demand data; sp_StampaKonzilijarni is checked for its columns
        // alone.
        if (rows)
            QVERIFY(!proc.isEmpty());
    }

    void dischargeLetterRow()
    {
        database::StoredProc proc(QStringLiteral("spOtpusnaLista"), QStringLiteral("sp_OtpusnaLista;1"));
        proc.setConnection(&m_db->connection());
        // PacijentID is given with the @ and PosetaID without it. Both are accepted, as the values
        // read back below show.
        proc.setParameter(QStringLiteral("@PacijentID"), 2);
        proc.setParameter(QStringLiteral("PosetaID"), 1);
        proc.open();
        QCOMPARE(proc.recordCount(), 1);
        const QStringList names = columnNames(proc);
        // The column names include spaces, a comma and non-ASCII letters, hence the UTF-8
        // conversion.
        for (const char *name : {"IME", "REGISTARSKI BROJ", "ID_1", "KOSTI, ZGLOBOVI, MIŠIĆI KOŽA", "EPIKRIZA", "NAZIVMESTA", "NAZIV", "DIJAGNOZA", "LEKAR"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
        // ID matches the patient argument 2, and ID_1 matches the visit argument 1.
        QCOMPARE(proc.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
        QCOMPARE(proc.fieldByName(QStringLiteral("ID_1"))->asInteger(), 1);
        QCOMPARE(proc.fieldByName(QStringLiteral("LEKAR"))->asString(), QStringLiteral("Dr Dragan Simić"));
        // The letter adds the year of printing to the case-history number.
        QVERIFY(proc.fieldByName(QStringLiteral("POSETA_BROJ"))->asInteger() > 0);
    }

    // Printed under "Prezime, ime jednog roditelja i ime:": in that order, a missing part left out.
    void dischargeLetterName_data()
    {
        // A null middle name and an empty one give the same text: the missing part is left out
        // without a double space.
        QTest::addColumn<QVariant>("middle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three") << QVariant(QStringLiteral("Petar")) << "Đorđević Petar Marko";
        QTest::newRow("no parent's name") << QVariant() << "Đorđević Marko";
        QTest::newRow("an empty one") << QVariant(QString()) << "Đorđević Marko";
    }

    void dischargeLetterName()
    {
        QFETCH(QVariant, middle);
        QFETCH(QString, expected);
        // All three name parts of patient 2 are set, so the whole Naziv text is known.
        m_db->connection().execute(QStringLiteral("update PACIJENT set IME = ?, SREDNJE_IME = ?, PREZIME = ? where ID = 2"),
                                   {QStringLiteral("Marko"), middle, QStringLiteral("Đorđević")});
        database::StoredProc proc(QStringLiteral("spOtpusnaLista"), QStringLiteral("sp_OtpusnaLista;1"));
        proc.setConnection(&m_db->connection());
        proc.setParameter(QStringLiteral("@PacijentID"), 2);
        proc.setParameter(QStringLiteral("@PosetaID"), 1);
        proc.open();
        QCOMPARE(proc.fieldByName(QStringLiteral("Naziv"))->asString(), expected);
    }

    // Each default is read as the edit dialog reads it, with parentheses and quotes removed. The
    // expected values show the procedure returns them without backend casts, so ((0)) reads 0 and
    // 'negira' reads negira. The two tables hold five columns with a default.
    void defaultsLeaveTheConstants()
    {
        database::StoredProc proc(QStringLiteral("spVratiKoloneSaDefValue"), QStringLiteral("sp_VratiKoloneSaDefValue"));
        proc.setConnection(&m_db->connection());
        proc.setParameter(QStringLiteral("@Tabele"), QStringLiteral("'LEKAR','POSETA'"));
        proc.open();
        QMap<QString, QString> defaults;
        // The loop has two exits: eof, or recNo reaching recordCount on the last row.
        for (proc.first(); !proc.eof(); proc.next()) {
            QString text = proc.fieldByName(QStringLiteral("COLUMN_DEF"))->asString();
            text.remove(u'(').remove(u')').remove(u'\''); // what the edit dialog does
            defaults.insert(proc.fieldByName(QStringLiteral("COLUMN_NAME"))->asString().toUpper(), text);
            if (proc.recNo() == proc.recordCount())
                break;
        }
        QCOMPARE(defaults.value(QStringLiteral("NACELNIK_ODELJENJA")), QStringLiteral("0"));
        QCOMPARE(defaults.value(QStringLiteral("DIREKTOR_KLINIKE")), QStringLiteral("0"));
        QCOMPARE(defaults.value(QStringLiteral("VRSTA_POSETE")), QStringLiteral("1"));
        QCOMPARE(defaults.value(QStringLiteral("RANIJE BOLESTI")), QStringLiteral("negira"));
        QCOMPARE(defaults.size(), 5);
    }

    // Vrednost_Nalaza has a two-column key whose first column is NALAZ_FK. The table name is
    // passed in mixed case.
    void requiredColumnsAndKeys()
    {
        database::StoredProc keys(QStringLiteral("spPrimarniKljucevi"), QStringLiteral("sp_PrimarniKljucevi;1"));
        keys.setConnection(&m_db->connection());
        keys.setParameter(QStringLiteral("@table_name"), QStringLiteral("Vrednost_Nalaza"));
        keys.open();
        QCOMPARE(keys.recordCount(), 2);
        QCOMPARE(keys.fieldByName(QStringLiteral("COLUMN_NAME"))->asString().toUpper(), QStringLiteral("NALAZ_FK"));

        database::StoredProc required(QStringLiteral("spVratiNotNullDefValue"), QStringLiteral("sp_VratiNotNullDefValue;1"));
        required.setConnection(&m_db->connection());
        // Each POSETA column is checked alone. Only PACIJENT_FK gives rows. KLINIKA, VRSTA_POSETE
        // (which has a default, as the previous test shows) and the missing column NEMA give none.
        for (const auto &[column, expected] : {std::pair{"PACIJENT_FK", true}, std::pair{"KLINIKA", false},
                                               std::pair{"VRSTA_POSETE", false}, std::pair{"NEMA", false}}) {
            // Closing before the new parameters are set lets the single StoredProc be reopened for
            // each of the four cases.
            required.close();
            required.setParameter(QStringLiteral("@Tabele"), QStringLiteral("'POSETA'"));
            required.setParameter(QStringLiteral("@column_name"), QString::fromLatin1(column));
            required.open();
            QCOMPARE(!required.isEmpty(), expected);
        }
    }

    // Bracketed names holding spaces, commas, hyphens and non-ASCII letters must work in both
    // updates and selects on each backend.
    void namesWithSpacesWorkEverywhere()
    {
        db::Connection &c = m_db->connection();
        c.execute(QStringLiteral("update POSETA set [Mokraćno-polni organi] = ?, [Kosti, zglobovi, mišići koža] = ? where PACIJENT_FK = 1 and ID = 1"),
                  {QStringLiteral("b.o."), QStringLiteral("Bez otoka zglobova")});
        // The N prefix on a string literal must be accepted by each backend too.
        c.execute(QStringLiteral("update PACIJENT set [REGISTARSKI BROJ] = N'R-77' where ID = 1"));
        QCOMPARE(c.selectValue(QStringLiteral("select [Kosti, zglobovi, mišići koža] from POSETA where PACIJENT_FK = 1 and ID = 1")).toString(),
                 QStringLiteral("Bez otoka zglobova"));
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from PACIJENT where [REGISTARSKI BROJ] = 'R-77'")).toInt(), 1);
    }

    void unknownProcedureAndTableLists()
    {
        // Constructing a StoredProc with an unknown name throws at once, before any connection is
        // set.
        QVERIFY_THROWS_EXCEPTION(db::DbError, database::StoredProc(QStringLiteral("x"), QStringLiteral("sp_Nema")));
        // The lookup ignores case: SP_NADJI;1 finds sp_Nadji.
        QVERIFY(database::procedures::exists(QStringLiteral("SP_NADJI;1")));
        // tableList strips the quotes from a comma-separated list. plainDefault removes a trailing
        // ::text cast but leaves the parentheses of ((0)) alone.
        QCOMPARE(database::procedures::tableList(QStringLiteral("'POSETA','PACIJENT'")), (QStringList{"POSETA", "PACIJENT"}));
        QCOMPARE(database::procedures::plainDefault(QStringLiteral("'negira'::text")), QStringLiteral("'negira'"));
        QCOMPARE(database::procedures::plainDefault(QStringLiteral("((0))")), QStringLiteral("((0))"));
    }
};

QTEST_GUILESS_MAIN(tst_Procedures)
#include "tst_procedures.moc"
