#pragma once

#include "strategies/graphsorter.h"

// Puts the first layer in the middle and each following one on the side that is lighter so far.
class WeightedGraphSorter : public GraphSorter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit WeightedGraphSorter(QObject *parent = nullptr);

    QString name() const override;
    void arrange(DataSet &data) override;
};
