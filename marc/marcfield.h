#pragma once

#include "marcrecord.h"

#include <QString>

// GetMarcField: the first non-empty value of a field list, or "".
// Field codes are separated by commas, without blanks (a blank after a comma belongs to the
// next field code, which then matches no tag). A field code is
//   - a tag (3 characters): the whole field without indicators, each subfield mark and code
//     shown as one blank, trimmed;
//   - in a type 0 record, 8 characters with a linking tag 401-499: a subfield of a field
//     embedded in that linking field, written linking tag, "1", embedded tag, subfield code
//     (4611200a: $a of the 200 field embedded in 461, with indicators "1 " or "10");
//   - otherwise a tag and a subfield code (the 4th character): the first occurrence of the
//     subfield in the first field with that tag where it is not empty; for a control field
//     (tag "009" or lower) the field itself, without any subfield mark.
QString GetMarcField(const MarcRecord &record, const QString &fieldList);
