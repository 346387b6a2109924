/*
 * Wraps a QSystemTrayIcon with its menu and a polling timer. Each menu action re-emits one of the
 * class's signals. add starts the timer and checks at once; remove stops it and hides the icon.
 * Each tick compares the tray's presence with the previous tick, docks the icon afresh when needed
 * and emits trayLost when a tray goes while the icon is wanted.
 */
#include "trayicon.h"

using namespace Qt::Literals::StringLiterals;

// The menu has no parent widget and is owned through unique_ptr. m_icon is declared after it and
// so is destroyed first, never pointing at a deleted menu.
TrayIcon::TrayIcon(const QIcon &icon, std::function<bool()> trayAvailable, QObject *parent)
    : QObject(parent), m_popMenu(std::make_unique<QMenu>(u"弹出菜单"_s)), m_icon(icon),
      m_trayAvailable(std::move(trayAvailable)), m_watch(new QTimer(this))
{
    m_popMenu->setObjectName(u"popMenu"_s);
    menuItem(u"popShow"_s, u"显示主窗口"_s, &TrayIcon::showRequested);
    menuItem(u"popHide"_s, u"隐藏"_s, &TrayIcon::hideRequested);
    menuItem(u"popExit"_s, u"退出"_s, &TrayIcon::exitRequested);
    m_icon.setToolTip(u"Tessaly管理系统数据检查更新"_s);
    m_icon.setContextMenu(m_popMenu.get());
    m_watch->setObjectName(u"trayWatch"_s);
    m_watch->setInterval(WatchInterval);
    connect(m_watch, &QTimer::timeout, this, &TrayIcon::watchTray);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::menuItem(const QString &name, const QString &caption, void (TrayIcon::*signal)())
{
    QAction *action = m_popMenu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, signal);
}

bool TrayIcon::add()
{
    m_wanted = true;
    m_watch->start();
    // The immediate check lets add report the present state instead of waiting for the first tick.
    watchTray();
    return isAdded();
}

void TrayIcon::remove()
{
    m_wanted = false;
    m_watch->stop();
    m_icon.hide();
}

void TrayIcon::watchTray()
{
    const bool there = m_trayAvailable();
    if (m_wanted && there && (!m_trayWasThere || !m_icon.isVisible())) {
        // A new notification area (or one that came back) docks the icon afresh.
        m_icon.hide();
        m_icon.show();
    }
    // E.g. wanted, tray present on the last tick and gone now: trayLost is emitted once, because
    // m_trayWasThere becomes false.
    const bool lost = m_wanted && m_trayWasThere && !there;
    m_trayWasThere = there;
    if (lost)
        emit trayLost();
}

void TrayIcon::notify(const QString &title, const QString &text)
{
    // Kept even when no icon shows, so lastMessage still returns it.
    m_lastMessage = title + u'\n' + text;
    if (isAdded())
        m_icon.showMessage(title, text, QSystemTrayIcon::Warning);
}
