#pragma once

// The interface language of the running program as a Windows language identifier. Texts set in
// code are chosen by it when a window is shown: English for 1033, Portuguese for any other value.
// The program starts in Brazilian Portuguese, the language its windows are built in; choosing a
// language (the login form) makes texts set in code follow the chosen one.
inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguagePortugueseBrazil = 1046;

int interfaceLanguage();
void setInterfaceLanguage(int languageId);
