#pragma once

#include "common/db/selectresult.h"
#include "gbktext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <variant>

// The separators of ISO 2709 records.
inline constexpr QChar MarcSubfieldMark{0x1F}; // US, before every subfield code
inline constexpr QChar MarcFieldEnd{0x1E};     // RS, ends the directory and every field
inline constexpr QChar MarcRecordEnd{0x1D};    // GS, ends the record

// A directory entry's tag: its three characters, held in the entry itself (a record has
// dozens of entries, and every look-up compares a tag with each of them).
class MarcTag
{
public:
    MarcTag() = default;
    // The first three characters of text (a directory entry).
    MarcTag(QStringView text)
    {
        std::copy_n(text.utf16(), std::min<qsizetype>(text.size(), 3), m_units.begin());
    }

    QStringView view() const { return QStringView(m_units.data(), qsizetype(m_units.size())); }
    QString toString() const { return view().toString(); }
    friend bool operator==(const MarcTag &tag, QStringView text) { return tag.view() == text; }

private:
    std::array<char16_t, 3> m_units{u' ', u' ', u' '};
};

// One directory entry. Start and length are GBK byte counts: start is the field's 0-based
// offset in the data area, length includes the field's terminator.
struct MarcDirEntry
{
    MarcTag tag;
    qint32 start = 0;
    qint32 length = 0;
};

// One bibliographic record in memory. The header texts have fixed widths (marc_type 1,
// doc_type_code 2, lang_code 3, country_code 2, marc_use_flag 1, cata_oper 4, cata_date 10,
// leader 24). A record without fields has an empty directory; all its look-ups give "".
struct MarcRecord
{
    QString marc_rec_no;
    QString marc_type;
    QString doc_type_code;
    QString lang_code;
    QString country_code;
    QString marc_use_flag;
    QString cata_oper;
    QString cata_date;
    QString leader;
    QList<MarcDirEntry> directory;
    // The record text from the base address on: GBK bytes when the record was read in the
    // narrow form, Unicode text when it was read in the wide form.
    std::variant<QByteArray, GbkText> dataArea;

    // The text of directory entry k without its terminator; "" for a k outside the directory.
    // The text stops at the first RS or GS even when the directory's length runs further.
    QString fieldText(qsizetype k) const;
};

// GetMarcType: marc_type "C" 0 (UNIMARC tagging), "U" 1 (MARC 21 tagging), "c" 2, "u" 3;
// anything else 0.
qint16 GetMarcType(const MarcRecord &record);

// Fills marc_rec_no and the seven header texts from the first row of the header selection
// (marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, cata_date).
// Without a row the record loses its fields and false is returned.
bool fillMarcHeader(MarcRecord &record, const QString &recNo, const SelectResult &header);
