#include "syncrun.h"

#include "centre/lookups.h"
#include "centre/registration.h"
#include "centre/transfererror.h"
#include "centretable.h"
#include "common/report/config.h"
#include "common/report/database.h"
#include "common/report/errorreport.h"
#include "common/report/logfile.h"
#include "common/report/messages.h"
#include "common/report/sysinfo.h"
#include "common/text/gbk.h"
#include "runlock.h"
#include "runstatements.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Caption = u"Tessaly管理系统数据检查更新"_s;

// Thrown at the next step once the run has been asked to stop; caught by the reader loop.
struct RunStopped
{};

// Thrown when the centre failed too many requests in a row; caught by the reader loop.
struct CentreDown
{
    QString reason;
};

// The loan date as history rows are compared: trimmed, its first 12 characters.
QString loanDateKey(const QString &date)
{
    return date.trimmed().left(12);
}

// Why a key (a card or an item number) cannot travel to the centre as it is: a character GBK
// cannot carry becomes "?", a framing character is taken out; either would name another
// reader or item there. "" when it can.
QString keyProblem(const QString &key)
{
    if (!survivesGbk(key))
        return u"含 GBK 无法表示的字符"_s;
    if (key.contains(US) || key.contains(RS) || key.contains(GS))
        return u"含分隔字符（29、30、31）"_s;
    return {};
}

} // namespace

ProgressSink::~ProgressSink() = default;

// The closing message of a run started by hand: the catalogue's notice and, when readers
// failed, how many and what happens to them (a notice with OK alone: nothing to decide).
static QString closingMessage(const LibContext &lib, const RunOutcome &outcome)
{
    if (outcome.failedReaders == 0)
        return u"ICM300"_s;
    const QString next = outcome.retryListSize >= 0 ? u"，已记入重试名单，下次同步时重试。"_s
                                                    : u"，下次同步时重新检查。"_s;
    return u"I"_s + LIB_GetMsg(lib, u"ICM300"_s) + u"\r\n处理失败读者："_s +
           QString::number(outcome.failedReaders) + next;
}
RunPacing::~RunPacing() = default;

struct SyncRun::Reader
{
    QString card;
    bool changed = false;
    bool failed = false;
    QString failure; // why it failed first, for the retry list
    qint32 loans = 0;
    qint32 returns = 0;
    qint32 history = 0;
    std::optional<SelectResult> currentLoans; // read by the current-loan step
    QSet<QString> heldAtCentre;               // items of those the centre listed as on loan
};

SyncRun::SyncRun(LibContext &lib, const CentreParams &params, TransferChannel &channel,
                 MarcTextSource &marc, ProgressSink &progress, RunPacing &pacing)
    : m_lib(lib), m_params(params), m_channel(channel), m_marc(marc), m_progress(progress),
      m_pacing(pacing), m_centre{lib, params, channel, marc, m_logs, {}}, m_readAhead(lib, marc)
{}

