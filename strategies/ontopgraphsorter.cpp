/*
 * Leaves drawOrder untouched, so the base class's pre-sort decides the stacking.
 */
#include "strategies/ontopgraphsorter.h"

OnTopGraphSorter::OnTopGraphSorter(QObject *parent)
    : GraphSorter(parent)
{ }

QString OnTopGraphSorter::name() const
{
    return QStringLiteral("OnTop");
}

void OnTopGraphSorter::arrange(DataSet &) { }
