#include "platform/base/language.h"

namespace {
int g_language = kLanguageEnglish;
}

int interfaceLanguage()
{
    return g_language;
}

void setInterfaceLanguage(int languageId)
{
    g_language = languageId;
}
