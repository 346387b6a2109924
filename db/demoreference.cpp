/*
 * Writes the fixed reference data of the demo library through insertRows: messages, numbered
 * system parameters, circulation rules and their assignments, reader types, MARC index parameters
 * and stop words, then plain code tables and calendar tables. A few values come from DemoOptions:
 * the centre address, the local identifier, the card reader type code and the base date's year and
 * day. Reader types come from one map that both insertReaderTypes and demoOtherReaderTypeCodes
 * read, so the type codes handed to other generators agree with the rows written here. Every
 * insert stops at the first failure and leaves its message in *error.
 */
#include "demoreference.h"

#include "batchinsert.h"

#include <QMap>

using namespace Qt::Literals::StringLiterals;

namespace {

// Flag value for codes in use; retired rows, such as reader type 09 and circulation type 04, carry
// "0" instead.
const QString InUse = u"1"_s;

// maxLend also sets the debt and reservation limits derived in insertReaderTypes.
struct ReaderType
{
    QString name;
    int maxLend;
    QString useFlag;
};

// The reader types by code; the universal-card type takes the place of a base type with the
// same code.
QMap<QString, ReaderType> readerTypes(const DemoOptions &options)
{
    // QMap keeps the codes sorted, so rows and code lists come out in code order whatever the card
    // type code is.
    QMap<QString, ReaderType> types{
        {u"01"_s, {u"普通读者"_s, 5, InUse}}, {u"02"_s, {u"少儿读者"_s, 3, InUse}},
        {u"03"_s, {u"老年读者"_s, 5, InUse}}, {u"04"_s, {u"集体读者"_s, 20, InUse}},
        {u"06"_s, {u"临时读者"_s, 2, InUse}}, {u"09"_s, {u"停用读者类型"_s, 0, u"0"_s}},
    };
    // insert replaces an existing key. With cardReaderType 1 the base type "01" becomes the card
    // type; with 5 a new "05" entry is added; with 9 the retired type is replaced by an in-use
    // card type.
    types.insert(demoCardReaderTypeCode(options), {u"通用证读者"_s, 5, InUse});
    return types;
}

// Each row is a message id and its text. In the C++ source, "\\N" is a backslash followed by N in
// the stored text, and %S placeholders are stored as written.
QList<QVariantList> messageRows()
{
    return {
        {u"QCM300"_s, u"确定要将本馆通用证读者的流通数据上传到通用证中心吗？"_s},
        {u"ICM300"_s, u"本馆通用证读者的流通数据已上传到通用证中心，处理完毕！"_s},
        {u"ECM002"_s, u"数据库操作失败，请与系统管理员联系！"_s},
        {u"ECM010"_s, u"数据重复：该记录已经存在，违反唯一性约束！"_s},
        {u"ECM011"_s, u"该记录存在子记录，不能删除或修改！"_s},
        {u"ECM012"_s, u"数据库操作出错！\\N详细信息已记入日志文件，请与系统管理员联系。"_s},
        {u"ECM204"_s, u"程序调用参数无效！%S"_s},
        {u"ECM205"_s, u"数值溢出：数据超出允许的范围！%S"_s},
        {u"ECM206"_s, u"程序运行出错！\\N错误信息已记入日志文件，请与系统管理员联系。"_s},
        {u"ECM001"_s, u"%S不能为空，请输入！"_s},
        {u"ICM001"_s, u"操作成功！"_s},
        {u"ICM002"_s, u"共处理%S条记录。"_s},
        {u"QCM001"_s, u"确定要退出系统吗？"_s},
        {u"QCM002"_s, u"确定要删除%S吗？"_s},
        {u"WCM001"_s, u"数据已经修改，是否保存？"_s},
    };
}

// One row per position 1 to 29, the code being the position in two digits.
QList<QVariantList> systemParameterRows(const DemoOptions &options)
{
    // Position in this list fixes each code, so inserting an entry renumbers every entry after it.
    // Entries 25, 27 and 28 come from the options.
    const QList<std::pair<QString, QString>> parameters{
        {u"本馆名称"_s, u"临江市图书馆"_s},
        {u"本馆地址"_s, u"临江市滨江大道88号"_s},
        {u"启用预约借书"_s, u"1"_s},
        {u"收取逾期罚款"_s, u"1"_s},
        {u"每日逾期罚款（元）"_s, u"0.10"_s},
        {u"读者证有效年限"_s, u"3"_s},
        {u"打印借书凭条"_s, u"0"_s},
        {u"预约保留天数"_s, u"7"_s},
        {u"最大续借次数"_s, u"2"_s},
        {u"催还间隔天数"_s, u"15"_s},
        {u"启用自助借还"_s, u"1"_s},
        {u"读者押金（元）"_s, u"100"_s},
        {u"馆藏条码前缀"_s, u"01"_s},
        {u"默认外借馆藏地"_s, u"ZWJ,SEJ,XSJ"_s},
        {u"上级主管部门"_s, u"临江市文化广电旅游局"_s},
        {u"邮政编码"_s, u"529000"_s},
        {u"联系电话"_s, u"0750-3201234"_s},
        {u"Z39.50服务器"_s, u"127.0.0.1:210"_s},
        {u"条码长度"_s, u"10"_s},
        {u"凭条抬头"_s, u"临江市图书馆_流通部"_s},
        {u"日期格式"_s, u"yyyy-mm-dd"_s},
        {u"读者证号前缀"_s, u"2001"_s},
        {u"启用通用证"_s, u"1"_s},
        {u"无线外采"_s, u""_s},
        {u"中心服务器地址"_s, options.centreAddress},
        {u"通用证标识"_s, u"TYZ0750"_s},
        {u"本地标识"_s, options.localId},
        {u"通用证读者类型"_s, demoCardReaderTypeCode(options)},
        {u"网络不通是否外借"_s, u"1"_s},
    };
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        // For example, i = 0 gives "01" and i = 28 gives "29"; rightJustified pads short numbers
        // but never cuts them.
        const QString code = QString::number(i + 1).rightJustified(2, u'0');
        rows.append({code, parameters[i].first, parameters[i].second});
    }
    return rows;
}

