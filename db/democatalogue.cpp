/*
 * Generates a reproducible demo catalogue. A seeded random stream draws one Book per serial, and
 * the book is encoded as a UNIMARC or a MARC 21 ISO 2709 record. The record and its metadata go
 * into marc, marc_data and item through the three BatchInsert queues of CatalogueTables. A map of
 * per-class counters, shared across all books, supplies the call-number serials and, at the end,
 * the max_class_serial rows. These are written only after marc, marc_data and item have all
 * finished without error.
 */
#include "democatalogue.h"

#include "batchinsert.h"
#include "demonames.h"
#include "demorandom.h"
#include "demoreference.h"
#include "iso2709.h"
#include "marcpieces.h"

#include <QDate>
#include <QMap>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed with options.seed to DemoRandom; the circulation generator uses stream 2.
constexpr quint32 CatalogueStream = 1;
// Every 4th record is MARC 21, every 25th (from the 3rd on) a long one.
constexpr int Marc21Interval = 4;
// Together with LongRecordOffset this marks serials where serial % 25 == 3: 3, 28, 53 and so on.
constexpr int LongRecordInterval = 25;
constexpr int LongRecordOffset = 3;
// A long record carries four notes of at least 1600 characters each.
constexpr int LongNotes = 4;
constexpr int LongNoteLength = 1600;
// A marc_data row has three piece columns, marc01 to marc03.
constexpr int PiecesPerRow = 3;

const QStringList Topics{u"岭南"_s, u"江南"_s,     u"丝绸之路"_s, u"长江"_s, u"黄河"_s,
                         u"唐宋"_s, u"明清"_s,     u"近代中国"_s, u"乡村"_s, u"城市"_s,
                         u"海洋"_s, u"草原"_s,     u"山水"_s,     u"茶"_s,   u"瓷器"_s,
                         u"园林"_s, u"数字时代"_s, u"人工智能"_s, u"中医"_s, u"家常菜"_s,
                         u"侨乡"_s, u"碉楼"_s};
const QStringList Genres{u"文化史"_s, u"诗词选"_s, u"散文集"_s, u"小说选"_s, u"简史"_s, u"图志"_s,
                         u"研究"_s,   u"概论"_s,   u"漫谈"_s,   u"随笔"_s,   u"传说"_s, u"风物志"_s,
                         u"百问"_s,   u"入门"_s,   u"手册"_s,   u"论集"_s};
const QStringList OtherTitles{u"理论与实践"_s,     u"修订版"_s,       u"插图本"_s,
                              u"一部社会生活史"_s, u"从起源到现代"_s, u"田野调查报告"_s,
                              u"名家讲稿"_s,       u"青少年版"_s};
const QStringList PartNames{u"上编"_s, u"下编"_s, u"续编"_s, u"图录"_s};
const QStringList Roles{u"著"_s, u"编著"_s, u"主编"_s, u"编"_s};
const QStringList Series{u"岭南文库"_s, u"大家小书"_s, u"中华经典藏书"_s, u"汉译世界学术名著丛书"_s,
                         u"侨乡文化丛书"_s};
const QStringList Subjects{u"中国文学"_s,   u"地方史"_s,   u"经济发展"_s, u"城市规划"_s,
                           u"计算机科学"_s, u"儿童文学"_s, u"中医学"_s,   u"教育学"_s,
                           u"民俗学"_s,     u"园林艺术"_s};
const QStringList Classes{u"I207.22"_s, u"I247.5"_s, u"I266"_s,  u"K203"_s,   u"K296.5"_s,
                          u"K928.9"_s,  u"F127"_s,   u"G40"_s,   u"J205.2"_s, u"TS972.1"_s,
                          u"R2"_s,      u"TP18"_s,   u"TU986"_s, u"B821"_s,   u"Z228"_s};
