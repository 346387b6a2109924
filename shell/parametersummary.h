#pragma once

#include "centre/centreparams.h"

#include <QString>

// The text of lblParam: the centre parameters and the library name, one per line between
// CR LF line ends, each behind its caption.
QString parameterSummary(const CentreParams &params, const QString &libraryName);
