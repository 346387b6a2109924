#include "syncrun.h"

#include "centre/lookups.h"
#include "centre/registration.h"
#include "centre/transfererror.h"
#include "centretable.h"
#include "common/config.h"
#include "common/database.h"
#include "common/errorreport.h"
#include "common/logfile.h"
#include "common/messages.h"
#include "common/sqlhelpers.h"
#include "common/sysinfo.h"

#include <QDate>
#include <QSet>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Caption = u"Tessaly管理系统数据检查更新"_s;

// Thrown at a yield once the run has been asked to stop; caught by the reader loop.
struct RunStopped
{};

// A centre call that got no reply counts as the failure its result would show.
template <typename Call, typename Result>
Result orOnTransferError(Call call, Result onError)
{
    try {
        return call();
    } catch (const TransferError &) {
        return onError;
    }
}

// The Oracle numbers of a session that is gone.
bool connectionLost(qint32 oraNumber)
{
    return oraNumber == 28 || oraNumber == 1041 || oraNumber == 3113 || oraNumber == 3114;
}

// The loan date as history rows are compared: trimmed, its first 12 characters.
QString loanDateKey(const QString &date)
{
    return date.trimmed().left(12);
}

} // namespace

ProgressSink::~ProgressSink() = default;
RunPacing::~RunPacing() = default;

struct SyncRun::Reader
{
    QString card;
    bool changed = false;
    bool failed = false;
    qint32 loans = 0;
    qint32 returns = 0;
    qint32 history = 0;
};

SyncRun::SyncRun(LibContext &lib, const CentreParams &params, TransferChannel &channel,
                 MarcTextSource &marc, ProgressSink &progress, RunPacing &pacing)
    : m_lib(lib), m_params(params), m_channel(channel), m_marc(marc), m_progress(progress),
      m_pacing(pacing), m_centre{lib, params, channel, marc, m_logs}
{}

RunOutcome SyncRun::run(const RunSettings &settings)
{
    m_settings = settings;
    RunOutcome outcome;
    outcome.lastSync = settings.lastSync;
    if (settings.GAuto == 0 && LIB_MsgBox(m_lib, u"QCM300"_s) != 1)
        return outcome;

    m_progress.setRunning(true);
    m_counters = {};
    m_failedReaders = 0;
    m_progress.setStartTime(localTime());
    if (!selectReaders(outcome)) {
        m_progress.setRunning(false);
        m_progress.setCaption(Caption + u"  ==========End"_s);
        return outcome;
    }
    openLogs(outcome);

    outcome.status = RunOutcome::Completed;
    try {
        for (int i = 0; i < outcome.readers; ++i) {
            yield();
            Reader reader;
            reader.card = m_readers.text(0, i);
            processReader(reader);
            finishReader(reader, i + 1);
            outcome.readersDone = i + 1;
        }
    } catch (const RunStopped &) {
        outcome.status = RunOutcome::Cancelled;
        m_logs.writeGeneral(u"运行已中止：已处理读者 "_s + QString::number(outcome.readersDone) +
                            u'/' + QString::number(outcome.readers));
    }
    finish(outcome);
    return outcome;
}

// The date window, normalised: a text that is not a date means no window.
static QString normalisedLastSync(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString formatted = LIB_FormatDate(trimmed, u"yyyy-mm-dd"_s);
    return QDate::fromString(formatted, u"yyyy-MM-dd"_s).isValid() ? formatted : QString();
}

QString SyncRun::readerSelect() const
{
    QString sql = u" select cert_id from reader a "_s + u" where a.redr_type_code = "_s +
                  LIB_SQLQuote(readerTypeCode(m_params.gCardReaderType));
    if (!m_settings.includeCancelled)
        sql += u" and a.redr_flag = '1' "_s;
    if (m_settings.library.isEmpty())
        sql += u" and a.code02 not like "_s + LIB_SQLQuote(QString(u"%-"_s + m_params.gLocalId));
    else
        sql += u" and a.code02 like "_s + LIB_SQLQuote(QString(u"%-"_s + m_settings.library));
    if (!m_settings.singleReader.isEmpty())
        return sql + u" and a.cert_id = "_s + LIB_SQLQuote(m_settings.singleReader);
    const QString since = normalisedLastSync(m_settings.lastSync);
    if (!since.isEmpty()) {
        // Loan activity since the date: a loan or return in the history, or a loan made since
        // and still open (new loans appear in lend_lst before any history exists).
        sql += u" and (exists( select 'a' from lend_hist b "_s +
               u"  where a.cert_id=b.cert_id_f "_s + u"  and (substr(b.lend_date,1,10)>="_s +
               LIB_SQLQuote(since) + u" or substr(b.ret_date,1,10)>="_s + LIB_SQLQuote(since) +
               u"))"_s + u" or exists( select 'a' from lend_lst c "_s +
               u"  where a.cert_id=c.cert_id "_s + u"  and substr(c.lend_date,1,10)>="_s +
               LIB_SQLQuote(since) + u"))"_s;
    }
    return sql;
}

