#include "retrylist.h"

#include "common/report/database.h"
#include "common/text/sqlhelpers.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

const QString RetryList::ErrorKind = u"CS"_s;

namespace {

// The sizes of the table's columns as Oracle counts them by default: in bytes.
constexpr qsizetype ErrorStringBytes = 2000;
constexpr qsizetype ErrorDateSize = 18;

// The number of UTF-16 units of the character at i: 2 for a surrogate pair, else 1.
qsizetype unitsAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

qsizetype utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The text without control characters (below 32, and 127), each lone surrogate replaced by
// U+FFFD, so that what is stored is what the byte count below measured.
QString storableText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = unitsAt(text, i);
        const char16_t c = text[i].unicode();
        if (units == 2)
            out.append(text.mid(i, 2));
        else if (QChar::isSurrogate(c))
            out.append(QChar(QChar::ReplacementCharacter));
        else if (c >= 32 && c != 127)
            out.append(QChar(c));
        i += units;
    }
    return out;
}

// The longest start of text with at most maxCharacters characters and maxBytes UTF-8 bytes;
// a character is never cut in half.
QString leadingCharacters(QStringView text, qsizetype maxCharacters, qsizetype maxBytes)
{
    qsizetype end = 0;
    qsizetype characters = 0;
    qsizetype bytes = 0;
    while (end < text.size() && characters < maxCharacters) {
        const qsizetype units = unitsAt(text, end);
        const char32_t c =
            units == 2 ? QChar::surrogateToUcs4(text[end], text[end + 1]) : text[end].unicode();
        bytes += utf8Bytes(c);
        if (bytes > maxBytes)
            break;
        end += units;
        ++characters;
    }
    return text.left(end).toString();
}

// The start of the card's ERROR_STRING, "<characters>:<card> ", counting characters as the
// databases' substr does; "" and *why when the card cannot be kept in the table.
QString cardKey(const QString &card, QString *why)
{
    if (card.isEmpty()) {
        *why = u"the card number is empty"_s;
        return {};
    }
    if (card.contains(QChar(0)) || !card.isValidUtf16()) {
        *why = u"the card number holds a NUL or a broken character"_s;
        return {};
    }
    const QString key = QString::number(card.toUcs4().size()) + u':' + card + u' ';
    if (key.toUtf8().size() > ErrorStringBytes) {
        *why = u"the card number is too long for lt_up_error"_s;
        return {};
    }
    return key;
}

// The card of an ERROR_STRING that add wrote: a length without leading zeros, ":", that many
// characters and a blank. nullopt for any other text.
std::optional<QString> cardOf(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    // The whole text has at most 2000 characters, so the length has at most four digits.
    if (colon < 1 || colon > 4 || text[0] == u'0')
        return std::nullopt;
    qsizetype characters = 0;
    for (const QChar digit : text.left(colon)) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        characters = characters * 10 + (digit.unicode() - u'0');
    }
    qsizetype end = colon + 1;
    for (; characters > 0; --characters) {
        if (end >= text.size())
            return std::nullopt;
        end += unitsAt(text, end);
    }
    if (end >= text.size() || text[end] != u' ')
        return std::nullopt;
    const QString card = text.sliced(colon + 1, end - colon - 1).toString();
    // Only cards that remove can match again.
    QString why;
    if (cardKey(card, &why) != text.first(end + 1))
        return std::nullopt;
    return card;
}

QString ourKind()
{
    return u"error_id = "_s + LIB_SQLQuote(RetryList::ErrorKind);
}

// Matches the exact key, never with LIKE: a card may hold "%" and "_".
QString deleteStatement(const QString &key)
{
    return u"delete from lt_up_error where "_s + ourKind() + u" and substr(error_string, 1, "_s +
           QString::number(key.toUcs4().size()) + u") = "_s + LIB_SQLQuote(key);
}

} // namespace

RetryList::RetryList(LibContext &lib) : lib(lib) {}

