/*
 * Builds the blinking wait notice and closes it again. The constructor lays a grey copy of the
 * notice two pixels below and right of a dark blue one, then starts a one-second timer whose ticks
 * hide or show both labels together. LIB_CloseWaitMsg looks for such windows among the
 * application's top-level widgets and unloads each one it finds.
 */
#include "frmwaitmsg.h"

#include "forms.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int BlinkMs = 1000;
constexpr QSize WindowSize(380, 96);
constexpr QPoint NoticeAt(24, 28);
constexpr QPoint ShadowOffset(2, 2);

QLabel *noticeLabel(QWidget *window, const QString &name, const QString &caption,
                    const QColor &colour)
{
    auto *label = new QLabel(caption, window);
    label->setObjectName(name);
    label->setFont(QFont(u"黑体"_s, 16, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // The width leaves the same margin on the right as NoticeAt leaves on the left: 380 - 2 * 24 =
    // 332 pixels wide, 40 high.
    label->resize(WindowSize.width() - 2 * NoticeAt.x(), 40);
    return label;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close, minimise or
// maximise buttons.
frmWaitMsg::frmWaitMsg(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_tmrBlink(new QTimer(this))
{
    setObjectName(u"frmWaitMsg"_s);
    setWindowTitle(u" "_s);
    setFixedSize(WindowSize);
    // The shadow first, so that the notice lies on top of it.
    m_lblMsg[1] = noticeLabel(this, u"lblMsg_1"_s, u"strwaitMsg"_s, Qt::gray);
    m_lblMsg[1]->move(NoticeAt + ShadowOffset);
    m_lblMsg[0] = noticeLabel(this, u"lblMsg_0"_s, u"strWaitMsg"_s, QColor(0x1f, 0x3a, 0x68));
    m_lblMsg[0]->move(NoticeAt);

    LIB_CenterForm(this, 0);
    m_tmrBlink->setObjectName(u"tmrBlink"_s);
    m_tmrBlink->setInterval(BlinkMs);
    connect(m_tmrBlink, &QTimer::timeout, this, &frmWaitMsg::tmrBlink_Timer);
    m_tmrBlink->start();
}

void frmWaitMsg::setNotice(const QString &text)
{
    for (QLabel *label : m_lblMsg)
        label->setText(text);
}

void frmWaitMsg::tmrBlink_Timer()
{
    // m_blnBlink starts false, so the first tick, one second in, hides both labels; the next tick
    // shows them again.
    for (QLabel *label : m_lblMsg)
        label->setVisible(m_blnBlink);
    m_blnBlink = !m_blnBlink;
}

void LIB_CloseWaitMsg()
{
    // Every frmWaitMsg among the top-level windows is unloaded, so more than one is closed when
    // more than one is open.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<frmWaitMsg *>(window))
            continue;
        QPointer<QWidget> form(window);
        LIB_UnloadForm(form);
    }
}
