// Benchmark of an edit dialog with one lookup: the same dialog over the eight
// places and over a 15,000-row ICD-10 catalogue. Prints the time from the
// dialog's showing until it is painted (medians of later showings), and the
// time to drop its list down, the first time (the catalogue is read then)
// and later (the list stays open, as tag 128 keeps it).
#include "connection/TdmPodaci.h"
#include "app/Globals.h"
#include "database/Schema.h"
#include "framework/TcData.h"
#include "framework/TcDataDialog.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/dataset/Dataset.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace velmora;

namespace {

// An edit dialog holding one lookup on TabSheet1, bound to `column` of the edited dataset. The
// lookup's key field is ID and the field it shows is the first of `listFields`, so `listFields`
// must hold at least one name.
class BenchDialog : public TcDataDialog {
public:
    BenchDialog(TfrmGrid *owner, const QString &column, data::Dataset *list, const QStringList &listFields, const QString &table)
        : TcDataDialog(owner)
    {
        lookup = addLookup(TabSheet1, column, column);
        lookup->Configure(QStringLiteral("ID"), listFields.first(), {}, table);
        // The list dataset, its ID key and all of `listFields` go to the lookup together with
        // `tagKeepList`, the tag under which every drop-down in this benchmark is timed.
        lookup->setList(list, QStringLiteral("ID"), listFields, tagKeepList);
    }
    TfrmLookUp *lookup;
};

// A grid window over the edited dataset whose edit dialog is a BenchDialog. The dialog is built in
// the constructor, but it is handed to the grid and the edited dataset is opened only in
// FormCreate, after the base class has set up the form.
class BenchWindow : public TcData {
public:
    BenchWindow(data::Dataset *edited, const QString &column, data::Dataset *list, const QStringList &listFields, const QString &table)
        : m_edited(edited)
    {
        frmMain->setDataset(edited, {{QStringLiteral("ID"), QStringLiteral("ID"), 0}});
        dialog = new BenchDialog(frmMain, column, list, listFields, table);
    }
    void FormCreate() override
    {
        // The base FormCreate runs first, so the grid's own setup cannot overwrite EditDialog
        // after it is assigned.
        TcData::FormCreate();
        frmMain->EditDialog = dialog;
        m_edited->open();
    }
    BenchDialog *dialog;

private:
    // Not owned: the dataset belongs to the data module and is opened in FormCreate, never closed
    // here.
    data::Dataset *m_edited;
};

// Times one showing. A new row is appended first, so the dialog opens on a fresh record. The clock
// runs until grab() has forced layout and painting and the pending events are handled. The cancel
// action and a second event pass fall outside the timing, so each showing starts from a closed
// dialog.
double showOnce(BenchDialog *dialog, data::Dataset *edited)
{
    edited->append();
    QElapsedTimer clock;
    clock.start();
    dialog->show();
    dialog->grab(); // laid out and painted
    QApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    dialog->aCancelExecute();
    QApplication::processEvents();
    return ms;
}

// Times one drop-down. The dialog is shown and its events are drained before the clock starts, so
// only the list being made ready, the popup opening and its view painting are counted.
double dropDown(BenchDialog *dialog, data::Dataset *edited)
{
    edited->append();
    dialog->show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // The list is made ready before showPopup, so the popup has rows to show.
    dialog->lookup->ensureList(); // as the box takes the focus
    dialog->lookup->cbLookBox->showPopup();
    dialog->lookup->cbLookBox->view()->grab();
    QApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    dialog->lookup->cbLookBox->hidePopup();
    dialog->aCancelExecute();
    QApplication::processEvents();
    return ms;
}

// Prints one line per lookup. The list dataset is closed before the first showing and again before
// the first drop-down, so both "first" figures start from a closed list. The later figures are
// medians: nine showings give later[4], five drop-downs give drops[2].
void measure(const char *what, int rows, data::Dataset *edited, const QString &column, data::Dataset *list, const QStringList &fields,
             const QString &table)
{
    auto window = createForm<BenchWindow>(edited, column, list, fields, table);
    window->show();
    QApplication::processEvents();
    list->close();
    const double first = showOnce(window->dialog, edited);
    std::vector<double> later;
    for (int i = 0; i < 9; ++i)
        later.push_back(showOnce(window->dialog, edited));
    std::sort(later.begin(), later.end());
    list->close();
    const double firstDrop = dropDown(window->dialog, edited);
    std::vector<double> drops;
    for (int i = 0; i < 5; ++i)
        drops.push_back(dropDown(window->dialog, edited));
    std::sort(drops.begin(), drops.end());
    std::printf("%-20s rows=%6d  showing ms: first %5.1f, later %5.1f   drop-down ms: first (reads the list) %5.1f, later %5.1f\n", what,
                rows, first, later[later.size() / 2], firstDrop, drops[drops.size() / 2]);
    window->close();
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display the benchmark uses the offscreen platform, unless the caller already chose
    // one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The catalogue size comes from the first argument. A non-numeric argument gives 0, and then
    // no MKB10 rows are written.
    const int diagnoses = argc > 1 ? QByteArray(argv[1]).toInt() : 15000;
    QTemporaryDir dir;
    // The database is created under Baze in the temporary folder, which becomes
    // Globals.ProgramFolder below.
    QDir(dir.path()).mkpath(QStringLiteral("Baze"));
    {
        // The connection lives only inside this block, so it is closed and the rows are committed
        // before the data modules connect.
        auto c = db::openTarget(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("Baze/bench.db")), true);
        database::createSchema(*c);
        db::Transaction tx(*c);
        const char *const places[] = {"Beograd", "Novi Sad", "Niš", "Kragujevac", "Subotica", "Čačak", "Šabac", "Užice"};
        for (int i = 0; i < 8; ++i)
            c->execute(QStringLiteral("insert into GRAD (ID, MESTO) values (?, ?)"), {i + 1, QString::fromUtf8(places[i])});
        // Every catalogue row is inserted inside the single transaction opened above.
        for (int i = 1; i <= diagnoses; ++i)
            c->execute(QStringLiteral("insert into MKB10 (ID, DIJAGNOZA, SIFRA) values (?, ?, ?)"),
                       {i, QStringLiteral("Dijagnoza broj %1 sa dužim opisom bolesti").arg(i),
                        QStringLiteral("%1%2.%3").arg(QChar(u'A' + i % 26)).arg(i / 26 % 100, 2, 10, QChar(u'0')).arg(i % 10)});
        tx.commit();
    }
    Globals.ProgramFolder = dir.path() + u'/';
    db::ConnectionString cs;
    cs.add(QStringLiteral("Provider"), db::ConnectionString::kSqliteProvider)
        .add(QStringLiteral("Persist Security Info"), QStringLiteral("False"))
        .add(QStringLiteral("Initial Catalog"), QStringLiteral("bench"))
        .add(QStringLiteral("Data Source"), QStringLiteral("."));
    Globals.ConnectionString = cs.toString();
    // The data modules are created only after ProgramFolder and ConnectionString are set, so they
    // connect to the database filled above.
    createDataModules();
    measure("lookup over places", 8, dmPodaci->adsKlinike, QStringLiteral("GRAD"), dmPodaci->adsGrad, {QStringLiteral("MESTO")},
            QStringLiteral("Grad"));
    measure("lookup over ICD-10", diagnoses, dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZE"), dmPodaci->adsMKB10,
            {QStringLiteral("DIJAGNOZA"), QStringLiteral("SIFRA")}, QStringLiteral("MKB10"));
    destroyDataModules();
    return 0;
}
