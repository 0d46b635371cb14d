/*
 * Runs a fixed set of named stored procedures in program code. Each entry of a static table pairs
 * a name and its declared parameter list with a function that either runs one query or builds text
 * rows, and in both cases feeds the result to a RowSink. Callers check a name with exists(), read
 * its parameters(), then call run(). run() matches the caller's named arguments to the declared
 * parameters, ignoring case and a leading @, and hands them to the body in declared order.
 * tableList() and plainDefault() turn the catalogue procedures' text inputs and the reported
 * column defaults into plain names and constants.
 */
#include "Procedures.h"

#include "platform/db/Dialect.h"

#include <QRegularExpression>

#include <functional>

namespace velmora::database::procedures {
namespace {

using db::ColumnInfo;
using db::ColumnType;

// One emulated procedure: its name, its parameters in the order the body reads them, and the body,
// which writes its result set into the sink.
struct Procedure {
    // Compared with the caller's name case-insensitively, after find() has cut it at the first
    // ';'.
    const char *name;
    // Kept with the @ prefix as declared; run() strips it only for matching.
    QStringList parameters;
    // Receives exactly one value per parameter, in this list's order, so args[i] is always in
    // range for i below the parameter count.
    std::function<void(db::Connection &, const QVariantList &, db::RowSink &)> body;
};

// Column description for rows built by emitTextRows(); the length is the largest text the column
// announces.
ColumnInfo textColumn(const QString &name, int length)
{
    ColumnInfo c;
    c.name = name;
    c.type = ColumnType::Text;
    c.length = length;
    return c;
}

// Emits rows of text values computed in the program.
void emitTextRows(db::RowSink &sink, const QList<ColumnInfo> &columns, const QList<QStringList> &rows)
{
    // Columns are announced once, before any value, and a value's index is its position in the
    // row, so each row lists its values in the columns' order.
    sink.columns(columns);
    for (const QStringList &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            // The UTF-8 copy is a named local because the string_view points into its buffer; it
            // has to live until textValue() returns.
            const QByteArray utf8 = row[i].toUtf8();
            sink.textValue(i, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
        sink.endRow();
    }
}

// Cuts the argument's text to at most `length` characters, so limited("PACIJENT.ID", 5) gives
// "PACIJ". An argument that was not passed becomes an empty string.
QString limited(const QVariant &value, int length)
{
    return value.toString().left(length);
}

// Naziv is printed under "Prezime, ime jednog roditelja i ime:": surname,
// the parent's name and the first name, a missing one left out.
void otpusnaLista(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // POSETA's columns are listed one by one because both tables have an ID column. POSETA's ID is
    // renamed ID_1, so the ID from PACIJENT.* stays the patient's.
    QStringList visitColumns;
    for (const db::TableColumn &column : connection.tableColumns(QStringLiteral("POSETA"))) {
        const QString name = QStringLiteral("POSETA.") + connection.quoteIdentifier(column.name);
        visitColumns << (column.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ? name + QStringLiteral(" AS ID_1") : name);
    }
    // ISNULL turns a missing part into '', and REPLACE merges the double space this leaves.
    // Example: Petrović, NULL, Ana gives 'Petrović  Ana', which becomes 'Petrović Ana'. With both
    // later parts missing, 'Petrović  ' becomes 'Petrović ' and the trims remove the rest. The
    // inner join returns no row when the stay is not that patient's.
    const QString sql = QStringLiteral(
        "SELECT PACIJENT.*, %1, GRAD.MESTO AS NazivMesta, "
        "LTRIM(RTRIM(REPLACE(ISNULL(PACIJENT.PREZIME, '') + ' ' + ISNULL(PACIJENT.SREDNJE_IME, '') + ' ' + ISNULL(PACIJENT.IME, ''), "
        "'  ', ' '))) AS Naziv, "
        "UPUTNA_DG.DIJAGNOZA, LEKAR.LEKAR "
        "FROM PACIJENT INNER JOIN POSETA ON PACIJENT.ID = POSETA.PACIJENT_FK "
        "LEFT JOIN GRAD ON PACIJENT.MESTO_PREBIVALISTA = GRAD.ID "
        "LEFT JOIN UPUTNA_DG ON POSETA.UPUTNA_DIJAGNOZA = UPUTNA_DG.ID "
        "LEFT JOIN LEKAR ON POSETA.NACELNIK_ODELJENJA = LEKAR.ID "
        "WHERE PACIJENT.ID = ? AND POSETA.ID = ?").arg(visitColumns.join(QStringLiteral(", ")));
    // The patient is args[0] and the visit is args[1], in the order of the declared @PacijentID,
    // @PosetaID.
    connection.query(sql, {args[0], args[1]}, sink);
}

void labNalazi(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // Lists each result group that has at least one result for the stay, once, and echoes the
    // patient and visit as columns of every row. The placeholders are positional, so each argument
    // is bound twice, in the order the question marks appear.
    connection.query(QStringLiteral(
                         "SELECT GRUPA_NALAZA.NAZIV AS NazivGrupeNalaza, GRUPA_NALAZA.ID, CAST(? AS int) AS PacijentID, "
                         "CAST(? AS int) AS PosetaID FROM GRUPA_NALAZA WHERE GRUPA_NALAZA.ID IN "
                         "(SELECT NALAZI.GRUPA_NALAZA_FK FROM NAZIV_NALAZA INNER JOIN NALAZI ON NAZIV_NALAZA.NALAZ = NALAZI.ID "
                         "WHERE NAZIV_NALAZA.PACIJENT_FK = ? AND NAZIV_NALAZA.POSETA_FK = ?) ORDER BY GRUPA_NALAZA.ID"),
                     {args[0], args[1], args[0], args[1]}, sink);
}

void klinikaZaStampu(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // The LEFT JOIN keeps a clinic that has no city, with Grad NULL; no row comes back for an
    // unknown ID.
    connection.query(QStringLiteral("SELECT KLINIKE.ID, KLINIKE.NAZIV, KLINIKE.NAZIV_INSTITUTA, KLINIKE.NAZIV_KLINIKE, "
                                    "KLINIKE.ADRESA, KLINIKE.TELEFON, GRAD.MESTO AS Grad "
                                    "FROM KLINIKE LEFT JOIN GRAD ON KLINIKE.GRAD = GRAD.ID WHERE KLINIKE.ID = ?"),
                     {args[0]}, sink);
}

void stampaDijagnostika(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // Pairs each diagnostic entry of the stay with its values. The inner join drops an entry that
    // has no value, and the LEFT JOIN keeps one whose catalogue row is missing, with
    // NazivDijagnostike NULL. Ordering by entry and then by value keeps an entry's values
    // together.
    connection.query(QStringLiteral(
                         "SELECT N.PACIJENT_FK, N.POSETA_FK, N.ID, N.DIJAGNOSTIKA, V.PACIJENT_FK AS PACIJENT_FK_1, "
                         "V.POSETA_FK AS POSETA_FK_1, V.DIJAGNOSTIKA_FK, V.ID AS ID_1, V.VREDNOST, V.DATUM, "
                         "D.NAZIV AS NazivDijagnostike "
                         "FROM NAZIV_DIJAGNOSTIKA N INNER JOIN VREDNOST_DIJAGNOSTIKA V ON V.PACIJENT_FK = N.PACIJENT_FK "
                         "AND V.POSETA_FK = N.POSETA_FK AND V.DIJAGNOSTIKA_FK = N.ID "
                         "LEFT JOIN DIJAGNOSTIKA D ON N.DIJAGNOSTIKA = D.ID "
                         "WHERE N.PACIJENT_FK = ? AND N.POSETA_FK = ? ORDER BY N.ID, V.ID"),
                     {args[0], args[1]}, sink);
}

// Because run() orders the values by the declared parameters, args[0] is the visit and args[1] the
// patient here, unlike the neighbouring procedures; callers that pass arguments by name are
// unaffected.
void stampaKonzilijarni(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // Declared as (@POSETA, @PACIJENT).
    connection.query(QStringLiteral("SELECT N.ID, N.PACIJENT_FK, N.POSETA_FK, N.KONZILIJARNI, K.ID AS ID_1, K.NAZIV "
                                    "FROM NAZIV_KONZILIJARNI N LEFT JOIN KONZILIJARNI K ON N.KONZILIJARNI = K.ID "
                                    "WHERE N.POSETA_FK = ? AND N.PACIJENT_FK = ? ORDER BY N.ID"),
                     {args[0], args[1]}, sink);
}

void stampaPreporuceneTerapije(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // A therapy row whose drug is missing from LEKOVI is still returned, with NAZIV_LEKA NULL.
    connection.query(QStringLiteral("SELECT T.ID, T.PACIJENT_FK, T.POSETA_FK, T.LEK, T.DOZA, L.NAZIV_LEKA "
                                    "FROM PREPORUCENA_TERAPIJA T LEFT JOIN LEKOVI L ON T.LEK = L.ID "
                                    "WHERE T.PACIJENT_FK = ? AND T.POSETA_FK = ? ORDER BY T.ID"),
                     {args[0], args[1]}, sink);
}

void nadji(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // The procedure selects what it is told from where it is told: its callers
    // pass program-built column, table and condition texts.
    QString sql = QStringLiteral("SELECT ") + limited(args[0], 100) + QStringLiteral(" FROM ") + limited(args[1], 100);
    // A blank condition leaves out WHERE, so the whole table comes back. Example: "IME",
    // "PACIJENT" and "" give "SELECT IME FROM PACIJENT".
    const QString condition = limited(args[2], 100);
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // No values are bound: the assembled text runs exactly as it stands.
    connection.query(sql, {}, sink);
}

// Returns one COLUMN_NAME row for each primary-key column of the table, whose name is cut to 128
// characters first.
void primarniKljucevi(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    QList<QStringList> rows;
    for (const QString &column : connection.primaryKey(limited(args[0], 128)))
        rows.append({column});
    emitTextRows(sink, {textColumn(QStringLiteral("COLUMN_NAME"), 128)}, rows);
}

// Returns one row (column name, constant) for each column with a default, across all tables named
// in @Tabele. A name that occurs in two tables gives two rows.
void koloneSaDefValue(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    QList<QStringList> rows;
    for (const QString &table : tableList(limited(args[0], 1000))) {
        for (const db::TableColumn &column : connection.tableColumns(table)) {
            // The default text is passed through plainDefault(), so PostgreSQL's 'negira'::text is
            // reported as 'negira'.
            if (column.hasDefault)
                rows.append({column.name, plainDefault(column.defaultText)});
        }
    }
    emitTextRows(sink, {textColumn(QStringLiteral("COLUMN_NAME"), 128), textColumn(QStringLiteral("COLUMN_DEF"), 4000)}, rows);
}

void notNullDefValue(db::Connection &connection, const QVariantList &args, db::RowSink &sink)
{
    // A column must be filled when it is NOT NULL and has no default to fall back on.
    QList<QStringList> rows;
    // Example: @Tabele "PACIJENT, POSETA" and @column_name "ime" give a (PACIJENT, IME) row when
    // that column is NOT NULL without a default; the match ignores case.
    const QString wanted = limited(args[1], 384);
    for (const QString &table : tableList(limited(args[0], 1000))) {
        for (const db::TableColumn &column : connection.tableColumns(table)) {
            if (column.notNull && !column.hasDefault && column.name.compare(wanted, Qt::CaseInsensitive) == 0)
                rows.append({table, column.name});
        }
    }
    emitTextRows(sink, {textColumn(QStringLiteral("TABLE_NAME"), 128), textColumn(QStringLiteral("COLUMN_NAME"), 128)}, rows);
}

// Built once, on the first call. The entries never move afterwards, so the pointers and references
// that find() and require() hand out stay valid.
const QList<Procedure> &all()
{
    static const QList<Procedure> list = {
        {"sp_OtpusnaLista", {"@PacijentID", "@PosetaID"}, otpusnaLista},
        {"sp_LabNalazi", {"@PacijentID", "@PosetaID"}, labNalazi},
        {"sp_KlinikaZaStampu", {"@Id"}, klinikaZaStampu},
        {"sp_StampaDijagnostika", {"@PACIJENT", "@POSETA"}, stampaDijagnostika},
        {"sp_StampaKonzilijarni", {"@POSETA", "@PACIJENT"}, stampaKonzilijarni},
        {"sp_StampaPreporuceneTerapije", {"@PACIJENT", "@POSETA"}, stampaPreporuceneTerapije},
        {"sp_Nadji", {"@sta", "@odakle", "@uslov"}, nadji},
        {"sp_PrimarniKljucevi", {"@table_name", "@table_owner", "@table_qualifier"}, primarniKljucevi},
        {"sp_VratiKoloneSaDefValue", {"@Tabele"}, koloneSaDefValue},
        {"sp_VratiNotNullDefValue", {"@Tabele", "@column_name"}, notNullDefValue},
    };
    return list;
}

// Linear search over the table. Example: "SP_NADJI;1 " is cut at ';' to "SP_NADJI", which matches
// "sp_Nadji". Null is returned when nothing matches.
const Procedure *find(const QString &name)
{
    const QString plain = name.section(u';', 0, 0).trimmed();
    for (const Procedure &p : all()) {
        if (plain.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Like find(), but an unknown name is an error that quotes the name as the caller gave it.
const Procedure &require(const QString &name)
{
    if (const Procedure *p = find(name))
        return *p;
    throw db::DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
}

// Lets "@PosetaID" and "PosetaID" compare equal.
QString bareName(const QString &name)
{
    return name.startsWith(u'@') ? name.mid(1) : name;
}

} // namespace

bool exists(const QString &procedure)
{
    return find(procedure) != nullptr;
}

// The declared names, with their @ prefix; throws DbError for an unknown procedure.
QStringList parameters(const QString &procedure)
{
    return require(procedure).parameters;
}

// Throws before running anything when the procedure is unknown.
void run(db::Connection &connection, const QString &procedure, const Arguments &arguments, db::RowSink &sink)
{
    const Procedure &p = require(procedure);
    QVariantList values;
    for (const QString &parameter : p.parameters) {
        QVariant value;
        // The first argument in iteration order whose bare name matches wins. A parameter nobody
        // passed stays an invalid QVariant.
        for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
            if (bareName(it.key()).compare(bareName(parameter), Qt::CaseInsensitive) == 0) {
                value = it.value();
                break;
            }
        }
        // Appended in every case, so values holds exactly one entry per declared parameter.
        values.append(value);
    }
    p.body(connection, values, sink);
}

// Reads a table list with the SQL tokenizer. String literals lose their quotes and any N prefix,
// and a doubled quote becomes a single one. Bare words are taken as they are, and every other
// token, such as a comma, is skipped. Example: "N'PACIJENT', POSETA" gives [PACIJENT, POSETA].
QStringList tableList(const QString &text)
{
    QStringList tables;
    for (const db::dialect::Token &t : db::dialect::tokenize(text)) {
        const QString part = text.mid(t.begin, t.length);
        if (t.kind == db::dialect::TokenKind::String || t.kind == db::dialect::TokenKind::NString) {
            const QString literal = t.kind == db::dialect::TokenKind::NString ? part.mid(1) : part;
            tables << literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (t.kind == db::dialect::TokenKind::Word) {
            tables << part;
        }
    }
    return tables;
}

QString plainDefault(const QString &defaultText)
{
    QString text = defaultText.trimmed();
    // PostgreSQL reports 'negira'::text and (0)::smallint; the constant is what counts.
    static const QRegularExpression cast(QStringLiteral("^(.*?)::[A-Za-z_ ]+(\\(\\d+\\))?$"));
    // Strips one trailing "::type" or "::type(n)" per pass until none is left. Example:
    // "(0)::smallint" becomes "(0)", and "'a'::character varying(10)" becomes "'a'". A text that
    // already ends in a quote is never cut, so the :: inside a quoted literal stays.
    for (QRegularExpressionMatch m = cast.match(text); m.hasMatch() && !text.endsWith(u'\''); m = cast.match(text))
        text = m.captured(1).trimmed();
    return text;
}

} // namespace velmora::database::procedures
