#include "dialect_oracle.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

QString OracleDialect::serverDate(QSqlDatabase &db, QString *error) const
{
    QSqlQuery query(db);
    query.prepare(u"Begin SYS_GetServerDate(:SVRDATE); end;"_s);
    // An output bind needs room for the value it receives.
    query.bindValue(u":SVRDATE"_s, QString(32, u' '), QSql::Out);
    if (!query.exec()) {
        *error = query.lastError().text();
        return {};
    }
    return query.boundValue(u":SVRDATE"_s).toString().trimmed();
}

int OracleDialect::oracleErrorNumber(const QSqlError &error) const
{
    // Oracle's own texts carry the number ("ORA-03113: end-of-file on communication channel");
    // the OCI driver also reports it as the native code.
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    if (ok && native > 0)
        return native;
    const QString text = error.databaseText();
    const qsizetype at = text.indexOf(u"ORA-"_s);
    return at < 0 ? -1 : text.mid(at + 4, 5).toInt();
}
