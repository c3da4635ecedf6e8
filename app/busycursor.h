#pragma once

#include <QtGlobal>

// Shows the busy cursor over the whole application for as long as it lives, so that no way out
// of a long task leaves it behind. Guards nest.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();

private:
    Q_DISABLE_COPY(BusyCursor)
};
