#include "cataloguetexts.h"

#include "marc/marcdatabase.h"
#include "marc/marcitem.h"

LoanTexts CatalogueTexts::loanTexts(const QString &marcRecNo)
{
    const MarcRecord record = ReadMarcRecord(m_lib, marcRecNo);
    // A kind whose position the index table does not reach sends an empty text rather than
    // failing every upload of the library.
    const auto item = [&](qint16 kind) {
        return GetMarcItem(m_marc, record, kind).value_or(QString());
    };
    return {item(0), item(1), item(3)};
}
