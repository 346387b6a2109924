#pragma once

#include <QString>

// The centre's percent-encoding of a request payload: the text's GBK bytes, ASCII letters and
// digits as they are, a blank as "+", every other byte as "%" and two upper-case hex digits.
QString UrlEncode(const QString &urlText);
