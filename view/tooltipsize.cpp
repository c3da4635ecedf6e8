#include "view/tooltipsize.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

QString linesOf(int count)
{
    QString text(std::max(0, 2 * count - 1), QLatin1Char('\n'));
    for (int i = 0; i < text.size(); i += 2)
        text[i] = QLatin1Char('M');
    return text;
}

} // namespace

int toolTipHeight(const QString &text)
{
    // A label set up as QToolTip sets up its own: its size hint is the tip's size but for one
    // pixel more below for fonts of descent 2 and ascent 11 or more.
    QLabel label;
    label.setFont(QToolTip::font());
    label.setMargin(
            1 + label.style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, &label));
    label.setFrameStyle(QFrame::NoFrame);
    label.setAlignment(Qt::AlignLeft);
    label.setIndent(1);
    label.setText(text);
    const QFontMetrics metrics(label.font());
    const int extra = metrics.descent() == 2 && metrics.ascent() >= 11 ? 1 : 0;
    return label.sizeHint().height() + extra;
}

int toolTipLinesWithin(int height)
{
    // Each line adds the same height, so an estimate from one and two lines is at most a line or
    // two off; the loops settle it with the heights themselves.
    const int oneLine = toolTipHeight(linesOf(1));
    const int perLine = std::max(1, toolTipHeight(linesOf(2)) - oneLine);
    int lines = std::max(0, (height - oneLine) / perLine + 1);
    while (lines > 0 && toolTipHeight(linesOf(lines)) > height)
        --lines;
    while (toolTipHeight(linesOf(lines + 1)) <= height)
        ++lines;
    return lines;
}
