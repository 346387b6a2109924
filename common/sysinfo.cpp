#include "sysinfo.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every server-time kind fetches anew and keeps the text as the latest server time.
QString fetchServerDateTime(LibContext &lib)
{
    lib.gServerDateTime = lib.serverDateSource ? lib.serverDateSource(lib) : QString();
    return lib.gServerDateTime;
}

// Directory-table entry of each kind from 10 to 20.
constexpr int DirectoryOfKind[] = {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 10};

} // namespace

QVariant LIB_GetSysInfo(LibContext &lib, qint16 kind)
{
    switch (kind) {
    case 0:
        return fetchServerDateTime(lib);
    case 1:
        return fetchServerDateTime(lib).left(10);
    case 2:
        return fetchServerDateTime(lib).right(8);
    case 7:
        return fetchServerDateTime(lib).left(4);
    case 8:
        return true;
    default:
        break;
    }
    if (kind >= 10 && kind <= 20)
        return lib.gDirs[DirectoryOfKind[kind - 10]];
    return u""_s;
}
