#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>

// A small window with a notice that blinks (one second shown, one second hidden) while long
// work goes on. The notice is drawn twice with a small offset, which gives it a shadow. Made
// with new; unloading deletes it.
class frmWaitMsg : public QWidget
{
    Q_OBJECT

public:
    explicit frmWaitMsg(QWidget *parent = nullptr);

    // Sets the notice in both labels.
    void setNotice(const QString &text);

public slots:
    // One tick of tmrBlink: shows the hidden notice or hides the shown one.
    void tmrBlink_Timer();

private:
    QTimer *m_tmrBlink;
    std::array<QLabel *, 2> m_lblMsg{};
    bool m_blnBlink = false;
};

// Unloads the wait-message window when one is loaded; nothing happens otherwise.
void LIB_CloseWaitMsg();
