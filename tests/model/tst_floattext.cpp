/*
 * Holds readFloat to the answers of QLocale::c().toFloat on random texts. Each data row carries a
 * generator function, which the test calls 20000 times on one seeded random source, comparing
 * whether the text reads as a number and then the bits of the value. The generators lean towards
 * places where two readers may part: midpoints between floats, both ends of the range, long
 * exponents and bytes next to the digits. They draw from the source by reference, so the same
 * build meets the same texts on each run.
 */
#include "model/floattext.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using Generator = std::function<QByteArray(std::mt19937 &)>;

// The bit pattern tells -0.0 from 0.0, which == would take as equal.
quint32 bits(float value)
{
    quint32 result = 0;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

QByteArray printed(double value, int precision)
{
    return QByteArray::number(value, 'g', precision);
}

int between(std::mt19937 &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// The list must not be empty, or the upper bound would be -1. An entry listed twice is drawn twice
// as often, like the empty sign in anyNumber.
QByteArray pick(std::mt19937 &random, const QList<QByteArray> &choices)
{
    return choices.at(between(random, 0, choices.size() - 1));
}

QByteArray digitString(std::mt19937 &random, int length)
{
    QByteArray digits;
    for (int i = 0; i < length; ++i)
        digits += char('0' + between(random, 0, 9));
    return digits;
}

// A finite positive float anywhere in the range, denormals included.
float anyFloat(std::mt19937 &random)
{
    // These patterns run from the smallest denormal to FLT_MAX; zero, infinity and NaN lie
    // outside. Drawing the pattern instead of the value reaches tiny floats as readily as large
    // ones.
    const quint32 pattern = std::uniform_int_distribution<quint32>(1, 0x7F7FFFFF)(random);
    float value = 0.0f;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

// Exactly between two neighbouring floats, or a last digit away from that, where rounding
// straight to float and rounding through double part ways.
QByteArray nearMidpoint(std::mt19937 &random)
{
    const float low = anyFloat(random);
    // The double holds the midpoint exactly, since the sum of two neighbouring floats needs no
    // more than 25 significant bits.
    const double middle = (double(low) + double(std::nextafter(low, FLT_MAX))) / 2.0;
    QByteArray text = printed(middle, between(random, 17, 30));
    const int e = text.indexOf('e');
    // The last digit of the mantissa stands before the "e", or at the end of the text if there is
    // no exponent.
    const int last = (e < 0 ? text.size() : e) - 1;
    // A 0 or 9 is left alone, so that the step changes one digit and needs no carry.
    if (between(random, 0, 2) > 0 && text.at(last) > '0' && text.at(last) < '9')
        text[last] = char(text.at(last) + (between(random, 0, 1) ? 1 : -1));
    return text;
}

QByteArray nearLargest(std::mt19937 &random)
{
    // The factor strays from 1 by up to 2e-7, while half a float step at this size is about 3e-8
    // of the value, so texts fall on both sides of the point where rounding leaves the finite
    // range.
    const double scaled = double(FLT_MAX) * (1.0 + between(random, -2000, 2000) * 1e-10);
    return (between(random, 0, 1) ? "-" : "") + printed(scaled, between(random, 6, 20));
}

QByteArray nearSmallest(std::mt19937 &random)
{
    // From zero to four times the smallest denormal, in hundredths of it. A draw of 50 gives half
    // of it, where rounding turns from zero to the denormal.
    const double scaled = std::ldexp(1.0, -149) * between(random, 0, 400) / 100.0;
    return printed(scaled, between(random, 1, 20));
}

QByteArray anyNumber(std::mt19937 &random)
{
    // Each part may come out empty, so "." and "e+7" turn up among the numbers.
    QByteArray text = pick(random, {"", "", "+", "-"});
    text += digitString(random, between(random, 0, 25));
    if (between(random, 0, 1))
        text += '.' + digitString(random, between(random, 0, 25));
    if (between(random, 0, 1)) {
        text += pick(random, {"e", "E"}) + pick(random, {"", "+", "-"});
        text += QByteArray::number(between(random, 0, 400));
    }
    return text;
}

QByteArray surrounded(std::mt19937 &random)
{
    const QList<QByteArray> blanks {"", " ", "\t", "\r", "\v\f", "  \t "};
    return pick(random, blanks) + anyNumber(random) + pick(random, blanks);
}

QByteArray oddExponent(std::mt19937 &random)
{
    // Zeros in front lengthen the exponent without changing it: "1", "e-", three zeros and "45"
    // make "1e-00045". The last choice is too large for a 32-bit integer.
    return pick(random, {"1", "0", "9.5", "-0.0", ".1"}) + pick(random, {"e", "E", "e+", "e-"})
            + QByteArray(between(random, 0, 25), '0')
            + pick(random, {"", "5", "38", "39", "45", "46", "308", "309", "99999999999999999"});
}

// Up to sixteen digits, read eight at a time, some with a byte next to the digits in ASCII or one
// that carries when added to.
QByteArray plainDigits(std::mt19937 &random)
{
    QByteArray text = digitString(random, between(random, 1, 16));
    if (between(random, 0, 1))
        text[between(random, 0, text.size() - 1)]
                = pick(random, {"/", ":", "\xFA", "\xFF", "+", " "})[0];
    return text;
}

QByteArray anyCharacters(std::mt19937 &random)
{
    static const QByteArray alphabet = "0123456789+-.eE \t\rxXaAnNiIfFtTyY_%";
    QByteArray text;
    for (int length = between(random, 0, 12); length > 0; --length)
        text += alphabet.at(between(random, 0, alphabet.size() - 1));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Generator)

class TestFloatText : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQLocale_data();
    void readsAsQLocale();
};

void TestFloatText::readsAsQLocale_data()
{
    QTest::addColumn<Generator>("generate");

    QTest::newRow("near the midpoints between floats") << Generator(nearMidpoint);
    QTest::newRow("near the largest float") << Generator(nearLargest);
    QTest::newRow("near the smallest denormal") << Generator(nearSmallest);
    QTest::newRow("numbers of many shapes") << Generator(anyNumber);
    QTest::newRow("white space around numbers") << Generator(surrounded);
    QTest::newRow("long and large exponents") << Generator(oddExponent);
    QTest::newRow("plain digits") << Generator(plainDigits);
    QTest::newRow("random characters") << Generator(anyCharacters);
    QTest::newRow("words and symbols") << Generator([](std::mt19937 &random) {
        return pick(random, {"inf",  "-inf", "+INF",  "Infinity", "nan",    "-NaN",
                             "+nan", "0x10", "1.5.2", "--1",      "+-1",    "- 1",
                             "1e",   "1e+",  ".",     "+.",       "-.e1",   ".e1",
                             "0.e1", "5.",   ".5",    "00.5",     "1e-60",  "1e39",
                             "",     " ",    "1 2",   "12abc",    "\t-0\r", "0e999999999999",
                             "1%"});
    });
}

void TestFloatText::readsAsQLocale()
{
    QFETCH(Generator, generate);

    std::mt19937 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = generate(random);
        bool ok = false;
        // Latin-1 turns each byte into one character, so a byte such as 0xFA stays a single wrong
        // character and cannot join its neighbours.
        const float expected = QLocale::c().toFloat(QString::fromLatin1(text), &ok);
        // QLocale accepts "inf" and "nan", which readFloat must refuse.
        const bool readable = ok && std::isfinite(expected);

        // The preset value shows whether readFloat leaves its output untouched when it returns
        // false.
        float value = 12345.0f;
        const bool read = readFloat(text.constData(), text.constData() + text.size(), value);
        QVERIFY2(read == readable, text.constData());
        QVERIFY2(read || value == 12345.0f, text.constData());
        if (read)
            QVERIFY2(bits(value) == bits(expected), text.constData());
    }
}

QTEST_GUILESS_MAIN(TestFloatText)
#include "tst_floattext.moc"