bool SyncRun::selectReaders(RunOutcome &outcome)
{
    LIB_DB_Close(m_lib);
    LIB_DB_Connect(m_lib);
    m_lib.gSQL = readerSelect();
    m_lib.gRet = LIB_DB_Select(m_lib, m_lib.gSQL, m_readers);
    if (m_lib.gRet < 0) {
        outcome.status = RunOutcome::SelectionFailed;
        if (m_settings.GAuto == 0)
            LIB_DB_ShowError(m_lib);
        return false;
    }
    outcome.readers = m_readers.recordCount();
    return true;
}

void SyncRun::openLogs(RunOutcome &outcome)
{
    m_startDate = LIB_GetSysInfo(m_lib, 1).toString();
    if (!m_settings.dryRun) {
        m_logs.open(LIB_ProgramDir(m_lib), m_startDate);
        outcome.generalLog = m_logs.generalPath();
        outcome.detailLog = m_logs.detailPath();
    }
    const QString begin = LIB_GetSysInfo(m_lib, 0).toString() + u"  ==========Begin"_s;
    m_logs.writeGeneral(begin);
    m_logs.writeDetail(begin);
    m_progress.setCaption(Caption + u"  ==========Begin"_s);
    m_progress.setFileName(u"待检查处理读者："_s + QString::number(outcome.readers));
}

void SyncRun::processReader(Reader &reader)
{
    if (!LIB_DB_IsOpen(m_lib))
        reopenSession();
    m_progress.setStat(u"正在处理读者借阅记录……"_s);
    if (!ensureRegistered(reader))
        return;
    if (!syncCurrentLoans(reader))
        return;
    m_progress.setStat(u"正在处理读者借阅历史记录…………"_s);
    syncHistory(reader);
}

bool SyncRun::ensureRegistered(Reader &reader)
{
    if (!centreLookup(reader.card).isEmpty())
        return true;
    if (m_settings.dryRun) {
        m_progress.planned(u"将注册读者："_s + reader.card);
        return true;
    }
    const qint16 result =
        orOnTransferError([&] { return RegisterReader(m_centre, reader.card); }, qint16(-1));
    if (result >= 0)
        return true;
    fail(reader, u"获取中心读者信息失败，忽略："_s + reader.card);
    return false;
}

bool SyncRun::syncCurrentLoans(Reader &reader)
{
    pause();
    const QString reply = centreLoans(reader.card, 1);
    if (reply.isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者借阅信息失败，忽略："_s + reader.card);
        return false;
    }
    const CentreLoanTable centre =
        splitCentreReply(reply, 15, m_params.gLocalId, [this] { yield(); });

    m_lib.gSQL = u" select a.prop_no,a.cert_id,"_s + LIB_SQLQuote(m_params.gLocalId) +
                 u"       ,a.location_f,b.marc_rec_no,'','','',b.year,"_s +
                 u"        a.resp_wkr,a.lend_date,a.norm_ret_date,'',0,b.call_no "_s +
                 u" from lend_lst a,item b "_s + u" where a.prop_no = b.prop_no "_s +
                 u" and a.cert_id = "_s + LIB_SQLQuote(reader.card);
    SelectResult local;
    m_lib.gRet = selectLocal(local);
    if (m_lib.gRet < 0) {
        fail(reader, u"获取本地借阅记录失败，证件号："_s + reader.card + u',' + m_lib.gErr.ErrDesc);
        m_lib.gErr.clear();
        return false;
    }
    uploadMissingLoans(reader, centre, local);
    clearReturnedLoans(reader, centre, local);
    return true;
}

