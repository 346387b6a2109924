/*
 * Maps each Script to its path name through one six-row table, searched linearly in both
 * directions, so a new script needs only a new row.
 */
#include "script.h"

#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const std::array<std::pair<Script, QStringView>, 6> kNames = {{
    {Script::CertSearch, u"certsearch"},
    {Script::RedrSearch, u"redrsearch"},
    {Script::ForceLend, u"force_lend"},
    {Script::ForceRet, u"force_ret"},
    {Script::DelRet, u"del_ret"},
    {Script::CertRegist, u"certregist"},
}};

} // namespace

QString scriptName(Script script)
{
    for (const auto &[candidate, name] : kNames) {
        if (candidate == script)
            return name.toString();
    }
    // A value not in the table gives an empty string. An unknown name gives nothing from
    // scriptFromName, and that comparison is case-sensitive.
    return {};
}

std::optional<Script> scriptFromName(QStringView name)
{
    for (const auto &[script, candidate] : kNames) {
        if (candidate == name)
            return script;
    }
    return std::nullopt;
}

bool isLookup(Script script)
{
    return script == Script::CertSearch || script == Script::RedrSearch;
}
