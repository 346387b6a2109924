/*
 * HeadlessPresenter answers message boxes without a user: it writes the icon word and printable
 * text as one line to m_err when set, or otherwise to stderr, and returns the default button.
 */
#include "messagepresenter.h"

#include "textvalue.h"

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
    return u"error"_s;
}

} // namespace

int HeadlessPresenter::show(const MsgBoxRequest &request)
{
    // 1 is OK and 2 is Cancel: only a box whose default is Cancel answers 2; every other box
    // answers 1.
    const int answer = request.withCancel && request.cancelIsDefault ? 2 : 1;
    QString text = printableText(request.text);
    text.replace(u'\r', u'\n');
    QTextStream standardError(stderr);
    QTextStream &err = m_err ? *m_err : standardError;
    err << iconWord(request.icon) << u": "_s << text;
    if (request.withCancel)
        err << (answer == 1 ? u" [OK]"_s : u" [Cancel]"_s);
    err << Qt::endl;
    return answer;
}
