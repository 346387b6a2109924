#pragma once

#include "common/report/libcontext.h"

#include <QString>
#include <QVariant>

#include <optional>

// The universal-card parameters the centre client works with: system parameters 26 to 30 of
// sys_comm_para, converted the same way by both programs.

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

// A parameter's text as a number, blanks around it allowed; nothing when it is none.
std::optional<double> parameterNumber(const QString &text);

// A reader type in the two-digit form "00" that reader.redr_type_code uses (5 is "05", -1 is
// "-01"), rounded half away from zero.
QString readerTypeCode(double type);
