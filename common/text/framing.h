#pragma once

#include <QChar>

// The centre's record framing, shared by the client, the reference centre and their tests:
// fields are separated by US, the entries of a list reply by RS, and a record ends with GS.
namespace Framing {
inline constexpr QChar US{0x1F};
inline constexpr QChar RS{0x1E};
inline constexpr QChar GS{0x1D};
} // namespace Framing
