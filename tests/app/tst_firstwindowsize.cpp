/*
 * Checks firstWindowSize() against a table of form size, size hint, available screen area and
 * expected result. The rows expect 80 % of the screen where that exceeds both the form and the
 * hint in width and height, and otherwise the larger of form and hint, cut to the screen. The
 * function takes plain sizes, so the test runs without an application object or a real screen.
 */
#include "app/firstwindowsize.h"

#include <QSize>
#include <QtTest>

// The size the window first opens at, as a function of the screen's available area.
class tst_FirstWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void sizeForScreen_data();
    void sizeForScreen();
};

void tst_FirstWindowSize::sizeForScreen_data()
{
    QTest::addColumn<QSize>("formSize");
    QTest::addColumn<QSize>("sizeHint");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");

    // The form is 923 x 689; the whole control column asks for 848 pixels in height.
    const QSize form(923, 689);
    const QSize column(923, 848);
    QTest::newRow("1920 x 1080 without a panel: 80 %")
            << form << column << QSize(1920, 1080) << QSize(1536, 864);
    QTest::newRow("2560 x 1440 with a panel: 80 %")
            << form << column << QSize(2560, 1400) << QSize(2048, 1120);
    // 1999 * 0.8 = 1599.2 and 1099 * 0.8 = 879.2 lose their fractions.
    QTest::newRow("odd sizes: 80 % rounded down")
            << form << column << QSize(1999, 1099) << QSize(1599, 879);
    // 1040 * 0.8 = 832 is below 848, although the width of 1536 would do.
    QTest::newRow("1920 x 1080 with a panel: 80 % is lower than the column, size as before")
            << form << column << QSize(1920, 1040) << QSize(923, 848);
    QTest::newRow("80 % exactly as high as the column: as before")
            << form << column << QSize(1500, 1060) << QSize(923, 848);
    // 1154 * 0.8 = 923.2 rounds down to 923, which is not wider than the form.
    QTest::newRow("80 % exactly as wide as the form: as before")
            << form << column << QSize(1154, 1200) << QSize(923, 848);
    // 1062 * 0.8 = 849.6; a height of 1061 would still give 848.
    QTest::newRow("80 % one pixel wider and higher: 80 %")
            << form << column << QSize(1155, 1062) << QSize(924, 849);
    QTest::newRow("1366 x 768 laptop: as before, bounded by the screen")
            << form << column << QSize(1366, 740) << QSize(923, 740);
    QTest::newRow("a screen smaller than the form: the whole screen")
            << form << column << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("a hint smaller than the form: the form's size")
            << form << QSize(500, 400) << QSize(1000, 800) << QSize(923, 689);
}

void tst_FirstWindowSize::sizeForScreen()
{
    QFETCH(QSize, formSize);
    QFETCH(QSize, sizeHint);
    QFETCH(QSize, available);
    QFETCH(QSize, expected);

    QCOMPARE(firstWindowSize(formSize, sizeHint, available), expected);
}

QTEST_APPLESS_MAIN(tst_FirstWindowSize)
#include "tst_firstwindowsize.moc"
