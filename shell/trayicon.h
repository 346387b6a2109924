#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

// The notification-area icon of cardsync and its pop-up menu popMenu ("显示主窗口", "隐藏",
// "退出"). The menu opens with the right button on the icon; the main window opens the same
// menu on its own right button. The icon only shows where the desktop has a tray.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(const QIcon &icon, bool desktopHasTray, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Puts the icon into the notification area; false where the desktop has no tray.
    bool add();
    // Takes the icon out of the notification area.
    void remove();
    bool isAdded() const { return m_icon.isVisible(); }

    QMenu *popMenu() const { return m_popMenu.get(); }
    QString toolTip() const { return m_icon.toolTip(); }

signals:
    void showRequested(); // popShow
    void hideRequested(); // popHide
    void exitRequested(); // popExit

private:
    void menuItem(const QString &name, const QString &caption, void (TrayIcon::*signal)());

    std::unique_ptr<QMenu> m_popMenu;
    QSystemTrayIcon m_icon;
    bool m_desktopHasTray;
};
