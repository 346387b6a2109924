#include "sysinfo.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every server-time kind fetches anew and keeps the text as the latest server time.
QString fetchServerDateTime(LibContext &lib)
{
    lib.gServerDateTime = lib.serverDateSource ? lib.serverDateSource(lib) : QString();
    return lib.gServerDateTime;
}

// Directory-table entry of each directory kind.
constexpr int DirectoryOfKind[] = {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 10};

} // namespace

QVariant LIB_GetSysInfo(LibContext &lib, qint16 kind)
{
    switch (kind) {
    case SysInfo::ServerDateTime:
        return fetchServerDateTime(lib);
    case SysInfo::ServerDate:
        return fetchServerDateTime(lib).left(10);
    case SysInfo::ServerTime:
        return fetchServerDateTime(lib).right(8);
    case SysInfo::ServerYear:
        return fetchServerDateTime(lib).left(4);
    case SysInfo::AlwaysTrue:
        return true;
    default:
        break;
    }
    if (kind >= SysInfo::FirstDirectory && kind <= SysInfo::LastDirectory)
        return lib.config->gDirs[DirectoryOfKind[kind - SysInfo::FirstDirectory]];
    return u""_s;
}
