/*
 * Puts the baseline at minus half of a column's total: values 2 and 4 give -3, so the top lies at
 * 3.
 */
#include "strategies/themerivergraphlayouter.h"

#include "model/dataset.h"

ThemeRiverGraphLayouter::ThemeRiverGraphLayouter(QObject *parent)
    : GraphLayouter(parent)
{ }

QString ThemeRiverGraphLayouter::name() const
{
    return QStringLiteral("ThemeRiver");
}

void ThemeRiverGraphLayouter::computeBaseline(DataSet &data, QVector<double> &baseline)
{
    baseline.fill(0.0, data.count);
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        // value() gives 0 past the end of a shorter layer.
        for (int t = 0; t < baseline.size(); ++t)
            baseline[t] -= double(layer->values.value(t)) * 0.5;
    }
}
