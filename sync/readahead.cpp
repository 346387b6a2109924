#include "readahead.h"

#include "common/report/database.h"

namespace {

// The library's record of the last statement and error, for the catalogue read whose failure
// must leave no trace (it goes through routines that keep that record).
class LibraryRecord
{
public:
    explicit LibraryRecord(const LibContext &lib) : m_sql(lib.gSQL), m_error(lib.gErr) {}

    void restore(LibContext &lib) const
    {
        lib.gSQL = m_sql;
        lib.gErr = m_error;
    }

private:
    QString m_sql;
    ErrRecord m_error;
};

} // namespace

std::optional<SelectResult> ReadAhead::select(const Statement &statement)
{
    // On the session itself: the library's record of statements and errors stays as it was.
    SelectResult rows;
    if (m_lib.session.select(statement, rows, TextValues::Trimmed))
        return rows;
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
        const LibraryRecord before(m_lib);
        m_marc.loanTexts(recNo);
        before.restore(m_lib);
    };
}
