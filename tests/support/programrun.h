#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a program run to its end left behind: its exit code (-1 when it crashed or did not end
// within the time given) and its standard output and error, read as UTF-8.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program in this process's environment with the variables of environment set.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QMap<QString, QString> &environment = {}, int timeoutMs = 120000);
