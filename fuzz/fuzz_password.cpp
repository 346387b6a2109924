// The stored password form: unscrambling any text, and scrambling round trips.

#include "common/report/config.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    bool unscrambleOk = true;
    const QString clear = LIB_UnscramblePassword(text, &unscrambleOk);
    if (!unscrambleOk)
        check(clear.isEmpty());

    bool scrambleOk = true;
    const QString stored = LIB_ScramblePassword(text, &scrambleOk);
    check(scrambleOk == unscrambleOk); // the same character range both ways
    if (scrambleOk) {
        bool ok = false;
        check(LIB_UnscramblePassword(stored, &ok) == text && ok);
        // A stored form that unscrambles re-scrambles to a form that gives the same password.
        if (!clear.isEmpty())
            check(LIB_UnscramblePassword(LIB_ScramblePassword(clear), &ok) == clear && ok);
    }
    return 0;
}