RunOutcome SyncRun::run(const RunSettings &settings)
{
    m_settings = settings;
    RunOutcome outcome;
    outcome.lastSync = settings.lastSync;
    if (!settings.unattended && LIB_MsgBox(m_lib, u"QCM300"_s) != 1)
        return outcome;
    // A dry run changes nothing and needs no lock.
    std::optional<RunLock> lock;
    if (!settings.dryRun && !lock.emplace(m_lib).tryLock()) {
        outcome.status = RunOutcome::Locked;
        outcome.lockedBy = lock->why();
        if (!settings.unattended)
            LIB_MsgBox(m_lib, u"I"_s + lock->why() + u"，本次未启动。"_s);
        return outcome;
    }

    m_progress.setRunning(true);
    m_counters = {};
    m_notes.clear();
    m_retryCards.clear();
    m_retryList.reset();
    m_retryWriteFailed = false;
    m_databaseLockProblem = lock ? lock->databaseProblem() : QString();
    m_retryListProblem.clear();
    m_retryListWritesFailed = 0;
    if (lock)
        m_notes.append(lock->notes());
    if (!m_databaseLockProblem.isEmpty())
        m_notes.append(m_databaseLockProblem);
    m_centreFailures = CentreFailureCount(settings.maxCentreFailures);
    m_channel.setKeepWaiting([this] { return !m_pacing.stopRequested(); });
    const auto forgetRun = qScopeGuard([this] { m_channel.setKeepWaiting({}); });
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
            stopIfRequested();
            Reader reader;
            reader.card = m_cards[i];
            processReader(reader);
            finishReader(reader, i + 1);
            outcome.readersDone = i + 1;
        }
    } catch (const RunStopped &) {
        outcome.status = RunOutcome::Cancelled;
        m_logs.writeGeneral(u"运行已中止：已处理读者 "_s + QString::number(outcome.readersDone) +
                            u'/' + QString::number(outcome.readers));
    } catch (const CentreDown &down) {
        // The readers not reached are looked at again by the next run: the date stays.
        outcome.status = RunOutcome::CentreDown;
        outcome.centreDown = down.reason;
        const QString line =
            u"中心连续 %1 次请求失败，停止联系中心，运行提前结束：已处理读者 %2/%3，"_s
                .arg(m_centreFailures.limit())
                .arg(outcome.readersDone)
                .arg(outcome.readers) +
            down.reason;
        m_logs.writeGeneral(line);
        m_logs.writeDetail(line);
    }
    finish(outcome);
    return outcome;
}

ReaderSelection SyncRun::readerSelection() const
{
    ReaderSelection selection;
    selection.cardReaderType = m_params.gCardReaderType;
    selection.localId = m_params.gLocalId;
    selection.library = m_settings.library;
    selection.includeCancelled = m_settings.includeCancelled;
    selection.singleReader = m_settings.singleReader;
    selection.since = normalisedLastSync(m_settings.lastSync);
    return selection;
}

bool SyncRun::selectReaders(RunOutcome &outcome)
{
    LIB_DB_Close(m_lib);
    LIB_DB_Connect(m_lib);
    m_lib.gSQL = readerSelect(readerSelection());
    SelectResult readers;
    m_lib.gRet = LIB_DB_Select(m_lib, m_lib.gSQL, readers);
    if (m_lib.gRet < 0) {
        outcome.status = RunOutcome::SelectionFailed;
        if (!m_settings.unattended)
            LIB_DB_ShowError(m_lib);
        return false;
    }
    m_cards.clear();
    for (int i = 0; i < readers.recordCount(); ++i)
        m_cards.append(readers.text(0, i));
    addRetryReaders();
    outcome.readers = int(m_cards.size());
    return true;
}

// Readers that failed in an earlier run are looked at again whatever the date window. A card
// that is no longer a universal-card reader leaves the list after an unrestricted run.
void SyncRun::addRetryReaders()
{
    RetryList &list = m_retryList.emplace(m_lib);
    const bool prune = !m_settings.restricted() && !m_settings.dryRun;
    const std::optional<RetryPass> pass =
        list.available() ? retryPass(m_lib, list, readerSelection(), m_cards, prune) : std::nullopt;
    m_lib.gErr.clear();
    if (!pass) {
        m_retryList.reset();
        m_notes.append(u"无上载日志表 lt_up_error 或无法读取，失败读者不能记入重试名单"_s);
        return;
    }
    m_retryCards = pass->listed;
    m_cards.append(pass->added);
    m_notes.append(pass->notes);
    m_notes.append(pass->failedRemovals);
    for (const QString &failure : pass->failedRemovals)
        retryListWriteFailed(failure);
}

void SyncRun::openLogs(RunOutcome &outcome)
{
    m_startDateTime = LIB_GetSysInfo(m_lib, SysInfo::ServerDateTime).toString();
    m_startDate = m_startDateTime.left(10);
    if (!m_settings.dryRun) {
        m_logs.open(LIB_ProgramDir(m_lib), m_startDate);
        outcome.generalLog = m_logs.generalPath();
        outcome.detailLog = m_logs.detailPath();
    }
    const QString begin =
        LIB_GetSysInfo(m_lib, SysInfo::ServerDateTime).toString() + u"  ==========Begin"_s;
    m_logs.writeGeneral(begin);
    m_logs.writeDetail(begin);
    for (const QString &note : std::as_const(m_notes))
        m_logs.writeGeneral(note);
    m_progress.setCaption(Caption + u"  ==========Begin"_s);
    m_progress.setFileName(u"待检查处理读者："_s + QString::number(outcome.readers));
    m_progress.readerDone(localTime(), m_counters, 0, outcome.readers);
}

