#pragma once

#include "centre/centrecontext.h"
#include "marc/marccontext.h"

// The texts of a loan from the item's catalogue record: the composed title and the texts of
// kinds 1 and 3.
class CatalogueTexts : public MarcTextSource
{
public:
    CatalogueTexts(LibContext &lib, const MarcContext &marc) : m_lib(lib), m_marc(marc) {}
    LoanTexts loanTexts(const QString &marcRecNo) override;

private:
    LibContext &m_lib;
    const MarcContext &m_marc;
};
