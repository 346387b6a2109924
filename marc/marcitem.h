#pragma once

#include "marccontext.h"
#include "marcrecord.h"

#include <QString>

#include <optional>

// GetMarcItem: one bibliographic text of a record by kind number.
//   0           the composed title: UNIMARC (type 0) 200 a.h,i:e; MARC 21 (type 1) 245 a b n p
//               joined by blanks; types 2 and 3 the field list at position 1
//   1, 11       the field list at position 2 of the index field table for the record's type
//   2, 13       position 4        5, 12  position 3        8  position 10
//   3           position 8        6      position 9        10 position 1
//   4           position 7        7      position 6
//   9 and any kind below 0 or above 13: ""
// Nothing (std::nullopt) when the kind needs a position the index field table does not reach;
// the calling operation then fails. Kind 0 of types 0 and 1 never needs the table.
std::optional<QString> GetMarcItem(const MarcContext &context, const MarcRecord &record,
                                   qint16 kind);
