#pragma once

#include "strategies/graphsorter.h"

// Stacks the layers in pre-sorted order, the first at the bottom.
class OnTopGraphSorter : public GraphSorter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit OnTopGraphSorter(QObject *parent = nullptr);

    QString name() const override;
    void arrange(DataSet &data) override;
};
