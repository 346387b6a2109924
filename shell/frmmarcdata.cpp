/*
 * Runs the tool's main window. The constructor builds the controls, the transfer channel, the
 * timer, the tray icon and the RunWorker, wires the signals and loads the saved settings and the
 * centre parameters. A run starts from the import button, or from a timer tick that DailyTrigger
 * lets through. The window is also the worker's ProgressSink, so its overrides update the labels
 * and the progress bar during the run, and runEnded enables the buttons again and reports the
 * outcome. Closing during a run asks the worker to stop and closes once it ends; the final close
 * saves the settings, removes the icon and emits unloaded.
 */
#include "frmmarcdata.h"

#include "centre/transferchannel.h"
#include "common/report/referencedata.h"
#include "common/report/sysparams.h"
#include "parametersummary.h"
#include "runtooltip.h"
#include "sync/runworker.h"
#include "trayicon.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPalette>

using namespace Qt::Literals::StringLiterals;

namespace cardsync {

namespace {

// Half a second is shorter than the one-second window DailyTrigger compares against, so every set
// time is seen by at least one tick.
constexpr std::chrono::milliseconds TimerInterval{500};

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(u":/cardsync/icons/cardsync-16.png"_s, QSize(16, 16));
    icon.addFile(u":/cardsync/icons/cardsync-32.png"_s, QSize(32, 32));
    return icon;
}

} // namespace

// m_runPause takes the test override when given, otherwise the configured pause.
frmMarcData::frmMarcData(LibContext &lib, MarcContext &marc, const Overrides &overrides)
    : m_lib(lib), m_marc(marc), m_ui(buildMarcDataControls(this)),
      m_inetGeneral(new TransferChannel(this)), m_tmrAuto(new QTimer(this)),
      m_runPause(overrides.runPause.value_or(lib.config->pause))
{
    setObjectName(u"frmMarcData"_s);
    setWindowTitle(u"MaroviaVeltana通用证流通数据上载工具"_s);
    setWindowIcon(programIcon());
    m_inetGeneral->setObjectName(u"inetGeneral"_s);
    m_inetGeneral->setCaFile(m_lib.config->caFile);
    m_tmrAuto->setObjectName(u"tmrAuto"_s);
    m_tmrAuto->setInterval(TimerInterval);
    // Tests may supply trayAvailable; otherwise the desktop is asked through
    // QSystemTrayIcon::isSystemTrayAvailable.
    m_tray = new TrayIcon(windowIcon(),
                          overrides.trayAvailable ? overrides.trayAvailable
                                                  : &QSystemTrayIcon::isSystemTrayAvailable,
                          this);
    m_tray->setObjectName(u"trayIcon"_s);
    // The base is inherited privately, so the conversion to ProgressSink can only be made inside
    // the class, as here.
    ProgressSink &progress = *this;
    m_worker = std::make_unique<RunWorker>(m_lib, m_marc, *m_inetGeneral, progress, this);
    connect(m_worker.get(), &RunWorker::finished, this, &frmMarcData::runEnded);
    connectHandlers();
    Form_Load();
}

frmMarcData::~frmMarcData()
{
    // Destroys the worker first, while the window and the child objects it reports to still exist.
    m_worker.reset();
}

bool frmMarcData::isRunning() const
{
    return m_worker->isRunning();
}

void frmMarcData::Form_Load()
{
    m_ui.imgOn->setPixmap(windowIcon().pixmap(32, 32));
    // Read once here; every run is started with this copy.
    m_params = loadCentreParams(m_lib);
    m_ui.lblParam->setText(
        parameterSummary(m_params, GetSysPara(m_lib, SysPara::LibraryName).toString()));
    // m_knownLastSync keeps the loaded date, so keepLaterLastSync can tell whether another writer
    // changed the store since.
    m_settings = SavedSettings::load(m_store);
    m_knownLastSync = m_settings.GAutoLast;
    showSettings(m_settings, settingsControls());
    m_trigger.setTime(m_settings.GAutoTime);
    m_ui.cmdImport->setEnabled(true);
    m_tray->add();
    applyTimer();
}