bool RetryList::available()
{
    lib.gSQL = u"select error_id from lt_up_error where rownum=1"_s;
    SelectResult probe;
    return LIB_DB_Select(lib, lib.gSQL, probe) == 0;
}

std::optional<QStringList> RetryList::cards()
{
    lib.gSQL = u"select error_string from lt_up_error where "_s + ourKind() +
               u" order by error_date, error_string"_s;
    SelectResult rows;
    // Exact texts: a card may end in a blank, and the blank after it is part of the form.
    if (LIB_DB_SelectExact(lib, lib.gSQL, rows) != 0)
        return std::nullopt;
    QStringList cards;
    QSet<QString> seen;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const std::optional<QString> card = cardOf(rows.text(0, row));
        if (card && !seen.contains(*card)) {
            seen.insert(*card);
            cards.append(*card);
        }
    }
    return cards;
}

bool RetryList::add(const QString &card, const QString &reason, const QString &date)
{
    const std::optional<QString> key = keyOf(card, u"RetryList::add"_s);
    if (!key)
        return false;
    const QString text = *key + leadingCharacters(storableText(reason), ErrorStringBytes,
                                                  ErrorStringBytes - key->toUtf8().size());
    const QString storedDate = leadingCharacters(storableText(date), ErrorDateSize, ErrorDateSize);
    const QString insert =
        u"insert into lt_up_error (error_id, error_string, error_date) values ("_s +
        LIB_SQLQuote(ErrorKind) + u", "_s + LIB_SQLQuote(text) + u", "_s +
        LIB_SQLQuote(storedDate) + u')';

    // Inside a transaction of the caller's, the caller's commit or rollback decides.
    const bool ownTransaction = !lib.session.inTransaction();
    if (ownTransaction)
        LIB_DB_BeginTrans(lib);
    const bool done = execute(deleteStatement(*key)) && execute(insert);
    if (ownTransaction) {
        if (done)
            LIB_DB_CommitTrans(lib);
        else
            LIB_DB_Rollback(lib);
    }
    return done;
}

bool RetryList::remove(const QString &card)
{
    const std::optional<QString> key = keyOf(card, u"RetryList::remove"_s);
    return key && execute(deleteStatement(*key));
}

int RetryList::size()
{
    const std::optional<QStringList> list = cards();
    return list ? int(list->size()) : -1;
}

std::optional<QString> RetryList::keyOf(const QString &card, const QString &proc)
{
    QString why;
    const QString key = cardKey(card, &why);
    if (!key.isEmpty())
        return key;
    // Nothing ran: no statement of ours is left for the error report.
    lib.gSQL.clear();
    lib.gErr.ErrCode = 1005;
    lib.gErr.ErrNo = -1;
    lib.gErr.ErrDesc = why;
    lib.gErr.ErrProc = proc;
    return std::nullopt;
}

bool RetryList::execute(const QString &sql)
{
    lib.gSQL = sql;
    return LIB_DB_Execute(lib, lib.gSQL, 0) == 0;
}

std::optional<RetryPass> retryPass(LibContext &lib, RetryList &list,
                                   const ReaderSelection &selection, const QStringList &selected,
                                   bool prune)
{
    const std::optional<QStringList> cards = list.cards();
    if (!cards)
        return std::nullopt;
    RetryPass pass;
    const QSet<QString> chosen(selected.cbegin(), selected.cend());
    for (const QString &card : *cards) {
        pass.listed.insert(card);
        if (chosen.contains(card))
            continue;
        SelectResult one;
        lib.gSQL = retryReaderSelect(selection, card);
        if (LIB_DB_Select(lib, lib.gSQL, one) < 0) {
            lib.gErr.clear();
            continue;
        }
        if (one.recordCount() > 0)
            pass.added.append(card);
        else if (prune && list.remove(card))
            pass.notes.append(u"重试名单：已非通用证读者，移出："_s + card);
        else if (prune) {
            pass.failedRemovals.append(u"移出重试名单失败："_s + card + u',' + lib.gErr.ErrDesc);
            lib.gErr.clear();
        }
    }
    return pass;
}
