#pragma once

#include "sync/syncrun.h"

#include <QDateTime>
#include <QString>

// The text after the icon's own tip once a run has ended: when it ran and how it ended, its
// counters, and the shared last-synchronisation date (moved, or what it still is).
QString runToolTip(const RunOutcome &outcome, const QDateTime &endedAt);