void frmMarcData::connectHandlers()
{
    connect(m_ui.cmdImport, &QPushButton::clicked, this, &frmMarcData::cmdImport_Click);
    connect(m_ui.cmdSave, &QPushButton::clicked, this, &frmMarcData::cmdSave_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui.cmdHide, &QPushButton::clicked, this, &frmMarcData::hideWindow);
    connect(m_ui.lblStat, &ClickableLabel::clicked, this, &frmMarcData::hideWindow);
    connect(m_ui.txtLib, &QLineEdit::textChanged, this, &frmMarcData::txtLib_Change);
    connect(m_tmrAuto, &QTimer::timeout, this, &frmMarcData::tmrAuto_Timer);
    connect(m_tray, &TrayIcon::showRequested, this, &frmMarcData::popShow_Click);
    connect(m_tray, &TrayIcon::hideRequested, this, &frmMarcData::hideWindow);
    connect(m_tray, &TrayIcon::exitRequested, this, &QWidget::close);
    connect(m_tray, &TrayIcon::trayLost, this, &frmMarcData::trayLost);
}

void frmMarcData::showAtStart()
{
    // With timed runs on and the icon added, the program starts hidden behind the icon.
    if (m_settings.GAuto == 1 && m_tray->isAdded())
        return;
    show();
}

void frmMarcData::applyTimer()
{
    // Only the value 1 starts the timer; any other value stops it.
    if (m_settings.GAuto == 1)
        m_tmrAuto->start();
    else
        m_tmrAuto->stop();
}

SettingsControls frmMarcData::settingsControls() const
{
    // The order must follow SettingsControls' members, since this is aggregate initialisation.
    return {m_ui.chkAuto, m_ui.dtpAuto, m_ui.txtLastSyn, m_ui.chkOut};
}

void frmMarcData::cmdImport_Click()
{
    startRun(false);
}

void frmMarcData::startRun(bool timed)
{
    // A click or tick that comes while a run is on is ignored.
    if (isRunning())
        return;
    RunSettings settings;
    settings.unattended =
        m_settings.GAuto != 0; // with the timed run on, a click runs unattended too
    settings.includeCancelled = m_ui.chkOut->isChecked();
    settings.library = m_ui.txtLib->text();
    settings.lastSync = m_ui.txtLastSyn->text();
    settings.pause = m_runPause;
    settings.maxCentreFailures = m_lib.config->maxCentreFailures;
    // Kept so runEnded reads the cancelled-loans choice the run used, whatever the check box shows
    // by then.
    m_runSettings = settings;
    m_timedRun = timed;
    // No second start while the run asks its question or selects its readers.
    m_ui.cmdImport->setEnabled(false);
    m_ui.cmdExit->setEnabled(false);
    m_worker->start(m_params, settings);
}

void frmMarcData::runEnded(const RunOutcome &outcome)
{
    m_ui.cmdImport->setEnabled(true);
    m_ui.cmdExit->setEnabled(true);
    // A declined or locked run leaves GOut as it was. Any other end records the run's choice, in
    // memory only until a save or a close writes it.
    if (outcome.status != RunOutcome::Declined && outcome.status != RunOutcome::Locked)
        m_settings.GOut = m_runSettings.includeCancelled ? 1 : 0;
    // A declined run has nothing to report.
    if (outcome.status != RunOutcome::Declined) {
        showOutcome(outcome);
    }
    // Emitted for every end, including a declined run, before any pending close.
    emit runFinished();
    // Set by closeEvent when the window was closed during the run; close goes through closeEvent
    // again, this time with no run on.
    if (m_closeWhenRunEnds)
        close();
}