const QStringList Sentences{u"本书系统梳理了相关领域的发展脉络。"_s,
                            u"作者以大量第一手资料为基础，展开了深入浅出的论述。"_s,
                            u"全书图文并茂，适合普通读者阅读。"_s,
                            u"书中收录了多篇具有代表性的文章。"_s,
                            u"本书对地方历史文化进行了全面考察。"_s,
                            u"内容涉及社会生活的各个方面。"_s,
                            u"可供高等院校师生和研究人员参考。"_s,
                            u"书后附有参考文献和索引。"_s,
                            u"作者长期从事这一领域的教学与研究工作。"_s,
                            u"本次修订补充了近年来的新材料。"_s};

// isbnPrefix is the publisher's own part of the ISBN, four digits in every entry of Publishers.
struct Publisher
{
    QString place;
    QString name;
    QString isbnPrefix;
};

const QList<Publisher> Publishers{
    {u"北京"_s, u"人民文学出版社"_s, u"0202"_s}, {u"北京"_s, u"商务印书馆"_s, u"1000"_s},
    {u"北京"_s, u"中华书局"_s, u"1010"_s},       {u"上海"_s, u"上海古籍出版社"_s, u"5325"_s},
    {u"上海"_s, u"上海人民出版社"_s, u"2080"_s}, {u"广州"_s, u"广东人民出版社"_s, u"2180"_s},
    {u"广州"_s, u"花城出版社"_s, u"5360"_s},     {u"南京"_s, u"江苏凤凰文艺出版社"_s, u"5594"_s},
    {u"北京"_s, u"科学出版社"_s, u"0300"_s},     {u"北京"_s, u"清华大学出版社"_s, u"3020"_s}};

// All that is drawn for one record; both encoders and addRecord read from it.
struct Book
{
    QString recordNo;
    bool marc21 = false;
    QString title;
    QString otherTitle;
    QString partNumber;
    QString partName;
    QString author;
    QString role;
    Publisher publisher;
    int year = 0;
    QString isbn;
    QString price;
    int pages = 0;
    QString series;
    int seriesVolume = 0;
    QString subject;
    QString classNumber;
    QString callNumber;
    QStringList notes;
    QDate catalogued;
    QDate updated;
    QString cataloguer;
};

// A 13-digit ISBN of the Chinese group (978-7) with its check digit.
QString isbn13(const QString &publisherPrefix, int titleNumber)
{
    // The title number is padded to four digits, so "9787", the prefix and the title make 12
    // digits, and the check digit makes 13.
    const QString title = QString::number(titleNumber).rightJustified(4, u'0');
    const QString digits = u"9787"_s + publisherPrefix + title;
    int sum = 0;
    // EAN-13 weights 1 and 3 alternate from the first digit. For prefix "1000" and title 42 the
    // digits are 978710000042, giving 9+21+8+21+1+4+6 = 70. The check digit is then (10 - 0) % 10
    // = 0, so the result is 978-7-1000-0042-0; the outer % 10 turns a 10 into 0.
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return u"978-7-"_s + publisherPrefix + u'-' + title + u'-' +
           QString::number((10 - sum % 10) % 10);
}

// Whole sentences are appended until the length is reached, so the text can exceed minimumLength
// by up to one sentence. A minimumLength of zero or less returns an empty string.
QString noteText(DemoRandom &random, int minimumLength)
{
    QString text;
    while (text.size() < minimumLength)
        text += random.pick(Sentences);
    return text;
}

QDate randomDate(DemoRandom &random, const QDate &from, const QDate &to)
{
    // When to lies before from, the range is clamped to zero days and the result is from.
    return from.addDays(random.between(0, int(std::max<qint64>(0, from.daysTo(to)))));
}

void describeTitle(Book &book, DemoRandom &random)
{
    book.title = random.pick(Topics);
    book.title += random.pick(Genres);
    if (random.chance(30))
        book.otherTitle = random.pick(OtherTitles);
    if (random.chance(10)) {
        book.partNumber = u"第"_s + QString::number(random.between(1, 4)) + u"卷"_s;
        if (random.chance(50))
            book.partName = random.pick(PartNames);
    }
    book.author = demoPersonName(random);
    book.role = random.pick(Roles);
}

