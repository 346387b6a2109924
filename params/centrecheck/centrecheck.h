#pragma once

#include "common/libcontext.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// A self-test of the centre parameters for the administrator: is the centre address an http
// or https address, does the centre answer a harmless look-up, and does any reader hold the
// universal-card reader type. Information only; it repairs nothing.
struct CentreCheck
{
    enum class Answer
    {
        NotAsked, // the address is not one to ask
        Answered,
        NoAnswer
    };

    QString address; // the centre address as cardsync uses it
    bool addressWellFormed = false;
    Answer answer = Answer::NotAsked;
    QString noAnswerReason;
    QString readerTypeText;         // parameter 29 as stored, trimmed
    QString readerTypeCode;         // "05"; "" when the type is empty or not a number
    std::optional<int> readerCount; // readers of that type; none when not counted
    QString readerCountError;       // why the count failed

    // One line per check, as the window and the command line show them.
    QStringList lines() const;
};

// Whether the text is an http or https address with a host, an optional port and path, and
// nothing else (no blanks, user, query or fragment).
bool isCentreAddress(const QString &address);

// Runs the three checks on the loaded parameters. The look-up (GetGeneral of an empty card)
// waits at most timeout. gSQL and gErr are left as they were found.
CentreCheck checkCentre(LibContext &lib,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
