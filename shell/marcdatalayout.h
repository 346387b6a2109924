#pragma once

#include "clickablelabel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

#include <array>

namespace cardsync {

// The visible controls of the cardsync main window under the window's own control names, which
// are also their object names so that tests find them (lblInfo and Label1 are control arrays:
// their object names end in "_" and the index).
struct MarcDataControls
{
    QCheckBox *chkOut;
    QLineEdit *txtLastSyn;
    QPushButton *cmdSave;
    QPushButton *cmdHide;
    QTimeEdit *dtpAuto;
    QCheckBox *chkAuto;
    QLineEdit *txtLib;
    QGroupBox *picStatus;
    QLabel *lblHist;
    std::array<QLabel *, 5> lblInfo;
    QLabel *lblOverInfo;
    QLabel *lblErrNum;
    QLabel *lblFileName;
    QLabel *lblTimeUsePerMarc;
    QLabel *lblTimeUseTotal;
    QLabel *lblTotalNum;
    QLabel *lblStartTime;
    QLabel *lblNowTime;
    QPushButton *cmdExit;
    QPushButton *cmdImport;
    QLabel *Label2;
    QLabel *lblParam;
    QLabel *imgOn;
    std::array<QLabel *, 2> Label1;
    ClickableLabel *lblStat;
    QLabel *lblTitle;
    QProgressBar *prgReaders; // readers done out of the selected ones
    QLabel *lblFailInfo;      // caption of lblFailNum
    QLabel *lblFailNum;       // readers of the run that failed, red when not 0
};

// Makes every control as a child of the window and lays them out: the parameters, the
// settings, the run's status panel, and the buttons.
MarcDataControls buildMarcDataControls(QWidget *window);

} // namespace cardsync
