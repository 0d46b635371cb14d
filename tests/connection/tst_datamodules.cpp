/*
 * Checks that createDataModules connects dmPodaci and dmPodaciZajednicke on two separate
 * connections, and that the shared module's connection is the one left in Globals.Connection. Each
 * test builds a test database for the current backend and makes it current before
 * createDataModules runs. Each test ends with destroyDataModules. The tests check that every
 * non-procedure dataset opens on demo data, and that a module that cannot connect reports itself
 * in its own message box.
 */
#include "app/Globals.h"
#include "connection/TdmPodaci.h"
#include "database/DemoData.h"
#include "database/StoredProc.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetError.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

using namespace velmora;

class tst_DataModules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    // No test may leave a modal dialog open behind it.
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

    void modulesConnectAndTheSharedOneStays()
    {
        test::TestDatabase database(test::currentBackend());
        database.makeCurrent();
        createDataModules();
        QVERIFY(dmPodaci->connected());
        QVERIFY(dmPodaciZajednicke->connected());
        // The two modules never share one connection object.
        QVERIFY(dmPodaci->acConnect() != dmPodaciZajednicke->acConnect());
        QCOMPARE(Globals.Connection, dmPodaciZajednicke->acConnect());
        // createDataModules leaves every dataset closed, but each dataset is bound to its module's
        // connection.
        for (data::Dataset *component : dmPodaci->components()) {
            QVERIFY(!component->active()); // the windows open them
            QCOMPARE(component->connection(), dmPodaci->acConnect());
        }
        destroyDataModules();
        // Destroying the modules also clears the global connection they had published.
        QVERIFY(!Globals.Connection);
    }

    // Every dataset's statement runs on the backend, over realistic rows.
    void everyDatasetOpens()
    {
        test::TestDatabase database(test::currentBackend());
        // The 25 demo rows give every statement something to return, so a count of zero means a
        // broken query.
        database::fillDemoData(database.connection(), 25);
        database.makeCurrent();
        createDataModules();
        for (data::Dataset *component : dmPodaci->components()) {
            // Stored procedures are skipped here: only the other datasets are opened and counted.
            if (qobject_cast<database::StoredProc *>(component))
                continue;
            component->open();
            QVERIFY2(component->recordCount() > 0, qPrintable(component->objectName()));
            QVERIFY(component->fieldCount() >= 2);
            component->close();
        }
        data::Dataset *patients = dmPodaci->adsPacijent;
        patients->open();
        QCOMPARE(patients->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
        const QString name = patients->fieldByName(QStringLiteral("Naziv"))->asString();
        // Naziv is a composed name that must include the surname.
        QVERIFY(name.contains(patients->fieldByName(QStringLiteral("PREZIME"))->asString()));
        QCOMPARE(patients->fieldByName(QStringLiteral("GODINA_RODJENJA"))->displayLabel(), QStringLiteral("GODINA ROĐENJA"));
        dmPodaci->adsLekar->open();
        // A flag column displays as "Da" rather than as its stored value.
        QCOMPARE(dmPodaci->adsLekar->fieldByName(QStringLiteral("DIREKTOR_KLINIKE"))->displayText(), QStringLiteral("Da"));
        destroyDataModules();
    }

    void aModuleThatCannotConnectIsReported()
    {
        test::TestDatabase database(test::currentBackend());
        database.makeCurrent();
        // The connection string names a catalog "nema" in ".", so neither module can connect.
        Globals.ConnectionString = QStringLiteral("Provider=VelmoraSQLite;Initial Catalog=nema;Data Source=.");
        QStringList reports;
        // One handler is queued per module, because each failing module shows its own report.
        for (int i = 0; i < 2; ++i) {
            test::onNextModal([&](QWidget *dialog) {
                reports << test::messageText(dialog);
                test::clickButton(dialog, QStringLiteral("U Redu"));
            });
        }
        createDataModules();
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].contains(QStringLiteral("Objekat : TdmPodaci")));
        QVERIFY(reports[1].contains(QStringLiteral("Objekat : TdmPodaciZajednicke")));
        QVERIFY(!dmPodaci->connected());
        // A dataset of an unconnected module throws when opened instead of returning no rows.
        QVERIFY_THROWS_EXCEPTION(data::DatasetError, dmPodaci->adsGrad->open());
        destroyDataModules();
    }
};

VELMORA_TEST_MAIN(tst_DataModules)
#include "tst_datamodules.moc"
