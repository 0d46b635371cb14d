// Benchmark of the patient window over a hospital's history: 1M patients
// with 2M visits, their doctor links and diagnoses, and one patient with 500
// visits. Prints, against the raw decode of the patient statement measured in
// the same run: the window opened with its first rows painted, the first and
// later locate and filter on a column (which build its folded copies), and a
// sort by surname and first name; in milliseconds: the refresh chain (visits,
// doctors, diagnoses) after moving to another patient, painted, and the
// same for the patient with 500 visits.
//
//   patient_bench [PATIENTS] [sqlite|postgres|both] [--keep DIR]
//
// PostgreSQL: the server of the tests (tests/support/pg_server.sh start PORT)
// on 127.0.0.1, port VELMORA_TEST_PG_PORT. --keep DIR fills once and reuses
// the data (DIR/Baze/bench.db; the server database velmora_patient_bench).
#include "SampleNames.h"
#include "app/Globals.h"
#include "clinical/TfPacijent.h"
#include "connection/TdmPodaci.h"
#include "database/Schema.h"
#include "framework/TfrmGrid.h"
#include "platform/dataset/Dataset.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgConnection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Visits given to the heavy patient; the count is stored in a uint16_t per patient, so it must
// stay at or below 65535.
constexpr int kHeavyVisits = 500;
// Without --keep this database is dropped and created again on each run, and dropped once more at
// the end.
const QString kServerDatabase = QStringLiteral("velmora_patient_bench");

const char *const kComplaints[] = {"Bol u grudima", "Otežano disanje", "Glavobolja i vrtoglavica", "Bolovi u stomaku", "Povišena temperatura",
                                   "Malaksalost", "Otoci potkolenica", "Lupanje srca"};
const char *const kIllness[] = {
    "Bolest počela pre tri dana bolom iza grudne kosti koji se širi u levu ruku, praćen znojenjem i mučninom. Javio se lekaru "
    "opšte prakse koji ga upućuje na dalje lečenje.",
    "Unazad nedelju dana otežano diše pri naporu, noću spava na dva jastuka, primećuje otoke potkolenica uveče. Redovno pije "
    "propisanu terapiju.",
    "Od ranije se leči od povišenog krvnog pritiska, poslednjih dana vrednosti pritiska do 190/110 mmHg uz glavobolju i zujanje u "
    "ušima."};
const char *const kFindings[] = {
    "Svestan, orijentisan, afebrilan, eupnoičan u miru. Koža i vidljive sluznice normalno prebojene. Srčana akcija ritmična, "
    "tonovi jasni, šumova nema. TA 140/90 mmHg.",
    "Pokretan, pothranjen, bled. Nad plućima oslabljen disajni šum bazalno obostrano. Abdomen mek, bezbolan na palpaciju. Potkolenice "
    "bez otoka."};
const char *const kEpicrisis[] = {
    "Tokom hospitalizacije sprovedena dijagnostika i započeta terapija, uz koju dolazi do poboljšanja opšteg stanja. Otpušta se "
    "kući uz preporuke.",
    "Pacijent primljen radi ispitivanja. Urađene laboratorijske analize i ultrazvučni pregled. Otpušta se u stabilnom stanju uz "
    "kontrolu za mesec dana."};

// One cell of a row being written: NULL, a number or a text.
struct Cell {
    // A Cell is a non-owning view of its value. A text taken from a std::string points into that
    // string, so the string must outlive the row() call that reads it; in fill every such string
    // is a local of the loop body.
    enum Kind { Null, Number, Text } kind = Null;
    qint64 number = 0;
    std::string_view text;
    Cell() = default;
    Cell(qint64 n) : kind(Number), number(n) {}
    // Without this int overload, a literal 0 such as the POLIKLINIKA value in fill could convert
    // equally well to qint64 and to const char*, and the call would be ambiguous.
    Cell(int n) : kind(Number), number(n) {}
    Cell(std::string_view t) : kind(Text), text(t) {}
    Cell(const std::string &t) : kind(Text), text(t) {}
    Cell(const char *t) : kind(Text), text(t) {}
};

// Writes rows of one table at a time, in one transaction, straight to the backend.
class RowWriter {
public:
    // Each writer opens its transaction in its constructor. Callers then use begin, rows and end
    // for each table in turn, and call commit once at the close.
    virtual ~RowWriter() = default;
    virtual void begin(const char *table, const std::vector<const char *> &columns) = 0;
    // The cells must come in the same order and number as the columns given to begin.
    virtual void row(std::initializer_list<Cell> cells) = 0;
    virtual void end() = 0;
    virtual void commit() = 0;
};