// The values are positional and match the 36 column names in insertCirculationRules one for one.
// term fills norm_term, fst_renew_days and fst_fine_days. max_lend_qty is twice limt_lend_qty
// (rule 0002: 3 and 6). registered fills reg_day and upt_day, and resp_wkr "0001" is one of the
// lib_worker codes.
QVariantList circulationRule(const QString &number, const QString &name, int term, int quantity,
                             const QString &registered)
{
    return {number, name,  u"D"_s,    term,       quantity,   quantity * 2,
            InUse,  InUse, 2,         7,          term,       15,
            7,      1,     3,         0,          5,          3,
            15,     30,    3,         term,       0.10,       0.20,
            0.0,    0.0,   u"TZ01"_s, u"TZ02"_s,  u"TZ03"_s,  u"YY01"_s,
            3,      InUse, InUse,     registered, registered, u"0001"_s};
}

bool insertCirculationRules(const QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    // Five years before the base date, for example 2026-12-01 gives "2021-12-01".
    const QString registered = options.baseDate.addYears(-5).toString(u"yyyy-MM-dd"_s);
    const QStringList columns{u"rule_no"_s,          u"rule_name"_s,
                              u"time_unit"_s,        u"norm_term"_s,
                              u"limt_lend_qty"_s,    u"max_lend_qty"_s,
                              u"perg_ysno"_s,        u"renew_ysno"_s,
                              u"max_renew_times"_s,  u"renew_bef_exp_days"_s,
                              u"fst_renew_days"_s,   u"add_renew_days"_s,
                              u"preg_keep_days"_s,   u"min_use_days"_s,
                              u"use_bef_exp_days"_s, u"use_aft_asback_days"_s,
                              u"max_excd_times"_s,   u"fst_notice"_s,
                              u"snd_notice"_s,       u"thd_notice"_s,
                              u"unfine_ext_days"_s,  u"fst_fine_days"_s,
                              u"fst_fine_price"_s,   u"other_fine_price"_s,
                              u"tech_fee"_s,         u"serv_fee"_s,
                              u"fst_notice_no"_s,    u"snd_notice_no"_s,
                              u"thd_notice_no"_s,    u"preg_notice_no"_s,
                              u"keep_book_qty"_s,    u"renew_calc_flag"_s,
                              u"rule_flag"_s,        u"reg_day"_s,
                              u"upt_day"_s,          u"resp_wkr"_s};
    const QList<QVariantList> rules{
        circulationRule(u"0001"_s, u"普通图书外借规则"_s, 30, 5, registered),
        circulationRule(u"0002"_s, u"少儿图书外借规则"_s, 21, 3, registered),
        circulationRule(u"0003"_s, u"通用证外借规则"_s, 30, 5, registered),
    };
    const QString card = demoCardReaderTypeCode(options);
    // Each assignment ties a rule to a location, a circulation type and a reader type. Row 3 uses
    // the card type code, so rule 0003 follows options.cardReaderType.
    const QList<QVariantList> assignments{
        {1, u"0001"_s, u"ZWJ"_s, u"01"_s, u"01"_s},
        {2, u"0002"_s, u"SEJ"_s, u"01"_s, u"02"_s},
        {3, u"0003"_s, u"ZWJ"_s, u"01"_s, card},
        {4, u"0001"_s, u"XSJ"_s, u"01"_s, u"01"_s},
    };
    // Rules are written before the assignments that name them; the && stops at the first failing
    // insert.
    return insertRows(db, u"circ_rule"_s, columns, rules, error) &&
           insertRows(db, u"rule_comp"_s,
                      {u"no"_s, u"rule_no"_s, u"loca_code_c"_s, u"circ_type_code_c"_s,
                       u"redr_type_code_c"_s},
                      assignments, error);
}

