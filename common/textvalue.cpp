#include "textvalue.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(u"^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"_s);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}
