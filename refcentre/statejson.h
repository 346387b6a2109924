#pragma once

#include "centrestore.h"

#include <QJsonObject>

// {"readers": [[fields]], "libraries": {"<library id>": {"openLoans": [[fields]],
// "returnedLoans": [[fields]]}}}, every record with the fields it was sent with.
QJsonObject stateJson(const StoreContents &contents);
