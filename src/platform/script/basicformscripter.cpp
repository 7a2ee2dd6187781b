/*
 * Declares the constructor of the Basic report-form script engine.
 */
#include "platform/script/basicformscripter.h"

TatBasicFormScripter::TatBasicFormScripter(TComponent* AOwner) : TatCustomScripter(AOwner) {}
