#pragma once

#include "centre/centrecontext.h"
#include "marc/marccontext.h"

#include <QCache>

// The texts of a loan from the item's catalogue record: the composed title and the texts of
// kinds 1 and 3. A run asks for the same records again and again (every loan of a title), so
// the texts of the most recent records are kept for the life of the object (one run), within
// a bound.
class CatalogueTexts : public MarcTextSource
{
public:
    static constexpr int CachedRecords = 4096;

    CatalogueTexts(LibContext &lib, const MarcContext &marc) : m_lib(lib), m_marc(marc)
    {
        m_cache.setMaxCost(CachedRecords);
    }
    LoanTexts loanTexts(const QString &marcRecNo) override;

private:
    LoanTexts read(const QString &marcRecNo);

    LibContext &m_lib;
    const MarcContext &m_marc;
    QCache<QString, LoanTexts> m_cache;
};
