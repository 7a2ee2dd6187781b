#pragma once

#include "platform/translations/languagefile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class TLanguageController;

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

    // A text of the active language's file for texts set in code; `fallback` when it has none.
    QString text(const QString& section, const QString& key, const QString& fallback) const;

    // The file of the active language: the listed file, or for the default language the file in
    // that language if one was found; nullptr when there is none.
    const TLanguageFile* activeFile() const;

    void registerController(TLanguageController* controller);
    void unregisterController(TLanguageController* controller);

private:
    void applyActive();

    int m_defaultId;
    int m_activeIndex = 0;
    std::vector<TLanguageFile> m_files;  // every file read, in file-name order
    std::vector<int> m_listed;           // indexes into m_files of the entries after the first
    QStringList m_scanErrors;
    QList<QPointer<TLanguageController>> m_controllers;
};

// The program's language manager.
TLanguageManager& LangManager();
