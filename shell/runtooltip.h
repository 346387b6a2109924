#pragma once

#include "sync/syncrun.h"

#include <QDateTime>
#include <QString>

// The text after the icon's own tip once a run has ended: when it ran and how it ended, its
// counters, and the shared last-synchronisation date (moved, or what it still is).
QString runToolTip(const RunOutcome &outcome, const QDateTime &endedAt);

// The shared date as the run left it: "最后同步时间：<date>" when the run moved it, otherwise
// "最后同步时间未更新，仍为：<date>" ("尚无" when there is none yet).
QString lastSyncLine(const RunOutcome &outcome);