void SyncRun::uploadMissingLoans(Reader &reader, const CentreLoanTable &centre,
                                 const SelectResult &local)
{
    QSet<QString> atCentre;
    for (const QStringList &entry : centre)
        atCentre.insert(entry.value(0));
    for (int m = 0; m < local.recordCount(); ++m) {
        yield();
        if (atCentre.contains(local.text(0, m)))
            continue;
        pause();
        const QString line =
            u"上载借阅记录："_s + reader.card + u',' + local.text(0, m) + u',' + local.text(10, m);
        const qint16 result =
            m_settings.dryRun
                ? qint16(0)
                : orOnTransferError([&] { return UploadLend(m_centre, local, qint16(m)); },
                                    qint16(-1));
        recordChange(reader, line, result);
        ++m_counters.loansUploaded;
        ++reader.loans;
    }
}

void SyncRun::clearReturnedLoans(Reader &reader, const CentreLoanTable &centre,
                                 const SelectResult &local)
{
    QSet<QString> onLoanHere;
    for (int m = 0; m < local.recordCount(); ++m)
        onLoanHere.insert(local.text(0, m));
    for (qsizetype m = 0; m < centre.size(); ++m) {
        yield();
        if (onLoanHere.contains(centre[m].value(0)))
            continue;
        pause();
        const QString line = u"清理还书记录："_s + reader.card + u',' + centre[m].value(0) + u',' +
                             centre[m].value(11);
        const qint16 result =
            m_settings.dryRun
                ? qint16(0)
                : orOnTransferError([&] { return ClearReturnedLend(m_centre, centre, qint16(m)); },
                                    qint16(-1));
        recordChange(reader, line, result);
        ++m_counters.returnsCleared;
        ++reader.returns;
    }
}

bool SyncRun::syncHistory(Reader &reader)
{
    if (centreLookup(reader.card).isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者信息失败，忽略："_s + reader.card);
        return false;
    }
    pause();
    const QString reply = centreLoans(reader.card, 2);
    if (reply.isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者借阅历史信息失败，忽略："_s + reader.card);
        return false;
    }
    const CentreLoanTable centre =
        splitCentreReply(reply, 14, m_params.gLocalId, [this] { yield(); });

    m_lib.gSQL = u" select a.prop_no_f,a.cert_id_f,"_s + LIB_SQLQuote(m_params.gLocalId) + u","_s +
                 u"        a.location_f,b.marc_rec_no,'',"_s + u"        '','',b.year,"_s +
                 u"        b.call_no,a.resp_wkr,a.lend_date,"_s +
                 u"        a.ret_wkr,a.ret_date,a.excd_days "_s + u" from lend_hist a,item b "_s +
                 u" where a.prop_no_f = b.prop_no "_s + u" and a.cert_id_f = "_s +
                 LIB_SQLQuote(reader.card) + u" and a.ret_date is not null "_s;
    SelectResult local;
    m_lib.gRet = selectLocal(local);
    if (m_lib.gRet < 0) {
        const QString line =
            u"获取本地借阅历史记录失败，证件号："_s + reader.card + u',' + m_lib.gErr.ErrDesc;
        if (m_settings.GAuto == 0)
            LIB_DB_ShowError(m_lib);
        m_lib.gErr.clear();
        fail(reader, line);
        return false;
    }
    uploadMissingHistory(reader, centre, local);
    return true;
}

void SyncRun::uploadMissingHistory(Reader &reader, const CentreLoanTable &centre,
                                   const SelectResult &local)
{
    QSet<QStringList> atCentre;
    for (const QStringList &entry : centre)
        atCentre.insert({entry.value(0), entry.value(1), loanDateKey(entry.value(11))});
    for (int m = 0; m < local.recordCount(); ++m) {
        yield();
        if (atCentre.contains({local.text(0, m), local.text(1, m), loanDateKey(local.text(11, m))}))
            continue;
        pause();
        const QString line = u"上载借阅历史记录："_s + reader.card + u',' + local.text(0, m) +
                             u',' + local.text(11, m);
        const qint16 result =
            m_settings.dryRun
                ? qint16(0)
                : orOnTransferError([&] { return UploadLendHistory(m_centre, local, qint16(m)); },
                                    qint16(-1));
        recordChange(reader, line, result);
        ++m_counters.historyUploaded;
        ++reader.history;
    }
}