void SyncRun::processReader(Reader &reader)
{
    if (!LIB_DB_IsOpen(m_lib))
        reopenSession();
    m_progress.setStat(u"正在处理读者借阅记录……"_s);
    if (const QString problem = keyProblem(reader.card); !problem.isEmpty()) {
        fail(reader, u"读者证号无法原样发送，忽略："_s + reader.card,
             u"证号%1，发送到中心会与其他读者混同"_s.arg(problem));
        return;
    }
    if (!ensureRegistered(reader))
        return;
    if (!syncCurrentLoans(reader))
        return;
    m_progress.setStat(u"正在处理读者借阅历史记录…………"_s);
    syncHistory(reader);
}

// Any look-up that does not show the card known at the centre (an unknown card, a refusal, an
// empty or unreadable reply, an error status, no reply at all) leads to a registration: only
// what the registration answers decides the reader's fate.
bool SyncRun::ensureRegistered(Reader &reader)
{
    const QString known =
        centreCall(QString(), [&] { return GetGeneral(m_centre, reader.card, u"CERT_ID"_s); });
    if (!known.isEmpty())
        return true;
    const QString lookupFailure = m_centre.failure;
    if (m_pacing.stopRequested()) { // a look-up cut short by a stop registers nobody
        fail(reader, u"获取中心读者信息失败，忽略："_s + reader.card, lookupFailure);
        return false;
    }
    if (m_settings.dryRun) {
        m_progress.planned(u"将注册读者："_s + reader.card);
        return true;
    }
    if (centreCall(qint16(-1), [&] { return RegisterReader(m_centre, reader.card); }) >= 0)
        return true;
    const QString reason = lookupFailure.isEmpty()
                               ? m_centre.failure
                               : u"查询读者："_s + lookupFailure + u"；注册："_s + m_centre.failure;
    fail(reader, u"获取中心读者信息失败，忽略："_s + reader.card, reason);
    return false;
}

// Item numbers that cannot travel as they are would name another item at the centre: none
// of the reader's loans of this kind is sent or cleared.
bool SyncRun::keysTravel(Reader &reader, const SelectResult &local, const QString &what)
{
    for (int m = 0; m < local.recordCount(); ++m) {
        if (const QString problem = keyProblem(local.text(0, m)); !problem.isEmpty()) {
            fail(reader, what + reader.card + u',' + local.text(0, m),
                 u"册号%1，发送到中心会与其他图书混同"_s.arg(problem));
            return false;
        }
    }
    return true;
}

bool SyncRun::syncCurrentLoans(Reader &reader)
{
    pause();
    const Statement loans = currentLoansSelect(reader.card, m_params.gLocalId);
    std::optional<SelectResult> ahead;
    const QString reply = centreCall(QString(), [&] {
        return GetGeneralInfo(m_centre, reader.card, 1, [&] { ahead = m_readAhead.select(loans); });
    });
    if (reply.isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者借阅信息失败，忽略："_s + reader.card, m_centre.failure);
        return false;
    }
    const CentreLoanTable centre =
        splitCentreReply(reply, 15, m_params.gLocalId, [this] { stopIfRequested(); });

    SelectResult local;
    m_lib.gRet = selectLocal(loans, ahead, local);
    if (m_lib.gRet < 0) {
        fail(reader, u"获取本地借阅记录失败，证件号："_s + reader.card + u',' + m_lib.gErr.ErrDesc);
        m_lib.gErr.clear();
        return false;
    }
    if (!keysTravel(reader, local, u"借阅记录册号无法原样发送，忽略："_s))
        return false;
    uploadMissingLoans(reader, centre, local);
    clearReturnedLoans(reader, centre, local);
    reader.currentLoans = std::move(local);
    return true;
}

