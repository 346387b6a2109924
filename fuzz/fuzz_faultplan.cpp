// The centre's fault plan on arbitrary JSON: a plan that loads holds only faults within their
// bounds, and a plan that is refused leaves the one before it in force.

#include "fuzzcheck.h"
#include "refcentre/faultplan.h"
#include "refcentre/script.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array Scripts{Script::CertSearch, Script::RedrSearch, Script::ForceLend,
                             Script::ForceRet,   Script::DelRet,     Script::CertRegist};

// Requests taken per script from a loaded plan: enough to walk past short counts.
constexpr int kTakes = 8;

const QByteArray KnownPlan =
    R"({"redrsearch": [{"kind": "delay", "ms": 5, "count": 2}, {"kind": "drop"}]})";

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

void checkFault(const Fault &fault, Script script)
{
    check(fault.remaining == Fault::kAlways || fault.remaining >= 1);
    check(!faultKindName(fault.kind).isEmpty());
    switch (fault.kind) {
    case Fault::Kind::Delay:
        check(fault.ms >= 0 && fault.ms <= 600000);
        break;
    case Fault::Kind::Trickle:
        check(fault.ms >= 1 && fault.ms <= 600000);
        break;
    case Fault::Kind::Oversize:
        check(fault.bytes >= 3 && fault.bytes <= (qint64(1) << 30));
        break;
    case Fault::Kind::HugeCount:
        check(fault.claimedCount >= 0 && isLookup(script));
        break;
    case Fault::Kind::NonNumeric:
        check(!hasControlCharacter(fault.text));
        break;
    case Fault::Kind::Refuse:
    case Fault::Kind::Fail:
    default:
        break;
    }
}

// The known plan, untouched: two delays, one drop, then nothing; no other script has faults.
void checkKnownPlan(FaultPlan &plan)
{
    for (int i = 0; i < 2; ++i) {
        const std::optional<Fault> delay = plan.take(Script::RedrSearch);
        check(delay && delay->kind == Fault::Kind::Delay && delay->ms == 5 &&
              delay->remaining == 2 - i);
    }
    const std::optional<Fault> drop = plan.take(Script::RedrSearch);
    check(drop && drop->kind == Fault::Kind::Drop && drop->remaining == 1);
    for (const Script script : Scripts)
        check(!plan.take(script));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));

    FaultPlan plan;
    QString error;
    check(plan.load(KnownPlan, error) && error.isEmpty());

    if (!plan.load(json, error)) {
        check(!error.isEmpty());
        checkKnownPlan(plan);
        return 0;
    }
    check(error.isEmpty());
    for (const Script script : Scripts) {
        for (int i = 0; i < kTakes; ++i) {
            const std::optional<Fault> fault = plan.take(script);
            if (!fault)
                break;
            checkFault(*fault, script);
        }
    }

    // Loading the known plan over it replaces it whole.
    check(plan.load(KnownPlan, error) && error.isEmpty());
    checkKnownPlan(plan);
    return 0;
}
