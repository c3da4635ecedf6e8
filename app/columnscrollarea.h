#pragma once

#include <QScrollArea>

// Scrolls a column of controls that is taller than the window. It asks for the column's full
// size and is always as wide as the column, widened by the scroll bar while one shows, so the
// column is never squeezed.
class ColumnScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ColumnScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int columnWidth() const;
};
