/*
 * Generates demo readers and their loans from a second seeded random stream. For each serial,
 * CirculationGenerator draws a Reader and queues its reader row, one or two cards, its current
 * loans and its returned loans, then updates the summary counters. finish flushes all four queues
 * at the end. Current loans take items without replacement from m_onShelf, so no item is lent out
 * twice; returned loans may pick any item from the full list. The draw order fixes the data, so
 * adding, removing or moving a draw changes every reader after it.
 */
#include "democirculation.h"

#include "batchinsert.h"
#include "demonames.h"
#include "demorandom.h"
#include "demoreference.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed with options.seed to DemoRandom; the catalogue uses stream 1.
constexpr quint32 CirculationStream = 2;
constexpr int CardReaderPercent = 60;
constexpr int ValidReaderPercent = 85;
// A loan is due this many days after it was lent. Returned loans lie up to HistoryDays back.
constexpr int LoanTermDays = 30;
constexpr int HistoryDays = 730;

const QString DayFormat = u"yyyy-MM-dd"_s;
const QString TimeFormat = u"yyyy-MM-dd hh:mm:ss"_s;

// Libraries whose readers also hold cards here; eight-digit codes as the centre gives them.
const QStringList OtherLibraries{u"44010002"_s, u"44070001"_s};

const QStringList Departments{u"临江市第一中学"_s,   u"临江市人民医院"_s,   u"临江市税务局"_s,
                              u"临江日报社"_s,       u"临江职业技术学院"_s, u"临江市自来水公司"_s,
                              u"华南电子有限公司"_s, u"临江市第三小学"_s,   u"个体经营"_s};
const QStringList Occupations{u"教师"_s, u"医生"_s, u"公务员"_s, u"工程师"_s, u"会计"_s,
                              u"记者"_s, u"工人"_s, u"职员"_s,   u"个体户"_s, u"退休人员"_s};
const QStringList Duties{u"职员"_s, u"科长"_s, u"主任"_s, u"经理"_s, u"技术员"_s, u"教研组长"_s};
const QStringList Educations{u"高中"_s, u"中专"_s,       u"大专"_s,
                             u"本科"_s, u"硕士研究生"_s, u"博士研究生"_s};
const QStringList Schools{u"临江市第三小学"_s, u"临江市实验小学"_s, u"临江市第一中学"_s};
const QStringList Districts{u"蓬江区"_s, u"江海区"_s, u"新会区"_s, u"滨江新区"_s};
const QStringList Roads{u"建设路"_s, u"华园路"_s,   u"胜利路"_s, u"东湖路"_s,
                        u"五邑路"_s, u"迎宾大道"_s, u"港口路"_s};
const QStringList Remarks{u"证件挂失后补办"_s, u"需电话通知取书"_s, u"押金收据遗失"_s};
const QStringList RegionCodes{u"440703"_s, u"440704"_s, u"440705"_s, u"440781"_s};
// The value 100 is listed twice.
const QList<double> Deposits{0, 50, 100, 100, 200};