bool insertReaderTypes(const QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    QList<QVariantList> rows;
    const QMap<QString, ReaderType> types = readerTypes(options);
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        const ReaderType &type = it.value();
        // Derived columns: max_debt_amt is 50 times maxLend and max_preg_qty is maxLend / 2 by
        // integer division. For example, the card type with 5 gives 250.0 and 2, and type 09 with
        // 0 gives 0.0 and 0.
        rows.append({it.key(), type.name, InUse, type.maxLend, 50.0 * type.maxLend,
                     type.maxLend / 2, 7, type.useFlag});
    }
    return insertRows(db, u"reader_type"_s,
                      {u"redr_type_code"_s, u"redr_type_name"_s, u"chk_validity_period"_s,
                       u"max_lend_qty"_s, u"max_debt_amt"_s, u"max_preg_qty"_s, u"max_preg_days"_s,
                       u"code_use_flag"_s},
                      rows, error);
}

// A table name, its columns and rows whose values follow the column order. This lets the plain
// tables share one insert loop.
struct CodeTable
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

QList<CodeTable> simpleCodeTables()
{
    // Appended as the last column, so each row of these tables ends with its use flag.
    const QStringList coded{u"code_use_flag"_s};
    return {
        {u"location_lst"_s,
         {u"location"_s, u"location_name"_s, u"location_property"_s, u"short_loca_name"_s},
         {{u"ZWJ"_s, u"中文图书外借处"_s, u"1"_s, u"中文外借"_s},
          {u"SEJ"_s, u"少儿图书外借处"_s, u"1"_s, u"少儿外借"_s},
          {u"XSJ"_s, u"新书借阅区"_s, u"1"_s, u"新书借阅"_s},
          {u"WWJ"_s, u"外文图书外借处"_s, u"1"_s, u"外文外借"_s},
          {u"QKY"_s, u"期刊阅览室"_s, u"2"_s, u"期刊阅览"_s},
          {u"GJS"_s, u"古籍书库"_s, u"3"_s, u"古籍书库"_s}}},
        {u"stat_type_code"_s,
         {u"stat_type_code"_s, u"stat_type_name"_s},
         {{u"01"_s, u"中文图书"_s},
          {u"02"_s, u"外文图书"_s},
          {u"03"_s, u"中文期刊"_s},
          {u"04"_s, u"视听资料"_s}}},
        {u"circ_type_code"_s,
         {u"circ_type_code"_s, u"circ_type_name"_s, u"remark"_s, u"code_use_flag"_s},
         {{u"01"_s, u"普通外借"_s, u"可外借"_s, InUse},
          {u"02"_s, u"馆内阅览"_s, u"仅限馆内阅览"_s, InUse},
          {u"03"_s, u"参考工具书"_s, u"不外借"_s, InUse},
          {u"04"_s, u"闭架保存"_s, u"已停用"_s, u"0"_s}}},
        {u"circ_type_sort"_s,
         {u"cls_id"_s, u"circ_type_code"_s, u"class"_s},
         {{u"A"_s, u"02"_s, u"1"_s},
          {u"I"_s, u"01"_s, u"1"_s},
          {u"K"_s, u"01"_s, u"1"_s},
          {u"TP"_s, u"01"_s, u"1"_s},
          {u"Z"_s, u"03"_s, u"2"_s}}},
        {u"classifica_code"_s,
         QStringList{u"cls_id"_s, u"cls_name"_s} + coded,
         {{u"A"_s, u"马克思主义、列宁主义、毛泽东思想、邓小平理论"_s, InUse},
          {u"B"_s, u"哲学、宗教"_s, InUse},
          {u"F"_s, u"经济"_s, InUse},
          {u"G"_s, u"文化、科学、教育、体育"_s, InUse},
          {u"I"_s, u"文学"_s, InUse},
          {u"J"_s, u"艺术"_s, InUse},
          {u"K"_s, u"历史、地理"_s, InUse},
          {u"R"_s, u"医药、卫生"_s, InUse},
          {u"TP"_s, u"自动化技术、计算机技术"_s, InUse},
          {u"TS"_s, u"轻工业、手工业"_s, InUse},
          {u"TU"_s, u"建筑科学"_s, InUse},
          {u"Z"_s, u"综合性图书"_s, InUse}}},
        {u"doc_type_code"_s,
         QStringList{u"doc_type_code"_s, u"doc_type_name"_s} + coded,
         {{u"01"_s, u"中文图书"_s, InUse},
          {u"02"_s, u"外文图书"_s, InUse},
          {u"03"_s, u"中文期刊"_s, InUse},
          {u"04"_s, u"电子资源"_s, InUse}}},
        {u"carrier_code"_s,
         QStringList{u"carrier_code"_s, u"carrier_name"_s} + coded,
         {{u"01"_s, u"纸质"_s, InUse},
          {u"02"_s, u"光盘"_s, InUse},
          {u"03"_s, u"缩微品"_s, InUse},
          {u"04"_s, u"网络资源"_s, InUse}}},
        {u"get_mode_code"_s,
         QStringList{u"get_mode_code"_s, u"get_mode_name"_s} + coded,
         {{u"01"_s, u"购买"_s, InUse},
          {u"02"_s, u"赠送"_s, InUse},
          {u"03"_s, u"交换"_s, InUse},
          {u"04"_s, u"调拨"_s, InUse}}},
        {u"language_code"_s,
         QStringList{u"lang_code"_s, u"lang_name"_s} + coded,
         {{u"chi"_s, u"中文"_s, InUse},
          {u"eng"_s, u"英文"_s, InUse},
          {u"jpn"_s, u"日文"_s, InUse},
          {u"rus"_s, u"俄文"_s, InUse},
          {u"fre"_s, u"法文"_s, InUse}}},
        {u"country_code"_s,
         QStringList{u"country_code"_s, u"country_name"_s} + coded,
         {{u"CN"_s, u"中国"_s, InUse},
          {u"US"_s, u"美国"_s, InUse},
          {u"GB"_s, u"英国"_s, InUse},
          {u"JP"_s, u"日本"_s, InUse},
          {u"FR"_s, u"法国"_s, InUse}}},
        {u"lend_grd"_s,
         QStringList{u"lend_grd"_s, u"remark"_s} + coded,
         {{u"1"_s, u"普通借阅等级"_s, InUse},
          {u"2"_s, u"高级借阅等级"_s, InUse},
          {u"3"_s, u"限制借阅等级"_s, InUse}}},
        {u"violate_code"_s,
         QStringList{u"volt_code"_s, u"volt_name"_s} + coded,
         {{u"01"_s, u"逾期还书"_s, InUse},
          {u"02"_s, u"污损图书"_s, InUse},
          {u"03"_s, u"遗失图书"_s, InUse},
          {u"04"_s, u"撕毁图书"_s, InUse}}},
        {u"lib_worker"_s,
         {u"wkr_no"_s, u"wkr_name"_s},
         {{u"0001"_s, u"陈静"_s},
          {u"0002"_s, u"李明"_s},
          {u"0003"_s, u"王芳"_s},
          {u"0004"_s, u"张伟"_s},
          {u"0005"_s, u"刘洋"_s},
          {u"0006"_s, u"黄丽"_s},
          {u"0007"_s, u"周杰"_s},
          {u"0008"_s, u"吴敏"_s}}},
    };
}

