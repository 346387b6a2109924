#pragma once

#include "libcontext.h"

#include <QString>

// Typed messages. The first letter of a text chooses the box: "E" error, "I" information,
// "W" warning and "Q" question (Cancel the default), "S" question (OK the default); any other
// first character shows the whole text as an error. A text whose first six characters are a
// catalogue code is replaced by the catalogue's text.

// Shows the box titled with the library name; 1 for OK, 2 for Cancel or a closed box.
qint16 LIB_MsgBox(LibContext &lib, const QString &text);

// The catalogue text of a message code, with the characters after the sixth in place of the
// first "%S" and a carriage return in place of the first "\N"; other texts unchanged.
QString LIB_GetMsg(const LibContext &lib, const QString &text);
