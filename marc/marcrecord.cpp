#include "marcrecord.h"

#include "common/text/gbk.h"
#include "textfields.h"

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// A field ends at its own terminator, or at the record's, even where a damaged directory gives
// a longer length: the separators and the next field's bytes stay out of its text. GBK
// decoding keeps both terminators as they are, so one cut serves both storage forms.
QString upToFieldEnd(const QString &field)
{
    const auto end = std::find_if(field.cbegin(), field.cend(),
                                  [](QChar c) { return c == MarcFieldEnd || c == MarcRecordEnd; });
    return field.first(end - field.cbegin());
}

} // namespace

QString MarcRecord::fieldText(qsizetype k) const
{
    if (k < 0 || k >= directory.size())
        return {};
    const MarcDirEntry &entry = directory[k];
    // A length below 2 leaves no room for content before the terminator.
    if (entry.length < 2)
        return {};
    if (const auto *bytes = std::get_if<QByteArray>(&dataArea))
        return upToFieldEnd(fromGbk(bytes->mid(entry.start, entry.length - 1)));
    return upToFieldEnd(std::get<GbkText>(dataArea).midBytes(entry.start + 1, entry.length - 1));
}

qint16 GetMarcType(const MarcRecord &record)
{
    static const std::array<QString, 4> codes{u"C"_s, u"U"_s, u"c"_s, u"u"_s};
    for (qsizetype i = 0; i < qsizetype(codes.size()); ++i) {
        if (record.marc_type == codes[i])
            return qint16(i);
    }
    return 0;
}

bool fillMarcHeader(MarcRecord &record, const QString &recNo, const SelectResult &header)
{
    if (header.recordCount() < 1) {
        record.directory.clear();
        record.dataArea = QByteArray();
        return false;
    }
    record.marc_rec_no = recNo;
    record.marc_type = fixedText(header.text(0, 0), 1);
    record.doc_type_code = fixedText(header.text(1, 0), 2);
    record.lang_code = fixedText(header.text(2, 0), 3);
    record.country_code = fixedText(header.text(3, 0), 2);
    record.marc_use_flag = fixedText(header.text(4, 0), 1);
    record.cata_oper = fixedText(header.text(5, 0), 4);
    record.cata_date = fixedText(header.text(6, 0), 10);
    return true;
}
