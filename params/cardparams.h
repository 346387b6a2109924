#pragma once

#include <QString>
#include <QVariant>

// The universal-card parameters as cardsetup shows and checks them.

// The reader type as cardsetup shows it: numbers in the form "00" (-1 as "-01"), other text
// unchanged.
QString readerTypeShown(const QVariant &parameter29);

// The lend-when-the-network-is-down switch as cardsetup shows it: "True" or "False".
QString lendWhenDownShown(const QVariant &parameter30);

// Whether the row before the centre address is missing: the value read at position 24
// (parameter 25, as cardsetup reads it) starts with "http://" in any letter case.
bool parametersShifted(const QVariant &parameter25);
