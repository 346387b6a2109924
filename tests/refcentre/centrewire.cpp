/*
 * Writes and reads the centre's wire format. Fields are joined with US, the record is closed with
 * GS, converted to GBK and then percent-encoded into the strChr query of /general/<script>.php.
 * Replies are decoded from GBK and split back into fields, and look-up replies are also split at
 * RS into entries. The last four functions build fixed sample records in the field layouts that
 * the lend, return, clear and reader scripts take.
 */
#include "centrewire.h"

#include "common/text/gbk.h"

using namespace Qt::Literals::StringLiterals;

QByteArray encodeGbkComponent(const QString &text)
{
    QByteArray encoded;
    // Works on GBK bytes, so a character of two bytes becomes two escapes; for example "a b&"
    // gives "a+b%26".
    for (const char c : toGbk(text)) {
        const auto byte = uchar(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z')) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            // number(byte, 16) gives a single digit for bytes below 16, so padding turns 0x0A into
            // "%0A" rather than "%A".
            encoded += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        }
    }
    return encoded;
}

QByteArray scriptTarget(const QString &script, const QStringList &fields)
{
    // The script name goes into the path as Latin-1 without encoding; only the record is encoded.
    return "/general/" + script.toLatin1() +
           ".php?strChr=" + encodeGbkComponent(fields.join(Framing::US) + Framing::GS);
}

QStringList replyFields(const QByteArray &body)
{
    const QString text = fromGbk(body).trimmed();
    // With no GS the whole trimmed text is used. An empty body still gives one empty field.
    return text.first(text.contains(Framing::GS) ? text.indexOf(Framing::GS) : text.size())
        .split(Framing::US);
}

QList<QStringList> lookupEntries(const QByteArray &body)
{
    // The two header fields are dropped, and the rest is joined again with US because entries may
    // contain US themselves; they are then split at RS into entries and at US into fields.
    const QString record = replyFields(body).mid(2).join(Framing::US);
    QList<QStringList> entries;
    // An empty record gives no entries rather than one empty entry.
    if (record.isEmpty())
        return entries;
    for (const QString &entry : record.split(Framing::RS))
        entries.append(entry.split(Framing::US));
    return entries;
}

QStringList lendFields(const QString &item, const QString &card, const QString &library)
{
    return {item,
            card,
            library,
            u"中文图书库"_s,
            u"M0001"_s,
            u"红楼梦 / 曹雪芹著"_s,
            u"人民文学出版社"_s,
            u"I242.4"_s,
            u"2019"_s,
            u"007-"_s + library,
            u"2024-03-01 10:15:00"_s,
            u"2024-04-01"_s,
            u""_s,
            u"0"_s,
            u"I242.4/C20"_s};
}

QStringList returnFields(const QString &item, const QString &card, const QString &library,
                         const QString &lendDate)
{
    return {item,
            card,
            library,
            u"中文图书库"_s,
            u"M0002"_s,
            u"围城"_s,
            u""_s,
            u""_s,
            u"2018"_s,
            u"I246.5/Q24"_s,
            u"007-"_s + library,
            lendDate,
            u"012-"_s + library,
            u"2024-02-10"_s,
            u"3"_s};
}

QStringList clearFields(const QString &item, const QString &card, const QString &library)
{
    return {item, card, library, u"SYS-"_s + library, u"0"_s, u"0"_s};
}

QStringList readerFields(const QString &card, const QString &name)
{
    // Twenty-seven fields, all empty except the ones set below. The note field holds characters
    // (%, ;, +, &, =) that the percent-encoding must escape.
    QStringList fields(27);
    fields[0] = card;
    fields[1] = card.left(8);
    fields[2] = name;
    fields[3] = u"女"_s;
    fields[9] = u"北京市 海淀区 中关村大街 1 号"_s;
    fields[16] = card;
    fields[17] = u"备注：50% off; a+b & c=d"_s;
    fields[22] = card;
    return fields;
}
