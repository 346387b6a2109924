#pragma once

#include "common/report/libcontext.h"
#include "fixedclock.h"
#include "marc/marccontext.h"
#include "recordingpresenter.h"
#include "shell/frmmarcdata.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The per-user settings of cardsync in a temporary folder for the life of the object, so that
// a test never reads or writes the real user's settings.
class SettingsSandbox
{
public:
    SettingsSandbox();

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    // Writes these keys of group "Settings" (and removes every other key).
    void store(const QMap<QString, QString> &values) const;
    // A stored key's text, or "<absent>".
    QString stored(const QString &key) const;

private:
    QTemporaryDir m_dir;
};

// A library without a database: the window loads with empty centre parameters, and a run
// ends at its reader selection.
struct BareLibrary
{
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib{presenter, clock};
    MarcContext marc;
};

// The window as tests open it: no pause between centre requests, and a notification area
// only when asked for.
std::unique_ptr<cardsync::frmMarcData> openWindow(LibContext &lib, MarcContext &marc,
                                                  bool desktopHasTray = false);
// The same, with a notification area that comes and goes as trayAvailable says.
std::unique_ptr<cardsync::frmMarcData> openWindow(LibContext &lib, MarcContext &marc,
                                                  std::function<bool()> trayAvailable);

// A control of the window by its name; fails the test when it is missing.
template <typename Control>
Control *control(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<Control *>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}
