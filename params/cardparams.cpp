/*
 * Turns three stored universal-card parameters into what cardsetup shows or tests: the reader
 * type, the lend switch and the alignment check.
 */
#include "cardparams.h"

#include "centre/centreparams.h"

using namespace Qt::Literals::StringLiterals;

QString readerTypeShown(const QVariant &parameter29)
{
    const QString text = parameter29.toString();
    const std::optional<double> value = parameterNumber(text);
    // Text that parameterNumber cannot read as a number is shown unchanged.
    return value ? readerTypeCode(*value) : text;
}

QString lendWhenDownShown(const QVariant &parameter30)
{
    return parameter30.toBool() ? u"True"_s : u"False"_s;
}

bool parametersShifted(const QVariant &parameter25)
{
    return parameter25.toString().left(7).toUpper() == u"HTTP://"_s;
}
