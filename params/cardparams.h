#pragma once

#include "common/libcontext.h"

#include <QString>
#include <QVariant>

#include <optional>

// The universal-card parameters: system parameters 26 to 30 of sys_comm_para, converted the
// same way by both programs.

// The centre parameters of cardsync, read once when its main window loads.
struct CentreParams
{
    QString gCentreAddr;
    QString gCardId;
    QString gLocalId;
    qint16 gCardReaderType = -1;
    bool gLendWhenDown = false;
    // False when the stored reader type is neither empty nor a 16-bit number; the type is
    // then -1 and no reader matches it.
    bool readerTypeValid = true;
};

// Reads parameters 26, 27, 28, 29 and 30, in that order.
CentreParams loadCentreParams(const LibContext &lib);

// The centre address as the URL prefix: trimmed, one final "/" removed.
QString centreAddress(const QVariant &parameter26);

// The reader type as cardsync holds it: -1 when empty; nothing when it is not a number.
std::optional<qint16> cardReaderType(const QVariant &parameter29);

// A reader type in the two-digit form "00" that reader.redr_type_code uses (5 is "05").
QString readerTypeCode(qint16 type);

// The reader type as cardsetup shows it: numbers in the form "00" (-1 as "-01"), other text
// unchanged.
QString readerTypeShown(const QVariant &parameter29);

// The lend-when-the-network-is-down switch as cardsetup shows it: "True" or "False".
QString lendWhenDownShown(const QVariant &parameter30);

// Whether the row before the centre address is missing: the value read at position 24
// (parameter 25, as cardsetup reads it) starts with "http://" in any letter case.
bool parametersShifted(const QVariant &parameter25);
