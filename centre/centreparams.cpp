/*
 * Turns the stored universal-card system parameters into the values the centre client works with.
 * loadCentreParams reads each parameter through GetSysPara. The address and the reader type are
 * normalised by centreAddress and cardReaderType; the other three are taken as stored text or
 * bool.
 */
#include "centreparams.h"

#include "common/report/referencedata.h"
#include "common/report/sysparams.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

std::optional<double> parameterNumber(const QString &text)
{
    bool ok = false;
    // Besides text that is no number at all, an infinite or NaN result is refused, so callers only
    // ever see finite values.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString readerTypeCode(double type)
{
    // Rounding comes first, then the sign is split off so the padding applies to the digits alone:
    // 4.5 gives 5 and "05", -0.6 gives -1 and "-01", 123 stays "123".
    const qint64 rounded = qint64(std::round(type));
    const QString digits = QString::number(std::abs(rounded)).rightJustified(2, u'0');
    return rounded < 0 ? u'-' + digits : digits;
}

QString centreAddress(const QVariant &parameter26)
{
    QString address = u' ' + parameter26.toString();
    if (address.endsWith(u'/'))
        address.chop(1);
    return address.trimmed();
}

std::optional<qint16> cardReaderType(const QVariant &parameter29)
{
    // A value already held as an integer skips the text parsing below.
    if (parameter29.typeId() == QMetaType::Int)
        return qint16(parameter29.toInt());
    // A missing row reads as empty text, which means no reader type, as an empty value does.
    if (parameter29.toString().trimmed().isEmpty())
        return qint16(-1);
    const std::optional<double> value = parameterNumber(parameter29.toString());
    if (!value)
        return std::nullopt;
    // A text such as "12.6" rounds to 13; "40000" falls outside qint16 and yields nothing, which
    // loadCentreParams turns into readerTypeValid false.
    const double rounded = std::round(*value);
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return qint16(rounded);
}

CentreParams loadCentreParams(const LibContext &lib)
{
    CentreParams params;
    params.gCentreAddr = centreAddress(GetSysPara(lib, SysPara::CentreAddress));
    params.gCardId = GetSysPara(lib, SysPara::CardId).toString();
    params.gLocalId = GetSysPara(lib, SysPara::LocalId).toString();
    const std::optional<qint16> type = cardReaderType(GetSysPara(lib, SysPara::CardReaderType));
    // The validity flag is kept apart from the type, because -1 is both the empty value and the
    // fallback for a bad one.
    params.readerTypeValid = type.has_value();
    params.gCardReaderType = type.value_or(-1);
    params.gLendWhenDown = GetSysPara(lib, SysPara::LendWhenDown).toBool();
    return params;
}
