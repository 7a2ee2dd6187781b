/*
 * The constructors only pass the owner on to their base engines.
 */
#include "platform/script/pascalscripter.h"

TatPascalScripter::TatPascalScripter(TComponent* AOwner) : TatCustomScripter(AOwner) {}

TatPascalFormScripter::TatPascalFormScripter(TComponent* AOwner) : TatPascalScripter(AOwner) {}
