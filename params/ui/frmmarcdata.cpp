/*
 * The cardsetup window shows the five parameter rows read-only, offers rereading, repairing and
 * creating the log table, and shows the centre self-test. Parameter work goes through
 * ParameterTool and the local checks through checkCentreParameters, while the centre look-up runs
 * in a CentreAsker so the window keeps responding. m_checking marks that the window is waiting for
 * an answer; a reread cancels the look-up and clears it, and an answer arriving after that only
 * restores the button. m_check holds the latest result, which showCheck renders as three lines.
 */
#include "frmmarcdata.h"

#include "common/report/errorreport.h"
#include "common/report/messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace cardsetup {

namespace {

const QString CheckCentreCaption = u"检测中心"_s;

} // namespace

frmMarcData::frmMarcData(LibContext &lib, QWidget *parent)
    : QWidget(parent), m_lib(lib), m_tool(lib), m_asker(new CentreAsker(this))
{
    setObjectName(u"frmMarcData"_s);
    setWindowTitle(u"MARC数据转入"_s);
    buildControls();
    connect(m_cmdReRead, &QPushButton::clicked, this, &frmMarcData::cmdReRead_Click);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &frmMarcData::cmdUpdate_Click);
    connect(m_cmdCreat, &QPushButton::clicked, this, &frmMarcData::cmdCreat_Click);
    connect(m_cmdCheckCentre, &QPushButton::clicked, this, &frmMarcData::cmdCheckCentre_Click);
    // The asker emits answered from a call queued to its own thread, so centreAnswered runs on the
    // window's thread.
    connect(m_asker, &CentreAsker::answered, this, &frmMarcData::centreAnswered);
    // Form_Load runs last, after every control exists and is connected, because showParameters
    // sets the buttons' state.
    Form_Load();
}

