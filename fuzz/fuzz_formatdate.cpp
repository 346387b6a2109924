// The date formatter on arbitrary text and formats. The input up to its first line feed is the
// value, the rest the format, both UTF-8.

#include "common/report/logfile.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Full = u"yyyy-mm-dd hh:nn:ss"_s;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const qsizetype split = bytes.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? bytes : bytes.first(split));
    const QString format = split < 0 ? QString() : QString::fromUtf8(bytes.sliced(split + 1));

    // The full form reads back as itself: a date normalises once, anything else stays as it is.
    const QString full = LIB_FormatDate(text, Full);
    check(LIB_FormatDate(full, Full) == full);
    const bool isDate = full != text;
    if (isDate) {
        check(full.size() == Full.size());
        check(LIB_FormatDate(text, u"yyyymmddhhnnss"_s) ==
              QString(full).remove(u'-').remove(u' ').remove(u':'));
    }

    // Any format: the text itself when it is no date, else at most a few characters per format
    // letter (the longest names are nine characters for four letters).
    const QString formatted = LIB_FormatDate(text, format);
    if (isDate || formatted != text)
        check(formatted.size() <= 3 * format.size());
    else
        check(formatted == text);
    return 0;
}