class SqliteWriter : public RowWriter {
public:
    // With no journal and no synchronous writes, the whole fill runs inside the one transaction
    // begun here.
    explicit SqliteWriter(sqlite3 *db) : m_db(db)
    {
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        exec("BEGIN");
    }
    void begin(const char *table, const std::vector<const char *> &columns) override
    {
        // Every column name is double-quoted, so names holding spaces or letters outside ASCII
        // work. For example, GRAD with {"ID", "MESTO"} becomes INSERT INTO GRAD ("ID", "MESTO")
        // VALUES (?, ?).
        std::string sql = std::string("INSERT INTO ") + table + " (";
        std::string marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", \"" : "\"") + std::string(columns[i]) + '"';
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_insert, nullptr) != SQLITE_OK)
            fail(sql.c_str());
    }
    void row(std::initializer_list<Cell> cells) override
    {
        // SQLite parameters are numbered from 1. Every column is bound again on each row, so no
        // value carries over from the row before.
        int k = 1;
        for (const Cell &cell : cells) {
            if (cell.kind == Cell::Null)
                sqlite3_bind_null(m_insert, k++);
            else if (cell.kind == Cell::Number)
                sqlite3_bind_int64(m_insert, k++, cell.number);
            else
                sqlite3_bind_text(m_insert, k++, cell.text.data(), int(cell.text.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            fail("insert");
        // The reset lets the same prepared insert be used for the next row; end() finalizes it.
        sqlite3_reset(m_insert);
    }
    void end() override
    {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
    }
    void commit() override
    {
        exec("COMMIT");
        // ANALYZE runs after the commit, so the query planner has statistics for the freshly
        // filled tables.
        exec("ANALYZE");
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void fail(const char *what)
    {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(m_db));
        // Any failure ends the whole process with exit code 1, so a fill never stops half done
        // without notice.
        std::exit(1);
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
};

// COPY in text format, a megabyte at a time.
class PgWriter : public RowWriter {
public:
    explicit PgWriter(PGconn *conn) : m_conn(conn) { exec("BEGIN"); }
    void begin(const char *table, const std::vector<const char *> &columns) override
    {
        // The table name is left unquoted, and each column name is quoted after lower(). The
        // server must answer with COPY_IN before any data is sent.
        std::string sql = std::string("COPY ") + table + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", \"" : "\"") + lower(columns[i]) + '"';
        sql += ") FROM STDIN";
        PGresult *r = PQexec(m_conn, sql.c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN)
            fail(sql.c_str());
        PQclear(r);
    }
    void row(std::initializer_list<Cell> cells) override
    {
        bool first = true;
        for (const Cell &cell : cells) {
            if (!first)
                m_buffer += '\t';
            first = false;
            // COPY text format: \N marks NULL, a tab separates cells and a newline ends a row. A
            // backslash, tab, newline or CR inside a text cell is preceded by a backslash so it is
            // read as data.
            if (cell.kind == Cell::Null) {
                m_buffer += "\\N";
            } else if (cell.kind == Cell::Number) {
                m_buffer += std::to_string(cell.number);
            } else {
                for (const char c : cell.text) {
                    if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
                        m_buffer += '\\';
                    m_buffer += c;
                }
            }
        }
        m_buffer += '\n';
        // Rows collect in the buffer and go to the server once it passes 1 << 20 = 1,048,576
        // bytes.
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    void end() override
    {
        // The rest of the buffer is sent, then the copy is closed. Its result must be COMMAND_OK
        // before the next table can begin.
        flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            fail("copy end");
        PGresult *r = PQgetResult(m_conn);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail("copy");
        PQclear(r);
    }
    void commit() override
    {
        exec("COMMIT");
        exec("ANALYZE");
    }

private:
    // The server schema names its tables and columns in lower case, quoted names as they stand.
    static std::string lower(const char *name)
    {
        const QString n = QString::fromUtf8(name);
        // A name that isPlainName accepts is lower-cased; any other name is kept exactly as
        // written.
        return (db::dialect::isPlainName(n) ? n.toLower() : n).toStdString();
    }
    void flush()
    {
        // An empty buffer is never sent, so end() after a flush at exactly the threshold sends
        // nothing extra.
        if (!m_buffer.empty() && PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1)
            fail("copy data");
        m_buffer.clear();
    }
    void exec(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(sql);
        PQclear(r);
    }
    void fail(const char *what)
    {
        std::fprintf(stderr, "postgres: %s: %s\n", what, PQerrorMessage(m_conn));
        std::exit(1);
    }
    PGconn *m_conn;
    std::string m_buffer;
};

// Totals printed for a run, taken either from fill or, for a kept database, from countsOf.
// heavyPatient is the ID of the patient with kHeavyVisits visits.
struct Counts {
    int patients = 0;
    qint64 visits = 0;
    qint64 doctorLinks = 0;
    qint64 diagnoses = 0;
    int heavyPatient = 0;
};

template <size_t N>
const char *pickFrom(const char *const (&list)[N], std::mt19937 &random)
{
    // Takes the generator output modulo the array size, so any of the N entries can come back.
    return list[random() % N];
}

// The catalogues, then the patients with their visits, doctor links and
// diagnoses; patient N/2 has 500 visits, the others one to three.
Counts fill(RowWriter &w, int patients)
{
    Counts counts;
    counts.patients = patients;
    // For 1,000,000 patients this is 1,000,000 / 2 + 1 = 500,001. countsOf derives it the same
    // way.
    counts.heavyPatient = patients / 2 + 1;
    // The seed is fixed, so each fill with the same patient count writes the same data.
    std::mt19937 random(42);
    // Returns a value from 0 to n - 1.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    constexpr int kDoctors = 40, kIcd = 15000, kReferrals = 20;

    w.begin("GRAD", {"ID", "MESTO"});
    for (int i = 0; i < int(std::size(kPlaces)); ++i)
        w.row({i + 1, kPlaces[i]});
    w.end();
    w.begin("STATUS", {"ID", "NAZIV"});
    for (const auto &[id, name] : {std::pair{1, "osiguranik"}, std::pair{2, "član porodice"}, std::pair{3, "penzioner"}})
        w.row({id, name});
    w.end();
    w.begin("UPUTNA_DG", {"ID", "DIJAGNOZA"});
    for (int i = 1; i <= kReferrals; ++i) {
        const std::string text = "Uputna dijagnoza " + std::to_string(i);
        w.row({i, text});
    }
    w.end();
    w.begin("LEKAR", {"ID", "LEKAR", "NACELNIK_ODELJENJA", "UPRAVNIK_KLINIKE", "DIREKTOR_KLINIKE"});
    for (int i = 1; i <= kDoctors; ++i) {
        const std::string name = std::string("Dr ") + kFirst[i % std::size(kFirst)] + ' ' + kSurnames[i % std::size(kSurnames)];
        // Doctors 1 to 4 carry NACELNIK_ODELJENJA = 1, and doctor 1 alone carries
        // UPRAVNIK_KLINIKE. A visit's NACELNIK_ODELJENJA, drawn as 1 + pick(4), therefore always
        // names one of those four.
        w.row({i, name, i <= 4 ? 1 : 0, i == 1 ? 1 : 0, 0});
    }
    w.end();
    w.begin("KLINIKE", {"ID", "NAZIV", "NAZIV_KLINIKE", "GRAD", "POLIKLINIKA"});
    w.row({1, "KC Srbije", "Klinika za kardiologiju", 1, 0});
    w.row({2, "KC Srbije", "Poliklinika", 1, 1});
    w.end();
    w.begin("MKB10", {"ID", "DIJAGNOZA", "SIFRA"});
    for (int i = 1; i <= kIcd; ++i) {
        const std::string name = "Dijagnoza broj " + std::to_string(i) + " sa dužim opisom bolesti";
        char code[16];
        std::snprintf(code, sizeof code, "%c%02d.%d", 'A' + i % 26, i / 26 % 100, i % 10);
        w.row({i, name, code});
    }
    w.end();

    w.begin("PACIJENT", {"ID", "IME", "SREDNJE_IME", "PREZIME", "ADRESA", "MESTO_PREBIVALISTA", "POL", "GODINA_RODJENJA", "ZANIMANJE",
                         "STATUS", "PolKlBr", "JMBG", "BROJ_KNJIZICE", "REGISTARSKI BROJ", "FZZ"});
    // Indexed by patient ID, so slot 0 is unused. The visit counts are kept because the links and
    // diagnoses below loop over the same visits again.
    std::vector<uint16_t> visitsOf(size_t(patients) + 1);
    for (int p = 1; p <= patients; ++p) {
        const std::string address = std::string(pickFrom(kStreets, random)) + ' ' + std::to_string(pick(180) + 1);
        const std::string polyclinic = std::to_string(pick(99999)) + '/' + std::to_string(10 + pick(17));
        // The product is at most 4,294,967,295,000, so the sum lies between 1e12 and 1e13 and
        // always prints as 13 digits.
        const std::string jmbg = std::to_string(1000000000000LL + qint64(random()) * 1000 % 8999999999999LL);
        const std::string booklet = std::to_string(10000000000LL + p);
        const std::string registration = std::to_string(100000 + p);
        const char *first = pickFrom(kFirst, random);
        const char *middle = pickFrom(kFirst, random);
        const char *surname = pickFrom(kSurnames, random);
        // The elements of a braced list are evaluated left to right, so the draws inside it happen
        // in a fixed order and the data stays the same for a given seed.
        w.row({p, first, middle, surname, address, pick(int(std::size(kPlaces))) + 1, pick(2) ? "M" : "Ž", 1930 + pick(75),
               "penzioner", 1 + pick(3), polyclinic, jmbg, booklet, registration, 1 + pick(9)});
        visitsOf[size_t(p)] = uint16_t(p == counts.heavyPatient ? kHeavyVisits : 1 + pick(3));
    }
    w.end();

    w.begin("POSETA", {"PACIJENT_FK", "ID", "KLINIKA", "POSETA_BROJ", "BROJ_SOBE", "DATUM_PRIJEMA", "DATUM_OTPUSTA", "UPUTNA_DIJAGNOZA",
                       "NACELNIK_ODELJENJA", "VRSTA_POSETE", "Glavne tegobe", "Sadašnja bolest", "Ranije bolesti", "Objektivni nalaz",
                       "EPIKRIZA"});
    char admitted[24], discharged[24];
    for (int p = 1; p <= patients; ++p) {
        for (int v = 1; v <= visitsOf[size_t(p)]; ++v) {
            // Capping the day at 28 makes every month valid. The discharge day min(28, day +
            // pick(10)) is never before the admission day in the same month.
            const int day = pick(28) + 1, month = pick(12) + 1, year = 2000 + pick(25);
            std::snprintf(admitted, sizeof admitted, "%04d-%02d-%02d 08:00:00", year, month, day);
            std::snprintf(discharged, sizeof discharged, "%04d-%02d-%02d 12:00:00", year, month, std::min(28, day + pick(10)));
            // The visit number is the visit's index over the year's last two digits: visit 3 in
            // 2017 gives "3/17".
            const std::string number = std::to_string(v) + '/' + std::to_string(year % 100);
            w.row({p, v, 1, number, 100 + pick(40), admitted, discharged, 1 + pick(kReferrals), 1 + pick(4), 1,
                   pickFrom(kComplaints, random), pickFrom(kIllness, random), "negira", pickFrom(kFindings, random),
                   pickFrom(kEpicrisis, random)});
            ++counts.visits;
        }
    }
    w.end();

    // Rows are drawn again, in the same order, for the links and the diagnoses.
    w.begin("VEZA_LEKAR_POSETA", {"LEKAR", "POSETA", "PACIJENT"});
    for (int p = 1; p <= patients; ++p) {
        for (int v = 1; v <= visitsOf[size_t(p)]; ++v) {
            const int doctor = 1 + pick(kDoctors);
            // The visit is identified by its index v within patient p, which matches POSETA's ID
            // column written above.
            w.row({doctor, v, p});
            ++counts.doctorLinks;
            if (pick(2)) {
                // pick(39) gives k from 0 to 38, and (doctor + k) % 40 + 1 equals doctor only when
                // k = 39, so the second doctor always differs from the first. For example, doctor
                // 40 with k = 0 gives 1.
                w.row({(doctor + pick(kDoctors - 1)) % kDoctors + 1, v, p}); // another doctor
                ++counts.doctorLinks;
            }
        }
    }
    w.end();
    w.begin("DIJAGNOZE", {"ID", "PACIJENT_FK", "POSETA_FK", "DIJAGNOZE"});
    for (int p = 1; p <= patients; ++p) {
        for (int v = 1; v <= visitsOf[size_t(p)]; ++v) {
            // Each visit gets one or two diagnoses, whose IDs start again at 1 for every visit.
            const int n = 1 + pick(2);
            for (int d = 1; d <= n; ++d) {
                w.row({d, p, v, 1 + pick(kIcd)});
                ++counts.diagnoses;
            }
        }
    }
    w.end();
    w.commit();
    return counts;
}

// Returns the call's wall time in milliseconds.
template <class F>
double timed(F &&f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Counts the reports over their target; main prints it, but the exit code stays 0.
int missed = 0;

// Judges a time against the raw decode baseline. With a baseline of 100 ms, an open of 160 ms
// gives a ratio of 1.6, which meets a 1.6 target.
void reportRatio(const char *measure, int rows, double ms, double baseline, double target)
{
    const bool ok = ms / baseline <= target;
    missed += ok ? 0 : 1;
    std::printf("%-44s rows=%8d  ms=%9.1f  ratio=%7.3f  target<=%.3f %s\n", measure, rows, ms, ms / baseline, target, ok ? "ok" : "MISSED");
}

// The verdict rests on the worst sample, not the median. With an even count, sorted[size / 2] is
// the upper of the two middle values.
void reportMs(const char *measure, const std::vector<double> &samples, double target)
{
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double worst = sorted.back();
    const bool ok = worst <= target;
    missed += ok ? 0 : 1;
    std::printf("%-44s n=%3zu  median ms=%6.2f  worst ms=%6.2f  target<=%.0f ms %s\n", measure, sorted.size(), median, worst, target,
                ok ? "ok" : "MISSED");
}

// The baseline, SQLite: step through the statement and decode every cell, on
// a connection of its own opened as the driver opens its own.
double rawSqlite(const QString &path, const QString &statement)
{
    sqlite3 *db = nullptr;
    // Opening and closing the connection stay outside the timer; only prepare, stepping and
    // decoding are measured.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The statement is rewritten for SQLite the way the dataset's own statement would be, so both
    // sides run the same query.
    const QByteArray sql = db::dialect::rewrite(statement, db::Backend::SQLite).toUtf8();
    qint64 sum = 0;
    const double ms = timed([&] {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, i); break;
                case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(stmt, i)); break;
                case SQLITE_NULL: break;
                // Every cell is read and folded into sum, so no decode can be skipped. A sum of 0
                // is reported as an empty result.
                default: sum += sqlite3_column_bytes(stmt, i) + sqlite3_column_text(stmt, i)[0];
                }
            }
        }
        sqlite3_finalize(stmt);
    });
    sqlite3_close(db);
    if (sum == 0)
        std::printf("(empty result)\n");
    return ms;
}

