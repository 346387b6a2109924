#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The well-formed records of the shared MARC sample files (those whose leader length matches
// the record), each with the header type its tagging calls for: "U" when it has a 245 field
// (MARC 21), "C" otherwise (UNIMARC).
struct MarcSample
{
    QByteArray bytes;
    QString marcType;
};

QList<MarcSample> loadMarcSamples(const QString &folder);

// The samples repeated, in order, until there are at least count records.
QList<MarcSample> repeatSamples(const QList<MarcSample> &samples, qsizetype count);

// The records of an ISO 2709 byte stream, each ended by its GS.
QList<QByteArray> splitRecords(const QByteArray &stream);
