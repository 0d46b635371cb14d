#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::data {

class ColumnStore;

// A row filter in the syntax the grid frame builds and shows:
//   MESTO LIKE 'Bel%' AND ID=5
// with AND, OR, NOT, parentheses, = <> < > <= >=, LIKE with % (or *) and _
// ([%], [_], [*] and [[] stand for the character itself), and IS [NOT] NULL.
// A number is digits with one decimal point (or comma), optionally negative;
// a whole-number column compared with a fraction or with a number beyond 64
// bits compares by value, so "ID=1.5" finds no row. Text compares without
// case (Serbian letters included); the names are the dataset's field names,
// in any case. At most 64 levels of nesting and 256 comparisons are read.
class FilterExpression {
public:
    struct Node;
    // Finds a column by field name; nullptr when there is none.
    using Resolver = std::function<const ColumnStore *(const QString &name)>;

    // Throws DatasetError with the reason when the text cannot be read.
    FilterExpression(const QString &text, const Resolver &resolver);
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;

    bool matches(size_t row) const;

    // A typed value as a number literal of the filter ("1,5" -> "1.5"); empty
    // when the filter would not read it as a number ("9e3", "+5", "inf").
    static QString numberLiteral(const QString &typed);
    // A typed value inside LIKE '...': its wildcards and apostrophes stand for themselves.
    static QString likeLiteral(const QString &typed);

private:
    std::unique_ptr<Node> m_root;
};

} // namespace velmora::data
