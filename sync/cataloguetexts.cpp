#include "cataloguetexts.h"

#include "marc/marcdatabase.h"
#include "marc/marcitem.h"

LoanTexts CatalogueTexts::loanTexts(const QString &marcRecNo)
{
    if (const LoanTexts *cached = m_cache.object(marcRecNo))
        return *cached;
    // Texts of a record that could not be read (a lost session, say) are not kept: the next
    // loan of the title tries again.
    const ErrRecord earlier = m_lib.gErr;
    m_lib.gErr.clear();
    const LoanTexts texts = read(marcRecNo);
    if (m_lib.gErr.ErrCode != 0)
        return texts;
    m_lib.gErr = earlier;
    m_cache.insert(marcRecNo, new LoanTexts(texts));
    return texts;
}

LoanTexts CatalogueTexts::read(const QString &marcRecNo)
{
    const MarcRecord record = ReadMarcRecord(m_lib, marcRecNo);
    // A kind whose position the index table does not reach sends an empty text rather than
    // failing every upload of the library.
    const auto item = [&](qint16 kind) {
        return GetMarcItem(m_marc, record, kind).value_or(QString());
    };
    return {item(0), item(1), item(3)};
}
