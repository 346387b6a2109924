#pragma once

#include "frmmarcdata.h"

#include <memory>

namespace cardsync {

// The start of the window program: the common library's start-up (configuration file,
// database session, reference data, MARC index parameters), then the main window, shown or
// waiting in the notification area. Returns no window when a step failed: its message has
// been shown, and the caller ends the process (LIB_ExitSystem).
std::unique_ptr<frmMarcData> Main(LibContext &lib, MarcContext &marc,
                                  const frmMarcData::Overrides &overrides = {});

// Reports an error that start-up did not expect: a box that says what went wrong, and the
// wait-message window closed when one is open. The caller then ends the process.
void reportUnexpectedStartUpError(LibContext &lib, const QString &what);

} // namespace cardsync
