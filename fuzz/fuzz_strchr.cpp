// The centre's request reader: the strChr payload of any request target, and the split of any
// payload into its fields.

#include "common/text/gbk.h"
#include "fuzzcheck.h"
#include "refcentre/centrerecord.h"
#include "refcentre/strchr.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void checkPayload(const QString &payload)
{
    const std::optional<QStringList> fields = splitPayload(payload);
    check(fields.has_value() == (payload.endsWith(Framing::GS) && payload.count(Framing::GS) == 1));
    if (!fields)
        return;
    check(fields->size() == payload.count(Framing::US) + 1);
    check(joinFields(*fields) + Framing::GS == payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    // The input as a raw request target: a payload or a reason, never both, and never more
    // characters than the target has bytes.
    const StrChr read = readStrChr(bytes);
    check(read.payload.isEmpty() || read.error.isEmpty());
    check(!read.error.isEmpty() || !read.payload.contains(QChar::ReplacementCharacter));
    check(read.payload.size() <= bytes.size());
    checkPayload(read.payload);

    // The input as the payload bytes: every byte percent-encoded, behind other parameters,
    // reads back as the GBK text of the bytes.
    QByteArray target = "/general/certsearch.php?x=%zz&strchr=1&strChr=";
    for (const uint8_t byte : bytes)
        target += '%' + QByteArray::number(byte, 16).rightJustified(2, '0');
    target += "&strChr=second";
    const QString text = fromGbk(bytes);
    const StrChr encoded = readStrChr(target);
    if (text.contains(QChar::ReplacementCharacter)) {
        check(encoded.payload.isEmpty() && !encoded.error.isEmpty());
    } else {
        check(encoded.error.isEmpty() && encoded.payload == text);
        checkPayload(text);
    }
    return 0;
}
