#pragma once

#include <QColor>
#include <QObject>

struct DataSet;

// Gives every layer a colour on the straight RGB line between two colours, placed by one layer
// attribute, with the layer's sum as opacity when two-dimensional colouring is on.
class GraphColorizer : public QObject
{
    Q_OBJECT

public:
    explicit GraphColorizer(QObject *parent = nullptr);

    void setColors(const QColor &begin, const QColor &end);
    void setTwoDColoring(bool on);
    void colorize(DataSet &data, int coloring);

private:
    QColor beginColor;
    QColor endColor;
    bool twoDColoring = false;
};
