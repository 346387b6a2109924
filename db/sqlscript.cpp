#include "sqlscript.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// The index just past the quote that closes the quoted text opening at start; a doubled quote
// inside simply opens the next quoted run, which gives the same cut.
qsizetype afterQuoted(const QString &script, qsizetype start)
{
    const qsizetype close = script.indexOf(script[start], start + 1);
    return close < 0 ? script.size() : close + 1;
}

// The dollar-quote tag ("$$" or "$name$") opening at start, or "" when none opens there.
QString dollarTag(const QString &script, qsizetype start)
{
    static const QRegularExpression tag(u"\\$(?:[A-Za-z_][A-Za-z_0-9]*)?\\$"_s);
    const QRegularExpressionMatch match = tag.match(script, start, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.captured() : QString();
}

qsizetype afterDollarQuoted(const QString &script, qsizetype start, const QString &tag)
{
    const qsizetype close = script.indexOf(tag, start + tag.size());
    return close < 0 ? script.size() : close + tag.size();
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    const auto finishStatement = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };

    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        if (script.mid(i, 2) == u"--"_s) {
            const qsizetype lineEnd = script.indexOf(u'\n', i);
            i = lineEnd < 0 ? script.size() : lineEnd;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = afterQuoted(script, i);
            current += script.mid(i, end - i);
            i = end;
        } else if (const QString tag = c == u'$' ? dollarTag(script, i) : QString();
                   !tag.isEmpty()) {
            const qsizetype end = afterDollarQuoted(script, i, tag);
            current += script.mid(i, end - i);
            i = end;
        } else if (c == u';') {
            finishStatement();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    finishStatement();
    return statements;
}
