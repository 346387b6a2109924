/*
 * Parses a JSON fault plan into per-script queues of Fault values and hands them out one request
 * at a time. parsePlan walks each script key, and readFault checks each entry's members against
 * the set its kind allows. readCount and readOwnMember then fill in the count and the kind's own
 * value; the first error stops parsing and is prefixed with the script key. load swaps in the new
 * queues only after the whole plan has parsed. It does so under the mutex that take and clear also
 * hold, so a request never sees a half-loaded plan.
 */
#include "faultplan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

using Queues = std::map<Script, QList<Fault>>;

// Upper bound for delay and trickle waits: ten minutes.
constexpr int kMaxWaitMs = 600000;
constexpr qint64 kDefaultClaimedCount = 99999;
// 20 MiB, that is 20 shifted left by 20 bits.
constexpr qint64 kDefaultOversizeBytes = qint64(20) << 20;
// "1", US and GS at the least; at most 1 GiB.
constexpr qint64 kMinOversizeBytes = 3;
constexpr qint64 kMaxOversizeBytes = qint64(1) << 30;
const QString kDefaultFailReason = u"中心服务暂时不可用"_s;
const QString kDefaultNonNumericText = u"ERROR"_s;

// One table drives both directions of the name mapping, so a kind added here gets its JSON name
// and its faultKindName together; the array size must equal the number of entries.
const std::array<std::pair<Fault::Kind, QStringView>, 12> kKindNames = {{
    {Fault::Kind::Delay, u"delay"},
    {Fault::Kind::Drop, u"drop"},
    {Fault::Kind::Http500, u"http500"},
    {Fault::Kind::Fail, u"fail"},
    {Fault::Kind::Refuse, u"refuse"},
    {Fault::Kind::Garbage, u"garbage"},
    {Fault::Kind::HugeCount, u"hugeCount"},
    {Fault::Kind::Trickle, u"trickle"},
    {Fault::Kind::DropAfterEffect, u"dropAfterEffect"},
    {Fault::Kind::NonNumeric, u"nonNumeric"},
    {Fault::Kind::Oversize, u"oversize"},
    {Fault::Kind::Empty, u"empty"},
}};

std::optional<Fault::Kind> kindFromName(const QString &name)
{
    for (const auto &[kind, candidate] : kKindNames) {
        if (candidate == name)
            return kind;
    }
    return std::nullopt;
}

// The member each kind takes besides "kind" and "count".
QString ownMember(Fault::Kind kind)
{
    // Kinds that take nothing else (drop, http500, garbage, dropAfterEffect, empty) give an empty
    // name, which readFault then leaves out of the allowed members.
    switch (kind) {
    case Fault::Kind::Delay:
    case Fault::Kind::Trickle:
        return u"ms"_s;
    case Fault::Kind::NonNumeric:
        return u"text"_s;
    case Fault::Kind::Oversize:
        return u"bytes"_s;
    case Fault::Kind::Fail:
    case Fault::Kind::Refuse:
        return u"reason"_s;
    case Fault::Kind::HugeCount:
        return u"claimed"_s;
    default:
        return {};
    }
}

bool readCount(const QJsonValue &value, Fault &fault, QString &error)
{
    // An absent count leaves remaining at its default of 1.
    if (value.isUndefined())
        return true;
    // A value that is not text gives an empty text here and so falls through to the number check.
    if (value.toString() == u"always"_s) {
        fault.remaining = Fault::kAlways;
        return true;
    }
    // toInteger gives 0 for a non-number or a number with a fraction. The range check rejects
    // that, and also counts above the int range.
    const qint64 count = value.toInteger(0);
    if (count < 1 || count > std::numeric_limits<int>::max()) {
        error = u"\"count\" must be a positive integer or \"always\""_s;
        return false;
    }
    fault.remaining = int(count);
    return true;
}

