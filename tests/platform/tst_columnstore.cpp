/*
 * Exercises data::ColumnStore, a single typed column that is filled through append calls and read
 * back by row index. The tests cover integers across block boundaries and the widening to 64 bits,
 * and text in arena blocks alongside NULLs. They also check the folded and loose search forms,
 * sort ranks, the memory a small column takes, and how QVariant input is converted for each column
 * type. Each test builds its own store from a ColumnInfo made by the column helper, so the tests
 * share no state. Folded and loose reads take a std::string buffer that the caller owns and reuses
 * across calls.
 */
#include "platform/dataset/ColumnStore.h"

#include <QTest>

using namespace velmora;
using data::ColumnStore;

namespace {

// Builds the column description a store is created from. Only the type varies between tests; the
// base table, which defaults to "T", and the base column give the store a source.
db::ColumnInfo column(db::ColumnType type, const char *table = "T")
{
    db::ColumnInfo info;
    info.name = QStringLiteral("C");
    info.type = type;
    info.baseTable = QString::fromLatin1(table);
    info.baseColumn = QStringLiteral("C");
    return info;
}

} // namespace

// The store across its block boundaries: values, NULLs and caches stay right
// when a column grows past its first block and past 2 MiB of text.
class tst_ColumnStore : public QObject {
    Q_OBJECT

private slots:
    // Fills 1,200,000 rows, NULL on every multiple of 7, then samples rows on both sides of
    // 524288, one just past 1048576, and the ends. None of the sampled indices is a multiple of 7
    // (524288 % 7 = 2, 1199999 % 7 = 3), so isNull is expected to be false and the value is
    // compared for each of them.
    void integersAcrossBlocks()
    {
        ColumnStore store(column(db::ColumnType::Integer));
        const size_t rows = 1200000; // more than two full blocks of 32-bit values
        for (size_t i = 0; i < rows; ++i) {
            if (i % 7 == 0)
                store.appendNull();
            else
                store.appendInteger(qint64(i));
        }
        QCOMPARE(store.size(), rows);
        for (const size_t i : {size_t(1), size_t(524287), size_t(524288), size_t(524289), size_t(1048577), rows - 1}) {
            QCOMPARE(store.isNull(i), i % 7 == 0);
            if (i % 7)
                QCOMPARE(store.integer(i), qint64(i));
        }
        // A value past 32 bits widens the column and keeps what it held.
        store.appendInteger(qint64(1) << 40);
        QCOMPARE(store.integer(rows), qint64(1) << 40);
        QCOMPARE(store.integer(524289), qint64(524289));
        // popBack drops the 2^40 value, so the size returns to 1,200,000. The next append lands at
        // the same index, now as a small value in the widened column.
        store.popBack();
        QCOMPARE(store.size(), rows);
        store.appendInteger(5);
        QCOMPARE(store.integer(rows), 5);
    }

