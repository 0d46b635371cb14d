/*
 * Runs data::Dataset against a real database once for each backend row. Each test starts from a
 * fresh TestDatabase holding the eleven places of kPlaces and an open dataset m_grad on GRAD in ID
 * order. The tests drive the dataset the way forms do, through navigation, append, edit, post,
 * cancel, locate, sort, filter and bookmarks. They check both the dataset's state and what the
 * same or a second connection then reads from the table. Refusals come as data::DatasetError when
 * the dataset rejects a value before sending it, and as db::DbError when the server or the row
 * check rejects it; in the cases shown the dataset keeps its state and the typed values.
 */
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetError.h"
#include "platform/core/Formatting.h"
#include "support/StatementLog.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using data::Dataset;
using data::DatasetState;

namespace {

// Places in the order the rows are inserted; ID is the position + 1.
const QStringList kPlaces = {QStringLiteral("Šabac"), QStringLiteral("Čačak"), QStringLiteral("Ćuprija"), QStringLiteral("Cerovac"),
                             QStringLiteral("Đakovica"), QStringLiteral("Dimitrovgrad"), QStringLiteral("Žabalj"), QStringLiteral("Zaječar"),
                             QString(), QStringLiteral("beograd"), QStringLiteral("Beočin")};

// Inserts one row per kPlaces entry with ID i + 1 and postal code 11000 + i. ID 9 gets a NULL
// MESTO from the null QString, and ID 2 (Čačak), for example, gets 11001.
void fillPlaces(db::Connection &c)
{
    for (int i = 0; i < kPlaces.size(); ++i)
        c.execute(QStringLiteral("insert into GRAD (ID, MESTO, POSTANSKI_BROJ) values (?, ?, ?)"),
                  {i + 1, kPlaces[i].isNull() ? QVariant() : QVariant(kPlaces[i]), QString::number(11000 + i)});
}

// Collects a field's display text for every row in the dataset's current order, with filter and
// sort applied, so tests can compare whole columns.
QStringList column(Dataset &d, const QString &field)
{
    QStringList values;
    for (int i = 0; i < d.recordCount(); ++i)
        values << d.displayTextAt(i, d.fieldByName(field)->column());
    return values;
}

} // namespace

class tst_Dataset : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    // Rebuilt and opened in init for every test, so a sort or filter that one test sets does not
    // reach the next.
    std::unique_ptr<Dataset> m_grad;

