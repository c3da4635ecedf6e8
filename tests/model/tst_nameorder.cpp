/*
 * Checks that orderByName sorts names as QString's operator< does, on fixed lists and on 300
 * random ones, and that it sorts plain bytes as well. The result holds indices, not names: its
 * element k is the input position of the name that comes k-th. orderByName gets at the names
 * through a function from index to text, which each test supplies over its own list.
 */
#include "model/nameorder.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

// Lets the expected orders travel through a test data column.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The order as a plain stable sort by QString's operator< gives it.
std::vector<int> sortedByQString(const QStringList &names)
{
    std::vector<int> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&names](int a, int b) { return names.at(a) < names.at(b); });
    return order;
}

// Distinct names from a few letters, with a long prefix they share now and then, and units
// beyond ASCII and beyond the BMP, whose UTF-16 sorts below U+E000.
QStringList randomNames(quint32 seed)
{
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // The empty unit adds nothing, so some names are shorter than the number of draws, and a name
    // may be the bare prefix or empty.
    const QStringList units {"A", "B", "a", "0", " ", "\u00E9", "\uE000", "\U0001F600", ""};
    const QString prefix = between(0, 1) ? QStringLiteral("Series 0000") : QString();
    QStringList names;
    const int count = between(0, 60);
    while (names.size() < count) {
        QString name = prefix;
        for (int k = between(0, 12); k > 0; --k)
            name += units.at(between(0, units.size() - 1));
        // A repeated name is dropped and drawn again, so the expected order does not hang on how
        // ties are settled.
        if (!names.contains(name))
            names.append(name);
    }
    // Sorted runs, as tables list their series, in some of them.
    const int runs = between(0, 3);
    if (runs > 0 && !names.isEmpty()) {
        for (int r = 0; r < runs; ++r) {
            // The end is exclusive, so a second draw equal to the first sorts nothing. Runs may
            // overlap.
            const int from = between(0, names.size() - 1);
            std::sort(names.begin() + from, names.begin() + between(from, names.size() - 1));
        }
    }
    return names;
}

} // namespace

class tst_NameOrder : public QObject
{
    Q_OBJECT

private slots:
    void ordersAsQStringDoes_data();
    void ordersAsQStringDoes();
    void ordersBytesAsUnits_data();
    void ordersBytesAsUnits();
};

void tst_NameOrder::ordersAsQStringDoes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("none") << QStringList() << std::vector<int>();
    QTest::newRow("sorted") << QStringList {"A", "B", "C"} << std::vector<int> {0, 1, 2};
    // "S 1", "S 4" and "S 2", "S 3" are each in order, but the second run belongs inside the
    // first: 0, then 2 and 3, then 1.
    QTest::newRow("two runs") << QStringList {"S 1", "S 4", "S 2", "S 3"}
                              << std::vector<int> {0, 2, 3, 1};
    QTest::newRow("many runs") << QStringList {"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}
                               << std::vector<int> {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    QTest::newRow("prefix of another")
            << QStringList {"Series 10", "Series 1", "Series"} << std::vector<int> {2, 1, 0};
    QTest::newRow("same first units")
            << QStringList {"Series 00001b", "Series 00001a"} << std::vector<int> {1, 0};
    QTest::newRow("empty name") << QStringList {"b", "", "a"} << std::vector<int> {1, 2, 0};
    // U+1F600 is stored as D83D DE00, and D83D is below E000, so index 1 comes before index 0,
    // although its code point is the higher one.
    QTest::newRow("beyond the BMP")
            << QStringList {"\uE000", "\U0001F600", "\u00E9"} << std::vector<int> {2, 1, 0};
    for (quint32 seed = 1; seed <= 300; ++seed) {
        const QStringList names = randomNames(seed);
        // The random rows take their order from QString itself, while the fixed rows above state
        // theirs by hand.
        QTest::addRow("random %u", seed) << names << sortedByQString(names);
    }
}

void tst_NameOrder::ordersAsQStringDoes()
{
    QFETCH(QStringList, names);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(orderByName(names.size(), [&names](int i) { return unitsOf(names.at(i)); }), expected);
}

void tst_NameOrder::ordersBytesAsUnits_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("two runs") << QByteArrayList {"S 1", "S 4", "S 2", "S 3"}
                              << std::vector<int> {0, 2, 3, 1};
    // Bytes must compare as unsigned: 7A, 7F, C3 gives 1, 2, 0. As a signed char, C3 would be
    // negative and come first.
    QTest::newRow("high bytes above ASCII")
            << QByteArrayList {"\xC3\xA9", "z", "\x7F"} << std::vector<int> {1, 2, 0};
    // The first two names differ only in their 19th byte, and the third is the start of both.
    QTest::newRow("long shared prefix")
            << QByteArrayList {"Series 000000000002", "Series 000000000001", "Series 0000000000"}
            << std::vector<int> {2, 1, 0};
}

void tst_NameOrder::ordersBytesAsUnits()
{
    QFETCH(QByteArrayList, names);
    QFETCH(std::vector<int>, expected);
    const auto bytesOf = [&names](int i) {
        // The view points into the bytes held by names, which outlives the call to orderByName.
        return std::string_view(names.at(i).constData(), std::size_t(names.at(i).size()));
    };
    QCOMPARE(orderByName(names.size(), bytesOf), expected);
}

QTEST_GUILESS_MAIN(tst_NameOrder)
#include "tst_nameorder.moc"
