#pragma once

#include <QString>

// What a corvex.ini needs to reach the demo database.
struct DemoConnection
{
    QString driver;
    // The SQLite file (absolute) or the PostgreSQL database name.
    QString dsn;
    QString server;
    QString user;
    QString password;
};

// The text of a corvex.ini at iniPath for the connection: [LIB-DATA] LIB_SERVER names a section
// with DRIVER, DSN, SERVER, UID and PWD (scrambled). A SQLite file inside the ini's folder is
// written relative to it, as the programs resolve it. Empty, with *error, when the password
// cannot be scrambled.
QString demoIniText(const DemoConnection &connection, const QString &iniPath, QString *error);
