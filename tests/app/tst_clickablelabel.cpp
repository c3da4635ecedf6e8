/*
 * Checks that a clickable label emits clicked() on the press of a mouse button and not again on
 * its release, with one row per button. The label is a child of a window on the stack, which
 * deletes it when the test ends.
 */
#include "app/clickablelabel.h"

#include <QSignalSpy>
#include <QtTest>

class tst_ClickableLabel : public QObject
{
    Q_OBJECT

private slots:
    void pressEmitsReleaseDoesNot_data();
    void pressEmitsReleaseDoesNot();
};

void tst_ClickableLabel::pressEmitsReleaseDoesNot_data()
{
    QTest::addColumn<int>("button");

    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
}

void tst_ClickableLabel::pressEmitsReleaseDoesNot()
{
    QFETCH(int, button);
    const auto mouseButton = static_cast<Qt::MouseButton>(button);

    QWidget window;
    auto *label = new ClickableLabel(&window);
    label->resize(23, 23);
    QCOMPARE(label->parentWidget(), &window);
    QSignalSpy clicked(label, &ClickableLabel::clicked);

    QTest::mousePress(label, mouseButton);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(label, mouseButton);
    QCOMPARE(clicked.count(), 1);
    // A second press must count again, so the label may not fall silent after its first signal.
    QTest::mousePress(label, mouseButton);
    QCOMPARE(clicked.count(), 2);
}

QTEST_MAIN(tst_ClickableLabel)
#include "tst_clickablelabel.moc"
