#pragma once

#include "strategies/inamedobject.h"

#include <QObject>

struct DataSet;

// Orders drawOrder: a pre-sort by the chosen attribute, then the strategy's rearrangement.
class GraphSorter : public QObject, public INamedObject
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit GraphSorter(QObject *parent = nullptr);

    void sort(DataSet &data, int attribute);
    virtual void arrange(DataSet &data) = 0;
};
