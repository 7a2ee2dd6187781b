#include "platform/base/language.h"

namespace {
// The windows are built with Portuguese texts, so the program starts in Portuguese: texts set in
// code then speak the language the windows show until a language is chosen.
int g_language = kLanguagePortugueseBrazil;
}

int interfaceLanguage()
{
    return g_language;
}

void setInterfaceLanguage(int languageId)
{
    g_language = languageId;
}