void SyncRun::recordChange(Reader &reader, const QString &line, qint16 result)
{
    reader.changed = true;
    if (m_settings.dryRun) {
        m_progress.planned(u"将"_s + line);
        return;
    }
    if (result < 0)
        reader.failed = true;
    m_logs.writeDetail(line + (result < 0 ? u"：失败"_s : u"：成功"_s));
}

void SyncRun::finishReader(Reader &reader, int done)
{
    if (reader.changed)
        ++m_counters.readersChanged;
    if (reader.failed)
        ++m_failedReaders;
    m_progress.readerDone(localTime(), m_counters, done, m_readers.recordCount());
    m_logs.writeGeneral(
        u"当前处理读者："_s + reader.card + u"  上载借阅："_s + QString::number(reader.loans) +
        u"  清理还书："_s + QString::number(reader.returns) + u"  上载历史："_s +
        QString::number(reader.history) + (reader.changed ? u"  ==========Deal"_s : u""_s));
}

void SyncRun::finish(RunOutcome &outcome)
{
    outcome.counters = m_counters;
    outcome.failedReaders = m_failedReaders;
    const bool advance = outcome.status == RunOutcome::Completed && m_failedReaders == 0 &&
                         !m_settings.dryRun && !m_startDate.isEmpty();
    if (advance) {
        outcome.lastSync = m_startDate;
    } else if (!m_settings.dryRun) {
        // The next run must look again at everything since the old date.
        m_logs.writeGeneral(u"最后同步时间未更新（处理失败读者："_s +
                            QString::number(m_failedReaders) + u"），仍为："_s +
                            normalisedLastSync(m_settings.lastSync));
    }

    const QString end = LIB_GetSysInfo(m_lib, 0).toString() + u"  ==========End"_s;
    m_logs.writeGeneral(end);
    m_logs.writeDetail(end);
    m_logs.close();

    if (m_settings.GAuto == 0 && outcome.status == RunOutcome::Completed)
        LIB_MsgBox(m_lib, u"ICM300"_s);
    m_progress.setRunning(false);
    m_progress.setCaption(Caption + u"  ==========End"_s);
}

qint16 SyncRun::selectLocal(SelectResult &rows)
{
    const QString sql = m_lib.gSQL;
    if (LIB_DB_Select(m_lib, sql, rows) >= 0)
        return 0;
    if (!connectionLost(m_lib.gErr.ErrNo) || !reopenSession())
        return -1;
    m_lib.gSQL = sql;
    return LIB_DB_Select(m_lib, sql, rows);
}

bool SyncRun::reopenSession()
{
    // A session lost during a run (a database restart, a network break) would fail every later
    // reader: open a new one and go on.
    const ErrRecord lost = m_lib.gErr;
    if (LIB_DB_Connect(m_lib) >= 0) {
        m_logs.writeDetail(u"数据库连接中断，已重新连接"_s);
        return true;
    }
    m_logs.writeDetail(u"数据库连接中断，重新连接失败："_s + m_lib.gErr.ErrDesc);
    m_lib.gErr = lost;
    return false;
}

QString SyncRun::centreLookup(const QString &card)
{
    return orOnTransferError([&] { return GetGeneral(m_centre, card, u"CERT_ID"_s); }, QString());
}

QString SyncRun::centreLoans(const QString &card, qint16 mode)
{
    return orOnTransferError([&] { return GetGeneralInfo(m_centre, card, mode); }, QString());
}

void SyncRun::fail(Reader &reader, const QString &detailLine)
{
    reader.failed = true;
    if (m_settings.dryRun)
        m_progress.planned(detailLine);
    else
        m_logs.writeDetail(detailLine);
}

void SyncRun::yield()
{
    m_pacing.yield();
    if (m_pacing.stopRequested())
        throw RunStopped();
}

void SyncRun::pause()
{
    if (m_settings.pause.count() > 0)
        m_pacing.pause(m_settings.pause);
}

QString SyncRun::localTime() const
{
    return m_lib.clock.now().time().toString(u"HH:mm:ss"_s);
}
