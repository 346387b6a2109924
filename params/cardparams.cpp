#include "cardparams.h"

#include "common/referencedata.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The numeric format "00": at least two digits, rounded half away from zero.
QString twoDigits(double value)
{
    const qint64 rounded = qint64(std::round(value));
    const QString digits = QString::number(std::abs(rounded)).rightJustified(2, u'0');
    return rounded < 0 ? u'-' + digits : digits;
}

} // namespace

QString centreAddress(const QVariant &parameter26)
{
    QString address = u' ' + parameter26.toString();
    if (address.endsWith(u'/'))
        address.chop(1);
    return address.trimmed();
}

std::optional<qint16> cardReaderType(const QVariant &parameter29)
{
    if (parameter29.typeId() == QMetaType::Int)
        return qint16(parameter29.toInt());
    // A missing row reads as empty text, which means no reader type, as an empty value does.
    if (parameter29.toString().trimmed().isEmpty())
        return qint16(-1);
    const std::optional<double> value = numberOf(parameter29.toString());
    if (!value)
        return std::nullopt;
    const double rounded = std::round(*value);
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return qint16(rounded);
}

QString readerTypeCode(qint16 type)
{
    return twoDigits(type);
}

QString readerTypeShown(const QVariant &parameter29)
{
    const QString text = parameter29.toString();
    const std::optional<double> value = numberOf(text);
    return value ? twoDigits(*value) : text;
}

QString lendWhenDownShown(const QVariant &parameter30)
{
    return parameter30.toBool() ? u"True"_s : u"False"_s;
}

bool parametersShifted(const QVariant &parameter25)
{
    return parameter25.toString().left(7).toUpper() == u"HTTP://"_s;
}

CentreParams loadCentreParams(const LibContext &lib)
{
    CentreParams params;
    params.gCentreAddr = centreAddress(GetSysPara(lib, 26));
    params.gCardId = GetSysPara(lib, 27).toString();
    params.gLocalId = GetSysPara(lib, 28).toString();
    const std::optional<qint16> type = cardReaderType(GetSysPara(lib, 29));
    params.readerTypeValid = type.has_value();
    params.gCardReaderType = type.value_or(-1);
    params.gLendWhenDown = GetSysPara(lib, 30).toBool();
    return params;
}
