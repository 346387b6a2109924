/*
 * Renders a typed message box as text for unattended runs and returns the box's default answer.
 * The icon is written as a word and the text keeps its line breaks, with every other character
 * passed through printableText.
 */
#include "messagepresenter.h"

#include "common/text/textvalue.h"

#include <QStringList>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

MessagePresenter::~MessagePresenter() = default;

namespace {

QString iconWord(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return u"information"_s;
    case MsgIcon::Warning:
        return u"warning"_s;
    case MsgIcon::Question:
        return u"question"_s;
    case MsgIcon::Critical:
        break;
    }
    // Critical, and any value outside the four named icons, is written as "error".
    return u"error"_s;
}

} // namespace

int HeadlessPresenter::show(const MsgBoxRequest &request)
{
    // Cancel answers only when the box offers it and makes it the default. A box with Cancel but
    // OK as default answers 1.
    const int answer = request.withCancel && request.cancelIsDefault ? 2 : 1;
    // Line by line, so that a box's line breaks stay breaks and no other control reaches the
    // terminal.
    QStringList lines =
        QString(request.text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n');
    for (QString &line : lines)
        line = printableText(line);
    const QString text = lines.join(u'\n');
    QTextStream standardError(stderr);
    QTextStream &err = m_err ? *m_err : standardError;
    err << iconWord(request.icon) << u": "_s << text;
    if (request.withCancel)
        err << (answer == 1 ? u" [OK]"_s : u" [Cancel]"_s);
    err << Qt::endl;
    return answer;
}
