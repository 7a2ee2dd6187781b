#pragma once

#include "platform/base/language.h"
#include "platform/translations/languagemanager.h"

#include <QString>
#include <QTemporaryDir>

// The language files the program ships, read for as long as the object lives, as the login reads
// them at a start: texts set in code then follow setInterfaceLanguage() in a test as they follow
// the chosen language in the program. Afterwards no file is read and the built language is the
// one in use again.
class ShippedLanguages
{
public:
    ShippedLanguages()
    {
        LangManager().SetDefaultLanguageID(kLanguagePortugueseBrazil);
        LangManager().ScanForLangFiles(QStringLiteral(TESSARY_LANGUAGES_DIR));
    }
    ~ShippedLanguages()
    {
        const QTemporaryDir none;
        LangManager().ScanForLangFiles(none.path());
        LangManager().SetLanguageIndex(0);
    }
    ShippedLanguages(const ShippedLanguages&) = delete;
    ShippedLanguages& operator=(const ShippedLanguages&) = delete;
};
