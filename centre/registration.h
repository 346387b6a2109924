#pragma once

#include "centrecontext.h"

#include <QString>

// The select of the reader's registration: the reader and card rows, 27 columns in the order
// of the centre's reader record.
QString registrationSelect(const QString &certId);

// The reader's local registration as one centre record of 27 fields (reader and first card
// row); "" when the select fails (logged) or finds no reader with a card.
QString BuildReaderRecord(CentreContext &centre, const QString &certId);

// Registers the reader at the centre and writes the outcome to the detail log; 0 when the
// centre accepted the reader, -1 otherwise. Throws TransferError.
qint16 RegisterReader(CentreContext &centre, const QString &certId);

// What a registration reply says: accepted ("1"), refused ("0", with the centre's reason) or
// anything else, a network fault.
struct RegistrationReply
{
    enum Status
    {
        Accepted,
        Refused,
        Fault
    } status;
    QString reason;
    QString statusField; // field 1 as the centre wrote it
};
RegistrationReply registrationReply(const QString &reply);
