#pragma once

#include "centreprocess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <optional>

// The ways the centre can answer the self-test's look-up and the verdict each must get, shared
// by the data tables of the library, window and command-line tests.
namespace CentreVerdicts {

// The deadline the tests give the look-up; the slow centre answers later than that.
inline constexpr std::chrono::seconds Deadline{1};

// Adds the columns faults (the centre's fault plan), closedPort (the library names a port
// nobody listens on), answer (a pattern the whole 中心应答 line matches) and normal, and one
// row per case.
void addRows();

struct Case
{
    QByteArray faults = "{}";
    bool closedPort = false;
    QRegularExpression answer;
    bool normal = false;
};

// The current row of a table made by addRows().
Case fetch();

// Puts the case's fault plan in force, makes the centre forget earlier requests and returns
// the centre address the library should name; "" when the centre refused either.
QString prepare(const CentreProcess &centre, const Case &row);

// The requests the centre received since it last forgot them; nothing when it did not say.
std::optional<QJsonArray> requestsReceived(const CentreProcess &centre);

// Whether the centre received what the case expects: the look-up (certsearch of an empty
// card) exactly once, or nothing when the library names a closed port.
bool receivedAsExpected(const CentreProcess &centre, const Case &row);

} // namespace CentreVerdicts
