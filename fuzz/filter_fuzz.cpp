// libFuzzer target for the dataset's row filter: any text is read or refused
// (DatasetError) without a crash, a hang or undefined behaviour, and what is
// read evaluates on every row. What the grid writes from a typed value is
// always read, and a typed text finds itself as a letter-for-letter prefix,
// its wildcards and apostrophes included.
#include "platform/dataset/ColumnStore.h"
#include "platform/dataset/DatasetError.h"
#include "platform/dataset/FilterExpression.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace velmora;
using data::ColumnStore;
using data::FilterExpression;

namespace {

db::ColumnInfo column(const char *name, db::ColumnType type)
{
    db::ColumnInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    return info;
}

// A few rows of every kind of column, with the values that are hard to compare.
struct Table {
    std::vector<ColumnStore> columns;
    Table()
    {
        columns.emplace_back(column("ID", db::ColumnType::Integer));
        columns.emplace_back(column("MESTO", db::ColumnType::Text));
        columns.emplace_back(column("CENA", db::ColumnType::Float));
        columns.emplace_back(column("DATUM", db::ColumnType::DateTime));
        columns.emplace_back(column("POL", db::ColumnType::SmallInt));
        for (const qint64 id : {qint64(1), qint64(-5), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
            columns[0].appendInteger(id);
        columns[0].appendNull();
        for (const char *text : {"Beograd", "Čačak", "%_*['", ""})
            columns[1].appendText(text);
        columns[1].appendNull();
        for (const double d : {1.5, -0.0, 1e300, std::numeric_limits<double>::infinity()})
            columns[2].appendReal(d);
        columns[2].appendNull();
        for (const qint64 msecs : {qint64(0), qint64(1173916800000), qint64(-62135596800000), qint64(253402300799000)})
            columns[3].appendDateTime(msecs);
        columns[3].appendNull();
        for (const qint64 n : {0, 1, 32767, -32768, 0})
            columns[4].appendInteger(n);
    }
    const ColumnStore *find(const QString &name) const
    {
        for (const ColumnStore &c : columns) {
            if (c.info().name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Table table;
    const FilterExpression::Resolver resolver = [](const QString &name) { return table.find(name); };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const FilterExpression filter(text, resolver);
        for (size_t row = 0; row < 5; ++row)
            (void)filter.matches(row);
    } catch (const data::DatasetError &) {
        // refused: that is an answer too
    }

    const QString number = FilterExpression::numberLiteral(text);
    if (!number.isEmpty())
        (void)FilterExpression(QStringLiteral("ID=") + number + QStringLiteral(" OR CENA<") + number, resolver); // never throws

    // The text as a stored value: the grid's pattern for it finds it, as a prefix and whole.
    ColumnStore typed(column("MESTO", db::ColumnType::Text));
    const QByteArray utf8 = text.toUtf8();
    typed.appendText(std::string_view(utf8.constData(), size_t(utf8.size())));
    const FilterExpression::Resolver own = [&](const QString &) { return &typed; };
    const QString literal = FilterExpression::likeLiteral(text);
    if (!FilterExpression(QStringLiteral("MESTO LIKE '") + literal + QStringLiteral("%'"), own).matches(0)
        || !FilterExpression(QStringLiteral("MESTO LIKE '%") + literal + QStringLiteral("%'"), own).matches(0))
        std::abort();
    return 0;
}
