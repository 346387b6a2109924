#pragma once

#include "common/report/libcontext.h"
#include "params/centreasker.h"
#include "params/centrecheck.h"
#include "params/parametertool.h"

#include <QWidget>

#include <array>
#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardsetup {

// The window of cardsetup: the universal-card parameters as read, the repair of shifted
// parameter rows (更新参数), the creation of the upload-error table (创建日志表), and a
// self-test of the centre parameters below. It loads (shows the parameters and runs both
// checks, with their messages) when it is constructed. The centre is asked only when the
// user presses 检测中心; loading and 重读参数 send it nothing.
class frmMarcData : public QWidget
{
    Q_OBJECT

public:
    explicit frmMarcData(LibContext &lib, QWidget *parent = nullptr);

    // How long 检测中心 waits for the centre.
    void setCentreCheckDeadline(std::chrono::milliseconds deadline) { m_centreDeadline = deadline; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    // Disables both action buttons, fills the rows, applies both checks and the self-test's
    // checks in the library.
    void showParameters();
    void cmdReRead_Click();
    void cmdUpdate_Click();
    void cmdCreat_Click();
    // Asks the centre on a thread of its own; the window answers meanwhile.
    void cmdCheckCentre_Click();
    void centreAnswered(const CentreAnswer &answer);
    void showCheck();

    LibContext &m_lib;
    ParameterTool m_tool;
    std::array<QLabel *, ParameterRowCount> m_lblInfo{};
    std::array<QLineEdit *, ParameterRowCount> m_txtInfo{};
    QPushButton *m_cmdReRead = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdCreat = nullptr;
    QLabel *m_lblCheck = nullptr;
    QPushButton *m_cmdCheckCentre = nullptr;
    CentreCheck m_check;
    std::chrono::milliseconds m_centreDeadline = CentreCheckDeadline;
    CentreAsker *m_asker;
    // The centre is being asked about the parameters shown (not abandoned by 重读参数).
    bool m_checking = false;
};

} // namespace cardsetup
