#pragma once

#include "marc/marcrecord.h"

#include <QByteArray>

// Reading an ISO 2709 record stored in UTF-8, as other systems write them: its base address and
// directory count the record's own bytes, whatever widths its characters have. The fields are
// then laid out again as Unicode text with the GBK counts the record reader works with, so that
// every look-up reads them as the library reads its own records. A malformed record reads the
// way parseMarcRecord reads it.
MarcRecord parseUtf8MarcRecord(const QByteArray &bytes);
