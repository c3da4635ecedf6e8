#include "model/byteindex.h"

#include <QtTest>

#include <map>
#include <random>
#include <string>

namespace {

// Short strings of a few letters, so that many repeat, now and then in ascending order of
// length and bytes for a while, as generated tables name their texts.
std::vector<std::string> randomTexts(quint32 seed)
{
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<std::string> texts;
    const int count = between(0, 400);
    int ascendingLeft = 0;
    std::string last;
    while (int(texts.size()) < count) {
        if (ascendingLeft == 0 && between(0, 9) == 0)
            ascendingLeft = between(1, 100);
        std::string text;
        if (ascendingLeft > 0) {
            --ascendingLeft;
            // The next number after the last, or a longer text.
            text = last.empty() || last.size() > 6 ? std::string("0") : last;
            const std::size_t at = text.size() - 1;
            if (text[at] < '~')
                ++text[at];
            else
                text += 'a';
        } else {
            for (int k = between(0, 3); k > 0; --k)
                text += char(between(0, 3) == 0 ? 0x80 + between(0, 3) : 'a' + between(0, 3));
        }
        last = text;
        texts.push_back(text);
    }
    return texts;
}

} // namespace

class tst_ByteIndex : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsAMapDoes_data();
    void numbersAsAMapDoes();
};

void tst_ByteIndex::numbersAsAMapDoes_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 500; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// The numbers are those of first appearance, as a map gives them, whether a text came after all
// before it and was taken without a look-up or not.
void tst_ByteIndex::numbersAsAMapDoes()
{
    QFETCH(quint32, seed);
    ByteIndex index;
    std::map<std::string, int> expected;
    for (const std::string &text : randomTexts(seed)) {
        const int number = expected.emplace(text, int(expected.size())).first->second;
        const int found = index.numberOf(text);
        QCOMPARE(found, number);
        QCOMPARE(index.bytesOf(found), std::string_view(text));
    }
    QCOMPARE(index.size(), int(expected.size()));
}

QTEST_GUILESS_MAIN(tst_ByteIndex)
#include "tst_byteindex.moc"
