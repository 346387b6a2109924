#pragma once

#include "common/report/libcontext.h"

#include <QString>
#include <QStringList>

#include <array>

// What cardsetup reads, checks and repairs in the library database, without any window: the
// five parameter rows as shown, the alignment test, the probe for the upload-error table, the
// repair insert and the creation of that table. The window and the command line both use it.

inline constexpr int ParameterRowCount = 5;
using ParameterRows = std::array<QString, ParameterRowCount>;

// The captions of the five rows, top to bottom.
const ParameterRows &parameterCaptions();

// The statements, each put into gSQL before it runs.
namespace ParameterSql {
inline const QString ProbeErrorTable = QStringLiteral(" select * from lt_up_error ");
inline const QString CreateErrorTable =
    QStringLiteral(" create table lt_up_error(ERROR_ID    char(2),ERROR_STRING    "
                   "varchar2(2000),ERROR_DATE varchar2(18) ) ");
inline const QString CreateErrorIndex =
    QStringLiteral(" create index error_id_idx on lt_up_error(error_id) ");
inline const QString RepairParameters =
    QStringLiteral(" insert into sys_comm_para values('24','无线外采','') ");

// The statements that make the upload-error table: CreateErrorTable and CreateErrorIndex as they
// stand when it belongs to the account's own schema (owner ""); otherwise the table and its
// index in the owner's schema and a synonym through which the account names it unqualified.
QStringList errorTableStatements(const QString &owner);
} // namespace ParameterSql

// The two messages of the checks.
namespace ParameterMessages {
inline const QString Shifted = QStringLiteral("I通用证参数读取有误，请更新");
inline const QString ErrorTableMissing = QStringLiteral("I上载日志表不存在，请创建");
} // namespace ParameterMessages

class ParameterTool
{
public:
    // The context reads the parameters as cardsetup does (gProgram CardSetup).
    explicit ParameterTool(LibContext &lib);

    // The five values from the loaded parameters: the centre address, the card and local
    // identifiers, the reader type in the form "00" and the lend switch as True or False.
    ParameterRows rows() const;

    // Whether the row before the centre address is missing (the alignment test).
    bool parametersShifted() const;

    // Whether the upload-error table can be read. A failure stays in gErr, unreported.
    bool errorTableExists();

    // Reloads the message catalogue and the parameter rows; 0, or -1 after the loader has
    // reported the failure.
    qint16 reload();

    // Inserts the missing row with code "24" and commits; on failure rolls back, reports the
    // error and returns -1.
    qint16 repairParameters();

    // The schema the upload-error table belongs in when not the account's own: the owner of
    // the circulation tables that the account reaches through synonyms; "" otherwise.
    QString errorTableOwner() const;

    // Creates the upload-error table and its index in one transaction, in the schema of
    // errorTableOwner(); on failure rolls back, reports the error and returns -1.
    qint16 createErrorTable();

private:
    // Runs one statement of a change; reports and rolls back when it fails.
    bool execute(const QString &sql);

    LibContext &m_lib;
};
