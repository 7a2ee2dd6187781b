/*
 * Declares the library options as published properties, so they can be stored and copied by
 * Assign. The search path is a string list the options own; its setter copies the given lines
 * instead of taking the pointer.
 */
#pragma once

#include "platform/base/persistent.h"
#include "platform/base/stringlist.h"

// Where a script engine looks for units a script names in its uses clause, and the file
// extensions of script, compiled and form files. Stored as the engine's "LibOptions" property.
class TatLibOptions : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TStrings* SearchPath READ SearchPath WRITE SetSearchPath)
    Q_PROPERTY(QString SourceFileExt READ SourceFileExt WRITE SetSourceFileExt)
    Q_PROPERTY(QString CompiledFileExt READ CompiledFileExt WRITE SetCompiledFileExt)
    Q_PROPERTY(QString FormFileExt READ FormFileExt WRITE SetFormFileExt)
    Q_PROPERTY(bool UseScriptFiles READ UseScriptFiles WRITE SetUseScriptFiles)

public:
    Q_INVOKABLE explicit TatLibOptions(QObject* parent = nullptr);

    TStrings* SearchPath() const { return m_searchPath; }
    // Copies the lines of value, so the caller keeps ownership of what it passes.
    void SetSearchPath(TStrings* value) { m_searchPath->Assign(value); }
    QString SourceFileExt() const { return m_sourceFileExt; }
    void SetSourceFileExt(const QString& value) { m_sourceFileExt = value; }
    QString CompiledFileExt() const { return m_compiledFileExt; }
    void SetCompiledFileExt(const QString& value) { m_compiledFileExt = value; }
    QString FormFileExt() const { return m_formFileExt; }
    void SetFormFileExt(const QString& value) { m_formFileExt = value; }
    bool UseScriptFiles() const { return m_useScriptFiles; }
    void SetUseScriptFiles(bool on) { m_useScriptFiles = on; }

    void Assign(const TPersistent* source) override;
    // The owner is the parent when that is a TPersistent, otherwise null.
    TPersistent* GetOwner() const override;

private:
    // Made in the constructor as a child of the options and never replaced, so the pointer
    // SearchPath returns stays valid as long as the options live.
    TStringList* m_searchPath;
    QString m_sourceFileExt;
    QString m_compiledFileExt;
    QString m_formFileExt;
    // Off by default; the constructor leaves it so.
    bool m_useScriptFiles = false;
};
