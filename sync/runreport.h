#pragma once

#include <QString>

// The run's outcome in the words both faces use (the window's tooltip, the terminal's summary).

// The shared last-synchronisation date as a run left it: "最后同步时间：<date>" when the run
// moved it, otherwise "最后同步时间未更新，仍为：<date>" ("尚无" when there is none yet).
QString lastSyncLine(bool moved, const QString &date);
