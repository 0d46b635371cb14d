/*
 * Runs the database helper routines NextKey, SelectValue, RowExists, FindValue and
 * IsRequiredColumn against each backend named by the test's data rows. Before each test function,
 * init opens a new TestDatabase, makes it current and creates the shared data modules, whose
 * connection it checks. cleanup tears them down in reverse order. The tests insert rows through
 * the raw connection, then compare each helper's result. Some tests also check that the stored
 * procedure a helper used is closed again afterwards.
 */
#include "app/Globals.h"
#include "connection/TdmPodaci.h"
#include "database/StoredProc.h"
#include "framework/DbRoutines.h"
#include "platform/dataset/Dataset.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

using namespace velmora;

class tst_DbRoutines : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

    db::Connection &c() { return m_db->connection(); }

private slots:
    // Global data rows make every test function run once per backend.
    void initTestCase_data() { test::addBackendRows(); }

    void init()
    {
        // A new database per test keeps rows inserted by one test out of the next, which the
        // expected keys rely on, such as 1 for the empty table.
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        m_db->makeCurrent();
        createDataModules();
        QVERIFY(dmPodaciZajednicke->connected());
    }
    void cleanup()
    {
        // The data modules go first because they were created on this database's connection after
        // it was made current.
        destroyDataModules();
        m_db.reset();
    }

    void nextKey_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << QString() << 1;
        // The key is one past the highest existing ID, not the first gap: {1, 2, 7} gives 8, not
        // 3.
        QTest::newRow("gap kept") << QList<int>{1, 2, 7} << QString() << 8;
        QTest::newRow("top freed again") << QList<int>{1, 2, 3, 4} << QString() << 5;
        // The condition limits which rows count. No ID exceeds 7, so the maximum is taken over
        // nothing and numbering starts at 1.
        QTest::newRow("empty group") << QList<int>{1, 2, 7} << QStringLiteral("ID > 7") << 1;
    }

    void nextKey()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QString, condition);
        QFETCH(int, expected);
        for (const int id : existing)
            c().execute(QStringLiteral("insert into GRAD (ID) values (?)"), {id});
        QCOMPARE(NextKey(QStringLiteral("Grad"), QStringLiteral("ID"), condition), expected);
    }

    void nextKeyNumbersWithinAGroup()
    {
        for (const int patient : {12, 13})
            c().execute(QStringLiteral("insert into PACIJENT (ID) values (?)"), {patient});
        for (const int visit : {1, 2})
            c().execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID) values (12, ?)"), {visit});
        for (const int visit : {1, 2, 3, 4, 5})
            c().execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID) values (13, ?)"), {visit});
        // The bound value fills the placeholder in the condition, so numbering restarts per
        // patient: 12 has visits 1 to 2, giving 3; 13 has 1 to 5, giving 6; 14 has none, giving 1.
        QCOMPARE(NextKey(QStringLiteral("Poseta"), QStringLiteral("ID"), QStringLiteral("PACIJENT_FK = ?"), {12}), 3);
        QCOMPARE(NextKey(QStringLiteral("Poseta"), QStringLiteral("ID"), QStringLiteral("PACIJENT_FK = ?"), {13}), 6);
        QCOMPARE(NextKey(QStringLiteral("Poseta"), QStringLiteral("ID"), QStringLiteral("PACIJENT_FK = ?"), {14}), 1);
    }

    void nextKeyOfTextKeysFails()
    {
        c().executeScript(QStringLiteral("CREATE TABLE SIFRE (KOD varchar(10))"));
        c().execute(QStringLiteral("insert into SIFRE (KOD) values ('7')"));
        // A text column whose values all read as numbers is still numbered: '7' gives 8.
        QCOMPARE(NextKey(QStringLiteral("SIFRE"), QStringLiteral("KOD"), QString()), 8);
        c().execute(QStringLiteral("insert into SIFRE (KOD) values ('A12')"));
        try {
            NextKey(QStringLiteral("SIFRE"), QStringLiteral("KOD"), QString());
            QFAIL("a text key was numbered");
        } catch (const db::DbError &error) {
            // The error must name the offending value so the failing row can be found.
            QVERIFY2(error.message().contains(QStringLiteral("A12")), error.what());
        }
    }

    void selectValue()
    {
        // With no table, the select list is evaluated on its own, so 41 + 1 AS X yields 42 under
        // the field name X.
        QCOMPARE(SelectValue(QStringLiteral("X"), QStringLiteral("41 + 1 AS X"), QString(), QString()).toInt(), 42);
        c().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, POLIKLINIKA) values (3, N'Klinika \"Sv. Đorđe''s\"', 1)"));
        // The condition repeats the literal with its doubled apostrophe and embedded double
        // quotes. A match shows that the condition reaches the server unchanged.
        const QString condition = QStringLiteral("Naziv_Klinike = N'Klinika \"Sv. Đorđe''s\"'");
        QCOMPARE(SelectValue(QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("KLINIKE"), condition).toInt(), 3);
        QCOMPARE(SelectValue(QStringLiteral("POLIKLINIKA"), QStringLiteral("POLIKLINIKA"), QStringLiteral("KLINIKE"), condition).toInt(), 1);
        // No matching row gives an invalid QVariant rather than an exception, while an unknown
        // table throws.
        QVERIFY(!SelectValue(QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("KLINIKE"), QStringLiteral("ID = 4")).isValid());
        QVERIFY_THROWS_EXCEPTION(db::DbError, SelectValue(QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("NEMA"), QString()));
    }

    void rowExistsAndFindValue()
    {
        c().execute(QStringLiteral("insert into GRAD (ID, MESTO) values (5, N'Čačak')"));
        c().execute(QStringLiteral("insert into LEKAR (ID, LEKAR, DIREKTOR_KLINIKE) values (1, N'Dr Ana Đurić', 0), (2, N'Prof. dr Šćepan Žarić', 1)"));
        QVERIFY(RowExists(QStringLiteral("ID"), QStringLiteral("Grad"), QStringLiteral("ID='5'")));
        QVERIFY(!RowExists(QStringLiteral("ID"), QStringLiteral("Grad"), QStringLiteral("ID='999'")));
        // An empty condition asks only whether the table has any row at all.
        QVERIFY(RowExists(QStringLiteral("ID"), QStringLiteral("Grad"), QString()));
        QCOMPARE(FindValue(QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), QStringLiteral("DIREKTOR_KLINIKE = 1")).toString(),
                 QStringLiteral("Prof. dr Šćepan Žarić"));
        QVERIFY(!FindValue(QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), QStringLiteral("UPRAVNIK_KLINIKE = 1")).isValid());
        QVERIFY(!dmPodaciZajednicke->spNadji->active()); // closed again
    }

    void isRequiredColumn()
    {
        data::Dataset visits;
        visits.setConnection(&c());
        visits.setCommandText(QStringLiteral("SELECT POSETA.*, KLINIKE.NAZIV AS NazivKlinike FROM POSETA LEFT JOIN KLINIKE ON POSETA.KLINIKA = KLINIKE.ID"));
        visits.open();
        // Column lookup ignores case, as "id" shows.
        QVERIFY(IsRequiredColumn(&visits, QStringLiteral("PACIJENT_FK")));
        QVERIFY(IsRequiredColumn(&visits, QStringLiteral("id")));
        QVERIFY(!IsRequiredColumn(&visits, QStringLiteral("KLINIKA")));
        QVERIFY(!IsRequiredColumn(&visits, QStringLiteral("Ranije bolesti"))); // its default fills it
        // The joined clinic name comes from KLINIKE.NAZIV, which may be empty.
        QVERIFY(!IsRequiredColumn(&visits, QStringLiteral("NAZIV")));
        QVERIFY(!dmPodaciZajednicke->spVratiNotNullDefValue->active());

        // A column the result does not carry is answered without the server.
        destroyDataModules();
        // Once the data modules are gone, an unknown column still returns false, while a known one
        // throws because its nullability must be asked of the server.
        QVERIFY(!IsRequiredColumn(&visits, QStringLiteral("NEMA")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, IsRequiredColumn(&visits, QStringLiteral("ID")));
    }
};

VELMORA_TEST_MAIN(tst_DbRoutines)
#include "tst_dbroutines.moc"
