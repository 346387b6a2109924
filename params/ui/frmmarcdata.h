#pragma once

#include "common/libcontext.h"
#include "params/parametertool.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardsetup {

// The window of cardsetup: the universal-card parameters as read, the repair of shifted
// parameter rows (更新参数), the creation of the upload-error table (创建日志表), and a
// self-test of the centre parameters below. It loads (shows the parameters and runs both
// checks, with their messages) when it is constructed.
class frmMarcData : public QWidget
{
    Q_OBJECT

public:
    explicit frmMarcData(LibContext &lib, QWidget *parent = nullptr);

private:
    void buildControls();
    void Form_Load();
    // Disables both action buttons, fills the rows and applies both checks.
    void showParameters();
    void cmdReRead_Click();
    void cmdUpdate_Click();
    void cmdCreat_Click();
    // The centre self-test runs once the window is on screen: it may wait for the centre.
    void scheduleCentreCheck();
    void runCentreCheck();

    LibContext &m_lib;
    ParameterTool m_tool;
    std::array<QLabel *, ParameterRowCount> m_lblInfo{};
    std::array<QLineEdit *, ParameterRowCount> m_txtInfo{};
    QPushButton *m_cmdReRead = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdCreat = nullptr;
    QLabel *m_lblCheck = nullptr;
};

} // namespace cardsetup
