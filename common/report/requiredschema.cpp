/*
 * Lists the tables and columns the programs read and probes the session's database for them.
 * missingSchema walks requiredSchema in order. For each table it first tries the full column list
 * in one probe, then the bare table, then each column alone. A table that passes costs one query,
 * and only a failing table costs more. Each probe runs through LIB_DB_Runs with a where clause
 * that matches no row.
 */
#include "requiredschema.h"

#include "database.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList words(const QString &list)
{
    // Repeated blanks add no empty column names.
    return list.split(u' ', Qt::SkipEmptyParts);
}

// A select that reads nothing but fails when a name is missing.
bool readable(const LibContext &lib, const QString &table, const QString &columns)
{
    // "where 1=0" keeps the probe from returning rows, so only the names are tested. Table "item"
    // with "prop_no,year" runs "select prop_no,year from item where 1=0".
    return LIB_DB_Runs(lib, u"select "_s + columns + u" from "_s + table + u" where 1=0"_s);
}

} // namespace

const QList<RequiredTable> &requiredSchema()
{
    // Built on the first call and kept for the process. The code-table entries match the columns
    // codeTableStatements selects, plus the code_use_flag and location columns those statements
    // filter on.
    static const QList<RequiredTable> tables = {
        {u"reader"_s, words(u"cert_id redr_type_code redr_flag code02 name sex birthday dept "
                            u"occupation duty education address tele postcode email remark "
                            u"redr_reg_day redr_del_day deposit"_s)},
        {u"reader_cert"_s, words(u"cert_id redr_cert_id bgn_date end_date cert_flag"_s)},
        {u"lend_lst"_s, words(u"prop_no cert_id location_f resp_wkr lend_date norm_ret_date"_s)},
        {u"lend_hist"_s, words(u"prop_no_f cert_id_f location_f resp_wkr lend_date ret_wkr "
                               u"ret_date excd_days"_s)},
        {u"item"_s, words(u"prop_no marc_rec_no year call_no"_s)},
        {u"marc"_s, words(u"marc_rec_no marc_type doc_type_code lang_code country_code "
                          u"marc_use_flag cata_oper cata_date"_s)},
        {u"marc_data"_s, words(u"marc_rec_no data_serial marc01 marc02 marc03"_s)},
        {u"marc_idx"_s, words(u"marc_idx_cont"_s)},
        {u"max_class_serial"_s, {}},
        {u"marc_idx_para"_s, words(u"marc_idx_grp marc_idx_grp_name stopword_flag marc_field "
                                   u"marc_type_id use_type"_s)},
        {u"stopword"_s, words(u"stopword_cont stopword_type"_s)},
        {u"msg_mst"_s, words(u"msg_id msg_content"_s)},
        {u"sys_comm_para"_s, words(u"sys_para_code sys_para_value"_s)},
        {u"circ_rule"_s,
         words(u"rule_no rule_name time_unit norm_term limt_lend_qty max_lend_qty perg_ysno "
               u"renew_ysno max_renew_times renew_bef_exp_days fst_renew_days add_renew_days "
               u"preg_keep_days min_use_days use_bef_exp_days use_aft_asback_days "
               u"max_excd_times fst_notice snd_notice thd_notice unfine_ext_days fst_fine_days "
               u"fst_fine_price other_fine_price tech_fee serv_fee fst_notice_no snd_notice_no "
               u"thd_notice_no preg_notice_no keep_book_qty renew_calc_flag rule_flag reg_day "
               u"upt_day resp_wkr"_s)},
        {u"rule_comp"_s, words(u"no rule_no loca_code_c circ_type_code_c redr_type_code_c"_s)},
        {u"location_lst"_s, words(u"location location_name location_property short_loca_name"_s)},
        {u"stat_type_code"_s, words(u"stat_type_name stat_type_code"_s)},
        {u"circ_type_code"_s, words(u"circ_type_code circ_type_name remark code_use_flag"_s)},
        {u"circ_type_sort"_s, words(u"cls_id circ_type_code class"_s)},
        {u"classifica_code"_s, words(u"cls_id cls_name code_use_flag"_s)},
        {u"doc_type_code"_s, words(u"doc_type_code doc_type_name code_use_flag"_s)},
        {u"carrier_code"_s, words(u"carrier_code carrier_name code_use_flag"_s)},
        {u"get_mode_code"_s, words(u"get_mode_code get_mode_name code_use_flag"_s)},
        {u"language_code"_s, words(u"lang_code lang_name code_use_flag"_s)},
        {u"country_code"_s, words(u"country_code country_name code_use_flag"_s)},
        {u"reader_type"_s, words(u"redr_type_code redr_type_name chk_validity_period "
                                 u"max_lend_qty max_debt_amt max_preg_qty max_preg_days "
                                 u"code_use_flag"_s)},
        {u"lend_grd"_s, words(u"lend_grd remark code_use_flag"_s)},
        {u"violate_code"_s, words(u"volt_code volt_name code_use_flag"_s)},
        {u"lib_worker"_s, words(u"wkr_no wkr_name"_s)},
        {u"close_day"_s, words(u"close_bgn_day close_end_day ext_days location"_s)},
        {u"open_time"_s, words(u"morn_open_time week location"_s)},
    };
    return tables;
}

QStringList missingSchema(const LibContext &lib)
{
    QStringList missing;
    for (const RequiredTable &table : requiredSchema()) {
        // A table with no listed columns, such as max_class_serial, is probed with "select *", so
        // only its existence is checked.
        const QString all = table.columns.isEmpty() ? u"*"_s : table.columns.join(u',');
        if (readable(lib, table.name, all))
            continue;
        // Reached only when the joined probe failed. If even "select *" fails, the table counts as
        // missing and its columns are not tried.
        if (!readable(lib, table.name, u"*"_s)) {
            missing.append(table.name);
            continue;
        }
        // The table exists, so each column is probed alone; if marc lacks cata_date, only
        // "marc.cata_date" is added.
        for (const QString &column : table.columns) {
            if (!readable(lib, table.name, column))
                missing.append(table.name + u'.' + column);
        }
    }
    // Empty when every probe passed.
    return missing;
}
