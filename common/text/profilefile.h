#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A Windows initialisation ("profile") file read with the rules of the Windows profile API:
// section and key names compared without case, the first "=" splits key and value, blanks
// around both are trimmed, one surrounding pair of quotes is removed from the value, ";"
// starts a comment only at the start of a line, lines end with CR LF, LF or a lone CR, and a
// value holds at most 255 bytes (in GBK, as an 8-bit caller of the profile functions gets it).
// Backslashes, quotes, "%", ";", "=" and "#" inside a value are kept as they are, which is
// why QSettings (which rewrites them) is not used.
class ProfileFile
{
public:
    // A value is read into a 256-byte buffer: at most 255 bytes survive.
    static constexpr qsizetype MaxValueBytes = 255;

    // Reads the file; a missing or unreadable file gives an empty profile.
    static ProfileFile read(const QString &path);
    // Parses file bytes: GBK, or UTF-8, UTF-16LE or UTF-16BE after the byte-order mark of that
    // form (Notepad's "UTF-8" and "Unicode" files).
    static ProfileFile parse(const QByteArray &bytes);

    // The value of the first matching key in the first matching section; "" when missing.
    QString value(QStringView section, QStringView key) const;
    // Whether a section of that name is there.
    bool hasSection(QStringView section) const { return findSection(section) != nullptr; }

    // How to write a value so that it reads back unchanged: a value that starts and ends with
    // the same quote gets one more pair, which the reader removes.
    static QString valueText(const QString &value);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(QStringView name) const;

    QList<Section> m_sections;
};
