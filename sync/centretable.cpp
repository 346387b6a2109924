#include "centretable.h"

#include "common/text/textvalue.h"

#include <QStringView>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the text before the first separator off the front of rest, as GetToken does, without
// copying the remainder.
QStringView takeToken(QStringView &rest, QChar separator)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0) {
        const QStringView whole = rest;
        rest = {};
        return whole;
    }
    const QStringView token = rest.first(at);
    rest = rest.sliced(at + 1);
    return token;
}

QStringList entryFields(QStringView entry, int fields)
{
    QStringList cells(fields);
    for (int index = 0; !entry.isEmpty(); ++index) {
        const QStringView cell = takeToken(entry, US);
        if (index < fields)
            cells[index] = cell.toString();
    }
    return cells;
}

} // namespace

qint64 announcedCount(const QString &reply)
{
    QStringView rest(reply);
    const double count = std::nearbyint(leadingNumber(takeToken(rest, US).toString()));
    if (!std::isfinite(count) || count <= 0)
        return 0;
    return count > 9e18 ? std::numeric_limits<qint64>::max() : qint64(count);
}

CentreLoanTable splitCentreReply(const QString &reply, int fields, const QString &localId,
                                 const std::function<void()> &yield)
{
    const qint64 announced = announcedCount(reply);
    QStringView rest(reply);
    takeToken(rest, US);
    takeToken(rest, US);

    // Rows are kept as they come, so an announced count far beyond the entries sent costs
    // nothing.
    CentreLoanTable kept;
    while (!rest.isEmpty()) {
        if (yield)
            yield();
        const QStringList entry = entryFields(takeToken(rest, RS), fields);
        if (kept.size() < announced && entry.value(2) == localId)
            kept.append(entry);
    }
    return kept;
}
