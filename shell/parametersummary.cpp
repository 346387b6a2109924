/*
 * Builds the parameter summary by joining fixed captions and values with CR LF; the text begins
 * with a line end, so its first line is empty.
 */
#include "parametersummary.h"

using namespace Qt::Literals::StringLiterals;

QString parameterSummary(const CentreParams &params, const QString &libraryName)
{
    const QString crlf = u"\r\n"_s;
    return crlf + u"    通用证中心地址："_s + params.gCentreAddr + crlf +
           u"    通用证标识    ："_s + params.gCardId + crlf + u"    本馆标识      ："_s +
           params.gLocalId + crlf + u"    通用证读者类型："_s +
           QString::number(params.gCardReaderType) + crlf + u"    本馆名称      ："_s +
           libraryName + crlf;
}
