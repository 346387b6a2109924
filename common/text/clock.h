#pragma once

#include <QDateTime>

// The local wall clock. Tests pass a subclass that returns chosen moments.
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const;
};
