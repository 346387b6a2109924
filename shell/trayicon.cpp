#include "trayicon.h"

using namespace Qt::Literals::StringLiterals;

TrayIcon::TrayIcon(const QIcon &icon, bool desktopHasTray, QObject *parent)
    : QObject(parent), m_popMenu(std::make_unique<QMenu>(u"弹出菜单"_s)), m_icon(icon),
      m_desktopHasTray(desktopHasTray)
{
    m_popMenu->setObjectName(u"popMenu"_s);
    menuItem(u"popShow"_s, u"显示主窗口"_s, &TrayIcon::showRequested);
    menuItem(u"popHide"_s, u"隐藏"_s, &TrayIcon::hideRequested);
    menuItem(u"popExit"_s, u"退出"_s, &TrayIcon::exitRequested);
    m_icon.setToolTip(u"Tessaly管理系统数据检查更新"_s);
    m_icon.setContextMenu(m_popMenu.get());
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
    if (!m_desktopHasTray)
        return false;
    m_icon.show();
    return m_icon.isVisible();
}

void TrayIcon::remove()
{
    m_icon.hide();
}
