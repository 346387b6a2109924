/*
 * Runs a program to its end with extra environment variables and collects its exit code and its
 * output.
 */
#include "programrun.h"

#include <QProcess>

ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QMap<QString, QString> &environment, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Given variables override inherited ones of the same name.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    ProgramRun run;
    // On a timeout, or when the program never starts, the result keeps exitCode -1 and empty
    // output.
    if (!process.waitForFinished(timeoutMs))
        return run;
    // A crash gives -1 whatever exitCode would report.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