// A text that a reader of the reply could take for a count: an optional sign and digits.
bool looksLikeInteger(const QString &text)
{
    static const QRegularExpression integer(u"^\\s*[-+]?[0-9]+\\s*$"_s);
    return integer.match(text).hasMatch();
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

void readMs(const QJsonValue &value, int least, Fault &fault, QString &error)
{
    // An absent or non-integer ms gives -1, which is below either least, so it is reported.
    const qint64 ms = value.toInteger(-1);
    if (ms < least || ms > kMaxWaitMs) {
        error = u"%1 needs \"ms\" from %2 to %3"_s.arg(faultKindName(fault.kind))
                    .arg(least)
                    .arg(kMaxWaitMs);
    }
    fault.ms = int(ms);
}

bool readOwnMember(const QJsonObject &object, Script script, Fault &fault, QString &error)
{
    const QJsonValue value = object.value(ownMember(fault.kind));
    switch (fault.kind) {
    case Fault::Kind::Delay:
        readMs(value, 0, fault, error);
        break;
    case Fault::Kind::Trickle:
        readMs(value, 1, fault, error);
        break;
    case Fault::Kind::NonNumeric:
        // An absent text takes the default and a value that is not text is reported. A text that
        // parses as an integer, such as " -12 ", is refused so it cannot pass for a count.
        fault.text = value.toString(kDefaultNonNumericText);
        if (!value.isUndefined() && !value.isString())
            error = u"\"text\" must be a text"_s;
        else if (looksLikeInteger(fault.text) || hasControlCharacter(fault.text))
            error = u"\"text\" must be no number and hold no control characters"_s;
        break;
    case Fault::Kind::Oversize:
        // An absent bytes takes 20 MiB; a non-integer gives -1, which is below the minimum.
        fault.bytes = value.isUndefined() ? kDefaultOversizeBytes : value.toInteger(-1);
        if (fault.bytes < kMinOversizeBytes || fault.bytes > kMaxOversizeBytes) {
            error =
                u"\"bytes\" must be from %1 to %2"_s.arg(kMinOversizeBytes).arg(kMaxOversizeBytes);
        }
        break;
    case Fault::Kind::Refuse:
        // Unlike fail, refuse has no default reason: an absent reason or one that is not text is
        // an error.
        fault.reason = value.toString();
        if (!value.isString())
            error = u"refuse needs a \"reason\" text"_s;
        break;
    case Fault::Kind::Fail:
        fault.reason = value.toString(kDefaultFailReason);
        if (!value.isUndefined() && !value.isString())
            error = u"\"reason\" must be a text"_s;
        break;
    case Fault::Kind::HugeCount:
        // An absent claimed takes 99999 and zero is accepted. The script check comes last, so for
        // a script that is not a look-up its message is the one reported.
        fault.claimedCount = value.isUndefined() ? kDefaultClaimedCount : value.toInteger(-1);
        if (fault.claimedCount < 0)
            error = u"\"claimed\" must be a count"_s;
        if (!isLookup(script))
            error = u"hugeCount applies to certsearch and redrsearch only"_s;
        break;
    default:
        break;
    }
    // Each case only sets error, so success means error stayed empty. That needs error empty on
    // entry, which holds because each earlier step returns on its first error.
    return error.isEmpty();
}

std::optional<Fault> readFault(const QJsonValue &value, Script script, QString &error)
{
    const QJsonObject object = value.toObject();
    // toObject of a non-object gives an empty object, whose missing kind fails the look-up; the
    // isObject check also rejects it directly.
    const std::optional<Fault::Kind> kind = kindFromName(object.value(u"kind"_s).toString());
    if (!value.isObject() || !kind) {
        error = u"each fault is an object with a known \"kind\""_s;
        return std::nullopt;
    }
    Fault fault;
    fault.kind = *kind;
    QSet<QString> allowed = {u"kind"_s, u"count"_s};
    if (const QString own = ownMember(*kind); !own.isEmpty())
        allowed.insert(own);
    // A member other than kind, count and the kind's own is refused rather than ignored, so a
    // misspelt member is reported.
    for (const QString &key : object.keys()) {
        if (!allowed.contains(key)) {
            error = u"unexpected member \"%1\" in a %2 fault"_s.arg(key, faultKindName(*kind));
            return std::nullopt;
        }
    }
    if (!readCount(object.value(u"count"_s), fault, error) ||
        !readOwnMember(object, script, fault, error)) {
        return std::nullopt;
    }
    return fault;
}

std::optional<Queues> parsePlan(const QByteArray &json, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        error = u"the plan is not a JSON object: "_s + parseError.errorString();
        return std::nullopt;
    }
    Queues queues;
    const QJsonObject plan = document.object();
    // The plan is parsed into a local map, so a failing entry leaves nothing half-applied.
    for (auto it = plan.begin(); it != plan.end(); ++it) {
        const std::optional<Script> script = scriptFromName(it.key());
        if (!script || !it.value().isArray()) {
            error = u"\"%1\" is no script with an array of faults"_s.arg(it.key());
            return std::nullopt;
        }
        // An empty array adds no queue for the script.
        for (const QJsonValue &entry : it.value().toArray()) {
            const std::optional<Fault> fault = readFault(entry, *script, error);
            if (!fault) {
                error = it.key() + u": "_s + error;
                return std::nullopt;
            }
            queues[*script].append(*fault);
        }
    }
    return queues;
}

} // namespace

QString faultKindName(Fault::Kind kind)
{
    for (const auto &[candidate, name] : kKindNames) {
        if (candidate == kind)
            return name.toString();
    }
    return {};
}

bool FaultPlan::load(const QByteArray &json, QString &error)
{
    // Parsing runs outside the lock and only the swap needs it; on a parse error the old queues
    // stay.
    std::optional<Queues> queues = parsePlan(json, error);
    if (!queues)
        return false;
    std::lock_guard lock(m_mutex);
    m_queues = std::move(*queues);
    return true;
}

void FaultPlan::clear()
{
    std::lock_guard lock(m_mutex);
    m_queues.clear();
}

std::optional<Fault> FaultPlan::take(Script script)
{
    std::lock_guard lock(m_mutex);
    // operator[] creates an empty queue for a script that was never planned, which then yields no
    // fault.
    QList<Fault> &queue = m_queues[script];
    if (queue.isEmpty())
        return std::nullopt;
    // The copy is taken before the decrement, so the caller sees the count as it was. Example:
    // with count 2, the first take returns remaining 2 and leaves 1; the second returns 1, drops
    // it to 0 and removes the fault. kAlways is never decremented, so such a fault stays first and
    // the faults behind it are never reached.
    Fault fault = queue.first();
    if (fault.remaining != Fault::kAlways && --queue.first().remaining == 0)
        queue.removeFirst();
    return fault;
}