// Current loans are matched with the centre's by item number alone.
void SyncRun::uploadMissingLoans(Reader &reader, const CentreLoanTable &centre,
                                 const SelectResult &local)
{
    QSet<QString> atCentre;
    for (const QStringList &entry : centre)
        atCentre.insert(entry.value(0));
    QList<int> missing;
    for (int m = 0; m < local.recordCount(); ++m) {
        stopIfRequested();
        if (atCentre.contains(local.text(0, m)))
            reader.heldAtCentre.insert(local.text(0, m));
        else
            missing.append(m);
    }
    uploadLoans(reader, local, missing);
}

void SyncRun::uploadLoans(Reader &reader, const SelectResult &local, const QList<int> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        stopIfRequested();
        const int m = rows[i];
        pause();
        const QString line =
            u"上载借阅记录："_s + reader.card + u',' + local.text(0, m) + u',' + local.text(10, m);
        const qint16 result = m_settings.dryRun ? qint16(0) : centreCall(qint16(-1), [&] {
            return UploadLend(m_centre, local, qint16(m),
                              m_readAhead.catalogueTexts(local, rows, i + 1));
        });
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
        stopIfRequested();
        if (onLoanHere.contains(centre[m].value(0)))
            continue;
        pause();
        const QString line = u"清理还书记录："_s + reader.card + u',' + centre[m].value(0) + u',' +
                             centre[m].value(11);
        const qint16 result = m_settings.dryRun ? qint16(0) : centreCall(qint16(-1), [&] {
            return ClearReturnedLend(m_centre, centre, qint16(m));
        });
        recordChange(reader, line, result);
        ++m_counters.returnsCleared;
        ++reader.returns;
    }
}

bool SyncRun::syncHistory(Reader &reader)
{
    const QString known =
        centreCall(QString(), [&] { return GetGeneral(m_centre, reader.card, u"CERT_ID"_s); });
    if (known.isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者信息失败，忽略："_s + reader.card, m_centre.failure);
        return false;
    }
    pause();
    const Statement history = loanHistorySelect(reader.card, m_params.gLocalId);
    std::optional<SelectResult> ahead;
    const QString reply = centreCall(QString(), [&] {
        return GetGeneralInfo(m_centre, reader.card, 2,
                              [&] { ahead = m_readAhead.select(history); });
    });
    if (reply.isEmpty() && !m_settings.dryRun) {
        fail(reader, u"获取中心读者借阅历史信息失败，忽略："_s + reader.card, m_centre.failure);
        return false;
    }
    const CentreLoanTable centre =
        splitCentreReply(reply, 14, m_params.gLocalId, [this] { stopIfRequested(); });

    SelectResult local;
    m_lib.gRet = selectLocal(history, ahead, local);
    if (m_lib.gRet < 0) {
        const QString line =
            u"获取本地借阅历史记录失败，证件号："_s + reader.card + u',' + m_lib.gErr.ErrDesc;
        if (!m_settings.unattended)
            LIB_DB_ShowError(m_lib);
        m_lib.gErr.clear();
        fail(reader, line);
        return false;
    }
    if (!keysTravel(reader, local, u"借阅历史册号无法原样发送，忽略："_s))
        return false;
    uploadMissingHistory(reader, centre, local);
    return true;
}

