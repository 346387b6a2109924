/*
 * Checks the generation options, then fills every demo table inside one database transaction:
 * reference data first, then the catalogue, whose item list feeds the circulation step. The first
 * failing step ends the run, the transaction is rolled back and that step's message goes to
 * *error. *summary is written only after a successful commit.
 */
#include "demodata.h"

#include "democatalogue.h"
#include "democirculation.h"
#include "demoreference.h"

#include <QSqlError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound for options.readers in checkDemoOptions; the lower bound is 0.
constexpr int MaxReaders = 1000000;
constexpr int MinRecords = 20;
constexpr qsizetype MaxCentreAddress = 200;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// One catalogue record per reader, at least a few.
int catalogueSize(const DemoOptions &options)
{
    // For example, 0 or 5 readers give 20 records and 200 readers give 200.
    return std::max(MinRecords, options.readers);
}

bool fillTables(const QSqlDatabase &db, const DemoOptions &options, DemoSummary *summary,
                QString *error)
{
    QStringList items;
    // The && chain stops at the first failing step, whose message is already in *error. The
    // catalogue step fills items and circulation then reads it, so these two steps cannot swap
    // places.
    return insertDemoReferenceData(db, options, error) &&
           insertDemoCatalogue(db, options, catalogueSize(options), &items, summary, error) &&
           insertDemoCirculation(db, options, items, summary, error);
}

} // namespace

QString checkDemoOptions(const DemoOptions &options)
{
    // Letters must be ASCII; digits are tested with QChar::isDigit. An empty identifier passes
    // this test but fails the length check below.
    const bool plainId = std::all_of(options.localId.cbegin(), options.localId.cend(), [](QChar c) {
        return c.isDigit() || (c.unicode() < 128 && c.isLetter());
    });
    if (options.localId.size() < 5 || options.localId.size() > 8 || !plainId)
        return u"the local identifier must be 5 to 8 letters or digits, not \""_s +
               options.localId + u'"';
    if (options.readers < 0 || options.readers > MaxReaders)
        return u"the number of readers must lie between 0 and "_s + QString::number(MaxReaders);
    if (options.cardReaderType < 0 || options.cardReaderType > 99)
        return u"the universal-card reader type must lie between 0 and 99"_s;
    if (options.centreAddress.size() > MaxCentreAddress)
        return u"the centre address is longer than "_s + QString::number(MaxCentreAddress) +
               u" characters"_s;
    if (!options.baseDate.isValid())
        return u"the base date is not a valid date"_s;
    return {};
}

bool fillDemoData(QSqlDatabase &db, const DemoOptions &options, DemoSummary *summary,
                  QString *error)
{
    const QString problem = checkDemoOptions(options);
    if (!problem.isEmpty())
        return fail(error, problem);
    if (!db.isOpen())
        return fail(error, u"the database connection is not open"_s);
    if (!db.transaction())
        return fail(error, u"cannot begin a transaction: "_s + db.lastError().text());

    // Counts go to a local summary, so a failed run leaves the caller's *summary as it was.
    DemoSummary counts;
    QString failure;
    if (!fillTables(db, options, &counts, &failure)) {
        db.rollback();
        return fail(error, failure);
    }
    if (!db.commit()) {
        // Read before rollback, which can overwrite the connection's last error.
        const QString reason = db.lastError().text();
        db.rollback();
        return fail(error, u"cannot commit the demo data: "_s + reason);
    }
    if (summary)
        *summary = counts;
    return true;
}