// The baseline, PostgreSQL: the statement as the driver runs it (text
// results, one row at a time), every cell read, on a connection of its own.
double rawPostgres(const QString &conninfo, const QString &statement)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    const QByteArray sql = db::dialect::rewrite(statement, db::Backend::PostgreSQL).toUtf8();
    qint64 sum = 0;
    const double ms = timed([&] {
        PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        // Single-row mode is set right after sending, so each row arrives as its own SINGLE_TUPLE
        // result. The loop ends when PQgetResult returns null after the final result.
        PQsetSingleRowMode(conn);
        while (PGresult *r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                const int columns = PQnfields(r);
                for (int i = 0; i < columns; ++i) {
                    if (!PQgetisnull(r, 0, i))
                        sum += PQgetlength(r, 0, i) + PQgetvalue(r, 0, i)[0];
                }
            }
            PQclear(r);
        }
    });
    PQfinish(conn);
    if (sum == 0)
        std::printf("(empty result)\n");
    return ms;
}

// The next frame: what changed since the last one, painted as the event loop paints it.
void paintFrame()
{
    QApplication::processEvents();
}

void moveTo(TfPacijent &w, int position)
{
    // Selecting a cell in column 2 of the row makes it current, as a click on that row would.
    QTableView *grid = w.frmMain->dbGrid;
    grid->setCurrentIndex(grid->model()->index(position, 2)); // as a click on the row
}

