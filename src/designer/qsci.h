#pragma once

// The editor component's headers use Qt's bare `signals` and `slots`, which the build turns off
// (QT_NO_KEYWORDS); they are lent to these includes only.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots
