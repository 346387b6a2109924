#include "savedsettings.h"

#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tessaly"_s, u"cardsync"_s);
}

qint16 storedNumber(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const int value = settings.value(key, u"0"_s).toString().trimmed().toInt(&ok);
    return ok && value >= -32768 && value <= 32767 ? qint16(value) : qint16(0);
}

} // namespace

SavedSettings SavedSettings::load()
{
    QSettings settings = store();
    settings.beginGroup(u"Settings"_s);
    SavedSettings saved;
    saved.GAuto = storedNumber(settings, u"GAuto"_s);
    saved.GOut = storedNumber(settings, u"GOut"_s);
    saved.GAutoTime = settings.value(u"GAutoTime"_s, u"00:00:00"_s).toString();
    saved.GAutoLast = settings.value(u"GAutoLast"_s, u""_s).toString();
    if (saved.GAutoTime == u"00:00:00"_s)
        saved.GAuto = 0;
    return saved;
}

void SavedSettings::saveAll() const
{
    saveOnClose();
    QSettings settings = store();
    settings.beginGroup(u"Settings"_s);
    settings.setValue(u"GOut"_s, QString::number(GOut));
}

void SavedSettings::saveOnClose() const
{
    QSettings settings = store();
    settings.beginGroup(u"Settings"_s);
    settings.setValue(u"GAuto"_s, QString::number(GAuto));
    settings.setValue(u"GAutoTime"_s, GAutoTime);
    settings.setValue(u"GAutoLast"_s, GAutoLast);
}

bool SavedSettings::saveLastSync(const QString &date, QString *why)
{
    QSettings settings = store();
    settings.beginGroup(u"Settings"_s);
    settings.setValue(u"GAutoLast"_s, date);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    *why = u"无法写入设置 "_s + settings.fileName();
    return false;
}
