#pragma once

#include "common/report/libcontext.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// A self-test of the centre parameters for the administrator: is the centre address an http
// or https address, does any reader hold the universal-card reader type, and, only when asked
// for, does the centre answer a harmless look-up. Information only; it repairs nothing.

// What the centre made of the look-up.
struct CentreAnswer
{
    enum class Verdict
    {
        NotAsked, // nothing sent
        Normal,   // an HTTP 200 reply whose first field is a number other than -1
        Abnormal  // anything else, or an address that cannot be asked; reason says what
    };

    Verdict verdict = Verdict::NotAsked;
    QString reason;
};

struct CentreCheck
{
    QString address; // the centre address as cardsync uses it
    bool addressWellFormed = false;
    CentreAnswer answer;
    QString readerTypeText;         // parameter 29 as stored, trimmed
    QString readerTypeCode;         // "05"; "" when the type is empty or not a number
    std::optional<int> readerCount; // readers of that type; none when not counted
    QString readerCountError;       // why the count failed

    // One line per check, as the window and the command line show them.
    QString addressLine() const;
    QString answerLine() const;
    QString readerLine() const;
    QStringList lines() const;
};

// How long the centre may take to answer the self-test.
inline constexpr std::chrono::milliseconds CentreCheckDeadline{10'000};

// Whether the text is an http or https address with a host, an optional port and path, and
// nothing else (no blanks, user, query or fragment).
bool isCentreAddress(const QString &address);

// The checks in the library on the loaded parameters: the form of the centre address and the
// count of card readers. Sends nothing to the centre. gSQL and gErr are left as they were.
CentreCheck checkCentreParameters(LibContext &lib);

// Asks the centre of the loaded parameters whether it knows an empty card (certsearch) and
// judges the reply. Nothing is sent when the address is empty or not an http(s) address.
// keepWaiting is called every few tens of milliseconds while the request waits; returning
// false abandons it.
CentreAnswer askCentre(LibContext &lib, std::chrono::milliseconds deadline = CentreCheckDeadline,
                       std::function<bool()> keepWaiting = {});