QList<CodeTable> calendarTables(const DemoOptions &options)
{
    // Only the year of the base date is used; each date is that year plus a fixed month and day,
    // for example 2026 and "-02-16" give "2026-02-16".
    const QString year = QString::number(options.baseDate.year());
    const auto day = [&year](const QString &monthDay) -> QString { return year + monthDay; };
    QList<QVariantList> openTimes;
    // 2 locations times 7 week values give 14 rows; week values 1 to 5 close at 21:00 and 6 and 7
    // at 17:30.
    for (const QString &location : {u"ZWJ"_s, u"SEJ"_s}) {
        for (int week = 1; week <= 7; ++week)
            openTimes.append({location, week, u"09:00"_s, u"12:00"_s, u"14:00"_s,
                              week <= 5 ? u"21:00"_s : u"17:30"_s});
    }
    return {
        {u"close_day"_s,
         {u"location"_s, u"close_bgn_day"_s, u"close_end_day"_s, u"ext_days"_s},
         {{u"ZWJ"_s, day(u"-01-01"_s), day(u"-01-01"_s), 1},
          {u"ZWJ"_s, day(u"-02-16"_s), day(u"-02-22"_s), 7},
          {u"SEJ"_s, day(u"-10-01"_s), day(u"-10-03"_s), 3}}},
        {u"open_time"_s,
         {u"location"_s, u"week"_s, u"morn_open_time"_s, u"morn_close_time"_s, u"aft_open_time"_s,
          u"aft_close_time"_s},
         openTimes},
    };
}