void measureWindow(const std::function<double()> &rawDecode, const Counts &counts)
{
    data::Dataset *patients = dmPodaci->adsPacijent;
    const QString statement = patients->commandText();
    // The first run only warms the caches. The baseline is the best of the three runs that follow,
    // so the ratios compare against the quickest raw decode.
    rawDecode(); // warm the caches
    double baseline = 1e300;
    for (int i = 0; i < 3; ++i)
        baseline = std::min(baseline, rawDecode());
    std::printf("%-44s rows=%8d  ms=%9.1f  (the baseline)\n", "raw decode of the patient statement", counts.patients, baseline);

    double load = 1e300;
    for (int i = 0; i < 3; ++i) {
        // Each open is timed from a closed dataset. After the loop the dataset is left closed
        // before the window is created.
        patients->close();
        load = std::min(load, timed([&] { patients->open(); }));
    }
    patients->close();
    std::printf("%-44s rows=%8d  ms=%9.1f  ratio=%7.3f  (for reference)\n", "the patient dataset alone, loaded", counts.patients, load,
                load / baseline);

    // The window as the main window opens it, until its first rows are painted.
    double open = 1e300;
    std::unique_ptr<TfPacijent> window;
    for (int i = 0; i < 3; ++i) {
        // The previous window is closed, destroyed and its events drained outside the timer, so
        // each timing covers only the new window.
        if (window) {
            window->close();
            window.reset();
            QApplication::processEvents();
        }
        open = std::min(open, timed([&] {
                            window = createForm<TfPacijent>();
                            window->show();
                            window->grab(); // the whole first frame, painted
                            QApplication::processEvents();
                        }));
    }
    reportRatio("window opened, first rows painted", counts.patients, open, baseline, 1.6);
    TfPacijent &w = *window;
    // The grid takes the focus, and one frame is painted before any move is timed.
    w.frmMain->dbGrid->setFocus();
    paintFrame();

    // The chain after a move to another patient: the data, then the frame painted.
    const auto move = [&](int position, std::vector<double> &data, std::vector<double> &painted) {
        QElapsedTimer clock;
        clock.start();
        moveTo(w, position);
        data.push_back(double(clock.nsecsElapsed()) / 1e6);
        paintFrame();
        painted.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    std::mt19937 random(7);
    std::vector<double> chain, chainPainted, scratch, scratchPainted;
    for (int i = 0; i < 60; ++i) {
        // A row position p is taken as the patient with ID p + 1. Draws that land on the heavy
        // patient are dropped, so the chain can hold fewer than 60 samples.
        const int position = int(random() % unsigned(patients->recordCount()));
        if (position + 1 != counts.heavyPatient)
            move(position, chain, chainPainted);
    }
    reportMs("chain after a move (visits, doctors, diagnoses)", chain, 16);
    reportMs("chain after a move, painted", chainPainted, 16);
    std::vector<double> heavy, heavyPainted;
    for (int i = 0; i < 15; ++i) {
        // Every heavy move comes from row i, so each one is a real change of patient; the moves to
        // row i are timed into scratch and never reported.
        move(i, scratch, scratchPainted); // from another patient
        move(counts.heavyPatient - 1, heavy, heavyPainted); // the index order: the patient with that ID
    }
    // Shows how many visit rows the visits dataset holds after the last move, so the heavy case
    // can be checked to reach 500.
    std::printf("(patient %d: %d visits shown)\n", counts.heavyPatient, dmPodaci->adsPoseta->recordCount());
    reportMs("patient with 500 visits", heavy, 16);
    reportMs("patient with 500 visits, painted", heavyPainted, 16);

    // Search and sort on the window's own dataset, the details following.
    const auto locate = [&](const char *field, const char *text) {
        bool found = false;
        const double ms = timed([&] {
            // Every search is case-insensitive and matches a partial key. The search text is
            // passed exactly as written.
            found = patients->locate(QString::fromLatin1(field), {QString::fromUtf8(text)}, data::loCaseInsensitive | data::loPartialKey);
        });
        return std::pair(ms, found);
    };
    const auto [firstLocate, firstFound] = locate("Naziv", "%petrov");
    reportRatio("locate, first on a column (NAZIV, a hit)", counts.patients, firstLocate, baseline, 0.04);
    const auto [laterLocate, laterFound] = locate("Naziv", "%jovanov");
    reportRatio("locate, later (NAZIV, a hit)", counts.patients, laterLocate, baseline, 0.04);
    const auto [firstMiss, firstMissFound] = locate("PREZIME", "djordjevicc");
    reportRatio("locate, first on a column, nothing found", counts.patients, firstMiss, baseline, 0.04);
    const auto [laterMiss, laterMissFound] = locate("PREZIME", "%zzz");
    reportRatio("locate, later, nothing found", counts.patients, laterMiss, baseline, 0.04);
    const auto [looseHit, looseFound] = locate("PREZIME", "dordevic");
    reportRatio("locate, later, found without diacritics", counts.patients, looseHit, baseline, 0.04);
    // Three searches should hit and two should miss. A different outcome is only printed and does
    // not add to missed.
    if (!firstFound || !laterFound || firstMissFound || laterMissFound || !looseFound)
        std::printf("(unexpected locate results: %d %d %d %d %d)\n", firstFound, laterFound, firstMissFound, laterMissFound, looseFound);

    patients->setFilter(QStringLiteral("IME LIKE 'mil%'"));
    reportRatio("filter, first on a column (IME LIKE 'mil%')", counts.patients, timed([&] { patients->setFiltered(true); }), baseline,
                0.03);
    // The row count is read while the first filter is still on, before filtering is turned off.
    const int filtered = patients->recordCount();
    patients->setFiltered(false);
    patients->setFilter(QStringLiteral("IME LIKE 'dra%'"));
    reportRatio("filter, later", counts.patients, timed([&] { patients->setFiltered(true); }), baseline, 0.03);
    patients->setFiltered(false);
    std::printf("(%d rows filtered)\n", filtered);

    reportRatio("sort by surname and first name", counts.patients,
                timed([&] { patients->setSort(QStringLiteral("PREZIME ASC, IME ASC")); }), baseline, 1.2);
    // The sort is cleared and then set again inside the timer, so this figure includes both calls.
    reportRatio("sort by surname and first name, again", counts.patients,
                timed([&] {
                    patients->setSort(QString());
                    patients->setSort(QStringLiteral("PREZIME ASC, IME ASC"));
                }),
                baseline, 1.2);
    paintFrame();
    window->close();
}

int pgPort()
{
    const int port = qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT");
    // Falls back to port 54329 when VELMORA_TEST_PG_PORT is unset or not a number.
    return port ? port : 54329;
}

QString connectionString(db::Backend backend, const QString &name)
{
    db::ConnectionString cs;
    if (backend == db::Backend::SQLite) {
        cs.add(QStringLiteral("Provider"), db::ConnectionString::kSqliteProvider)
            .add(QStringLiteral("Persist Security Info"), QStringLiteral("False"))
            .add(QStringLiteral("Initial Catalog"), name)
            .add(QStringLiteral("Data Source"), QStringLiteral("."));
    } else {
        cs.add(QStringLiteral("Provider"), db::ConnectionString::kPostgresProvider)
            .add(QStringLiteral("Persist Security Info"), QStringLiteral("False"))
            .add(QStringLiteral("User ID"), QStringLiteral("postgres"))
            .add(QStringLiteral("Initial Catalog"), name)
            .add(QStringLiteral("Data Source"), QStringLiteral("127.0.0.1:%1").arg(pgPort()));
    }
    return cs.toString();
}

void printCounts(const char *backend, const Counts &counts, double fillSeconds)
{
    std::printf("%s: %d patients, %lld visits, %lld doctor links, %lld diagnoses; patient %d has %d visits (%s)\n", backend,
                counts.patients, counts.visits, counts.doctorLinks, counts.diagnoses, counts.heavyPatient, kHeavyVisits,
                fillSeconds > 0 ? qPrintable(QStringLiteral("filled in %1 s").arg(fillSeconds, 0, 'f', 1)) : "kept from before");
}

// The counts of a database filled before (--keep).
Counts countsOf(db::Connection &c)
{
    Counts counts;
    counts.patients = c.selectValue(QStringLiteral("select count(*) from PACIJENT")).toInt();
    counts.visits = c.selectValue(QStringLiteral("select count(*) from POSETA")).toLongLong();
    counts.doctorLinks = c.selectValue(QStringLiteral("select count(*) from VEZA_LEKAR_POSETA")).toLongLong();
    counts.diagnoses = c.selectValue(QStringLiteral("select count(*) from DIJAGNOZE")).toLongLong();
    // The heavy patient's ID is not stored in the database, so it is derived exactly as fill
    // derives it.
    counts.heavyPatient = counts.patients / 2 + 1;
    return counts;
}

void runSqlite(int patients, const QString &keep)
{
    QTemporaryDir temporary;
    // Without --keep the data goes to a temporary folder and is filled every run. With --keep an
    // existing Baze/bench.db is reused.
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir(folder).mkpath(QStringLiteral("Baze"));
    const QString path = folder + QStringLiteral("/Baze/bench.db");
    Counts counts;
    double seconds = 0;
    if (keep.isEmpty() || !QFileInfo::exists(path)) {
        auto c = db::openTarget(QStringLiteral("sqlite:") + path, true);
        database::createSchema(*c);
        // The framework connection that created the schema is released before a raw sqlite3 handle
        // opens the same file to fill it.
        c.reset();
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        seconds = timed([&] {
                      SqliteWriter writer(db);
                      counts = fill(writer, patients);
                  })
                  / 1000;
        sqlite3_close(db);
    } else {
        auto c = db::openTarget(QStringLiteral("sqlite:") + path, false);
        counts = countsOf(*c);
    }
    printCounts("SQLite", counts, seconds);

    Globals.ProgramFolder = folder + u'/';
    Globals.ConnectionString = connectionString(db::Backend::SQLite, QStringLiteral("bench"));
    createDataModules();
    const QString statement = dmPodaci->adsPacijent->commandText();
    // The raw baseline decodes the same statement that adsPacijent uses, through a connection of
    // its own to the same file.
    measureWindow([&] { return rawSqlite(path, statement); }, counts);
    destroyDataModules();
}

void runPostgres(int patients, const QString &keep)
{
    // The admin connection uses the postgres database, because the bench database may not exist
    // yet and cannot be dropped while connected to.
    const QString admin = QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=postgres connect_timeout=5").arg(pgPort());
    const QString conninfo = QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=%2").arg(pgPort()).arg(kServerDatabase);
    Counts counts;
    double seconds = 0;
    bool exists = false;
    {
        db::PgConnection server(admin);
        exists = server.selectValue(QStringLiteral("select count(*) from pg_database where datname = ?"), {kServerDatabase}).toInt() > 0;
        // Without --keep, or when the database is missing, it is dropped with FORCE, created
        // empty, and marked for filling.
        if (keep.isEmpty() || !exists) {
            server.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kServerDatabase));
            server.executeScript(QStringLiteral("CREATE DATABASE %1").arg(kServerDatabase));
            exists = false;
        }
    }
    if (!exists) {
        {
            // The schema is created through the framework connection, which is closed at the end
            // of its block before the raw libpq connection copies the rows.
            db::PgConnection c(conninfo);
            database::createSchema(c);
        }
        PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
        seconds = timed([&] {
                      PgWriter writer(conn);
                      counts = fill(writer, patients);
                  })
                  / 1000;
        PQfinish(conn);
    } else {
        db::PgConnection c(conninfo);
        counts = countsOf(c);
    }
    printCounts("PostgreSQL", counts, seconds);

    QTemporaryDir folder;
    Globals.ProgramFolder = folder.path() + u'/';
    Globals.ConnectionString = connectionString(db::Backend::PostgreSQL, kServerDatabase);
    createDataModules();
    const QString statement = dmPodaci->adsPacijent->commandText();
    measureWindow([&] { return rawPostgres(conninfo, statement); }, counts);
    destroyDataModules();
    // Without --keep the server database is removed at the end, so each run starts clean.
    if (keep.isEmpty()) {
        db::PgConnection server(admin);
        server.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kServerDatabase));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int patients = 1000000;
    QString backends = QStringLiteral("sqlite");
    QString keep;
    const QStringList args = app.arguments().mid(1);
    // Arguments may come in any order. A positive integer sets the patient count, "--keep DIR"
    // sets the folder, and anything else is taken as the backend choice. A name other than sqlite,
    // postgres or both runs neither backend.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = QDir(args[++i]).absolutePath();
        else if (args[i].toInt() > 0)
            patients = args[i].toInt();
        else
            backends = args[i];
    }
    // Clinic 1 is the inpatient clinic row written by fill, and every visit written there has
    // KLINIKA = 1.
    Globals.ClinicId = 1;
    Globals.ClinicIsOutpatient = false;
    if (backends == QLatin1String("sqlite") || backends == QLatin1String("both"))
        runSqlite(patients, keep);
    if (backends == QLatin1String("postgres") || backends == QLatin1String("both"))
        runPostgres(patients, keep);
    std::printf("%d target(s) missed\n", missed);
    return 0;
}
