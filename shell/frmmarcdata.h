#pragma once

#include "centre/centreparams.h"
#include "common/report/libcontext.h"
#include "dailytrigger.h"
#include "marc/marccontext.h"
#include "marcdatalayout.h"
#include "settingsbinding.h"
#include "sync/runinterfaces.h"
#include "sync/savedsettings.h"
#include "sync/syncrun.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class RunWorker;
class TransferChannel;
class TrayIcon;

namespace cardsync {

// The main window of cardsync: the universal-card parameters, the saved settings with the
// daily timed run, the synchronisation run with its live counters, and the notification-area
// icon. Loading happens in the constructor; closing saves the settings and ends the program.
class frmMarcData : public QWidget, private ProgressSink
{
    Q_OBJECT

public:
    // What tests change; the program keeps the defaults.
    struct Overrides
    {
        std::optional<std::chrono::milliseconds> runPause; // between centre requests
        std::function<bool()> trayAvailable;               // instead of asking the desktop
    };

    frmMarcData(LibContext &lib, MarcContext &marc, const Overrides &overrides = {});
    ~frmMarcData() override;

    // Shows the window, unless timed runs are on and the icon in the notification area
    // leads back to it.
    void showAtStart();
    // Whether a run is on (on its own thread).
    bool isRunning() const;

public slots:
    // A tick of tmrAuto: starts the run when the set time has come.
    void tmrAuto_Timer();
    // Shows the window in front (popShow, and a second start of the program).
    void popShow_Click();

signals:
    // A run started from the button or the timer has ended (also when it was declined).
    void runFinished();
    // The window has closed; the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Form_Load();
    void connectHandlers();
    void cmdImport_Click();
    void startRun(bool timed);
    void runEnded(const RunOutcome &outcome);
    void showOutcome(const RunOutcome &outcome);
    void hideWindow();
    void trayLost();
    void keepLaterLastSync();
    void cmdSave_Click();
    void txtLib_Change();
    void openPopMenu(const QMouseEvent *event);
    void applyTimer();
    SettingsControls settingsControls() const;

    // The run's progress.
    void setRunning(bool running) override;
    void setCaption(const QString &caption) override;
    void setStartTime(const QString &time) override;
    void setFileName(const QString &text) override;
    void setStat(const QString &text) override;
    void readerDone(const QString &nowTime, const RunCounters &counters, int done,
                    int total) override;
    void setLastSync(const QString &date) override;
    void showFailed(qint32 readers);

    LibContext &m_lib;
    MarcContext &m_marc;
    MarcDataControls m_ui;
    TransferChannel *m_inetGeneral;
    QTimer *m_tmrAuto;
    TrayIcon *m_tray;
    CentreParams m_params;
    QSettings m_store = savedSettingsStore();
    SavedSettings m_settings;
    QString m_knownLastSync; // GAutoLast as this window last read or wrote it
    DailyTrigger m_trigger;
    std::chrono::milliseconds m_runPause;
    RunSettings m_runSettings; // of the run on, or the last one
    bool m_timedRun = false;   // the run on was started by the timer
    bool m_closeWhenRunEnds = false;
    bool m_unloaded = false;
    // Last: a run still on ends before anything it reports to is gone.
    std::unique_ptr<RunWorker> m_worker;
};

} // namespace cardsync
