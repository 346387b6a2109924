#pragma once

#include "common/report/libcontext.h"
#include "runstatements.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The readers a run could not bring up to date, kept in the upload-error table lt_up_error
// under an error kind of our own, so that the next run looks at them again.
//
// A reader's row holds ERROR_ID "CS", ERROR_STRING "<characters of the card>:<card> <reason>"
// (for example "6:E00012 获取中心读者借阅信息失败：HTTP 500") and ERROR_DATE the date given when
// it was put on the list. The length before the card gives the card back exactly, whatever it
// holds; the text stays readable for a librarian looking at the table. ERROR_STRING is kept
// within 2000 UTF-8 bytes (Oracle's varchar2(2000) counted in bytes) by shortening the reason,
// ERROR_DATE within 18 characters and 18 bytes.
//
// Every statement keeps its Oracle text in gSQL and runs through the database layer; a failure
// leaves gErr filled and shows nothing. Rows of other kinds, written by the library's other
// programs, are never read nor changed.
class RetryList
{
public:
    static const QString ErrorKind; // "CS"

    explicit RetryList(LibContext &lib);

    // Whether the table exists (a one-row probe); false also when the probe fails otherwise.
    bool available();
    // The card numbers on the list, oldest first (by ERROR_DATE), each once; rows of our kind
    // whose text does not read as ours are skipped. Nothing when the select fails.
    std::optional<QStringList> cards();
    // Puts the card on the list with its reason and date, replacing its earlier row, in one
    // transaction (or in the caller's when one is open). Control characters leave the reason
    // and the date, a broken UTF-16 sequence there becomes U+FFFD. Refuses an empty card, one
    // with a NUL or a broken UTF-16 sequence, and one too long for the table.
    bool add(const QString &card, const QString &reason, const QString &date);
    // Takes the card off the list (no error when it is not there). Refuses the cards add
    // refuses.
    bool remove(const QString &card);
    // The number of cards on the list (as cards() gives them), or -1 when it cannot be read.
    int size();

private:
    // The start of the card's ERROR_STRING, "<characters>:<card> "; nullopt with gErr filled
    // (naming proc) when the card cannot be kept in the table.
    std::optional<QString> keyOf(const QString &card, const QString &proc);
    // Runs one statement, kept in gSQL.
    bool execute(const QString &sql);

    LibContext &lib;
};

// The retry list's part in a run: the readers on the list that the run looks at besides its
// own selection.
struct RetryPass
{
    QSet<QString> listed;       // every card on the list
    QStringList added;          // listed cards the run did not select that the base selection holds
    QStringList notes;          // general-log lines: cards taken off the list
    QStringList failedRemovals; // cards that could not be taken off the list, each with why
};

// Reads the list and looks up each listed card the run did not select in the reader selection
// without its date window. With prune, a card that is no longer a universal-card reader leaves
// the list (or is named in failedRemovals). Nothing when the list cannot be read; a failed look-up
// of one card leaves it out.
std::optional<RetryPass> retryPass(LibContext &lib, RetryList &list,
                                   const ReaderSelection &selection, const QStringList &selected,
                                   bool prune);
