#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One subfield of a data field: its code and its value.
struct MarcSubfield
{
    char code;
    QString value;
};

// Builds one ISO 2709 record whose lengths and offsets count the bytes of its GBK form: a
// 24-character leader, a directory of tag, 4-digit length and 5-digit start per field ended
// by RS (30), the fields each ended by RS, subfields opened by US (31), and GS (29) at the end.
class Iso2709Writer
{
public:
    // leader: 24 characters; the record length (positions 0-4) and the base address of the
    // data (positions 12-16) are filled in by record().
    explicit Iso2709Writer(const QByteArray &leader);

    void addControlField(const QByteArray &tag, const QString &value);
    // indicators: two characters.
    void addDataField(const QByteArray &tag, const QByteArray &indicators,
                      const QList<MarcSubfield> &subfields);

    // The record text; empty when a field exceeds 9999 bytes or the record 99999 bytes.
    QString record() const;

private:
    struct Field
    {
        QByteArray tag;
        QByteArray bytes; // GBK, terminator included
    };

    QByteArray m_leader;
    QList<Field> m_fields;
};
