/*
 * Takes a snapshot of the process's current and peak resident memory in KiB and its user plus
 * system CPU seconds. On Windows it uses the working set and process times; elsewhere it reads
 * /proc/self/status and getrusage. A failed source leaves its fields untouched. Callers take one
 * snapshot before and one after the measured work and print the differences through printFigure as
 * key=value lines on standard output.
 */
#include "processstats.h"

#include <QFile>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

using namespace Qt::Literals::StringLiterals;

#ifdef Q_OS_WIN

namespace {

double seconds(const FILETIME &time)
{
    // A FILETIME counts 100-nanosecond units in two 32-bit halves; these are joined and divided by
    // 1e7, so 25,000,000 units become 2.5 seconds.
    return double((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

} // namespace

// The working set stands for the resident set.
ProcessStats ProcessStats::now()
{
    ProcessStats stats;
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        stats.rssKiB = qint64(memory.WorkingSetSize / 1024);
        stats.peakRssKiB = qint64(memory.PeakWorkingSetSize / 1024);
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        stats.cpuSeconds = seconds(user) + seconds(kernel);
    return stats;
}

#else

namespace {

// The value in kB of a "Name:   1234 kB" line of /proc/self/status; 0 when missing.
qint64 statusKiB(const QByteArray &status, const QByteArray &name)
{
    // The leading newline makes "VmRSS" match only at the start of a line, not inside another
    // name.
    const QByteArray label = '\n' + name + ':';
    const qsizetype at = status.indexOf(label);
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at + 1);
    // Here at is the newline, so at + name.size() + 2 is the first character after the colon:
    // "\nVmRSS:   1234 kB" yields "1234 kB", and its first word gives 1234.
    const QByteArray line = status.mid(at + name.size() + 2, end - at - name.size() - 2);
    return line.simplified().split(' ').value(0).toLongLong();
}

double seconds(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

ProcessStats ProcessStats::now()
{
    ProcessStats stats;
    QFile file(u"/proc/self/status"_s);
    if (file.open(QIODevice::ReadOnly)) {
        // The added newline lets statusKiB's newline-led label match the file's first line as
        // well.
        const QByteArray status = QByteArray("\n") + file.readAll();
        stats.rssKiB = statusKiB(status, "VmRSS");
        stats.peakRssKiB = statusKiB(status, "VmHWM");
    }
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        stats.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return stats;
}

#endif

void printFigure(const QString &key, const QString &value)
{
    QTextStream(stdout) << key << u'=' << value << Qt::endl;
}

void printFigure(const QString &key, qint64 value)
{
    printFigure(key, QString::number(value));
}

void printFigure(const QString &key, double value)
{
    // Fixed three decimals, so 1.23456 CPU seconds prints as 1.235.
    printFigure(key, QString::number(value, 'f', 3));
}