void SyncRun::uploadMissingHistory(Reader &reader, const CentreLoanTable &centre,
                                   const SelectResult &local)
{
    QSet<QStringList> atCentre;
    for (const QStringList &entry : centre)
        atCentre.insert({entry.value(0), entry.value(1), loanDateKey(entry.value(11))});
    QList<int> missing;
    for (int m = 0; m < local.recordCount(); ++m) {
        stopIfRequested();
        if (!atCentre.contains(
                {local.text(0, m), local.text(1, m), loanDateKey(local.text(11, m))}))
            missing.append(m);
    }
    QSet<QString> itemsSent;
    for (qsizetype i = 0; i < missing.size(); ++i) {
        stopIfRequested();
        const int m = missing[i];
        pause();
        const QString line = u"上载借阅历史记录："_s + reader.card + u',' + local.text(0, m) +
                             u',' + local.text(11, m);
        const qint16 result = m_settings.dryRun ? qint16(0) : centreCall(qint16(-1), [&] {
            return UploadLendHistory(m_centre, local, qint16(m),
                                     m_readAhead.catalogueTexts(local, missing, i + 1));
        });
        recordChange(reader, line, result);
        ++m_counters.historyUploaded;
        ++reader.history;
        itemsSent.insert(local.text(0, m));
    }
    resendLoansLentAgain(reader, itemsSent);
}

// An item returned and lent again to the same reader: the centre held it as on loan, so it still
// has the old loan's dates, or it has just closed that loan on the returned loan sent. Sending
// the current loan after the returned one leaves the centre with the loan as it stands here,
// whatever it did. The evidence is local: a returned loan went out for an item on loan here.
void SyncRun::resendLoansLentAgain(Reader &reader, const QSet<QString> &items)
{
    if (!reader.currentLoans)
        return;
    const SelectResult &loans = *reader.currentLoans;
    QList<int> lentAgain;
    for (int m = 0; m < loans.recordCount(); ++m) {
        const QString item = loans.text(0, m);
        if (items.contains(item) && reader.heldAtCentre.contains(item))
            lentAgain.append(m);
    }
    uploadLoans(reader, loans, lentAgain);
}

void SyncRun::recordChange(Reader &reader, const QString &line, qint16 result)
{
    reader.changed = true;
    if (m_settings.dryRun) {
        m_progress.planned(u"将"_s + line);
        return;
    }
    if (result >= 0) {
        m_logs.writeDetail(line + u"：成功"_s);
        return;
    }
    m_logs.writeDetail(line + u"：失败"_s);
    m_logs.writeDetail(u"原因："_s + m_centre.failure);
    reader.failed = true;
    if (reader.failure.isEmpty())
        reader.failure = m_centre.failure;
}

void SyncRun::finishReader(Reader &reader, int done)
{
    if (reader.changed)
        ++m_counters.readersChanged;
    if (reader.failed)
        ++m_counters.readersFailed;
    keepOnRetryList(reader);
    m_progress.readerDone(localTime(), m_counters, done, int(m_cards.size()));
    m_logs.writeGeneral(
        u"当前处理读者："_s + reader.card + u"  上载借阅："_s + QString::number(reader.loans) +
        u"  清理还书："_s + QString::number(reader.returns) + u"  上载历史："_s +
        QString::number(reader.history) + (reader.changed ? u"  ==========Deal"_s : u""_s));
}

// A reader that failed goes on the retry list with its reason; one that went through leaves it.
// A session lost on the way (the reader may have failed on it) is reopened for a second try.
void SyncRun::keepOnRetryList(const Reader &reader)
{
    if (!m_retryList || m_settings.dryRun)
        return;
    const bool listed = m_retryCards.contains(reader.card);
    if (!reader.failed && !listed)
        return;
    const auto write = [&] {
        return reader.failed
                   ? m_retryList->add(reader.card, reader.failure, m_startDateTime.left(16))
                   : m_retryList->remove(reader.card);
    };
    if (write() || (m_lib.gErr.endedSession() && reopenSession() && write()))
        return;
    if (reader.failed)
        m_retryWriteFailed = true;
    const QString failure = (reader.failed ? u"记入重试名单失败："_s : u"移出重试名单失败："_s) +
                            reader.card + u',' + m_lib.gErr.ErrDesc;
    m_logs.writeDetail(failure);
    retryListWriteFailed(failure);
    m_lib.gErr.clear();
}

// A retry-list row that could not be written makes the run a failure: the first one says why.
void SyncRun::retryListWriteFailed(const QString &why)
{
    if (m_retryListProblem.isEmpty())
        m_retryListProblem = why;
    ++m_retryListWritesFailed;
}