void frmMarcData::buildControls()
{
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(10);
    for (int i = 0; i < ParameterRowCount; ++i) {
        // Control arrays are named "array_index" in both windows.
        m_lblInfo[i] = new QLabel(parameterCaptions()[i]);
        m_lblInfo[i]->setObjectName(u"lblInfo_%1"_s.arg(i));
        m_lblInfo[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The boxes only display; nothing reads them back.
        m_txtInfo[i] = new QLineEdit;
        m_txtInfo[i]->setObjectName(u"txtInfo_%1"_s.arg(i));
        m_txtInfo[i]->setReadOnly(true);
        m_txtInfo[i]->setMinimumWidth(300);
        m_lblInfo[i]->setBuddy(m_txtInfo[i]);
        rows->addWidget(m_lblInfo[i], i, 0);
        rows->addWidget(m_txtInfo[i], i, 1);
    }

    m_cmdReRead = new QPushButton(u"重读参数"_s);
    m_cmdReRead->setObjectName(u"cmdReRead"_s);
    m_cmdUpdate = new QPushButton(u"更新参数"_s);
    m_cmdUpdate->setObjectName(u"cmdUpdate"_s);
    m_cmdCreat = new QPushButton(u"创建日志表"_s);
    m_cmdCreat->setObjectName(u"cmdCreat"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_cmdReRead, m_cmdUpdate, m_cmdCreat}) {
        button->setMinimumWidth(96);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_lblCheck = new QLabel;
    m_lblCheck->setObjectName(u"lblCheck"_s);
    m_lblCheck->setWordWrap(true);
    m_lblCheck->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cmdCheckCentre = new QPushButton(CheckCentreCaption);
    m_cmdCheckCentre->setObjectName(u"cmdCheckCentre"_s);
    m_cmdCheckCentre->setMinimumWidth(96);
    m_cmdCheckCentre->setToolTip(u"向中心发送一次查询，检查中心是否正常应答"_s);
    auto *check = new QGroupBox(u"中心参数自检"_s);
    auto *checkLayout = new QHBoxLayout(check);
    checkLayout->addWidget(m_lblCheck, 1);
    checkLayout->addWidget(m_cmdCheckCentre, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    layout->addWidget(check);
}

void frmMarcData::Form_Load()
{
    showParameters();
}

void frmMarcData::showParameters()
{
    // Both repair buttons start disabled, and only the check that finds something to repair
    // enables its own button; for example, shifted rows enable only the update button.
    m_cmdUpdate->setEnabled(false);
    m_cmdCreat->setEnabled(false);
    const ParameterRows rows = m_tool.rows();
    for (int i = 0; i < ParameterRowCount; ++i)
        m_txtInfo[i]->setText(rows[i]);
    if (m_tool.parametersShifted()) {
        LIB_MsgBox(m_lib, ParameterMessages::Shifted);
        m_cmdUpdate->setEnabled(true);
    }
    if (!m_tool.errorTableExists()) {
        LIB_MsgBox(m_lib, ParameterMessages::ErrorTableMissing);
        m_cmdCreat->setEnabled(true);
    }
    // The parameters may name another centre now: its answer is not known yet, and a look-up
    // under way asks about the old ones.
    if (m_checking) {
        m_checking = false;
        m_asker->cancel();
    }
    // Rebuilding m_check resets answer to NotAsked, so an answer about the earlier parameters is
    // no longer shown.
    m_check = checkCentreParameters(m_lib);
    showCheck();
}

void frmMarcData::cmdReRead_Click()
{
    if (m_tool.reload() < 0) {
        // The loader has reported the failure; the rows and buttons stay as they were.
        LIB_DB_ShowError(m_lib);
        return;
    }
    showParameters();
}

void frmMarcData::cmdUpdate_Click()
{
    if (m_tool.repairParameters() < 0)
        return;
    LIB_MsgBox(m_lib, u"成功"_s);
    // The button is disabled only after a success; a failure leaves it enabled so the repair can
    // be tried again.
    m_cmdUpdate->setEnabled(false);
}

void frmMarcData::cmdCreat_Click()
{
    if (m_tool.createErrorTable() < 0)
        return;
    LIB_MsgBox(m_lib, u"成功"_s);
    m_cmdCreat->setEnabled(false);
}

void frmMarcData::cmdCheckCentre_Click()
{
    if (!m_asker->start(m_lib, m_centreDeadline))
        return; // an abandoned look-up is still ending
    // m_checking is set only once start has succeeded; showCheck then shows the in-progress answer
    // line.
    m_checking = true;
    m_cmdCheckCentre->setEnabled(false);
    m_cmdCheckCentre->setText(u"检测中…"_s);
    setCursor(Qt::BusyCursor);
    showCheck();
}

void frmMarcData::centreAnswered(const CentreAnswer &answer)
{
    // Cursor, caption and button are restored for every answer, cancelled ones too, because only
    // now is the asker free to start again.
    unsetCursor();
    m_cmdCheckCentre->setText(CheckCentreCaption);
    m_cmdCheckCentre->setEnabled(true);
    // An answer to a look-up cancelled by a reread concerns the old parameters and is dropped
    // here.
    if (!m_checking)
        return;
    m_checking = false;
    m_check.answer = answer;
    showCheck();
}

void frmMarcData::showCheck()
{
    // While checking, the answer line shows progress instead of m_check's answer.
    const QString answer = m_checking ? u"中心应答：检测中…"_s : m_check.answerLine();
    m_lblCheck->setText(
        QStringList{m_check.addressLine(), answer, m_check.readerLine()}.join(u'\n'));
    // A long reason wraps onto more lines: the window grows to show them all.
    const int missing = m_lblCheck->heightForWidth(m_lblCheck->width()) - m_lblCheck->height();
    if (isVisible() && missing > 0)
        resize(width(), height() + missing);
}

// Closing abandons a look-up under way: the window does not wait for the centre.
void frmMarcData::closeEvent(QCloseEvent *event)
{
    // This only cancels; the wait for the asker's thread happens in the asker's destructor when
    // this window is destroyed.
    m_asker->cancel();
    QWidget::closeEvent(event);
}

} // namespace cardsetup
