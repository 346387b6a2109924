/*
 * Builds the text of a corvex.ini that points the programs at the demo database. demoIniText
 * scrambles the password first and returns empty with an error when it cannot. Otherwise it writes
 * a [LIB-DATA] block whose LIB_SERVER names a DEMO section holding the driver, DSN, server, user
 * and scrambled password. Lines end with CRLF, including the last one.
 */
#include "demoini.h"

#include "common/report/config.h"
#include "common/text/profilefile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used both as the LIB_SERVER value and as the section header, so the two always match.
const QString Section = u"DEMO"_s;

// The SQLite file relative to the ini's folder when it lies inside it, else as given.
QString iniDsn(const DemoConnection &connection, const QString &iniPath)
{
    if (connection.driver != u"QSQLITE"_s)
        return connection.dsn;
    // For example, with an ini at /data/corvex.ini, /data/db/demo.sqlite gives db/demo.sqlite,
    // while /other/x.sqlite gives ../other/x.sqlite and keeps its absolute form.
    const QString relative = QFileInfo(iniPath).absoluteDir().relativeFilePath(connection.dsn);
    const bool inside =
        !relative.startsWith(u"../"_s) && relative != u".."_s && QFileInfo(relative).isRelative();
    return QDir::toNativeSeparators(inside ? relative : connection.dsn);
}

// The PWD value as it must stand in the file.
QString pwdValue(const QString &password, bool *ok)
{
    *ok = true;
    // An empty password is written as an empty PWD and is never scrambled, so it cannot fail.
    if (password.isEmpty())
        return {};
    return ProfileFile::valueText(LIB_ScramblePassword(password, ok));
}

} // namespace

QString demoIniText(const DemoConnection &connection, const QString &iniPath, QString *error)
{
    bool ok = false;
    const QString pwd = pwdValue(connection.password, &ok);
    // A failed scramble stops the whole text, so no ini is produced with a half-stored password.
    if (!ok) {
        *error = u"the password holds characters that corvex.ini cannot store (only the "
                 u"printable ASCII characters from '!' to '~' can be scrambled)"_s;
        return {};
    }
    const QStringList lines{u"[LIB-DATA]"_s,
                            u"LIB_SERVER="_s + Section,
                            u"["_s + Section + u"]"_s,
                            u"DRIVER="_s + connection.driver,
                            u"DSN="_s + iniDsn(connection, iniPath),
                            u"SERVER="_s + connection.server,
                            u"UID="_s + connection.user,
                            u"PWD="_s + pwd};
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}
