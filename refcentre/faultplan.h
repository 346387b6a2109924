#pragma once

#include "script.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <mutex>
#include <optional>

// One misbehaviour the centre can be told to show, for tests.
struct Fault
{
    enum class Kind
    {
        Delay,     // wait ms milliseconds, then answer as usual
        Drop,      // close the connection without a reply
        Http500,   // an HTTP 500 error page in HTML
        Fail,      // the reply "-1" and reason
        Refuse,    // the reply "0" and reason
        Garbage,   // bytes that are no centre reply
        HugeCount, // a look-up reply whose count is claimedCount, entries as usual
        Trickle,   // the usual answer and effect, the body sent one byte every ms milliseconds
        DropAfterEffect, // the usual effect, then the connection closed without a reply
        NonNumeric,      // a well-formed reply whose first field is text, not a number
        Oversize,        // a reply body of bytes bytes, streamed
        Empty,           // HTTP 200 with an empty body
    };
    static constexpr int kAlways = -1;

    Kind kind = Kind::Fail;
    int ms = 0;
    QString reason;
    qint64 claimedCount = 0;
    QString text;      // the first field of a NonNumeric reply
    qint64 bytes = 0;  // the body size of an Oversize reply
    int remaining = 1; // requests still to meet this fault, or kAlways
};

QString faultKindName(Fault::Kind kind);

// Faults queued per script. A request of a script meets the first fault in its queue, which
// leaves the queue when its count is used up; a fault that holds always stays first.
//
// The plan is JSON: an object whose keys are script names and whose values are arrays of
// faults, each an object with "kind" ("delay", "drop", "http500", "fail", "refuse",
// "garbage", "hugeCount", "trickle", "dropAfterEffect", "nonNumeric", "oversize", "empty"),
// "count" (a
// positive number of requests, or "always"; default 1) and the kind's own member: "ms" for
// delay (required, 0 to 600000) and trickle (required, 1 to 600000), "reason" for refuse
// (required) and fail (optional), "claimed" for hugeCount (optional, default 99999; look-ups
// only), "text" for nonNumeric (optional, default "ERROR"; no control characters, not an
// integer), "bytes" for oversize (optional, default 20 MiB, 3 to 1 GiB).
class FaultPlan
{
public:
    // Replaces the plan; on error the plan stays as it was and error says why.
    bool load(const QByteArray &json, QString &error);
    void clear();
    // The fault the next request of the script meets, counted as met.
    std::optional<Fault> take(Script script);

private:
    std::mutex m_mutex;
    std::map<Script, QList<Fault>> m_queues;
};
