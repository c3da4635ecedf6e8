#include "model/recordsplitter.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace {

// A first line of the bytes given, long enough to span several words and end within one,
// followed by a line whose candidates must not count.
std::string randomLines(quint32 seed, const std::string &bytes)
{
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string text;
    for (int k = between(0, 60); k > 0; --k)
        text += bytes[std::size_t(between(0, int(bytes.size()) - 1))];
    if (between(0, 1) == 0)
        text += between(0, 1) == 0 ? "\n;;;;\t\t\t\t,,,," : "\r\n;;;;";
    return text;
}

// The candidate counted most often in the first line, by a count of each, ties to the earlier.
char mostFrequent(const std::string &text)
{
    const std::string line = text.substr(0, text.find('\n'));
    char best = '\0';
    long bestCount = 0;
    for (const char candidate : {',', ';', '\t'}) {
        const long count = long(std::count(line.begin(), line.end(), candidate));
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

// Bytes as a row name shows them, the tab spelled out.
QByteArray plainName(QByteArray bytes)
{
    return bytes.replace('\t', "<tab>");
}

} // namespace

class tst_RecordSplitter : public QObject
{
    Q_OBJECT

private slots:
    void findsTheDelimiter_data();
    void findsTheDelimiter();
    void countsEveryCandidateOfAnUnquotedLine_data();
    void countsEveryCandidateOfAnUnquotedLine();
};

void tst_RecordSplitter::findsTheDelimiter_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("delimiter");
    QTest::newRow("commas") << QByteArray("time,a,b\n1,2,3\n") << ',';
    QTest::newRow("semicolons past a word") << QByteArray("time;alpha;beta;gamma,x\n") << ';';
    QTest::newRow("tabs") << QByteArray("time\talpha\tbeta\n") << '\t';
    QTest::newRow("tie to the comma") << QByteArray("a;b,c") << ',';
    QTest::newRow("tie to the semicolon") << QByteArray("a\tb;c") << ';';
    QTest::newRow("none") << QByteArray("just one column\n,,,,") << '\0';
    QTest::newRow("only the first line") << QByteArray("a,b\n;;;;;;;;;") << ',';
    QTest::newRow("crlf") << QByteArray("a;b;c\r\n,,,,,,") << ';';
    QTest::newRow("quoted candidates do not count") << QByteArray("\"a,b,c,d\";x;y\n") << ';';
    QTest::newRow("a quoted line break") << QByteArray("\"a\n,,,,\";b\n") << ';';
}

void tst_RecordSplitter::findsTheDelimiter()
{
    QFETCH(QByteArray, text);
    QFETCH(char, delimiter);
    QCOMPARE(RecordSplitter::delimiterOf(
                     std::string_view(text.constData(), std::size_t(text.size()))),
             delimiter);
}

void tst_RecordSplitter::countsEveryCandidateOfAnUnquotedLine_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QByteArray>("bytes");
    // Letters, blanks and candidates; then lines with one candidate or none, and lines that hold
    // every candidate but one.
    const QList<QByteArray> alphabets {"ab ,;\t\xC3\xA9", "ab ,\xC3\xA9", "ab ;", "ab\t", "ab ",
                                       "ab;\t",           "ab,\t",        "ab,;"};
    for (const QByteArray &bytes : alphabets) {
        for (quint32 seed = 1; seed <= 500; ++seed) {
            if (bytes == alphabets.first())
                QTest::addRow("seed %u", seed) << seed << bytes;
            else
                QTest::addRow("%s, seed %u", plainName(bytes).constData(), seed) << seed << bytes;
        }
    }
}

// Counted eight bytes at a time, or searched for where fewer than two candidates occur, the
// delimiter is the one a count byte by byte finds.
void tst_RecordSplitter::countsEveryCandidateOfAnUnquotedLine()
{
    QFETCH(quint32, seed);
    QFETCH(QByteArray, bytes);
    const std::string text = randomLines(seed, bytes.toStdString());
    QCOMPARE(RecordSplitter::delimiterOf(text), mostFrequent(text));
}

QTEST_GUILESS_MAIN(tst_RecordSplitter)
#include "tst_recordsplitter.moc"
