#pragma once

#include "strategies/graphlayouter.h"

// Places the baseline where the squared slopes of all edges of the stack are smallest.
class MinWiggleGraphLayouter : public GraphLayouter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit MinWiggleGraphLayouter(QObject *parent = nullptr);

    QString name() const override;
    void computeBaseline(DataSet &data, QVector<double> &baseline) override;
};