void describePublication(Book &book, DemoRandom &random, const QDate &baseDate)
{
    book.publisher = random.pick(Publishers);
    // The publication year is drawn from the 30 years up to the year before baseDate's year.
    book.year = random.between(baseDate.year() - 30, baseDate.year() - 1);
    // Title numbers stay within four digits, which matches the padding in isbn13.
    book.isbn = isbn13(book.publisher.isbnPrefix, random.between(1, 9999));
    book.price = u"CNY"_s + QString::number(random.between(18, 168)) + u".00"_s;
    book.pages = random.between(96, 680);
    if (random.chance(15)) {
        book.series = random.pick(Series);
        book.seriesVolume = random.between(1, 60);
    }
}

Book randomBook(DemoRandom &random, const DemoOptions &options, int serial,
                QMap<QString, int> &classSerials)
{
    Book book;
    // The record number is zero-padded to ten digits: serial 7 becomes 0000000007.
    book.recordNo = QString::number(serial).rightJustified(10, u'0');
    // Serials 4, 8, 12 and so on are MARC 21; all others are UNIMARC.
    book.marc21 = serial % Marc21Interval == 0;
    describeTitle(book, random);
    describePublication(book, random, options.baseDate);
    book.subject = random.pick(Subjects);
    book.classNumber = random.pick(Classes);
    // operator[] creates a missing class at 0, so the first book of a class gets "/1" and the
    // second "/2". The map thus ends holding the highest serial of each class.
    book.callNumber = book.classNumber + u'/' + QString::number(++classSerials[book.classNumber]);
    // A long record gets four long notes; any other record has an even chance of one short note of
    // at least 40 characters.
    if (serial % LongRecordInterval == LongRecordOffset) {
        for (int i = 0; i < LongNotes; ++i)
            book.notes.append(noteText(random, LongNoteLength));
    } else if (random.chance(50)) {
        book.notes.append(noteText(random, 40));
    }
    // The cataloguing day lies between lastDay and the later of January 1 of the publication year
    // and ten years before lastDay. A book published 25 years back is therefore catalogued within
    // the last ten years, and one from three years back no earlier than its own year.
    const QDate lastDay = options.baseDate.addDays(-1);
    book.catalogued =
        randomDate(random, std::max(QDate(book.year, 1, 1), lastDay.addYears(-10)), lastDay);
    // The update falls within 30 days after cataloguing, but never after lastDay.
    book.updated =
        randomDate(random, book.catalogued, std::min(book.catalogued.addDays(30), lastDay));
    book.cataloguer = random.pick(demoWorkers());
    return book;
}

QString yearText(const Book &book)
{
    return QString::number(book.year);
}

QString unimarcRecord(const Book &book, const DemoOptions &options)
{
    // Iso2709Writer receives the leader string as it stands.
    Iso2709Writer writer("00000nam0 2200000   450 ");
    writer.addControlField("001", book.recordNo);
    // Field 005 pairs the update day with a fixed time of day.
    writer.addControlField("005", book.updated.toString(u"yyyyMMdd"_s) + u"101500.0"_s);
    writer.addDataField("010", "  ", {{'a', book.isbn}, {'d', book.price}});
    writer.addDataField("100", "  ",
                        {{'a', book.catalogued.toString(u"yyyyMMdd"_s) + u'd' + yearText(book) +
                                   u"    km y0chiy0110    ea"_s}});
    writer.addDataField("101", "0 ", {{'a', u"chi"_s}});
    writer.addDataField("102", "  ", {{'a', u"CN"_s}, {'b', u"440000"_s}});
    // UNIMARC order: part number (h) and part name (i) come before other title information (e).
    // Subfield f joins author and role with no space between them.
    QList<MarcSubfield> title{{'a', book.title}};
    if (!book.partNumber.isEmpty())
        title.append({'h', book.partNumber});
    if (!book.partName.isEmpty())
        title.append({'i', book.partName});
    if (!book.otherTitle.isEmpty())
        title.append({'e', book.otherTitle});
    title.append({'f', book.author + book.role});
    writer.addDataField("200", "1 ", title);
    writer.addDataField(
        "210", "  ",
        {{'a', book.publisher.place}, {'c', book.publisher.name}, {'d', yearText(book)}});
    writer.addDataField("215", "  ",
                        {{'a', QString::number(book.pages) + u"页"_s}, {'d', u"23cm"_s}});
    // volume is built for every book, but it is used only when a series was drawn.
    const QString volume = QString::number(book.seriesVolume);
    if (!book.series.isEmpty())
        writer.addDataField("225", "2 ", {{'a', book.series}, {'v', volume}});
    for (const QString &note : book.notes)
        writer.addDataField("330", "  ", {{'a', note}});
    // The series again as a link: an embedded 200 field, indicators 1 and blank.
    if (!book.series.isEmpty())
        writer.addDataField("461", " 0", {{'1', u"2001 "_s}, {'a', book.series}, {'v', volume}});
    writer.addDataField("606", "0 ", {{'a', book.subject}});
    writer.addDataField("690", "  ", {{'a', book.classNumber}, {'v', u"5"_s}});
    writer.addDataField("701", " 0", {{'a', book.author}, {'4', book.role}});
    writer.addDataField(
        "801", " 0",
        {{'a', u"CN"_s}, {'b', options.localId}, {'c', book.catalogued.toString(u"yyyyMMdd"_s)}});
    // insertDemoCatalogue treats an empty result as a record over the ISO 2709 limits.
    return writer.record();
}

