#include "frmmarcdata.h"

#include "centre/transferchannel.h"
#include "common/referencedata.h"
#include "parametersummary.h"
#include "sync/cataloguetexts.h"
#include "sync/syncrun.h"
#include "trayicon.h"

#include <QCloseEvent>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

namespace cardsync {

namespace {

constexpr std::chrono::milliseconds TimerInterval{500};

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(u":/cardsync/icons/cardsync-16.png"_s, QSize(16, 16));
    icon.addFile(u":/cardsync/icons/cardsync-32.png"_s, QSize(32, 32));
    return icon;
}

} // namespace

frmMarcData::frmMarcData(LibContext &lib, MarcContext &marc, const Overrides &overrides)
    : m_lib(lib), m_marc(marc), m_ui(buildMarcDataControls(this)),
      m_inetGeneral(new TransferChannel(this)), m_tmrAuto(new QTimer(this)),
      m_runPause(
          overrides.runPause.value_or(pauseSetting(lib.gPauseMs).value_or(RunSettings().pause)))
{
    setObjectName(u"frmMarcData"_s);
    setWindowTitle(u"MaroviaVeltana通用证流通数据上载工具"_s);
    setWindowIcon(programIcon());
    m_inetGeneral->setObjectName(u"inetGeneral"_s);
    m_inetGeneral->setBusyIndicator([this](bool busy) { m_lib.presenter.setBusy(busy); });
    m_inetGeneral->setCaFile(m_lib.gCaFile);
    m_tmrAuto->setObjectName(u"tmrAuto"_s);
    m_tmrAuto->setInterval(TimerInterval);
    m_tray = new TrayIcon(
        windowIcon(), overrides.desktopHasTray.value_or(QSystemTrayIcon::isSystemTrayAvailable()),
        this);
    m_tray->setObjectName(u"trayIcon"_s);
    connectHandlers();
    Form_Load();
}

frmMarcData::~frmMarcData() = default;

void frmMarcData::Form_Load()
{
    m_ui.imgOn->setPixmap(windowIcon().pixmap(32, 32));
    m_params = loadCentreParams(m_lib);
    m_ui.lblParam->setText(parameterSummary(m_params, GetSysPara(m_lib, 1).toString()));
    m_settings = SavedSettings::load();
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
    connect(m_ui.cmdHide, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_ui.lblStat, &ClickableLabel::clicked, this, &QWidget::hide);
    connect(m_ui.txtLib, &QLineEdit::textChanged, this, &frmMarcData::txtLib_Change);
    connect(m_tmrAuto, &QTimer::timeout, this, &frmMarcData::tmrAuto_Timer);
    connect(m_tray, &TrayIcon::showRequested, this, &frmMarcData::popShow_Click);
    connect(m_tray, &TrayIcon::hideRequested, this, &QWidget::hide);
    connect(m_tray, &TrayIcon::exitRequested, this, &QWidget::close);
}

void frmMarcData::showAtStart()
{
    if (m_settings.GAuto == 1 && m_tray->isAdded())
        return;
    show();
}

void frmMarcData::applyTimer()
{
    if (m_settings.GAuto == 1)
        m_tmrAuto->start();
    else
        m_tmrAuto->stop();
}

SettingsControls frmMarcData::settingsControls() const
{
    return {m_ui.chkAuto, m_ui.dtpAuto, m_ui.txtLastSyn, m_ui.chkOut};
}

void frmMarcData::cmdImport_Click()
{
    if (m_running)
        return;
    m_running = true;
    RunSettings settings;
    settings.GAuto = m_settings.GAuto;
    settings.includeCancelled = m_ui.chkOut->isChecked();
    settings.library = m_ui.txtLib->text();
    settings.lastSync = m_ui.txtLastSyn->text();
    settings.pause = m_runPause;
    m_pacing.reset();

    CatalogueTexts texts(m_lib, m_marc);
    SyncRun run(m_lib, m_params, *m_inetGeneral, texts, *this, m_pacing);
    const RunOutcome outcome = run.run(settings);
    if (outcome.status != RunOutcome::Declined) {
        m_settings.GOut = settings.includeCancelled ? 1 : 0;
        m_ui.txtLastSyn->setText(normalisedLastSync(outcome.lastSync));
    }
    m_running = false;
    emit runFinished();
    if (m_closeWhenRunEnds)
        close();
}

void frmMarcData::cmdSave_Click()
{
    m_settings = settingsToSave(settingsControls());
    m_settings.saveAll();
    m_trigger.setTime(m_settings.GAutoTime);
    applyTimer();
}

void frmMarcData::tmrAuto_Timer()
{
    if (m_ui.cmdImport->isEnabled() && !m_running && m_trigger.fire(m_lib.clock.now()))
        cmdImport_Click();
}

void frmMarcData::txtLib_Change()
{
    const QString trimmed = m_ui.txtLib->text().trimmed();
    if (trimmed != m_ui.txtLib->text())
        m_ui.txtLib->setText(trimmed);
}

void frmMarcData::popShow_Click()
{
    showNormal();
    raise();
    activateWindow();
}

void frmMarcData::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The run stops at its next step, closes its logs, and then the window closes.
        m_pacing.requestStop();
        m_closeWhenRunEnds = true;
        event->ignore();
        return;
    }
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_tray->remove();
    m_tmrAuto->stop();
    m_settings = settingsOnClose(m_settings, settingsControls());
    m_settings.saveOnClose();
    emit unloaded();
}

void frmMarcData::mousePressEvent(QMouseEvent *event)
{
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
    m_ui.lblStartTime->setText(time);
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
    m_ui.prgReaders->setRange(0, qMax(total, 1));
    m_ui.prgReaders->setValue(done);
    m_ui.prgReaders->setFormat(progress);
}

} // namespace cardsync
