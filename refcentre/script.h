#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The six scripts the centre answers under "/general/".
enum class Script
{
    CertSearch,
    RedrSearch,
    ForceLend,
    ForceRet,
    DelRet,
    CertRegist
};

// The script's name as it stands in its path, without ".php" ("force_lend").
QString scriptName(Script script);
std::optional<Script> scriptFromName(QStringView name);

// certsearch and redrsearch: the scripts whose reply starts with a count.
bool isLookup(Script script);
