#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One field of a test record: tag and content with indicators, "$" standing for the subfield
// mark (for example {"200", "1 $aTitle$eNotes"}).
struct TestField
{
    QString tag;
    QString content;
};

// A well-formed ISO 2709 record in GBK bytes: leader, directory of GBK byte counts, data area,
// final GS. Fields must stay below 9999 bytes.
QByteArray buildMarcRecord(const QList<TestField> &fields);

// The same record in UTF-8, as other systems write records: the directory counts UTF-8 bytes.
QByteArray buildUtf8MarcRecord(const QList<TestField> &fields);

// The same record as Unicode text, as the wide storage form hands it over: the directory
// still counts GBK bytes.
QString buildWideMarcRecord(const QList<TestField> &fields);

// The record with directory entry k's length grown by extra bytes, so that it runs past the
// field's terminator: into the following fields, the record terminator or beyond the end.
QByteArray withFieldRunningOn(QByteArray record, qsizetype k, int extra);