    // Appends 300,000 short texts, each starting with the two-byte UTF-8 Č, then a 3 MiB text (3
    // << 20 bytes), a NULL and a last text. Indices rows, rows + 1 and rows + 2 address those last
    // three.
    void textsAcrossArenaBlocks()
    {
        ColumnStore store(column(db::ColumnType::Text));
        const int rows = 300000; // about 4 MiB of text: more than one arena block
        for (int i = 0; i < rows; ++i)
            store.appendText(QStringLiteral("Čačak-%1").arg(i).toStdString());
        const std::string big(3 << 20, 'x'); // longer than a block
        store.appendText(big);
        store.appendNull();
        store.appendText("Šabac");
        QCOMPARE(store.size(), size_t(rows + 3));
        QCOMPARE(store.text(0), std::string_view("Čačak-0"));
        // Converts through QString so the stored UTF-8 bytes are compared with a text built the
        // same way by arg.
        QCOMPARE(QString::fromStdString(std::string(store.text(rows - 1))), QStringLiteral("Čačak-%1").arg(rows - 1));
        QCOMPARE(store.text(rows).size(), big.size());
        QVERIFY(store.isNull(rows + 1));
        QCOMPARE(store.text(rows + 2), std::string_view("Šabac"));
        // One buffer serves every folded and loose read below, and each result is compared before
        // the next call reuses the buffer.
        std::string buffer;
        QCOMPARE(store.foldedText(rows + 2, buffer), std::string_view("šabac"));
        QCOMPARE(store.foldedText(123456, buffer), std::string_view("čačak-123456"));
        QCOMPARE(store.foldedText(rows, buffer).size(), big.size()); // the buffer grows for a long text
        QCOMPARE(store.foldedText(rows + 1, buffer), std::string_view());
        // Sort ranks order Serbian letters: Č after C, Š after S; NULL first.
        store.setValue(1, QStringLiteral("Cerovac"));
        // After the edit, Cerovac at row 1 must rank below Čačak-0 at row 0, while Šabac at rows +
        // 2 ranks above both.
        QVERIFY(store.sortRank(1) < store.sortRank(0));
        QVERIFY(store.sortRank(rows + 2) > store.sortRank(1));
        // Rank 0 is held by the NULL row, and the non-NULL row 1 ranks above it; ascending order
        // by rank therefore puts NULLs first.
        QCOMPARE(store.sortRank(rows + 1), 0u);
        QVERIFY(store.sortRank(1) > 0);
        // Edits are searched and ranked as they stand.
        store.setValue(rows + 2, QStringLiteral("ŽABALJ"));
        QCOMPARE(store.foldedText(rows + 2, buffer), std::string_view("žabalj"));
        // The loose form drops the caron as well as the case, so ŽABALJ becomes zabalj.
        QCOMPARE(store.looseText(rows + 2, buffer), std::string_view("zabalj"));
        QVERIFY(store.sortRank(rows + 2) > store.sortRank(0));
        // Row 5 gets the same text as row 0, which checks that an edited value receives the
        // existing rank and not a new distinct one.
        store.setValue(5, QStringLiteral("Čačak-0"));
        QCOMPARE(store.sortRank(5), store.sortRank(0)); // equal texts, one rank
        // Ćuprija, appended at rows + 3, must land between Čačak-0 and Žabalj, so a new text gets
        // a rank that fits between existing ones.
        store.appendText("Ćuprija");
        QVERIFY(store.sortRank(rows + 3) > store.sortRank(0));
        QVERIFY(store.sortRank(rows + 3) < store.sortRank(rows + 2));
        // Removes Ćuprija again; then a QVariant() write turns Žabalj's row into NULL, whose rank
        // drops to 0.
        store.popBack();
        store.setValue(rows + 2, QVariant());
        QVERIFY(store.isNull(rows + 2));
        QCOMPARE(store.sortRank(rows + 2), 0u);
    }

