// Centre replies as the run reads them: the look-up answers, the registration reply and the
// split of a loan look-up into this library's entries.

#include "centre/lookups.h"
#include "centre/registration.h"
#include "centre/transfererror.h"
#include "common/text/gbk.h"
#include "fuzzcheck.h"
#include "sync/centretable.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void checkTable(const QString &reply, int fields)
{
    const CentreLoanTable table = splitCentreReply(reply, fields, u"10001"_s);
    check(table.size() <= announcedCount(reply));
    for (const QStringList &entry : table) {
        check(entry.size() == fields);
        check(entry[2] == u"10001"_s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = fromGbk(QByteArrayView(data, qsizetype(size))).trimmed();

    const RegistrationReply registration = registrationReply(reply);
    check(!registration.reason.contains(GS));

    // A reply whose first field is no number is refused by both look-ups alike.
    bool refused = false;
    QString info;
    try {
        info = generalInfoAnswer(reply);
    } catch (const TransferError &error) {
        check(error.cause() == TransferError::Cause::BadReply);
        refused = true;
    }
    try {
        const QString known = generalAnswer(reply);
        check(!refused);
        check(!known.contains(GS));
    } catch (const TransferError &error) {
        check(refused && error.cause() == TransferError::Cause::BadReply);
        return 0;
    }
    check(!info.contains(GS));
    checkTable(info, 15);
    checkTable(info, 14);
    return 0;
}
