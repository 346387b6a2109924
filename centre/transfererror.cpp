#include "transfererror.h"

#include "common/text/gbk.h"

#include <QRegularExpression>

TransferError::TransferError(Cause cause, const QString &reason)
    : std::runtime_error(reason.toStdString()), m_cause(cause), m_reason(reason)
{}

namespace {

// How much of a reply is looked at: enough for the head of an error page and its first words.
constexpr qsizetype ReadAtMost = 4096;
constexpr qsizetype ShowAtMost = 80;

void removeMarkup(QString &text)
{
    using namespace Qt::Literals::StringLiterals;
    static const QRegularExpression unseen(u"<(head|script|style)\\b.*?</\\1\\s*>"_s,
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Tags that end a line or a block part words; the others (bold, links) sit inside them.
    static const QRegularExpression blockTag(
        u"(\\s*</?(p|br|div|h[1-6]|li|tr|td|th|title|table|ul|ol|hr|body|html|pre)\\b[^<>]*>\\s*)+"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(u"<[!/?a-zA-Z][^<>]*>"_s);
    text.remove(unseen);
    text.replace(blockTag, u" "_s);
    text.remove(tag);
}

} // namespace

QString replyExcerpt(const QByteArray &body)
{
    // A GBK pair cut at the end decodes to U+FFFD, which goes with the other undecodable bytes.
    return replyExcerpt(fromGbk(QByteArrayView(body).first(qMin(body.size(), ReadAtMost))));
}

QString replyExcerpt(QString text)
{
    text.truncate(ReadAtMost);
    removeMarkup(text);
    text.remove(QChar::ReplacementCharacter);
    for (QChar &c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    }
    text = text.trimmed();
    if (text.size() > ShowAtMost)
        text.truncate(text.at(ShowAtMost - 1).isHighSurrogate() ? ShowAtMost - 1 : ShowAtMost);
    return text;
}