    // Each row gives an input, its folded form (lower case, letters kept) and its loose form
    // (diacritics also dropped, dj read as d, Cyrillic written in Latin).
    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::addColumn<QString>("loose");
        QTest::newRow("capitals eight at a time") << "BULEVAR OSLOBOĐENJA 12, NOVI SAD" << "bulevar oslobođenja 12, novi sad"
                                                  << "bulevar oslobodenja 12, novi sad";
        // In ASCII '@', '[', '`' and '{' sit next to 'A', 'Z', 'a' and 'z', so a range check that
        // is off by one would change them; only the capitals may move.
        QTest::newRow("signs beside the letters") << "@AZ[`az{ AZ@[`{" << "@az[`az{ az@[`{" << "@az[`az{ az@[`{";
        QTest::newRow("Serbian capitals") << "ČAČAK ĆUPRIJA ŠABAC ŽABALJ ĐAKOVICA" << "čačak ćuprija šabac žabalj đakovica"
                                          << "cacak cuprija sabac zabalj dakovica";
        // The loose form reads DJ as đ and then drops it to d, giving dordevic, while the folded
        // form keeps dj.
        QTest::newRow("dj as đ") << "DJORDJEVIĆ" << "djordjević" << "dordevic";
        QTest::newRow("Cyrillic") << "ЉУБИША ЂОРЂЕВИЋ" << "љубиша ђорђевић" << "ljubisa dordevic";
        // ẞ takes three bytes in UTF-8 and ß takes two, so the folded text is shorter than the
        // input; the loose form keeps ß.
        QTest::newRow("a capital of three bytes, folded to two") << "STRAẞE" << "straße" << "straße";
    }

    // Round-trips through QString so the comparison is by characters.
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QFETCH(QString, loose);
        ColumnStore store(column(db::ColumnType::Text));
        store.appendText(text.toStdString());
        std::string buffer;
        QCOMPARE(QString::fromStdString(std::string(store.foldedText(0, buffer))), folded);
        QCOMPARE(QString::fromStdString(std::string(store.looseText(0, buffer))), loose);
    }

    // Forty copies of the 7-byte text Beograd must stay under 16 KiB in all, so a column with a
    // few short rows costs little memory.
    void smallColumnsStaySmall()
    {
        ColumnStore store(column(db::ColumnType::Text));
        for (int i = 0; i < 40; ++i)
            store.appendText("Beograd");
        QVERIFY2(store.memoryBytes() < 16 * 1024, qPrintable(QString::number(store.memoryBytes())));
    }

    // Each row names a column type, the QVariant handed to appendVariant and the value read back;
    // an invalid QVariant means the input was stored as NULL.
    void conversions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("number text") << int(db::ColumnType::Integer) << QVariant("42") << QVariant(qint64(42));
        // A number column takes no words: a flag's "Da" is read by the dataset through its field.
        QTest::newRow("word in a number column") << int(db::ColumnType::Integer) << QVariant("Da") << QVariant();
        QTest::newRow("server's yes/no") << int(db::ColumnType::Boolean) << QVariant("true") << QVariant(true);
        QTest::newRow("fraction is no whole number") << int(db::ColumnType::Integer) << QVariant("1,5") << QVariant();
        // A comma marks the fraction: 1,5 has a fraction and is refused, while 2,0 has none and is
        // stored as 2.
        QTest::newRow("zero fraction is whole") << int(db::ColumnType::Integer) << QVariant("2,0") << QVariant(qint64(2));
        QTest::newRow("real with a fraction") << int(db::ColumnType::Integer) << QVariant(1.5) << QVariant();
        QTest::newRow("beyond 64 bits") << int(db::ColumnType::Integer) << QVariant("99999999999999999999") << QVariant();
        // 1e19 is above the largest qint64 (about 9.22e18), so it is stored as NULL, like the
        // 20-digit text.
        QTest::newRow("real beyond 64 bits") << int(db::ColumnType::Integer) << QVariant(1e19) << QVariant();
        QTest::newRow("not a number") << int(db::ColumnType::Integer) << QVariant("4x") << QVariant();
        // A dot groups thousands and a comma marks the fraction, so 1.234,5 is 1234.5.
        QTest::newRow("decimal comma") << int(db::ColumnType::Float) << QVariant("1.234,5") << QVariant(1234.5);
        // Dates are read as dd.MM.yyyy or as yyyy-MM-dd hh:mm:ss, and the first form is given
        // midnight.
        QTest::newRow("program date") << int(db::ColumnType::DateTime) << QVariant("15.03.2007")
                                      << QVariant(QDateTime(QDate(2007, 3, 15), QTime(0, 0)));
        QTest::newRow("stored date") << int(db::ColumnType::DateTime) << QVariant("2007-03-15 10:30:00")
                                     << QVariant(QDateTime(QDate(2007, 3, 15), QTime(10, 30)));
        // 31 February does not exist, so the text is stored as NULL.
        QTest::newRow("no such date") << int(db::ColumnType::DateTime) << QVariant("31.02.2007") << QVariant();
    }

    void conversions()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        // Builds a new store for each data row, so row 0 is the only value read back.
        ColumnStore store(column(db::ColumnType(type)));
        store.appendVariant(input);
        QCOMPARE(store.value(0), stored);
    }
};

QTEST_GUILESS_MAIN(tst_ColumnStore)
#include "tst_columnstore.moc"