// digits(7, 3) gives "007"; values wider than width are not cut.
QString digits(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// Everything drawn before the reader row is built. cancelled is drawn for every reader but stored
// only for invalid ones.
struct Reader
{
    int serial = 0;
    QString certId;
    QString typeCode;
    bool valid = true;
    QString code02;
    QDate birthday;
    QDateTime registered;
    QDateTime cancelled;
};

struct CirculationTables
{
    explicit CirculationTables(const QSqlDatabase &db)
        : reader(db, u"reader"_s,
                 {u"cert_id"_s, u"redr_type_code"_s, u"redr_flag"_s, u"code02"_s, u"name"_s,
                  u"sex"_s, u"birthday"_s, u"dept"_s, u"occupation"_s, u"duty"_s, u"education"_s,
                  u"address"_s, u"tele"_s, u"postcode"_s, u"email"_s, u"remark"_s,
                  u"redr_reg_day"_s, u"redr_del_day"_s, u"deposit"_s}),
          readerCert(
              db, u"reader_cert"_s,
              {u"cert_id"_s, u"redr_cert_id"_s, u"bgn_date"_s, u"end_date"_s, u"cert_flag"_s}),
          lendList(db, u"lend_lst"_s,
                   {u"prop_no"_s, u"cert_id"_s, u"location_f"_s, u"resp_wkr"_s, u"lend_date"_s,
                    u"norm_ret_date"_s}),
          lendHistory(db, u"lend_hist"_s,
                      {u"prop_no_f"_s, u"cert_id_f"_s, u"location_f"_s, u"resp_wkr"_s,
                       u"lend_date"_s, u"ret_wkr"_s, u"ret_date"_s, u"excd_days"_s})
    {}

    bool finish(QString *error)
    {
        for (BatchInsert *table : {&reader, &readerCert, &lendList, &lendHistory}) {
            if (!table->finish()) {
                *error = table->error();
                return false;
            }
        }
        return true;
    }

    BatchInsert reader;
    BatchInsert readerCert;
    BatchInsert lendList;
    BatchInsert lendHistory;
};

// Draws readers and their loans. Every random draw is a statement or a braced-list element of
// its own, so the order of draws, and with it the data, is the same with every compiler.
class CirculationGenerator
{
public:
    CirculationGenerator(const QSqlDatabase &db, const DemoOptions &options,
                         const QStringList &items);

    void addReader(int serial, DemoSummary *summary);
    bool finish(QString *error) { return m_tables.finish(error); }

private:
    Reader randomReader(int serial);
    QString registrationMark();
    QDateTime randomMoment(const QDate &day);
    QString identityNumber(const QDate &birthday);
    QString address();
    QString telephone();
    QVariantList readerRow(const Reader &reader);
    void addCards(const Reader &reader);
    QString loanLocation();
    int currentLoanCount(bool valid);
    int addCurrentLoans(const Reader &reader);
    int addReturnedLoans(const Reader &reader);
    void count(const Reader &reader, DemoSummary *summary) const;

    // Both members are references, so the caller's options and item list must outlive the
    // generator.
    const DemoOptions &m_options;
    const QStringList &m_items;
    DemoRandom m_random;
    CirculationTables m_tables;
    // A copy of the item list that shrinks as current loans take items.
    QStringList m_onShelf;
    const QString m_cardType;
    const QStringList m_otherTypes;
    const QStringList m_workers;
    const QStringList m_locations;
    // Birthdays, registrations, cancellations and loan and return times all fall on or before this
    // day.
    const QDate m_lastDay;
};

CirculationGenerator::CirculationGenerator(const QSqlDatabase &db, const DemoOptions &options,
                                           const QStringList &items)
    : m_options(options), m_items(items), m_random(options.seed, CirculationStream), m_tables(db),
      m_onShelf(items), m_cardType(demoCardReaderTypeCode(options)),
      m_otherTypes(demoOtherReaderTypeCodes(options)), m_workers(demoWorkers()),
      m_locations(demoLendingLocations()), m_lastDay(options.baseDate.addDays(-1))
{}

void CirculationGenerator::addReader(int serial, DemoSummary *summary)
{
    // The call order below is also the draw order; reordering it changes the data.
    const Reader reader = randomReader(serial);
    m_tables.reader.add(readerRow(reader));
    addCards(reader);
    summary->currentLoans += addCurrentLoans(reader);
    summary->returnedLoans += addReturnedLoans(reader);
    count(reader, summary);
}

Reader CirculationGenerator::randomReader(int serial)
{
    Reader reader;
    reader.serial = serial;
    // "2001" followed by the eight-digit serial: serial 15 gives 200100000015.
    reader.certId = u"2001"_s + digits(serial, 8);
    reader.typeCode = m_random.chance(CardReaderPercent) ? m_cardType : m_random.pick(m_otherTypes);
    reader.valid = m_random.chance(ValidReaderPercent);
    reader.code02 = registrationMark();
    const int age = m_random.between(7, 80);
    // The birthday is age years before m_lastDay, minus below(365) more days.
    reader.birthday = m_lastDay.addYears(-age).addDays(-m_random.below(365));
    const int registeredDaysAgo = m_random.between(60, 6 * 365);
    reader.registered = randomMoment(m_lastDay.addDays(-registeredDaysAgo));
    // cancelledAfter never exceeds registeredDaysAgo, so the cancellation falls on or before
    // m_lastDay.
    const int cancelledAfter = m_random.between(1, registeredDaysAgo);
    reader.cancelled = randomMoment(reader.registered.date().addDays(cancelledAfter));
    return reader;
}

// Who registered the reader: this library itself ("SYS-" and the local identifier), one of its
// branches (the identifier and two more digits), or another library of the region.
QString CirculationGenerator::registrationMark()
{
    // Draws 0 to 19 (20 in 100) give the library itself, 20 to 34 (15) another library, and the
    // rest a branch.
    const int draw = m_random.below(100);
    if (draw < 20)
        return u"SYS-"_s + m_options.localId;
    if (draw < 35)
        return u"SYS-"_s + m_random.pick(OtherLibraries);
    return u"SYS-"_s + m_options.localId + digits(m_random.between(1, 3), 2);
}

QDateTime CirculationGenerator::randomMoment(const QDate &day)
{
    const int hour = m_random.between(9, 20);
    const int minute = m_random.between(0, 59);
    const int second = m_random.between(0, 59);
    return QDateTime(day, QTime(hour, minute, second));
}

// A citizen identity number (GB 11643): region, birthday, sequence and check character.
QString CirculationGenerator::identityNumber(const QDate &birthday)
{
    // Weights for the 17 leading digits: 6 region digits, 8 birthday digits and 3 sequence digits.
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    QString number = m_random.pick(RegionCodes);
    number += birthday.toString(u"yyyyMMdd"_s);
    number += digits(m_random.between(1, 999), 3);
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += number[i].digitValue() * weights[i];
    // The check character is taken from sum % 11: a remainder of 0 gives '1', and 2 gives 'X'.
    return number + u"10X98765432"_s[sum % 11];
}

QString CirculationGenerator::address()
{
    QString text = u"临江市"_s;
    text += m_random.pick(Districts);
    text += m_random.pick(Roads);
    text += QString::number(m_random.between(1, 300)) + u"号"_s;
    if (m_random.chance(60)) {
        text += QString::number(m_random.between(1, 30)) + u"栋"_s;
        // Room numbers are floor times 100 plus 1: floors 1 to 28 give 101 to 2801.
        text += QString::number(m_random.between(1, 28) * 100 + 1) + u"室"_s;
    }
    return text;
}

QString CirculationGenerator::telephone()
{
    // One in five readers gets a landline number; the rest get an 11-digit mobile number: "13",
    // one digit and eight digits.
    if (m_random.chance(20))
        return u"0750-3"_s + digits(m_random.between(0, 999999), 6);
    const QString prefix = u"13"_s + QString::number(m_random.below(10));
    return prefix + digits(m_random.between(0, 99999999), 8);
}

QVariantList CirculationGenerator::readerRow(const Reader &reader)
{
    const qint64 ageDays = reader.birthday.daysTo(m_options.baseDate);
    // Age is measured in 365-day years at baseDate. Under 12 years gives primary school education,
    // and 12 to 17 junior middle school.
    const bool child = ageDays < 18 * 365;
    const QString name = demoPersonName(m_random);
    const QString sex = m_random.chance(50) ? u"男"_s : u"女"_s;
    const QString department = child ? m_random.pick(Schools) : m_random.pick(Departments);
    const QString occupation = child ? u"学生"_s : m_random.pick(Occupations);
    // The && short-circuits, so children draw nothing for duty. The number of draws therefore
    // depends on age.
    const QVariant duty =
        !child && m_random.chance(70) ? QVariant(m_random.pick(Duties)) : QVariant();
    const QString education =
        child ? (ageDays < 12 * 365 ? u"小学"_s : u"初中"_s) : m_random.pick(Educations);
    const QString home = address();
    const QString phone = telephone();
    const QString postcode = u"5290"_s + digits(m_random.between(0, 99), 2);
    const QVariant email =
        m_random.chance(40)
            ? QVariant(u"reader"_s + QString::number(reader.serial) + u"@example.com"_s)
            : QVariant();
    const QVariant remark = m_random.chance(8) ? QVariant(m_random.pick(Remarks)) : QVariant();
    const double deposit = m_random.pick(Deposits);
    // The cancellation time is stored only for invalid readers; valid readers get NULL.
    const QVariant cancelled =
        reader.valid ? QVariant() : QVariant(reader.cancelled.toString(TimeFormat));
    // The order must match the reader column list in CirculationTables.
    return {reader.certId,
            reader.typeCode,
            reader.valid ? u"1"_s : u"0"_s,
            reader.code02,
            name,
            sex,
            reader.birthday.toString(DayFormat),
            department,
            occupation,
            duty,
            education,
            home,
            phone,
            postcode,
            email,
            remark,
            reader.registered.toString(TimeFormat),
            cancelled,
            deposit};
}

// The reader's card, and for some an earlier, expired one.
void CirculationGenerator::addCards(const Reader &reader)
{
    const QString identity = identityNumber(reader.birthday);
    const QDate begin = reader.registered.date();
    // The card runs three years from the registration day, and its flag follows the reader's
    // validity.
    m_tables.readerCert.add({reader.certId, identity, begin.toString(DayFormat),
                             begin.addYears(3).toString(DayFormat),
                             reader.valid ? u"1"_s : u"0"_s});
    // One in twenty readers also gets an expired card covering the three years before
    // registration.
    if (m_random.chance(5))
        m_tables.readerCert.add({reader.certId, identity, begin.addYears(-3).toString(DayFormat),
                                 begin.toString(DayFormat), u"0"_s});
}

QString CirculationGenerator::loanLocation()
{
    // Three in a hundred loans name demoRetiredLocation instead of a current lending location.
    return m_random.chance(3) ? demoRetiredLocation() : m_random.pick(m_locations);
}

int CirculationGenerator::currentLoanCount(bool valid)
{
    if (!valid)
        return m_random.chance(20) ? 1 : 0;
    const int draw = m_random.below(100);
    // Valid readers hold none (45 in 100), one (25), two (15), three (10) or four (5); an invalid
    // reader holds one in 20 cases.
    return draw < 45 ? 0 : draw < 70 ? 1 : draw < 85 ? 2 : draw < 95 ? 3 : 4;
}

// Current loans take items nobody else holds, from the items still on the shelf.
int CirculationGenerator::addCurrentLoans(const Reader &reader)
{
    // The count is capped by the items left on the shelf; it is zero once all are lent.
    const int count = std::min(currentLoanCount(reader.valid), int(m_onShelf.size()));
    for (int i = 0; i < count; ++i) {
        const int index = m_random.below(int(m_onShelf.size()));
        const QString propNo = m_onShelf[index];
        // Swapping with the last item and removing the last drops the chosen item without shifting
        // the list. This reorders the shelf and so changes what later draws pick.
        m_onShelf.swapItemsAt(index, m_onShelf.size() - 1);
        m_onShelf.removeLast();
        // Lent 1 to 60 days before baseDate and due 30 days later, so some current loans are
        // already overdue.
        const int daysAgo = m_random.between(1, 60);
        const QDateTime lent = randomMoment(m_options.baseDate.addDays(-daysAgo));
        m_tables.lendList.add({propNo, reader.certId, loanLocation(), m_random.pick(m_workers),
                               lent.toString(TimeFormat),
                               lent.date().addDays(LoanTermDays).toString(DayFormat)});
    }
    return count;
}

int CirculationGenerator::addReturnedLoans(const Reader &reader)
{
    // Valid readers draw below(13) returned loans and invalid ones below(5). There are none when
    // there are no items.
    const int count = m_items.isEmpty() ? 0 : m_random.below(reader.valid ? 13 : 5);
    for (int i = 0; i < count; ++i) {
        const int daysAgo = m_random.between(LoanTermDays + 1, HistoryDays);
        const QDate lentDay = m_options.baseDate.addDays(-daysAgo);
        // Capping kept at daysAgo - 1 keeps the return at least one day before baseDate. excd_days
        // is the time past the term: kept 45 gives 15, and kept 20 gives 0.
        const int kept = std::min(m_random.between(1, 60), daysAgo - 1);
        const QDateTime lent = randomMoment(lentDay);
        const QDateTime returned = randomMoment(lentDay.addDays(kept));
        m_tables.lendHistory.add({m_random.pick(m_items), reader.certId, loanLocation(),
                                  m_random.pick(m_workers), lent.toString(TimeFormat),
                                  m_random.pick(m_workers), returned.toString(TimeFormat),
                                  std::max(0, kept - LoanTermDays)});
    }
    return count;
}

void CirculationGenerator::count(const Reader &reader, DemoSummary *summary) const
{
    ++summary->readers;
    if (reader.typeCode != m_cardType)
        return;
    ++summary->cardReaders;
    // The library's own mark "SYS-" plus localId ends with "-" plus localId; branch marks add two
    // digits and do not. Only valid card readers registered at a branch or at another library are
    // counted.
    if (reader.valid && !reader.code02.endsWith(u'-' + m_options.localId))
        ++summary->validCardReaders;
}

} // namespace

bool insertDemoCirculation(const QSqlDatabase &db, const DemoOptions &options,
                           const QStringList &items, DemoSummary *summary, QString *error)
{
    CirculationGenerator generator(db, options, items);
    // Serials run from 1 to options.readers; with zero or fewer readers, nothing is queued, but
    // finish still runs.
    for (int serial = 1; serial <= options.readers; ++serial)
        generator.addReader(serial, summary);
    return generator.finish(error);
}
