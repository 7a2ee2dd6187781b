#pragma once

#include "platform/translations/languagefile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The interface languages of the running program and the one in use.
//
// The windows are built with the texts of the default language (Brazilian Portuguese in the
// program's design). The language list holds the default language first, then one entry per
// language file ("*.lng") found by ScanForLangFiles, in file-name order; a file in the default
// language is not listed apart: it supplies the default language's name and corrections to the
// built texts. Making a language active translates every window that has a TLanguageController and
// sets the language identifier that texts set in code follow (interfaceLanguage()).
class TLanguageManager
{
public:
    TLanguageManager();

    // Reads the "*.lng" files of `folder` in place of the ones read before. A file that cannot be
    // read is left out, its reason kept in scanErrors(). The active language stays active when it is
    // still listed; otherwise the default language becomes active.
    void ScanForLangFiles(const QString& folder);
    QStringList scanErrors() const { return m_scanErrors; }

    int LanguageCount() const { return 1 + int(m_listed.size()); }
    int LanguageIDs(int index) const;
    // The language's name as its file gives it, else a built-in name for the known identifiers,
    // else "Language <id>".
    QString LanguageNames(int index) const;
    // The index of a language in the list, -1 when it is not listed.
    int IndexOfLanguageID(int id) const;

    int DefaultLanguageID() const { return m_defaultId; }
    void SetDefaultLanguageID(int id);

    int LanguageIndex() const { return m_activeIndex; }
    // Makes a listed language active (an index outside the list: the default language) and
    // translates every window.
    void SetLanguageIndex(int index);
    int LanguageID() const { return LanguageIDs(m_activeIndex); }
    // Makes the language of `id` active; a language that is not listed: the default language.
    void SetLanguageID(int id);

    // A text set in code, in the language code follows (interfaceLanguage()): that language's
    // file's, else the one the program carries for it (addBuiltInTexts); `fallback` when neither
    // has it.
    QString text(const QString& section, const QString& key, const QString& fallback) const;
    // The same in the language `languageId`, read or not the one in use.
    QString text(int languageId, const QString& section, const QString& key, const QString& fallback) const;
    // Texts code carries for a language other than the one the windows are built in, for when that
    // language is active and its file does not give them (a window that knows a language no file is
    // shipped for). Keys as in a file ("#Name"); a later call for the same section adds to it.
    void addBuiltInTexts(int languageId, const QString& section, const TLanguageFile::Entries& texts);

    // The file of the active language: the listed file, or for the default language the file in
    // that language if one was found; nullptr when there is none.
    const TLanguageFile* activeFile() const;

    // A window's translator (TLanguageController) asks to be told of every language made active:
    // `apply` is called with the new active file until `owner` unregisters or is destroyed. Kept as
    // a call back, so this list needs nothing of the translator but the object that owns it.
    using ApplyLanguage = std::function<void(const TLanguageFile*)>;
    void registerController(QObject* owner, ApplyLanguage apply);
    void unregisterController(QObject* owner);

private:
    void applyActive();
    // The file read for language `id` (the first in file-name order); nullptr when none was.
    const TLanguageFile* fileOf(int id) const;

    int m_defaultId;
    int m_activeIndex = 0;
    std::vector<TLanguageFile> m_files; // every file read, in file-name order
    std::vector<int> m_listed;          // indexes into m_files of the entries after the first
    QStringList m_scanErrors;
    QList<QPair<QPointer<QObject>, ApplyLanguage>> m_controllers; // in order of registration
    // (language identifier, section in lower case) -> texts, from addBuiltInTexts
    QHash<QPair<int, QString>, TLanguageFile::Entries> m_builtIn;
};

// The program's language manager.
TLanguageManager& LangManager();

// A text set in code, in the language code follows: the line "#<name>" of translation section
// `section` (the window's), else `builtText`, the text in the language the windows are built in. Every text
// code shows goes through here or through a window's translation section, so a language file
// translates all of them. `builtText` is UTF-8; "\n" in a file is a line break.
QString languageText(const char* section, const char* name, const char* builtText);
