/*
 * Does cardsetup's database work without a window: the five parameter rows in display form, the
 * alignment test, the probe for lt_up_error, the repair insert and the creation of lt_up_error.
 * Changes go through execute, which stores each statement in gSQL and its result in gRet, and on
 * failure rolls back and shows the error. createErrorTable runs its statements in one transaction
 * and commits only after all of them succeed. The probe also leaves its select in gSQL and its
 * result in gRet.
 */
#include "parametertool.h"

#include "cardparams.h"
#include "centre/centreparams.h"
#include "common/report/database.h"
#include "common/report/errorreport.h"
#include "common/report/referencedata.h"
#include "common/report/sysparams.h"

using namespace Qt::Literals::StringLiterals;

const ParameterRows &parameterCaptions()
{
    static const ParameterRows captions{u"中心服务器地址："_s, u"通用证标识："_s, u"本地标识："_s,
                                        u"通用证读者类型："_s, u"网络不通是否外借："_s};
    return captions;
}

QStringList ParameterSql::errorTableStatements(const QString &owner)
{
    // With an empty owner the plain statements are used, so the table goes into the account's own
    // schema and no synonym is made.
    if (owner.isEmpty())
        return {CreateErrorTable, CreateErrorIndex};
    // The owner is written as a quoted identifier; for example, owner LIBADMIN gives
    // "LIBADMIN".lt_up_error, its index in that schema and a synonym lt_up_error pointing to it.
    const QString schema = u'"' + owner + u'"';
    return {u" create table "_s + schema +
                u".lt_up_error(ERROR_ID    char(2),ERROR_STRING    varchar2(2000),"_s
                u"ERROR_DATE varchar2(18) ) "_s,
            u" create index "_s + schema + u".error_id_idx on "_s + schema +
                u".lt_up_error(error_id) "_s,
            u" create synonym lt_up_error for "_s + schema + u".lt_up_error "_s};
}

ParameterTool::ParameterTool(LibContext &lib) : m_lib(lib) {}

ParameterRows ParameterTool::rows() const
{
    return {centreAddress(GetSysPara(m_lib, SysPara::CentreAddress)),
            GetSysPara(m_lib, SysPara::CardId).toString(),
            GetSysPara(m_lib, SysPara::LocalId).toString(),
            readerTypeShown(GetSysPara(m_lib, SysPara::CardReaderType)),
            lendWhenDownShown(GetSysPara(m_lib, SysPara::LendWhenDown))};
}

bool ParameterTool::parametersShifted() const
{
    return ::parametersShifted(GetSysPara(m_lib, SysPara::WirelessPurchase));
}

bool ParameterTool::errorTableExists()
{
    // Reads every row of the table; only whether the select succeeds matters.
    SelectResult unread;
    m_lib.gSQL = ParameterSql::ProbeErrorTable;
    m_lib.gRet = LIB_DB_Select(m_lib, m_lib.gSQL, unread);
    return m_lib.gRet >= 0;
}

qint16 ParameterTool::reload()
{
    m_lib.gRet = LIB_LoadBaseData(m_lib);
    return m_lib.gRet;
}

qint16 ParameterTool::repairParameters()
{
    if (!execute(ParameterSql::RepairParameters))
        return -1;
    // The commit runs only after the insert succeeded; on failure execute has already rolled back
    // and shown the error.
    LIB_DB_CommitTrans(m_lib);
    return 0;
}

QString ParameterTool::errorTableOwner() const
{
    // lend_lst stands for the circulation tables, which the run writes beside this one.
    const std::optional<TableLocation> circulation = m_lib.session.locateTable(u"lend_lst"_s);
    // A lend_lst reached through any route other than Own gives its owner; when lend_lst is not
    // found or is the account's own, the owner is empty.
    return circulation && circulation->route != NameRoute::Own ? circulation->owner : QString();
}

qint16 ParameterTool::createErrorTable()
{
    const QStringList statements = ParameterSql::errorTableStatements(errorTableOwner());
    LIB_DB_BeginTrans(m_lib);
    for (const QString &sql : statements) {
        // The first failing statement ends the loop with -1 and no commit; execute has already
        // rolled back and shown the error.
        if (!execute(sql))
            return -1;
    }
    LIB_DB_CommitTrans(m_lib);
    return 0;
}

bool ParameterTool::execute(const QString &sql)
{
    m_lib.gSQL = sql;
    m_lib.gRet = LIB_DB_Execute(m_lib, m_lib.gSQL, 0);
    if (m_lib.gRet >= 0)
        return true;
    LIB_DB_Rollback(m_lib);
    LIB_DB_ShowError(m_lib);
    return false;
}
