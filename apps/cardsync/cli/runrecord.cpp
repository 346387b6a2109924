/*
 * Writes the closing summary of a run to a JSON file beside the saved settings and reads it back
 * for --status. saveRunRecord builds the object with summaryObject and writes it through
 * QSaveFile, which replaces the file only on commit. readRunRecord sorts what it finds into
 * missing, damaged with a reason, or read, and hands back only an object with a string status and
 * a non-negative whole exit code.
 */
#include "runrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A record larger than this is not one of ours; it is not read into memory.
constexpr qint64 MaxRecordBytes = 1 << 20;

RunRecord damaged(const QString &file, const QString &why)
{
    return {RunRecord::Damaged, {}, u"运行记录 "_s + file + u" 无法读取："_s + why};
}

bool isExitCode(const QJsonValue &value)
{
    // toInt(-1) gives -1 for a value that is not a whole number, so 4 passes, 3.5 fails the
    // comparison and -1 fails the last test.
    return value.isDouble() && value.toDouble() == double(value.toInt(-1)) && value.toInt() >= 0;
}

} // namespace

QString runRecordFile(const QSettings &store)
{
    return QFileInfo(store.fileName()).absolutePath() + u"/cardsync-last-run.json"_s;
}

bool saveRunRecord(const QString &file, const RunSummary &summary, QString *why)
{
    // Creates the settings folder when it does not exist yet; if that fails, open fails and says
    // why.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // If open, write or commit fails, the previous record stays as it was, because QSaveFile
    // replaces the file only on commit.
    if (out.open(QIODevice::WriteOnly) &&
        out.write(QJsonDocument(summaryObject(summary)).toJson(QJsonDocument::Indented)) >= 0 &&
        out.commit())
        return true;
    *why = u"无法写入运行记录 "_s + file + u"："_s + out.errorString();
    return false;
}

RunRecord readRunRecord(const QString &file)
{
    QFile in(file);
    // No file is no run yet, not damage.
    if (!in.exists())
        return {};
    if (!in.open(QIODevice::ReadOnly))
        return damaged(file, in.errorString());
    // The size is checked before readAll, so an oversized file is never loaded.
    if (in.size() > MaxRecordBytes)
        return damaged(file, u"文件过大"_s);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return damaged(file, error.errorString());
    const QJsonObject summary = document.object();
    // object() of an array is empty, so isObject is what rejects arrays.
    if (!document.isObject() || !summary.value(u"status"_s).isString() ||
        !isExitCode(summary.value(u"exitCode"_s)))
        return damaged(file, u"不是运行记录"_s);
    return {RunRecord::Read, summary, {}};
}
