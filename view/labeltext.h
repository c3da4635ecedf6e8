#pragma once

#include <QString>

// A layer name shortened to what fits a label: at most 15 characters, a longer name keeping its
// first 12 followed by "...".
inline QString labelText(const QString &name)
{
    constexpr int maxLength = 15;
    constexpr int keptLength = 12;
    if (name.size() <= maxLength)
        return name;
    return name.left(keptLength) + QStringLiteral("...");
}
