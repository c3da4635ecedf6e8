#pragma once

#include <QString>
#include <QtPlugin>

// How every layout and ordering strategy reports the name shown in the window's lists.
class INamedObject
{
public:
    virtual ~INamedObject() = default;
    virtual QString name() const = 0;
};

#define INamedObject_iid "Corvella.INamedObject"
Q_DECLARE_INTERFACE(INamedObject, INamedObject_iid)
