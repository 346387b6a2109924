/*
 * Turns a typed message text into a presenter request. The first letter picks the icon, buttons
 * and beep from a fixed table. A six-character code is looked up in the catalogue held in
 * gMsgTable. The presenter's answer is narrowed to 1 or 2, so any value other than 1 reads as
 * Cancel.
 */
#include "messages.h"

#include "referencedata.h"
#include "sysparams.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct BoxKind
{
    QChar letter;
    MsgIcon icon;
    bool withCancel;
    bool cancelIsDefault;
    bool beep;
};

// Only the 'S' kind keeps OK as the default among boxes with Cancel. 'E' and 'I' offer OK alone,
// and 'I' is the only kind that does not beep.
constexpr BoxKind BoxKinds[] = {
    {u'E', MsgIcon::Critical, false, false, true},
    {u'I', MsgIcon::Information, false, false, false},
    {u'W', MsgIcon::Warning, true, true, true},
    {u'Q', MsgIcon::Question, true, true, true},
    {u'S', MsgIcon::Question, true, false, true},
};

const BoxKind *boxKindOf(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    for (const BoxKind &kind : BoxKinds) {
        if (kind.letter == text.front())
            return &kind;
    }
    return nullptr;
}

QString libraryName(const LibContext &lib)
{
    return GetSysPara(lib, SysPara::LibraryName).toString();
}

QString replacedFirst(QString text, QStringView find, QStringView replacement)
{
    // The search ignores case, so "%s" and "\n" are replaced as well, and only the first
    // occurrence is replaced.
    const qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, find.size(), replacement.toString());
    return text;
}

} // namespace

QString LIB_GetMsg(const LibContext &lib, const QString &text)
{
    const QString code = text.left(6);
    const SelectResult &catalogue = lib.reference->gMsgTable;
    // The first row whose msg_id equals the code wins; LIB_LoadBaseData loads the rows by msg_id
    // in descending order.
    for (int row = 0; row < catalogue.recordCount(); ++row) {
        if (catalogue.text(0, row) != code)
            continue;
        const QString content = replacedFirst(catalogue.text(1, row), u"%S", text.mid(6));
        return replacedFirst(content, u"\\N", u"\r");
    }
    return text;
}

qint16 LIB_MsgBox(LibContext &lib, const QString &text)
{
    MsgBoxRequest request;
    request.title = libraryName(lib);

    const BoxKind *kind = boxKindOf(text);
    if (!kind) {
        request.text = text;
        request.icon = MsgIcon::Critical;
        return lib.presenter.show(request) == 1 ? 1 : 2;
    }

    const QString message = LIB_GetMsg(lib, text);
    // When no catalogue row matched, the type letter is dropped: "Wsave?" shows "save?". A matched
    // catalogue text is shown whole.
    request.text = message == text ? message.mid(1) : message;
    request.icon = kind->icon;
    request.withCancel = kind->withCancel;
    request.cancelIsDefault = kind->cancelIsDefault;
    if (kind->beep)
        lib.presenter.beep();
    return lib.presenter.show(request) == 1 ? 1 : 2;
}
