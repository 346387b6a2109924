#pragma once

#include "demorandom.h"

#include <QString>

// A Chinese personal name: a common surname and a one- or two-character given name.
QString demoPersonName(DemoRandom &random);
