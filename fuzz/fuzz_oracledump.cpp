// The dump text reader on arbitrary text, and the dump of any text read back.

#include "common/db/oracledump.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input as a dump: every two listed bytes give one character, so there are never more
    // characters than the dump has; the dump of what was read reads back as the same text.
    const QString dump = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = DumpToText(dump);
    check(text.size() <= dump.size() / 2 + 1);
    check(DumpToText(oracleDump(text)) == text);

    // The input as UTF-16 text: its dump lists two bytes a character and reads back whole.
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QString utf16Dump = oracleDump(utf16);
    check(utf16Dump.count(u',') == (utf16.isEmpty() ? 0 : 2 * utf16.size() - 1));
    check(DumpToText(utf16Dump) == utf16);
    return 0;
}