// One group holds the field lists of both MARC types, so each group yields two rows below.
// stopwords is written as stopword_flag.
struct IndexGroup
{
    QString name;
    int stopwords;
    QString unimarc;
    QString marc21;
};

// The field lists by use type, in group order: MARC type 0 (UNIMARC) and 1 (MARC 21).
QList<QVariantList> indexParameterRows()
{
    const QList<std::pair<int, QList<IndexGroup>>> useTypes{
        {0,
         {{u"题名"_s, 1, u"200a,200e,225a,4611200a"_s, u"245a,245b,490a"_s},
          {u"责任者"_s, 0, u"200f,701a,702a,711a"_s, u"100a,700a,245c"_s},
          {u"主题词"_s, 1, u"606a"_s, u"650a"_s},
          {u"分类号"_s, 0, u"690a"_s, u"084a"_s},
          {u"ISBN"_s, 0, u"010a"_s, u"020a"_s},
          {u"控制号"_s, 0, u"001"_s, u"001"_s}}},
        {1,
         {{u"正题名"_s, 1, u"200a"_s, u"245a"_s},
          {u"题名"_s, 1, u"200a"_s, u"245a"_s},
          {u"责任者"_s, 0, u"701a,711a,702a,712a,200f"_s, u"100a,110a,700a,245c"_s},
          {u"主题词"_s, 1, u"606a,607a"_s, u"650a,651a"_s},
          {u"分类号"_s, 0, u"690a"_s, u"084a"_s},
          {u"ISBN"_s, 0, u"010a"_s, u"020a"_s},
          {u"出版地"_s, 0, u"210a"_s, u"260a"_s},
          {u"出版年"_s, 0, u"210d"_s, u"260c"_s},
          {u"出版者"_s, 0, u"210c"_s, u"260b"_s},
          {u"丛书名"_s, 1, u"225a,4611200a"_s, u"490a"_s},
          {u"载体形态"_s, 0, u"215a"_s, u"300a"_s}}},
        {2, {{u"查重"_s, 0, u"010a"_s, u"020a"_s}, {u"查重"_s, 0, u"200a"_s, u"245a"_s}}},
        {3, {{u"简要显示"_s, 0, u"200a,200f,210c,210d"_s, u"245a,245c,260b,260c"_s}}},
    };
    QList<QVariantList> rows;
    // Groups are numbered by position within their use type, for example 出版地 is the 7th group of
    // use type 1 and gets "07". Each group gives a type-0 row with the unimarc fields and a type-1
    // row with the marc21 fields, 40 rows in all.
    for (const auto &[useType, groups] : useTypes) {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const IndexGroup &group = groups[i];
            const QString number = QString::number(i + 1).rightJustified(2, u'0');
            rows.append({0, useType, number, group.name, group.stopwords, group.unimarc});
            rows.append({1, useType, number, group.name, group.stopwords, group.marc21});
        }
    }
    return rows;
}

