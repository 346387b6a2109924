// The configuration file reader on arbitrary file contents.

#include "common/text/profilefile.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ProfileFile profile =
        ProfileFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &section : {u"LIB-DATA"_s, u"lib-data"_s, u"DEMO"_s, u""_s}) {
        for (const QString &key : {u"LIB_SERVER"_s, u"DSN"_s, u"PWD"_s, u""_s}) {
            // A value is read into a 256-byte buffer: never more characters than that.
            if (profile.value(section, key).size() > 255)
                std::abort();
        }
    }
    return 0;
}
