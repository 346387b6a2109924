#pragma once

#include "common/text/clock.h"

// A clock that stays where the test puts it.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime moment = QDateTime(QDate(2017, 3, 5), QTime(9, 30, 15)))
        : moment(std::move(moment))
    {}
    QDateTime now() const override { return moment; }

    QDateTime moment;
};
