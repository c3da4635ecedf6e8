#pragma once

#include "strategies/graphlayouter.h"

// Centres the stack on the zero line.
class ThemeRiverGraphLayouter : public GraphLayouter
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit ThemeRiverGraphLayouter(QObject *parent = nullptr);

    QString name() const override;
    void computeBaseline(DataSet &data, QVector<double> &baseline) override;
};
