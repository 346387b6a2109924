/*
 * Loads reference tables into the LibContext's reference store through LIB_DB_Select and answers
 * look-ups over them. Until LIB_LoadBaseData has run, GetSysPara finds no rows and returns empty
 * text for any number in range. LIB_LoadCodeTables fills gCodeTables by position, so the order of
 * codeTableStatements fixes which index each table has. GetSysPara reads parameter rows by
 * position in the result sorted by sys_para_code, not by matching the code.
 */
#include "referencedata.h"

#include "common/text/sqlhelpers.h"
#include "common/text/textvalue.h"
#include "database.h"
#include "errorreport.h"
#include "sysinfo.h"
#include "sysparams.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Indices 2 and 4 both hold the same location_lst select; LocationName reads this one.
constexpr int LocationTable = 4; // the second location list, code table number 5

// Only the exact texts "1" and "0" give a boolean; anything else, such as " 1" or "", gives an
// invalid QVariant.
QVariant flag(const QString &text)
{
    if (text == u"1"_s)
        return true;
    if (text == u"0"_s)
        return false;
    return {};
}

// Parameter numbers 1 to 30 read the row at this position (numbers 14 and 15 share one).
int positionOf(int k)
{
    // For example, k = 15 reads position 14 and k = 16 reads position 15; GetSysPara then
    // subtracts one more for the zero-based row.
    return k <= SysPara::DefaultLoanLocation ? k : k - 1;
}

// Shapes each parameter for its use; numbers not listed return the raw text.
QVariant converted(const LibContext &lib, int k, const QString &value)
{
    using namespace SysPara;
    switch (k) {
    case ReservationsOn:
    case OverdueFinesOn:
    case PrintLoanSlip:
        return flag(value);
    case DailyFine:
    case CardValidYears:
    case ReservationKeepDays:
    case MaxRenewals:
    case ReminderDays:
    case Deposit:
        return leadingNumber(value);
    case SelfServiceOn:
    case UniversalCardOn:
        // Unlike flag(), any text other than exactly "1" gives false rather than no value.
        return value == u"1"_s;
    case DefaultLoanLocation:
        return value.section(u',', 0, 0);
    case SecondLoanLocation:
        // With row 14 holding "A01,B02", the default is "A01" and the second is "B02"; without a
        // comma the second is empty text.
        return value.contains(u',') ? value.section(u',', 1, 1) : QString(u""_s);
    case SlipHeading:
        return value.isEmpty() ? u" "_s : QString(value).replace(u'_', u' ');
    case CardNumberPrefix:
    case CentreAddress:
    case CardId:
    case LocalId:
        return value.trimmed();
    case WirelessPurchase:
        if (lib.gProgram == LibProgram::CardSetup)
            return value.trimmed();
        // Programs other than CardSetup get no value for this parameter.
        return {};
    case CardReaderType:
        return value.trimmed().isEmpty() ? QVariant(-1) : QVariant(value.trimmed());
    case LendWhenDown:
        return value.trimmed() == u"1"_s;
    default:
        return value;
    }
}

} // namespace

qint16 LIB_LoadBaseData(LibContext &lib)
{
    lib.gSQL = u"SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC"_s;
    lib.gRet = LIB_DB_Select(lib, lib.gSQL, lib.reference->gMsgTable);
    if (lib.gRet < 0) {
        // Errors here are shown at once, whereas LIB_LoadCodeTables leaves reporting to its
        // caller.
        LIB_DB_ShowError(lib);
        return -1;
    }
    lib.gSQL = u"SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code"_s;
    lib.gRet = LIB_DB_Select(lib, lib.gSQL, lib.reference->gSysParaTable);
    if (lib.gRet < 0) {
        LIB_DB_ShowError(lib);
        return -1;
    }
    return 0;
}