QString marc21Record(const Book &book, const DemoOptions &options)
{
    Iso2709Writer writer("00000nam  2200000 i 4500");
    writer.addControlField("001", book.recordNo);
    writer.addControlField("005", book.updated.toString(u"yyyyMMdd"_s) + u"101500.0"_s);
    // The 008 field begins with the catalogued day as yyMMdd, then 's' and the publication year.
    writer.addControlField("008", book.catalogued.toString(u"yyMMdd"_s) + u's' + yearText(book) +
                                      u"    cc a     b    000 0 chi d"_s);
    // In MARC 21 the ISBN goes into 020 without hyphens.
    writer.addDataField("020", "  ", {{'a', QString(book.isbn).remove(u'-')}, {'c', book.price}});
    writer.addDataField("040", "  ",
                        {{'a', options.localId}, {'b', u"chi"_s}, {'c', options.localId}});
    writer.addDataField("084", "  ", {{'a', book.classNumber}, {'2', u"clc"_s}});
    writer.addDataField("100", "1 ", {{'a', book.author}, {'e', book.role}});
    // MARC 21 order differs from UNIMARC: other title (b), then part number (n), part name (p) and
    // responsibility (c).
    QList<MarcSubfield> title{{'a', book.title}};
    if (!book.otherTitle.isEmpty())
        title.append({'b', book.otherTitle});
    if (!book.partNumber.isEmpty())
        title.append({'n', book.partNumber});
    if (!book.partName.isEmpty())
        title.append({'p', book.partName});
    title.append({'c', book.author + book.role});
    writer.addDataField("245", "10", title);
    writer.addDataField(
        "260", "  ",
        {{'a', book.publisher.place}, {'b', book.publisher.name}, {'c', yearText(book)}});
    writer.addDataField("300", "  ",
                        {{'a', QString::number(book.pages) + u"页"_s}, {'c', u"23cm"_s}});
    if (!book.series.isEmpty())
        writer.addDataField("490", "0 ",
                            {{'a', book.series}, {'v', QString::number(book.seriesVolume)}});
    for (const QString &note : book.notes)
        writer.addDataField("520", "  ", {{'a', note}});
    writer.addDataField("650", " 4", {{'a', book.subject}});
    return writer.record();
}

// One insert queue per table. The values passed to add must follow these column orders exactly.
struct CatalogueTables
{
    explicit CatalogueTables(const QSqlDatabase &db)
        : marc(db, u"marc"_s,
               {u"marc_rec_no"_s, u"marc_type"_s, u"doc_type_code"_s, u"lang_code"_s,
                u"country_code"_s, u"marc_use_flag"_s, u"cata_oper"_s, u"cata_date"_s, u"title"_s,
                u"isbn"_s, u"upt_oper"_s, u"upt_date"_s}),
          marcData(db, u"marc_data"_s,
                   {u"marc_rec_no"_s, u"data_serial"_s, u"marc01"_s, u"marc02"_s, u"marc03"_s}),
          item(db, u"item"_s, {u"prop_no"_s, u"marc_rec_no"_s, u"year"_s, u"call_no"_s})
    {}

