#pragma once

#include "platform/base/errors.h"

#include <QString>
#include <QStringList>

class TStrings;

// A write to an ini file that could not be done (bad name or value, unreadable or unwritable file,
// a full disk), or a file that exists but cannot be read (no regular file, over 16 MiB, no rights);
// the message names the file and the reason. The file on disk is then unchanged.
class EIniFileException : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// Settings kept in a Windows-style ini file: "[Section]" lines followed by "Key=Value" lines.
//
// Section and key names are matched without regard to case and keep the spelling they have in the
// file. Values are read with surrounding blanks and one pair of surrounding quotes removed. When a
// section or key occurs twice, the first one counts. Every call reads the file anew, so changes made
// by others are seen, and every write reaches the disk before the call returns: the new text goes to
// a temporary file in the same folder that then replaces the old one, so a crash never leaves a
// half-written file. Lines the class does not understand (comments, text without "=", bytes that are
// not text) are kept as they are; a missing file (or a folder of that name) reads as empty, while a
// file that cannot be read raises EIniFileException rather than turning every setting into its default. Text is UTF-8 (a line
// that is not valid UTF-8 is read as Latin-1); lines may end in LF or CR LF, and each keeps its own.
class TIniFile
{
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // The value as an integer in the forms strToInt accepts (also "0x1F"), else defaultValue.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // True when the value reads as a non-zero integer; a value that is no integer gives defaultValue.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;

    // Writes raise EIniFileException when they cannot be done. A value with surrounding blanks, or one
    // that is itself enclosed in quotes, is written in double quotes so that it reads back unchanged.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    // Key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    void ReadSection(const QString& section, TStrings* strings) const;
    // Section names, in file order.
    QStringList ReadSections() const;
    void ReadSections(TStrings* strings) const;
    // "Key=Value" for every key of a section, with the values as ReadString gives them.
    QStringList ReadSectionValues(const QString& section) const;
    void ReadSectionValues(const QString& section, TStrings* strings) const;

    // A section exists when it has at least one key.
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    // Removes the section with all its lines (every section of that name).
    void EraseSection(const QString& section);
    // Removes the key from the section (every line of that key there).
    void DeleteKey(const QString& section, const QString& ident);

    // Every write is already on disk; kept for callers written for buffered ini files.
    void UpdateFile() {}

private:
    QString m_fileName;
};
