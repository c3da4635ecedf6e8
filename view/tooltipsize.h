#pragma once

class QString;

// The height in pixels of the tool tip that QToolTip shows for a plain text: its label in the
// tool-tip font with the margins QToolTip gives it.
int toolTipHeight(const QString &text);

// The most lines of plain text a tool tip can show within the given height.
int toolTipLinesWithin(int height);
