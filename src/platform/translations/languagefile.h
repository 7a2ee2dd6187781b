#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One language file ("*.lng"): the texts of the program's windows in one interface language.
//
// The file is UTF-8 text in the form of an ini file. Section "[#Language]" names the language:
// "Id" (a Windows language identifier such as 1033) and "Name" (shown in language lists). Every other
// section is one window's translation section, whose lines are "Component.Property=text" (a
// property of a component the window owns, "Font.Name" style paths allowed) or "Property=text" (a
// property of the window itself). In a text, "\n" stands for a line break ("\r" for a carriage
// return), "\s" for a blank (texts are trimmed, so a blank at either end needs it) and "\\" for a
// backslash.
// Lines starting with ";" are comments; names are compared without regard to case.
class TLanguageFile
{
public:
    using Entries = QList<QPair<QString, QString>>;

    // Reads a language file; nullopt with the reason (file and line) in `error` when it cannot be
    // read, has no "[#Language]" section or no valid "Id".
    static std::optional<TLanguageFile> read(const QString& fileName, QString* error = nullptr);
    // The same from text already read; `fileName` only names the file in errors.
    static std::optional<TLanguageFile> parse(const QString& text, const QString& fileName, QString* error = nullptr);

    QString fileName() const { return m_fileName; }
    int id() const { return m_id; }
    QString name() const { return m_name; }
    // The lines of a translation section in file order; empty when the file has none.
    Entries section(const QString& sectionName) const { return m_sections.value(sectionName.toLower()); }
    // One text of a section; `fallback` when the file has none.
    QString text(const QString& sectionName, const QString& key, const QString& fallback = QString()) const;

private:
    QString m_fileName;
    int m_id = 0;
    QString m_name;
    QHash<QString, Entries> m_sections;
};