// The tooltip of the icon tells how the last run went; a timed run that failed readers or
// could not start says so beside the icon, since nobody watched it.
void frmMarcData::showOutcome(const RunOutcome &outcome)
{
    const RunCounters &c = outcome.counters;
    if (!outcome.logProblem.isEmpty())
        m_ui.lblStat->setText(outcome.logProblem);
    m_tray->setToolTip(u"Tessaly管理系统数据检查更新\n"_s + runToolTip(outcome, m_lib.clock.now()));
    // A run started by hand was watched, so only timed runs raise notifications.
    if (!m_timedRun)
        return;
    // Only the first matching case is notified: failures to start, then log problems, then a
    // centre that stopped answering, then failed readers.
    if (outcome.status == RunOutcome::SelectionFailed)
        m_tray->notify(u"定时同步未能开始"_s, u"读者选择失败，详见日志。"_s);
    else if (outcome.status == RunOutcome::Locked)
        m_tray->notify(u"定时同步未能开始"_s, outcome.lockedBy);
    else if (!outcome.logProblem.isEmpty())
        m_tray->notify(u"定时同步日志未能写入"_s, outcome.logProblem);
    else if (outcome.status == RunOutcome::CentreDown)
        m_tray->notify(u"定时同步提前结束"_s, u"中心连续无应答："_s + outcome.centreDown);
    else if (c.readersFailed > 0)
        m_tray->notify(u"定时同步有失败读者"_s,
                       u"处理失败读者：%1，下次同步时重试。"_s.arg(c.readersFailed));
}

// Without an icon in the notification area a hidden window could not be found again: it
// goes to the task bar instead.
void frmMarcData::hideWindow()
{
    if (m_tray->isAdded())
        hide();
    else
        showMinimized();
}

// A window hidden behind an icon that is gone could be neither found nor closed: it shows
// again. The icon comes back when a notification area does.
void frmMarcData::trayLost()
{
    // After the final close the window stays hidden even if the icon goes.
    if (!isVisible() && !m_unloaded)
        showNormal();
}

// A date saved elsewhere since the window read the store is not overwritten by an older one:
// the box shows the later date before the settings are taken from the window.
void frmMarcData::keepLaterLastSync()
{
    // sync picks up changes another process wrote, so the stored date is current.
    m_store.sync();
    const QString stored = SavedSettings::load(m_store).GAutoLast;
    const QString kept = lastSyncToSave(m_ui.txtLastSyn->text(), m_knownLastSync, stored);
    if (kept != m_ui.txtLastSyn->text())
        m_ui.txtLastSyn->setText(kept);
}

void frmMarcData::cmdSave_Click()
{
    // Runs before the controls are read, so a later stored date is not replaced by the box's older
    // one.
    keepLaterLastSync();
    m_settings = settingsToSave(settingsControls());
    m_settings.saveAll(m_store);
    // The saved date becomes the one the next comparison starts from.
    m_knownLastSync = m_settings.GAutoLast;
    // A changed time takes effect at once, and may fire on the same day an earlier time fired.
    m_trigger.setTime(m_settings.GAutoTime);
    applyTimer();
}

void frmMarcData::tmrAuto_Timer()
{
    // A disabled button also covers a run being prepared. fire is checked last, so a tick that
    // cannot start a run does not use up the day's firing.
    if (m_ui.cmdImport->isEnabled() && !isRunning() && m_trigger.fire(m_lib.clock.now()))
        startRun(true);
}

void frmMarcData::txtLib_Change()
{
    // setText raises textChanged again, but that second pass finds nothing to trim and stops.
    const QString trimmed = m_ui.txtLib->text().trimmed();
    if (trimmed != m_ui.txtLib->text())
        m_ui.txtLib->setText(trimmed);
}

void frmMarcData::popShow_Click()
{
    // showNormal brings back a hidden or minimized window; raise and activateWindow put it in
    // front.
    showNormal();
    raise();
    activateWindow();
}

