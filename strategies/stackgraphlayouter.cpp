/*
 * Sets the baseline to data.count zeros, so the bottom layer's values are also its upper edge.
 */
#include "strategies/stackgraphlayouter.h"

#include "model/dataset.h"

StackGraphLayouter::StackGraphLayouter(QObject *parent)
    : GraphLayouter(parent)
{ }

QString StackGraphLayouter::name() const
{
    return QStringLiteral("Stacked");
}

void StackGraphLayouter::computeBaseline(DataSet &data, QVector<double> &baseline)
{
    baseline.fill(0.0, data.count);
}
