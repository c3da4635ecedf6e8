#pragma once

#include "strategies/graphsorter.h"

// Puts the first layer in the middle and the following ones alternately below and above it.
class InsideOutGraphSorter : public GraphSorter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit InsideOutGraphSorter(QObject *parent = nullptr);

    QString name() const override;
    void arrange(DataSet &data) override;
};