private slots:
    // Adds one data row per backend, so every test runs on each of them; test::currentBackend
    // picks the database in init.
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }

    // The index field is given as Id while tests ask for ID and id, so field names are matched
    // regardless of case.
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        fillPlaces(m_db->connection());
        m_grad = std::make_unique<Dataset>(QStringLiteral("adsGrad"));
        m_grad->setConnection(&m_db->connection());
        m_grad->setCommandText(QStringLiteral("select * from Grad"));
        m_grad->setIndexFieldNames(QStringLiteral("Id"));
        m_grad->open();
    }
    // The dataset goes first because it points to the connection owned by the database.
    void cleanup()
    {
        m_grad.reset();
        m_db.reset();
    }

    // recNo counts from 1, and prior on the first row or next on the last leaves it in place. eof
    // is already true on the last row, and a closed dataset reports 0 and throws on navigation.
    void navigation()
    {
        Dataset &d = *m_grad;
        QCOMPARE(d.state(), DatasetState::Browse);
        QCOMPARE(d.recordCount(), kPlaces.size());
        QCOMPARE(d.recNo(), 1);
        QVERIFY(d.bof());
        d.prior();
        QCOMPARE(d.recNo(), 1);
        d.next();
        QCOMPARE(d.fieldByName(QStringLiteral("MESTO"))->asString(), QStringLiteral("Čačak"));
        d.last();
        QVERIFY(d.eof());
        QCOMPARE(d.fieldByName(QStringLiteral("id"))->asInteger(), kPlaces.size());
        d.next();
        QCOMPARE(d.recNo(), kPlaces.size());
        d.first();
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 1);
        d.close();
        QCOMPARE(d.state(), DatasetState::Inactive);
        QCOMPARE(d.recNo(), 0);
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, d.next());
    }

    // append adds the pending row to the list at once (12 rows), and cancel removes it without
    // touching the table. The field converts the text "100" for the integer ID.
    void insertEditCancelPost()
    {
        Dataset &d = *m_grad;
        QSignalSpy states(&d, &Dataset::stateChanged);
        d.append();
        QCOMPARE(d.state(), DatasetState::Insert);
        QCOMPARE(d.recordCount(), kPlaces.size() + 1);
        d.fieldByName(QStringLiteral("ID"))->setValue(100);
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Novi Sad"));
        d.cancel();
        QCOMPARE(d.state(), DatasetState::Browse);
        QCOMPARE(d.recordCount(), kPlaces.size());
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD where ID = 100")).toInt(), 0);

        d.append();
        d.fieldByName(QStringLiteral("ID"))->setValue(QStringLiteral("100"));
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Novi Sad"));
        d.post();
        QCOMPARE(d.state(), DatasetState::Browse);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 100")).toString(), QStringLiteral("Novi Sad"));

        QVERIFY(d.locate(QStringLiteral("ID"), {2}, 0));
        d.edit();
        d.fieldByName(QStringLiteral("POSTANSKI_BROJ"))->setValue(QStringLiteral("32000"));
        // A single field change sets modified, and cancel restores the loaded 11001 (11000 + 1 for
        // ID 2).
        QVERIFY(d.modified());
        d.cancel();
        QCOMPARE(d.fieldByName(QStringLiteral("POSTANSKI_BROJ"))->asString(), QStringLiteral("11001"));
        d.edit();
        d.fieldByName(QStringLiteral("POSTANSKI_BROJ"))->setValue(QStringLiteral("32000"));
        // clear sends NULL, so the column reads back as an invalid QVariant.
        d.fieldByName(QStringLiteral("POZIVNI_BROJ"))->clear();
        d.post();
        const auto row = m_db->connection().selectRows(QStringLiteral("select MESTO, POSTANSKI_BROJ, POZIVNI_BROJ from GRAD where ID = 2"));
        QCOMPARE(row.first()[0].toString(), QStringLiteral("Čačak"));
        QCOMPARE(row.first()[1].toString(), QStringLiteral("32000"));
        QVERIFY(!row.first()[2].isValid());
        // The spy counts state changes over append, cancel, append, post, edit, cancel, edit and
        // post, which is why at least six are expected.
        QVERIFY(states.count() >= 6);
        // A value the field cannot take is refused at once.
        d.edit();
        // setValue itself throws for a text that is no number, before any post; cancel then leaves
        // Edit.
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, d.fieldByName(QStringLiteral("ID"))->setValue(QStringLiteral("abc")));
        d.cancel();
    }

    // The filter lets no row through (there is no ID 999), so edit on the empty list switches to
    // Insert, and cancel leaves the list empty again.
    void editingAnEmptyListInserts()
    {
        Dataset &d = *m_grad;
        d.setFilter(QStringLiteral("ID = 999"));
        d.setFiltered(true);
        QVERIFY(d.isEmpty());
        d.edit();
        QCOMPARE(d.state(), DatasetState::Insert);
        d.cancel();
        QVERIFY(d.isEmpty());
    }

    // ID 3 exists, so the server rejects the insert with DbError. The dataset stays in Insert with
    // the typed name, and changing only the ID lets the second post through.
    void failedPostKeepsTheValues()
    {
        Dataset &d = *m_grad;
        d.append();
        d.fieldByName(QStringLiteral("ID"))->setValue(3); // taken
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Kraljevo"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, d.post());
        QCOMPARE(d.state(), DatasetState::Insert);
        QCOMPARE(d.fieldByName(QStringLiteral("MESTO"))->asString(), QStringLiteral("Kraljevo"));
        d.fieldByName(QStringLiteral("ID"))->setValue(50);
        d.post();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 50")).toString(), QStringLiteral("Kraljevo"));

        // A field declared required is checked before anything is sent.
        Dataset doctors(QStringLiteral("adsLekar"));
        doctors.setConnection(&m_db->connection());
        doctors.setCommandText(QStringLiteral("select * from Lekar"));
        // Only ID is declared here, yet LEKAR is still found after open, so declared fields and
        // fields from the query are used together.
        doctors.declareField({QStringLiteral("ID"), data::FieldType::Integer, 0, true, QStringLiteral("ID"), {}});
        doctors.open();
        doctors.append();
        doctors.fieldByName(QStringLiteral("LEKAR"))->setValue(QStringLiteral("Dr Ana Ilić"));
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, doctors.post());
        QCOMPARE(doctors.state(), DatasetState::Insert);
        QCOMPARE(doctors.fieldByName(QStringLiteral("LEKAR"))->asString(), QStringLiteral("Dr Ana Ilić"));
    }

    // Conflicts are judged column by column. A change made elsewhere to another column does not
    // stop the post, while a change to the same column is refused with a message naming another
    // workstation.
    void lostUpdateIsRefused()
    {
        Dataset &d = *m_grad;
        auto other = m_db->openAnother();
        QVERIFY(d.locate(QStringLiteral("ID"), {4}, 0));

        // Another workstation changes another column: the edit still goes through.
        d.edit();
        // The other connection changes POZIVNI_BROJ between edit and post; the post still succeeds
        // because MESTO was not changed elsewhere.
        other->execute(QStringLiteral("update GRAD set POZIVNI_BROJ = '011' where ID = 4"));
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Cerovac Gornji"));
        d.post();

        // It changes the same column: the edit is refused and kept.
        d.edit();
        other->execute(QStringLiteral("update GRAD set MESTO = N'Cerovac Donji' where ID = 4"));
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Cerovac Srednji"));
        try {
            d.post();
            QFAIL("the other workstation's change was overwritten");
        } catch (const db::DbError &error) {
            QVERIFY(error.message().contains(QStringLiteral("druga radna stanica")));
        }
        // After the refusal the dataset stays in Edit with the local value, and the table keeps
        // the other side's value.
        QCOMPARE(d.state(), DatasetState::Edit);
        QCOMPARE(d.fieldByName(QStringLiteral("MESTO"))->asString(), QStringLiteral("Cerovac Srednji"));
        QCOMPARE(other->selectValue(QStringLiteral("select MESTO from GRAD where ID = 4")).toString(), QStringLiteral("Cerovac Donji"));
        d.cancel();

        // The other workstation's row taken over, with this side's changes on top.
        d.edit();
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Cerovac Srednji"));
        d.fieldByName(QStringLiteral("POSTANSKI_BROJ"))->setValue(QStringLiteral("15000"));
        other->execute(QStringLiteral("update GRAD set MESTO = N'Cerovac Novi', POZIVNI_BROJ = '015' where ID = 4"));
        // This time both sides change MESTO and only the other side changes POZIVNI_BROJ, so the
        // post throws. takeStoredRow then loads the stored row under the local edits and returns
        // the columns changed on both sides.
        QVERIFY_THROWS_EXCEPTION(db::DbError, d.post());
        const QList<int> both = d.takeStoredRow();
        const int mesto = d.fieldByName(QStringLiteral("MESTO"))->column();
        QCOMPARE(both, QList<int>{mesto}); // both changed the place, to different names
        // originalValue now holds the stored name, so the next post checks against Cerovac Novi
        // and succeeds. It writes the local MESTO and POSTANSKI_BROJ and keeps the other side's
        // 015.
        QCOMPARE(d.originalValue(mesto).toString(), QStringLiteral("Cerovac Novi"));
        QCOMPARE(d.fieldByName(QStringLiteral("MESTO"))->asString(), QStringLiteral("Cerovac Srednji"));
        QCOMPARE(d.fieldByName(QStringLiteral("POZIVNI_BROJ"))->asString(), QStringLiteral("015"));
        d.post();
        QCOMPARE(other->selectRows(QStringLiteral("select MESTO, POSTANSKI_BROJ, POZIVNI_BROJ from GRAD where ID = 4")).first(),
                 (QVariantList{QStringLiteral("Cerovac Srednji"), QStringLiteral("15000"), QStringLiteral("015")}));

        // It removes the row: the delete finds nothing and says so; the row stays in the list.
        other->execute(QStringLiteral("delete from GRAD where ID = 4"));
        // The delete finds no row with ID 4 and throws, and the list still counts eleven rows.
        QVERIFY_THROWS_EXCEPTION(db::DbError, d.deleteRecord());
        QCOMPARE(d.recordCount(), kPlaces.size());
        // Nor can a removed row be taken over.
        d.edit();
        try {
            d.takeStoredRow();
            QFAIL("a removed row was taken over");
        } catch (const db::DbError &error) {
            // isRowChangedElsewhere tells this case apart from other server errors.
            QVERIFY(error.isRowChangedElsewhere());
        }
        d.cancel();
    }

    // Text longer than its column is refused before it is sent, on both
    // backends (the embedded database would keep any length).
    void overlongTextIsRefused()
    {
        // MESTO takes at most 255 characters, so 100,000 is refused by the dataset with
        // DatasetError and the stored row keeps Čačak.
        Dataset &d = *m_grad;
        QVERIFY(d.locate(QStringLiteral("ID"), {2}, 0));
        d.edit();
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QString(100000, u'ž'));
        try {
            d.post();
            QFAIL("100,000 characters went into a column of 255");
        } catch (const data::DatasetError &error) {
            QCOMPARE(error.message().toUpper(), QStringLiteral("Polje „MESTO“ prima najviše 255 znakova, a uneto je 100000. Podatak nije snimljen.").toUpper());
        }
        QCOMPARE(d.state(), DatasetState::Edit);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 2")).toString(), QStringLiteral("Čačak"));
        // 255 characters of two bytes each fit: the length is in characters.
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QString(255, u'ž'));
        d.post();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 2")).toString(), QString(255, u'ž'));
        d.append();
        d.fieldByName(QStringLiteral("ID"))->setValue(60);
        // The length check also applies on insert: 256 digits exceed POZIVNI_BROJ, the post
        // throws, and no row 60 reaches the table.
        d.fieldByName(QStringLiteral("POZIVNI_BROJ"))->setValue(QString(256, u'1'));
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, d.post());
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD where ID = 60")).toInt(), 0);
        d.cancel();
    }

    // A small number column takes what the server's smallint holds, on both
    // backends: the embedded file would keep 70000 as a year of birth.
    void smallNumbersStayInTheirRange()
    {
        // Each out-of-range text is refused at setValue, with the field's name in the message.
        // 32768 and -32769 are one past each end of the range -32768 to 32767.
        Dataset d(QStringLiteral("adsPacijent"));
        d.setConnection(&m_db->connection());
        d.setCommandText(QStringLiteral("select * from PACIJENT"));
        d.open();
        d.append();
        d.fieldByName(QStringLiteral("ID"))->setValue(1);
        data::Field *year = d.fieldByName(QStringLiteral("GODINA_RODJENJA"));
        for (const char *wrong : {"70000", "-32769", "32768"}) {
            try {
                year->setValue(QString::fromLatin1(wrong));
                QFAIL(wrong);
            } catch (const data::DatasetError &error) {
                QCOMPARE(error.message().toUpper(), QStringLiteral("'%1' NIJE ISPRAVNA VREDNOST ZA POLJE 'GODINA_RODJENJA'").arg(QLatin1String(wrong)));
            }
        }
        year->setValue(QStringLiteral("1957"));
        d.post();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select GODINA_RODJENJA from PACIJENT where ID = 1")).toInt(), 1957);
    }

    void updateAndDeleteFindTheRowByItsKey()
    {
        // The server finds a saved or deleted row through its primary key's
        // index, not by reading the whole table.
        Dataset &d = *m_grad;
        db::Connection &c = m_db->connection();
        // On PostgreSQL, sequential scans are turned off so the plan uses the key index whenever
        // it can; the setting stays on this connection for the rest of the test.
        const bool pg = test::currentBackend() == db::Backend::PostgreSQL;
        if (pg)
            c.executeScript(QStringLiteral("SET enable_seqscan = off"));
        // The log records the statements sent while it lives, and last gives the latest UPDATE or
        // DELETE text that the plans are then asked for.
        const test::StatementLog log;
        QVERIFY(d.locate(QStringLiteral("ID"), {4}, 0));
        d.edit();
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Cerovac Gornji"));
        d.post();
        const QString update = log.last(QStringLiteral("UPDATE"));
        QVERIFY2(!update.isEmpty(), "no UPDATE was logged");
        // The changed column's old value still guards against a lost update.
        const db::Params updateParams = {QStringLiteral("Cerovac Gornji"), 4, QStringLiteral("Cerovac")};
        d.deleteRecord();
        const QString remove = log.last(QStringLiteral("DELETE"));
        // Each backend has its own form of EXPLAIN, and the plan detail is read from the last
        // column of every result row.
        const QString explain = pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        for (const auto &[sql, params] : {std::pair{update, updateParams}, std::pair{remove, db::Params{4}}}) {
            QStringList plan;
            for (const QVariantList &row : c.selectRows(explain + sql, params))
                plan << row.last().toString();
            const QString text = plan.join(u'\n');
            // Accepts either backend's wording for an index lookup and rejects a full scan of GRAD
            // in either.
            QVERIFY2(text.contains(QStringLiteral("Index")) || text.contains(QStringLiteral("USING INDEX"))
                         || text.contains(QStringLiteral("PRIMARY KEY")),
                     qPrintable(sql + u'\n' + text));
            QVERIFY2(!text.contains(QStringLiteral("Seq Scan")) && !text.contains(QStringLiteral("SCAN GRAD")), qPrintable(sql + u'\n' + text));
        }
    }

    // The ? marks take the setParams values; reopen changes them and keeps a client sort, while
    // close drops the sort back to the index field.
    void parametersAndTheOrderAcrossReopens()
    {
        Dataset d(QStringLiteral("adsOdDo"));
        d.setConnection(&m_db->connection());
        d.setCommandText(QStringLiteral("select * from GRAD where ID >= ? and ID <= ?"));
        d.setIndexFieldNames(QStringLiteral("ID"));
        d.setParams({2, 5});
        d.open();
        QCOMPARE(d.recordCount(), 4);
        QSignalSpy sorts(&d, &Dataset::sortChanged);
        d.setSort(QStringLiteral("MESTO DESC"));
        // IDs 2 to 5 are Čačak, Ćuprija, Cerovac and Đakovica; Đ sorts after C, Č and Ć, so it
        // leads the descending list.
        QCOMPARE(column(d, QStringLiteral("MESTO")).first(), QStringLiteral("Đakovica"));
        // Other values for the marks: the sort stays, as after a refresh.
        d.reopen({7, 11});
        // IDs 7 to 11 give five rows, with ID 9's NULL last in descending order.
        QCOMPARE(d.recordCount(), 5);
        QCOMPARE(d.sort(), QStringLiteral("MESTO DESC"));
        QCOMPARE(column(d, QStringLiteral("MESTO")), (QStringList{QStringLiteral("Žabalj"), QStringLiteral("Zaječar"), QStringLiteral("beograd"),
                                                                  QStringLiteral("Beočin"), QString()}));
        d.requery();
        QCOMPARE(d.sort(), QStringLiteral("MESTO DESC"));
        // Closing ends the client sort: the next opening is in the index order.
        d.close();
        QCOMPARE(d.sort(), QStringLiteral("ID"));
        // There are two sortChanged signals: one for MESTO DESC and one when close restores ID;
        // reopen and requery emit none.
        QCOMPARE(sorts.size(), 2);
        QCOMPARE(sorts.last().first().toString(), QStringLiteral("ID"));
        d.open();
        // Opened again, the first row is ID 7, so the values given to reopen are kept.
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 7);
    }

    // The city name in the joined query comes from GRAD, while updateTable is KLINIKE. Setting the
    // unique table to column 0's base table makes the delete touch only KLINIKE and leaves city 2
    // in place.
    void deleteRemovesTheRowOfTheUniqueTable()
    {
        db::Connection &c = m_db->connection();
        c.execute(QStringLiteral("insert into KLINIKE (ID, NAZIV, GRAD) values (1, N'Klinika', 2)"));
        Dataset clinics(QStringLiteral("adsKlinike"));
        clinics.setConnection(&c);
        clinics.setCommandText(QStringLiteral("select Klinike.*, Grad.Mesto as [NAZIV GRADA] from Klinike left join Grad on Klinike.Grad = Grad.Id"));
        clinics.open();
        const int city = clinics.fieldByName(QStringLiteral("NAZIV GRADA"))->column();
        QCOMPARE(clinics.columnInfo(city).baseTable.toUpper(), QStringLiteral("GRAD"));
        QCOMPARE(clinics.columnInfo(city).baseColumn.toUpper(), QStringLiteral("MESTO"));
        QCOMPARE(clinics.updateTable().toUpper(), QStringLiteral("KLINIKE"));
        clinics.setUniqueTable(clinics.columnInfo(0).baseTable);
        clinics.deleteRecord();
        QVERIFY(clinics.isEmpty());
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from KLINIKE")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from GRAD where ID = 2")).toInt(), 1);

        // A city still referred to cannot go.
        c.execute(QStringLiteral("insert into KLINIKE (ID, GRAD) values (2, 1)"));
        QVERIFY(m_grad->locate(QStringLiteral("ID"), {1}, 0));
        try {
            m_grad->deleteRecord();
            QFAIL("deleted a referenced city");
        } catch (const db::DbError &error) {
            QVERIFY(error.message().startsWith(QLatin1String("DELETE")));
        }
        QCOMPARE(m_grad->recordCount(), kPlaces.size());
    }

    // Gives the expected display order for each sort, with NULL shown as empty text. Case is
    // ignored, and č follows c but precedes d, so Beočin comes before beograd.
    void sort_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Serbian order, NULL first")
            << "MESTO ASC" << "MESTO"
            << QStringList{"", "Beočin", "beograd", "Cerovac", "Čačak", "Ćuprija", "Dimitrovgrad", "Đakovica", "Šabac", "Zaječar", "Žabalj"};
        QTest::newRow("descending, NULL last")
            << "MESTO DESC" << "MESTO"
            << QStringList{"Žabalj", "Zaječar", "Šabac", "Đakovica", "Dimitrovgrad", "Ćuprija", "Čačak", "Cerovac", "beograd", "Beočin", ""};
        QTest::newRow("integer") << "ID DESC" << "ID" << QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
        QTest::newRow("no sort: the query's order") << "" << "ID" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    }

    void sort()
    {
        QFETCH(QString, sort);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        m_grad->setSort(sort);
        // sort returns the text exactly as set, including the empty one.
        QCOMPARE(m_grad->sort(), sort);
        QCOMPARE(column(*m_grad, field), expected);
    }

    // After row 1 is renamed Čačak too, MESTO ASC, ID DESC puts 2 before 1 among the equal names.
    // The first six IDs are therefore 9 (NULL), 11 (Beočin), 10 (beograd), 4 (Cerovac), 2 and 1.
    void sortByTwoColumnsAndRefusal()
    {
        Dataset &d = *m_grad;
        d.first();
        d.edit();
        d.fieldByName(QStringLiteral("MESTO"))->setValue(QStringLiteral("Čačak")); // two rows of Čačak: 1 and 2
        d.post();
        QVERIFY(d.locate(QStringLiteral("ID"), {5}, 0));
        d.setSort(QStringLiteral("MESTO ASC, ID DESC"));
        QCOMPARE(column(d, QStringLiteral("ID")).mid(0, 6), (QStringList{"9", "11", "10", "4", "2", "1"}));
        // The current row stays current across a sort.
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 5);
        // An unknown field throws, and the sort in force stays as it was.
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, d.setSort(QStringLiteral("NEMA ASC")));
        QCOMPARE(d.sort(), QStringLiteral("MESTO ASC, ID DESC"));
    }

    // Each filter expression is listed with the IDs that pass it, in ID order. LIKE and = ignore
    // case and fold Serbian letters, and _ and % are wildcards.
    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("prefix, any case") << "MESTO LIKE 'be%'" << QStringList{"10", "11"};
        QTest::newRow("prefix and number") << "MESTO LIKE 'Be%' AND ID=11" << QStringList{"11"};
        QTest::newRow("part of word") << "MESTO LIKE '%BAC%'" << QStringList{"1"};
        QTest::newRow("Serbian letters fold") << "MESTO LIKE 'ČA%'" << QStringList{"2"};
        QTest::newRow("equal text without case") << "MESTO = 'ćuprija'" << QStringList{"3"};
        QTest::newRow("number") << "ID=5" << QStringList{"5"};
        // (ID < 3 OR ID > 10) gives 1, 2 and 11, and NOT MESTO LIKE 'Š%' drops 1 (Šabac).
        QTest::newRow("or and parentheses") << "(ID < 3 OR ID > 10) AND NOT MESTO LIKE 'Š%'" << QStringList{"2", "11"};
        QTest::newRow("null") << "MESTO IS NULL" << QStringList{"9"};
        // _a_a% matches Šabac (1), Čačak (2) and Žabalj (7); Zaječar fails at its third letter.
        QTest::newRow("wildcards") << "MESTO LIKE '_a_a%'" << QStringList{"1", "2", "7"};
        // A quoted text that is no number matches no ID and gives an empty result, not an error.
        QTest::newRow("number typed as text") << "ID = 'x'" << QStringList{};
        // A whole-number column against a fraction or a number beyond 64 bits compares by value.
        QTest::newRow("fraction matches no whole number") << "ID=1.5" << QStringList{};
        QTest::newRow("decimal comma") << "ID=1,5" << QStringList{};
        // The bound is compared as a fraction; cutting it to 2 would leave only ID 1.
        QTest::newRow("fraction as a bound") << "ID<2.5" << QStringList{"1", "2"};
        QTest::newRow("beyond 64 bits") << "ID=99999999999999999999" << QStringList{};
        // The 20-digit bound is above every ID, so only ID > 10 limits the result, to 11.
        QTest::newRow("below a number beyond 64 bits") << "ID<99999999999999999999 AND ID>10" << QStringList{"11"};
        QTest::newRow("negative") << "ID>-1 AND ID<2" << QStringList{"1"};
        // A wildcard in brackets is the character itself.
        QTest::newRow("bracketed underscore") << "MESTO LIKE '_a[_]a%'" << QStringList{};
        QTest::newRow("bracketed percent") << "MESTO LIKE '%[%]%'" << QStringList{};
    }

    // Applies the filter, checks that it survives requery, then checks that switching it off
    // brings back all eleven rows.
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        m_grad->setFilter(filter);
        m_grad->setFiltered(true);
        QCOMPARE(column(*m_grad, QStringLiteral("ID")), ids);
        // Requery keeps the filter; switching it off shows every row.
        m_grad->requery();
        QCOMPARE(column(*m_grad, QStringLiteral("ID")), ids);
        m_grad->setFiltered(false);
        QCOMPARE(m_grad->recordCount(), kPlaces.size());
    }

    void badFilterIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("apostrophe in the value") << "MESTO LIKE 'O'Neil%'";
        QTest::newRow("unknown field") << "NEMA = 1";
        QTest::newRow("no operator") << "MESTO 'x'";
        QTest::newRow("open parenthesis") << "(ID = 1";
        // Only digits with one decimal point or comma are a number.
        QTest::newRow("exponent") << "ID=9e3";
        QTest::newRow("exponent with a sign") << "ID=1e+5";
        QTest::newRow("infinity") << "ID=inf";
        QTest::newRow("not a number") << "ID=nan";
        QTest::newRow("plus sign") << "ID=+5";
        QTest::newRow("two points") << "ID=1.2.3";
        // 400 nines exceed the largest double, so the text cannot be read even as a floating-point
        // number.
        QTest::newRow("beyond the floating point") << QString("ID=") + QString(400, u'9');
        // Nesting and length are bounded, so no filter can exhaust the stack.
        QTest::newRow("deep parentheses") << QString(100, u'(') + "ID=1" + QString(100, u')');
        QTest::newRow("deep NOT") << QString("NOT ").repeated(100) + "ID=1";
        // This joins 301 terms with OR, while filterBounds shows that 201 are read; the deep rows
        // use 100 levels against the 60 read there.
        QTest::newRow("too many terms") << QString("ID=1 OR ").repeated(300) + "ID=2";
    }

    // A refused filter throws at setFiltered, and filtering stays off with all rows shown. With a
    // filter in force, setFilter itself throws and keeps the old text and result, through a
    // requery as well.
    void badFilterIsRefused()
    {
        QFETCH(QString, filter);
        m_grad->setFilter(filter);
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, m_grad->setFiltered(true));
        QVERIFY(!m_grad->filtered());
        QCOMPARE(m_grad->recordCount(), kPlaces.size());

        // With a filter in force, one that cannot be read leaves it, also across a requery.
        m_grad->setFilter(QStringLiteral("ID<3"));
        m_grad->setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, m_grad->setFilter(filter));
        QCOMPARE(m_grad->filter(), QStringLiteral("ID<3"));
        QCOMPARE(column(*m_grad, QStringLiteral("ID")), (QStringList{"1", "2"}));
        m_grad->requery();
        QVERIFY(m_grad->active());
        QCOMPARE(column(*m_grad, QStringLiteral("ID")), (QStringList{"1", "2"}));
    }

    // Nesting and length up to the bounds are read.
    void filterBounds()
    {
        // This filter nests 60 parentheses deep and has 201 OR terms. The repeated ID=2 terms
        // still yield rows 1 and 2 once each.
        m_grad->setFilter(QString(60, u'(') + QStringLiteral("ID=1") + QString(60, u')') + QStringLiteral(" OR ID=2").repeated(200));
        m_grad->setFiltered(true);
        QCOMPARE(column(*m_grad, QStringLiteral("ID")), (QStringList{"1", "2"}));
    }

    // Each row searches after moving to the last row; an id of -1 means nothing is found, and the
    // cursor must then stay on ID 11.
    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("id");
        const int both = data::loCaseInsensitive | data::loPartialKey;
        QTest::newRow("čač finds Čačak") << "MESTO" << QVariantList{"čač"} << both << 2;
        // beo matches beograd (10) and Beočin (11), and 10 is found although the cursor starts on
        // 11, so the search runs from the top.
        QTest::newRow("beo finds the first in order") << "MESTO" << QVariantList{"beo"} << both << 10;
        // With loPartialKey, a leading % matches anywhere in the text, so JEČ is found inside
        // Zaječar.
        QTest::newRow("leading % anywhere") << "MESTO" << QVariantList{"%JEČ"} << both << 8;
        QTest::newRow("case counts without the option") << "MESTO" << QVariantList{"čačak"} << 0 << -1;
        QTest::newRow("whole value") << "MESTO" << QVariantList{"Čačak"} << 0 << 2;
        QTest::newRow("partial is not whole") << "MESTO" << QVariantList{"Čač"} << 0 << -1;
        QTest::newRow("number") << "ID" << QVariantList{7} << 0 << 7;
        // Field names ignore case, and the text 7 is converted for the integer column.
        QTest::newRow("number as text") << "Id" << QVariantList{"7"} << both << 7;
        QTest::newRow("NULL") << "MESTO" << QVariantList{QVariant()} << 0 << 9;
        // Fields are separated by ; and values pair with them in order. Both must match: žab on
        // Žabalj and 11006 (11000 + 6) on ID 7.
        QTest::newRow("two fields") << "MESTO;POSTANSKI_BROJ" << QVariantList{"žab", "11006"} << both << 7;
        QTest::newRow("not found") << "MESTO" << QVariantList{"Kikinda"} << both << -1;
        // A number column that is no flag takes no words, and a fraction finds no whole number.
        QTest::newRow("a word in the ID") << "ID" << QVariantList{"da"} << 0 << -1;
        QTest::newRow("a fraction in the ID") << "ID" << QVariantList{"1,5"} << 0 << -1;
        QTest::newRow("a real fraction in the ID") << "ID" << QVariantList{1.5} << 0 << -1;
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, id);
        m_grad->last();
        const bool found = m_grad->locate(fields, values, options);
        QCOMPARE(found, id > 0);
        QCOMPARE(m_grad->fieldByName(QStringLiteral("ID"))->asInteger(), id > 0 ? id : kPlaces.size());
    }

    // A loose match ignores diacritics and script, but a match as typed wins even when a loose one
    // comes earlier. With za, Žabalj (7) matches loosely before Zaječar (8) matches as typed, yet
    // 8 is found; Ce likewise finds Cerovac over Čačak.
    void locateIgnoringDiacriticsAndScript_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found"); // 0: nothing
        QTest::newRow("without the carons") << "cacak" << 2;
        QTest::newRow("without the accent") << "cup" << 3;
        QTest::newRow("đ as dj") << "djakovica" << 5;
        QTest::newRow("đ as d") << "dakovica" << 5;
        QTest::newRow("in Cyrillic") << "ђаковица" << 5;
        QTest::newRow("Cyrillic with ш") << "шабац" << 1;
        QTest::newRow("ž as z, when no z fits") << "zab" << 7;
        QTest::newRow("as typed comes first") << "zaj" << 8;
        QTest::newRow("as typed wins over an earlier loose match") << "za" << 8;
        QTest::newRow("c as typed before č") << "Ce" << 4;
        QTest::newRow("a caron too many") << "čerovac" << 4;
        QTest::newRow("part of a word") << "%jecar" << 8;
        QTest::newRow("nothing near") << "xyz" << 0;
    }

    void locateIgnoringDiacriticsAndScript()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        Dataset &d = *m_grad;
        // Starts from the first row, so the rows that win do so by rule and not by where the
        // cursor stood.
        d.first();
        const bool located = d.locate(QStringLiteral("MESTO"), {typed}, data::loCaseInsensitive | data::loPartialKey);
        QCOMPARE(located, found != 0);
        if (found)
            QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), found);
        // An exact search stays exact.
        QVERIFY(!d.locate(QStringLiteral("MESTO"), {QStringLiteral("cacak")}, 0));
    }

    void rowsOutsideTheFilterAreNotFound_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::newRow("in the order loaded") << QString();
        QTest::newRow("sorted") << QStringLiteral("MESTO DESC");
    }

    void rowsOutsideTheFilterAreNotFound()
    {
        // Zaječar, the match as typed, is filtered out: Žabalj, the loose one, is found.
        QFETCH(QString, sort);
        Dataset &d = *m_grad;
        // An empty sort string keeps the query's ID order, as in sort_data.
        d.setSort(sort);
        d.setFilter(QStringLiteral("ID <> 8"));
        d.setFiltered(true);
        QVERIFY(d.locate(QStringLiteral("MESTO"), {QStringLiteral("za")}, data::loCaseInsensitive | data::loPartialKey));
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 7);
        // The exact name of the filtered-out row is not found either.
        QVERIFY(!d.locate(QStringLiteral("MESTO"), {QStringLiteral("Zaječar")}, 0));
        d.setFiltered(false);
        d.setSort(QString());
    }

    // A bookmark outlives a client sort. After requery, which returns to row 1, gotoBookmark still
    // lands on ID 6.
    void bookmarks()
    {
        Dataset &d = *m_grad;
        QVERIFY(d.locate(QStringLiteral("ID"), {6}, 0));
        const data::Bookmark mark = d.bookmark();
        d.setSort(QStringLiteral("MESTO DESC"));
        d.first();
        QVERIFY(d.gotoBookmark(mark));
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 6);
        d.requery();
        QCOMPARE(d.recNo(), 1);
        QVERIFY(d.gotoBookmark(mark)); // found again by its key
        QCOMPARE(d.fieldByName(QStringLiteral("ID"))->asInteger(), 6);
    }

    // Declared Boolean fields show Da or Ne from the declared text and take as their label the
    // field name with underscores turned into spaces. Only DIREKTOR_KLINIKE is set in the insert,
    // so NACELNIK_ODELJENJA shows Ne.
    void declaredFields()
    {
        db::Connection &c = m_db->connection();
        c.execute(QStringLiteral("insert into LEKAR (ID, LEKAR, DIREKTOR_KLINIKE) values (1, N'Dr Đorđe Šarić', 1)"));
        c.execute(QStringLiteral("insert into PACIJENT (ID) values (1)"));
        c.execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, DATUM_PRIJEMA) values (1, 1, ?)"), {QDateTime(QDate(2007, 3, 5), QTime(0, 0))});
        Dataset doctors(QStringLiteral("adsLekar"));
        doctors.setConnection(&c);
        doctors.setCommandText(QStringLiteral("select * from Lekar"));
        for (const char *flag : {"NACELNIK_ODELJENJA", "UPRAVNIK_KLINIKE", "DIREKTOR_KLINIKE"})
            doctors.declareField({QString::fromLatin1(flag), data::FieldType::Boolean, 0, false, QString::fromLatin1(flag).replace(u'_', u' '), QStringLiteral("Da;Ne")});
        QCOMPARE(doctors.fields().size(), 3); // declared fields exist before the dataset opens
        doctors.open();
        QCOMPARE(doctors.fieldByName(QStringLiteral("DIREKTOR_KLINIKE"))->displayText(), QStringLiteral("Da"));
        QCOMPARE(doctors.fieldByName(QStringLiteral("NACELNIK_ODELJENJA"))->displayText(), QStringLiteral("Ne"));
        QCOMPARE(doctors.fieldByName(QStringLiteral("UPRAVNIK_KLINIKE"))->displayLabel(), QStringLiteral("UPRAVNIK KLINIKE"));
        QVERIFY(doctors.fieldByName(QStringLiteral("DIREKTOR_KLINIKE"))->asBoolean());
        // A flag shown as Da/Ne is found by its words; the key column is not.
        QVERIFY(doctors.locate(QStringLiteral("DIREKTOR_KLINIKE"), {QStringLiteral("da")}, 0));
        QVERIFY(!doctors.locate(QStringLiteral("ID"), {QStringLiteral("da")}, 0));

        Dataset visits(QStringLiteral("adsPoseta"));
        visits.setConnection(&c);
        visits.setCommandText(QStringLiteral("select * from Poseta"));
        visits.open();
        QCOMPARE(visits.fieldByName(QStringLiteral("DATUM_PRIJEMA"))->displayText(), QStringLiteral("05.03.2007"));
        // Ranije bolesti is a column name with a space. It loads as WideMemo, and its value negira
        // comes from the table, since the insert never sets it.
        QCOMPARE(visits.fieldByName(QStringLiteral("Ranije bolesti"))->dataType(), data::FieldType::WideMemo);
        QCOMPARE(visits.fieldByName(QStringLiteral("Ranije bolesti"))->asString(), QStringLiteral("negira"));
        QCOMPARE(visits.fieldByName(QStringLiteral("POSETA_BROJ"))->size(), 255);
        // A date typed the program's way is stored and compares with a date literal.
        visits.edit();
        visits.fieldByName(QStringLiteral("DATUM_OTPUSTA"))->setValue(QStringLiteral("15.03.2007"));
        visits.post();
        // CONVERT with style 104 reads dd.mm.yyyy, so the literal is compared as a date.
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from POSETA where DATUM_OTPUSTA = CONVERT(smalldatetime, '15.03.2007', 104)")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Dataset)
#include "tst_dataset.moc"