    BatchInsert marc;
    BatchInsert marcData;
    BatchInsert item;
};

void addRecord(CatalogueTables &tables, const Book &book, const QString &record,
               MarcStorage storage)
{
    const QString day = u"yyyy-MM-dd"_s;
    // marc_type is "U" for MARC 21 and "C" for UNIMARC.
    tables.marc.add({book.recordNo, book.marc21 ? u"U"_s : u"C"_s, u"01"_s, u"chi"_s, u"CN"_s,
                     u"1"_s, book.cataloguer, book.catalogued.toString(day), book.title, book.isbn,
                     book.cataloguer, book.updated.toString(day)});
    const QStringList pieces = marcDataPieces(record, storage);
    // Pieces go three to a row, with data_serial counting rows from 1. Seven pieces give rows 1
    // (pieces 0 to 2), 2 (3 to 5) and 3 (piece 6 followed by two NULLs).
    for (qsizetype first = 0; first < pieces.size(); first += PiecesPerRow) {
        QVariantList row{book.recordNo, int(first / PiecesPerRow + 1)};
        for (qsizetype k = first; k < first + PiecesPerRow; ++k)
            row.append(k < pieces.size() ? QVariant(pieces[k]) : QVariant());
        tables.marcData.add(row);
    }
}

bool insertClassSerials(const QSqlDatabase &db, const DemoOptions &options,
                        const QMap<QString, int> &classSerials, QString *error)
{
    // Every class row is dated the day before baseDate.
    const QString updated = options.baseDate.addDays(-1).toString(u"yyyy-MM-dd"_s);
    QList<QVariantList> rows;
    // QMap iterates in key order, so the rows come sorted by class number.
    for (auto it = classSerials.cbegin(); it != classSerials.cend(); ++it)
        rows.append({it.key(), it.value(), u"01"_s, u"ZWJ"_s, updated, u"0001"_s});
    return insertRows(db, u"max_class_serial"_s,
                      {u"class_no"_s, u"max_serial"_s, u"doc_type_code"_s, u"location"_s,
                       u"upt_date"_s, u"resp_wkr"_s},
                      rows, error);
}

} // namespace

bool insertDemoCatalogue(const QSqlDatabase &db, const DemoOptions &options, int recordCount,
                         QStringList *items, DemoSummary *summary, QString *error)
{
    // The same seed and recordCount always draw the same books, because every draw comes from this
    // one stream in serial order.
    DemoRandom random(options.seed, CatalogueStream);
    CatalogueTables tables(db);
    QMap<QString, int> classSerials;
    for (int serial = 1; serial <= recordCount; ++serial) {
        const Book book = randomBook(random, options, serial, classSerials);
        const QString record =
            book.marc21 ? marc21Record(book, options) : unimarcRecord(book, options);
        // The check runs before addRecord, so nothing of this book is queued.
        if (record.isEmpty()) {
            *error = u"catalogue record "_s + book.recordNo + u" exceeds the ISO 2709 limits"_s;
            return false;
        }
        addRecord(tables, book, record, options.storage);
        // One to three copies per book. An item number is "01" and an eight-digit running count
        // over *items, so the first item is 0100000001 and numbering continues after any entries
        // the list already holds.
        for (int copies = random.between(1, 3); copies > 0; --copies) {
            const QString propNo =
                u"01"_s + QString::number(items->size() + 1).rightJustified(8, u'0');
            tables.item.add({propNo, book.recordNo, yearText(book), book.callNumber});
            items->append(propNo);
        }
    }
    // The tables are finished in the order marc, marc_data, item, and the first failure stops the
    // rest.
    for (BatchInsert *table : {&tables.marc, &tables.marcData, &tables.item}) {
        if (!table->finish()) {
            *error = table->error();
            return false;
        }
    }
    summary->marcRecords = recordCount;
    // items counts the whole list, including any entries it held before the call.
    summary->items = int(items->size());
    return insertClassSerials(db, options, classSerials, error);
}
