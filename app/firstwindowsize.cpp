#include "app/firstwindowsize.h"

#include <QSize>

QSize firstWindowSize(const QSize &formSize, const QSize &sizeHint, const QSize &available)
{
    const QSize fitted = formSize.expandedTo(sizeHint).boundedTo(available);
    // On a large screen the form's size leaves the graph small and its labels a few pixels tall.
    const QSize large(available.width() * 4 / 5, available.height() * 4 / 5);
    return large.width() > fitted.width() && large.height() > fitted.height() ? large : fitted;
}
