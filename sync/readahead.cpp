#include "readahead.h"

#include "common/database.h"

namespace {

// What the session has on record (the last statement and error), for a read whose failure must
// leave no trace.
class SessionRecord
{
public:
    explicit SessionRecord(const LibContext &lib)
        : m_sql(lib.gSQL), m_error(lib.gErr), m_serverError(lib.gLastServerError)
    {}

    void restore(LibContext &lib) const
    {
        lib.gSQL = m_sql;
        lib.gErr = m_error;
        lib.gLastServerError = m_serverError;
    }

private:
    QString m_sql;
    ErrRecord m_error;
    QString m_serverError;
};

} // namespace

std::optional<SelectResult> ReadAhead::select(const Statement &statement)
{
    if (!LIB_DB_IsOpen(m_lib))
        return std::nullopt;
    const SessionRecord before(m_lib);
    m_lib.gSQL = statement.text();
    SelectResult rows;
    if (LIB_DB_Select(m_lib, statement, rows) >= 0)
        return rows;
    before.restore(m_lib);
    return std::nullopt;
}

std::function<void()> ReadAhead::catalogueTexts(const SelectResult &loans, const QList<int> &rows,
                                                qsizetype next)
{
    if (next >= rows.size())
        return {};
    return [this, recNo = loans.text(4, rows[next])] {
        if (!LIB_DB_IsOpen(m_lib))
            return;
        const SessionRecord before(m_lib);
        m_marc.loanTexts(recNo);
        before.restore(m_lib);
    };
}
