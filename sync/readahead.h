#pragma once

#include "centre/centrecontext.h"
#include "common/db/selectresult.h"
#include "common/db/statement.h"
#include "common/report/libcontext.h"

#include <QList>

#include <functional>
#include <optional>

// Reads done while the centre answers a request: a reader's local rows that the reply will be
// compared with, and the catalogue texts of the next loan to upload. A failed read leaves no
// trace (the session's last statement and error stay as they were, nothing is logged); the run
// then reads again the usual way, reconnecting if need be, once the reply is in.
class ReadAhead
{
public:
    ReadAhead(LibContext &lib, MarcTextSource &marc) : m_lib(lib), m_marc(marc) {}

    // The rows of the statement, or nothing when the read failed or the session is closed.
    std::optional<SelectResult> select(const Statement &statement);

    // Work for the wait on an upload of rows[next - 1]: reads the catalogue texts of loan
    // rows[next] of loans into the text cache. Nothing to do after the last row.
    std::function<void()> catalogueTexts(const SelectResult &loans, const QList<int> &rows,
                                         qsizetype next);

private:
    LibContext &m_lib;
    MarcTextSource &m_marc;
};
