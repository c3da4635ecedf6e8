#pragma once

#include "strategies/graphlayouter.h"

// Lets the baseline drift so that thick layers change their slope as little as possible.
class StreamGraphLayouter : public GraphLayouter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit StreamGraphLayouter(QObject *parent = nullptr);

    QString name() const override;
    void computeBaseline(DataSet &data, QVector<double> &baseline) override;
};