void frmMarcData::closeEvent(QCloseEvent *event)
{
    if (isRunning()) {
        // The run stops within a moment, closes its logs, and then the window closes.
        m_worker->requestStop();
        m_closeWhenRunEnds = true;
        m_ui.lblStat->setText(u"正在停止同步，请稍候……"_s);
        // Ignoring the event keeps the window open until runEnded closes it.
        event->ignore();
        return;
    }
    event->accept();
    // A second close must not save again or emit unloaded twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_tray->remove();
    m_tmrAuto->stop();
    // Done before the controls are read, as in cmdSave_Click.
    keepLaterLastSync();
    m_settings = settingsOnClose(m_settings, settingsControls());
    m_settings.saveOnClose(m_store);
    emit unloaded();
}

void frmMarcData::mousePressEvent(QMouseEvent *event)
{
    // A press, or a move, with only the right button held pops up the icon's menu at the cursor;
    // the base handler still runs.
    openPopMenu(event);
    QWidget::mousePressEvent(event);
}

void frmMarcData::mouseMoveEvent(QMouseEvent *event)
{
    openPopMenu(event);
    QWidget::mouseMoveEvent(event);
}

void frmMarcData::openPopMenu(const QMouseEvent *event)
{
    QMenu *menu = m_tray->popMenu();
    // The exact match means nothing pops while another button is also held; the visibility check
    // stops moves from reopening an open menu.
    if (event->buttons() == Qt::RightButton && !menu->isVisible())
        menu->popup(event->globalPosition().toPoint());
}

void frmMarcData::setRunning(bool running)
{
    m_ui.cmdImport->setEnabled(!running);
    m_ui.cmdExit->setEnabled(!running);
    if (!running)
        return;
    m_ui.txtLastSyn->setText(normalisedLastSync(m_ui.txtLastSyn->text()));
    // A new run: the progress row starts again, not from the last run's figures.
    m_ui.lblErrNum->setText(u"0/0"_s);
    // Also resets the count's colour, not only its text.
    showFailed(0);
    m_ui.prgReaders->setRange(0, 1);
    m_ui.prgReaders->setValue(0);
    m_ui.prgReaders->setFormat(u"0/0"_s);
}

void frmMarcData::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void frmMarcData::setStartTime(const QString &time)
{
    // The time of the last reader starts at the start: never before it.
    m_ui.lblStartTime->setText(time);
    m_ui.lblNowTime->setText(time);
}

void frmMarcData::setFileName(const QString &text)
{
    m_ui.lblFileName->setText(text);
}

void frmMarcData::setStat(const QString &text)
{
    m_ui.lblStat->setText(text);
}

void frmMarcData::readerDone(const QString &nowTime, const RunCounters &counters, int done,
                             int total)
{
    m_ui.lblNowTime->setText(nowTime);
    m_ui.lblTotalNum->setText(QString::number(counters.readersChanged));
    m_ui.lblTimeUsePerMarc->setText(QString::number(counters.loansUploaded));
    m_ui.lblTimeUseTotal->setText(QString::number(counters.returnsCleared));
    m_ui.lblHist->setText(QString::number(counters.historyUploaded));
    const QString progress = QString::number(done) + u'/' + QString::number(total);
    m_ui.lblErrNum->setText(progress);
    // qMax keeps the range from becoming 0 to 0, which would show a busy bar; for example 0
    // readers gives 0 to 1 and "0/0".
    m_ui.prgReaders->setRange(0, qMax(total, 1));
    m_ui.prgReaders->setValue(done);
    m_ui.prgReaders->setFormat(progress);
    showFailed(counters.readersFailed);
}

void frmMarcData::showFailed(qint32 readers)
{
    m_ui.lblFailNum->setText(QString::number(readers));
    QPalette palette = m_ui.lblFailNum->palette();
    // Red when any reader failed; otherwise lblErrNum's text colour, so the two labels match.
    palette.setColor(QPalette::WindowText,
                     readers > 0 ? QColor(Qt::red)
                                 : m_ui.lblErrNum->palette().color(QPalette::WindowText));
    m_ui.lblFailNum->setPalette(palette);
}

void frmMarcData::setLastSync(const QString &date)
{
    m_ui.txtLastSyn->setText(normalisedLastSync(date));
}

} // namespace cardsync
