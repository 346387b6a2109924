#pragma once

#include "common/report/libcontext.h"
#include "db/demodata.h"
#include "fixedclock.h"
#include "marc/marccontext.h"
#include "recordingpresenter.h"
#include "testdatabase.h"

#include <QString>

#include <memory>

// Changes to the demo library that the parameter tool's tests start from.
namespace LibraryChange {
// The parameter row before the centre address is missing: every later parameter moves up.
inline const QString DropRow24 =
    QStringLiteral("DELETE FROM sys_comm_para WHERE sys_para_code = '24'");
// The upload-error table as cardsetup creates it.
inline const QString ErrorTable =
    QStringLiteral("CREATE TABLE lt_up_error (error_id CHAR(2), error_string VARCHAR(2000), "
                   "error_date VARCHAR(18));\n"
                   "CREATE INDEX error_id_idx ON lt_up_error(error_id)");
// Sets the value of one parameter row.
QString setParameter(const QString &code, const QString &valueLiteral);
} // namespace LibraryChange

// A demo library database of one backend, changed as a test asks, with a context started up
// as cardsetup starts. The daily log goes to LOG in the database's folder.
class SetupLibrary
{
public:
    explicit SetupLibrary(TestDatabase::Backend backend);
    ~SetupLibrary();

    // A few readers, so that the demo data is quick to make.
    static DemoOptions smallDemo(const QString &centreAddress);

    // Creates the schema and demo data, then runs the changes (statements separated by ";\n");
    // "" or why not.
    QString create(const DemoOptions &options, const QString &changes = {});
    // Starts a context as cardsetup starts (configuration to MARC index parameters); "" or why
    // not.
    QString startUp();

    // Runs SQL on the database through a connection of its own; "" or the error.
    QString execute(const QString &sql) const { return database.execute(sql); }
    // The number in the first column of the first row of a select; -1 when it fails.
    int count(const QString &sql) const;
    // Whether the index error_id_idx exists.
    bool errorIndexExists() const;
    // Ends every other session on the PostgreSQL database (a lost connection); "" or the error.
    QString dropSessions() const;

    QString configFile() const { return m_configFile; }
    // The day's log of the fixed clock (or of the day given).
    QString logText(const QDate &day = QDate(2017, 3, 5)) const;

    TestDatabase database;
    DemoSummary summary;
    RecordingPresenter presenter;
    FixedClock clock;
    std::unique_ptr<LibContext> lib;
    MarcContext marc;

private:
    QString m_configFile;
};