bool insertMarcParameters(const QSqlDatabase &db, QString *error)
{
    // Four stop-word types, each stored as one row whose content is a comma-separated list.
    const QList<QVariantList> stopwords{
        {1, u"的,之,与,和,及,其,论,集"_s},
        {2, u"a,an,the,of,and,in,on,for,to,by"_s},
        {3, u"《,》,（,）,〈,〉,·,：,——"_s},
        {4, u"著,编,主编,编著,译,校注,撰"_s},
    };
    return insertRows(db, u"marc_idx_para"_s,
                      {u"marc_type_id"_s, u"use_type"_s, u"marc_idx_grp"_s, u"marc_idx_grp_name"_s,
                       u"stopword_flag"_s, u"marc_field"_s},
                      indexParameterRows(), error) &&
           insertRows(db, u"stopword"_s, {u"stopword_type"_s, u"stopword_cont"_s}, stopwords,
                      error);
}

} // namespace

// All four codes are location_lst rows written here with location_property "1".
QStringList demoLendingLocations()
{
    return {u"ZWJ"_s, u"SEJ"_s, u"XSJ"_s, u"WWJ"_s};
}

// This code is not among the location_lst rows written in this file.
QString demoRetiredLocation()
{
    return u"LTK"_s;
}

// The same codes as the lib_worker rows.
QStringList demoWorkers()
{
    return {u"0001"_s, u"0002"_s, u"0003"_s, u"0004"_s, u"0005"_s, u"0006"_s, u"0007"_s, u"0008"_s};
}

// For example, 5 gives "05" and 42 gives "42"; options that pass checkDemoOptions (0 to 99) always
// give two characters.
QString demoCardReaderTypeCode(const DemoOptions &options)
{
    return QString::number(options.cardReaderType).rightJustified(2, u'0');
}

// The in-use reader types other than the card type. For example, cardReaderType 5 gives 01, 02,
// 03, 04 and 06, while cardReaderType 1 gives 02, 03, 04 and 06 because 01 became the card type.
// Type 09 appears only when it is not replaced, and it is then skipped as not in use.
QStringList demoOtherReaderTypeCodes(const DemoOptions &options)
{
    const QString card = demoCardReaderTypeCode(options);
    const QMap<QString, ReaderType> types = readerTypes(options);
    QStringList codes;
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (it.key() != card && it.value().useFlag == InUse)
            codes.append(it.key());
    }
    return codes;
}

bool insertDemoReferenceData(const QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    // The || chain stops at the first failing insert and returns false with that insert's message
    // in *error; rows already written stay within the caller's transaction.
    if (!insertRows(db, u"msg_mst"_s, {u"msg_id"_s, u"msg_content"_s}, messageRows(), error) ||
        !insertRows(db, u"sys_comm_para"_s,
                    {u"sys_para_code"_s, u"sys_para_name"_s, u"sys_para_value"_s},
                    systemParameterRows(options), error) ||
        !insertCirculationRules(db, options, error) || !insertReaderTypes(db, options, error) ||
        !insertMarcParameters(db, error))
        return false;
    // The plain code tables are written first, then the calendar tables, each in list order,
    // stopping at the first failure.
    for (const CodeTable &table : simpleCodeTables() + calendarTables(options)) {
        if (!insertRows(db, table.table, table.columns, table.rows, error))
            return false;
    }
    return true;
}
