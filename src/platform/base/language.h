#pragma once

// The interface language of the running program as a Windows language identifier. Texts set in
// code are chosen by it when a window is shown: English for 1033, Portuguese for any other value.
// The program starts in English; the login form may switch to Brazilian Portuguese for the run.
inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguagePortugueseBrazil = 1046;

int interfaceLanguage();
void setInterfaceLanguage(int languageId);