QStringList codeTableStatements(const QString &ownLocation)
{
    const QString location = u"SELECT location_lst.location, location_lst.location_name, "
                             u"location_lst.location_property, location_lst.short_loca_name "
                             u"FROM location_lst"_s;
    // Quoted once and appended to the last two statements, the closing days and opening times.
    const QString own = LIB_SQLQuote(ownLocation);
    return {
        u"SELECT rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, "
        u"perg_ysno, renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days, "
        u"add_renew_days, preg_keep_days, min_use_days, use_bef_exp_days, use_aft_asback_days, "
        u"max_excd_times, fst_notice, snd_notice, thd_notice, unfine_ext_days, fst_fine_days, "
        u"fst_fine_price, other_fine_price, tech_fee, serv_fee, fst_notice_no, snd_notice_no, "
        u"thd_notice_no, preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, "
        u"upt_day, resp_wkr "
        u"FROM circ_rule ORDER BY rule_no"_s,
        u"SELECT no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c "
        u"FROM rule_comp ORDER BY no DESC"_s,
        location,
        u"SELECT stat_type_name, stat_type_code FROM stat_type_code"_s,
        location,
        u"SELECT circ_type_code, circ_type_name, remark "
        u"FROM circ_type_code WHERE code_use_flag = '1'"_s,
        u"SELECT cls_id, circ_type_code, class "
        u"FROM circ_type_sort ORDER BY cls_id, circ_type_code"_s,
        u"SELECT cls_id, cls_name FROM classifica_code WHERE code_use_flag = '1'"_s,
        u"SELECT doc_type_code, doc_type_name FROM doc_type_code WHERE code_use_flag = '1'"_s,
        u"SELECT carrier_code, carrier_name FROM carrier_code WHERE code_use_flag = '1'"_s,
        u"SELECT get_mode_code, get_mode_name FROM get_mode_code WHERE code_use_flag = '1'"_s,
        u"SELECT lang_code, lang_name FROM language_code WHERE code_use_flag = '1'"_s,
        u"SELECT country_code, country_name FROM country_code WHERE code_use_flag = '1'"_s,
        u"SELECT redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, "
        u"max_debt_amt, max_preg_qty, max_preg_days "
        u"FROM reader_type WHERE code_use_flag = '1'"_s,
        u"SELECT lend_grd, remark FROM lend_grd WHERE code_use_flag = '1'"_s,
        u"SELECT volt_code, volt_name FROM violate_code WHERE code_use_flag = '1'"_s,
        u"SELECT wkr_no, wkr_name FROM lib_worker"_s,
        u"SELECT close_bgn_day, close_end_day, ext_days FROM CLOSE_DAY WHERE location = "_s + own,
        u"SELECT morn_open_time, week FROM open_time WHERE location = "_s + own +
            u" ORDER BY week"_s,
    };
}

qint16 LIB_LoadCodeTables(LibContext &lib)
{
    const QStringList statements =
        codeTableStatements(LIB_GetSysInfo(lib, SysInfo::OwnLocation).toString());
    // Statement i fills gCodeTables[i]. On a failure, gSQL names the failing statement and the
    // tables before it stay loaded.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        lib.gSQL = statements[i];
        if (LIB_DB_Select(lib, lib.gSQL, lib.reference->gCodeTables[i]) < 0)
            return -1;
    }
    return 0;
}

QVariant GetSysPara(const LibContext &lib, qint16 k)
{
    // A number outside 1 to 30 gives an invalid QVariant, while a number in range with no row
    // behind it gives empty text.
    if (k < SysPara::LibraryName || k > SysPara::Last)
        return {};
    const int row = positionOf(k) - 1;
    if (row >= lib.reference->gSysParaTable.recordCount())
        return u""_s;
    return converted(lib, k, lib.reference->gSysParaTable.text(1, row));
}

QString LocationName(const LibContext &lib, const QString &code)
{
    const SelectResult &locations = lib.reference->gCodeTables[LocationTable];
    for (int row = 0; row < locations.recordCount(); ++row) {
        if (locations.text(0, row) == code)
            return locations.text(1, row);
    }
    // An unknown code, or an empty list before loading, returns the code unchanged.
    return code;
}
