// Catalogue records in both storage forms: parsing, then every kind of text the programs take
// from a record. The first input byte chooses the record's MARC type; the rest is the record.

#include "common/text/gbk.h"
#include "marc/marcfield.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList FieldLists{u"200a"_s, u"245a,245b"_s, u"001"_s,  u"4611200a"_s, u"700,701a"_s,
                             u"0"_s,    u""_s,          u"9999"_s, u"200"_s};

MarcContext indexedContext()
{
    MarcContext context;
    IndexTable &table = context.gIndexParameters.IndexFieldTable;
    table.resize(11);
    for (qsizetype position = 0; position < table.positionCount(); ++position) {
        for (qint16 type = 0; type < IndexTable::MarcTypeCount; ++type)
            table.set(position, type, {u"0"_s, FieldLists[position % FieldLists.size()], u""_s, 0});
    }
    return context;
}

void exercise(MarcRecord &record, const QString &marcType)
{
    static const MarcContext context = indexedContext();
    record.marc_type = marcType;
    for (qsizetype k = -1; k <= record.directory.size(); ++k)
        record.fieldText(k);
    for (const QString &code : FieldLists)
        GetMarcField(record, code);
    for (qint16 kind = -1; kind <= 14; ++kind) {
        if (!GetMarcItem(context, record, kind))
            std::abort(); // every position the kinds read is in the table
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QStringList types{u"C"_s, u"U"_s, u"c"_s, u"u"_s, u"x"_s};
    const QString marcType = types[data[0] % types.size()];
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));

    MarcRecord narrow = parseMarcRecord(bytes.toByteArray());
    exercise(narrow, marcType);
    MarcRecord wide = parseWideMarcRecord(fromGbk(bytes));
    exercise(wide, marcType);
    return 0;
}
