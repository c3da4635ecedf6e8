#pragma once

#include "strategies/graphlayouter.h"

// Stacks the layers on the zero line.
class StackGraphLayouter : public GraphLayouter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit StackGraphLayouter(QObject *parent = nullptr);

    QString name() const override;
    void computeBaseline(DataSet &data, QVector<double> &baseline) override;
};
