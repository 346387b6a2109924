#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// The notification-area icon of cardsync and its pop-up menu popMenu ("显示主窗口", "隐藏",
// "退出"). The menu opens with the right button on the icon; the main window opens the same
// menu on its own right button. The icon shows where the desktop has a tray: a tray that
// appears after the program started (a panel that starts later than the program at login) or
// a tray host that restarts is noticed within a few seconds and gets the icon. A tray that goes
// away is noticed as soon and announced, so that a hidden window can come back.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds WatchInterval{2000};

    // trayAvailable tells whether the desktop has a notification area now.
    TrayIcon(const QIcon &icon, std::function<bool()> trayAvailable, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Puts the icon into the notification area, now or as soon as there is one; true when it
    // shows now.
    bool add();
    // Takes the icon out of the notification area.
    void remove();
    // Whether the icon shows in a notification area (a way back to a hidden window).
    bool isAdded() const { return m_icon.isVisible() && m_trayAvailable(); }

    QMenu *popMenu() const { return m_popMenu.get(); }
    QString toolTip() const { return m_icon.toolTip(); }
    void setToolTip(const QString &text) { m_icon.setToolTip(text); }
    // A message beside the icon, where it shows; the last one stays readable.
    void notify(const QString &title, const QString &text);
    QString lastMessage() const { return m_lastMessage; }

    // Looks whether a notification area has appeared or come back (the watch timer's tick).
    void watchTray();

signals:
    void showRequested(); // popShow
    void hideRequested(); // popHide
    void exitRequested(); // popExit
    // The notification area that showed the icon has gone (its panel ended or crashed).
    void trayLost();

private:
    void menuItem(const QString &name, const QString &caption, void (TrayIcon::*signal)());

    std::unique_ptr<QMenu> m_popMenu;
    QSystemTrayIcon m_icon;
    std::function<bool()> m_trayAvailable;
    QTimer *m_watch;
    bool m_wanted = false;
    bool m_trayWasThere = false;
    QString m_lastMessage;
};