// The shared date's fate, said in the general log when it stays.
bool SyncRun::moveLastSync(const RunOutcome &outcome)
{
    RunEnd end;
    end.completed = outcome.status == RunOutcome::Completed;
    end.startDate = m_startDate;
    end.readersFailed = m_counters.readersFailed;
    end.retryListKept = m_retryList && !m_retryWriteFailed;
    const LastSyncDecision decision = decideLastSync(m_settings, end);
    if (!decision.note.isEmpty())
        m_logs.writeGeneral(decision.note);
    return decision.moves;
}

void SyncRun::finish(RunOutcome &outcome)
{
    outcome.counters = m_counters;
    outcome.failedReaders = m_counters.readersFailed;
    outcome.databaseLockProblem = m_databaseLockProblem;
    outcome.retryListProblem = m_retryListProblem;
    outcome.retryListWritesFailed = m_retryListWritesFailed;
    outcome.lastSyncMoved = moveLastSync(outcome);
    if (outcome.lastSyncMoved)
        outcome.lastSync = m_startDate;
    if (m_retryList) {
        outcome.retryListSize = m_retryList->size();
        m_lib.gErr.clear();
        if (!m_settings.dryRun && outcome.retryListSize >= 0)
            m_logs.writeGeneral(u"重试名单读者数："_s + QString::number(outcome.retryListSize));
    }

    const QString end =
        LIB_GetSysInfo(m_lib, SysInfo::ServerDateTime).toString() + u"  ==========End"_s;
    m_logs.writeGeneral(end);
    m_logs.writeDetail(end);
    m_logs.close();
    outcome.logProblem = m_logs.problem();

    if (outcome.status == RunOutcome::Completed)
        m_progress.setLastSync(outcome.lastSync);
    if (!m_settings.unattended && outcome.status == RunOutcome::Completed)
        LIB_MsgBox(m_lib, closingMessage(m_lib, outcome));
    if (!m_settings.unattended && outcome.status == RunOutcome::CentreDown)
        LIB_MsgBox(m_lib, u"E中心连续无应答，同步已提前结束，未处理的读者留待下次同步："_s +
                              outcome.centreDown);
    m_progress.setRunning(false);
    m_progress.setCaption(Caption + u"  ==========End"_s);
}

qint16 SyncRun::selectLocal(const Statement &statement, SelectResult &rows)
{
    m_lib.gSQL = statement.text();
    if (LIB_DB_Select(m_lib, statement, rows) >= 0)
        return 0;
    if (!m_lib.gErr.endedSession() || !reopenSession())
        return -1;
    m_lib.gSQL = statement.text();
    return LIB_DB_Select(m_lib, statement, rows);
}

// The rows read ahead when there are some, else the select run now.
qint16 SyncRun::selectLocal(const Statement &statement, std::optional<SelectResult> &ahead,
                            SelectResult &rows)
{
    if (!ahead)
        return selectLocal(statement, rows);
    rows = std::move(*ahead);
    return 0;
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

// A centre call; a request that got no usable reply counts as the failure its result would
// show, with the reason kept in centre.failure.
template <typename Result, typename Call>
Result SyncRun::centreCall(Result onError, Call call)
{
    m_centre.failure.clear();
    try {
        Result result = call();
        m_centreFailures.answered();
        return result;
    } catch (const TransferError &error) {
        m_centre.failure = error.reason();
        if (m_centreFailures.failed(error.cause()))
            throw CentreDown{error.reason()};
        return onError;
    }
}

// A reader that cannot go through: its detail line, then the reason on a line of its own.
void SyncRun::fail(Reader &reader, const QString &detailLine, const QString &reason)
{
    reader.failed = true;
    if (reader.failure.isEmpty())
        reader.failure = reason.isEmpty() ? detailLine : reason;
    if (m_settings.dryRun) {
        m_progress.planned(detailLine);
        return;
    }
    m_logs.writeDetail(detailLine);
    if (!reason.isEmpty())
        m_logs.writeDetail(u"原因："_s + reason);
}

void SyncRun::stopIfRequested()
{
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
