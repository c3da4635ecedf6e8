#pragma once

class QSize;

// The window's size when it first opens on a screen whose available area is `available`: the
// form's size grown to its size hint (the whole control column), as far as the screen allows;
// but where 80 % of the available area, rounded down, is larger than that both ways, that 80 %.
QSize firstWindowSize(const QSize &formSize, const QSize &sizeHint, const QSize &available);
