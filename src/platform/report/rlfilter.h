#pragma once

#include "platform/base/component.h"

// Base of the report's output filters: a non-visual component that turns prepared pages into a
// file of its kind (PDF, HTML, RTF) or sends them to a printer of its kind. The preview lists
// filters by DisplayName; FileName is where a save filter writes. Writing comes with the engine.
class TRLCustomFilter : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)

public:
    Q_INVOKABLE explicit TRLCustomFilter(TComponent* AOwner = nullptr);

    QString DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool on) { m_showProgress = on; }

    // The file extension this filter writes (".pdf"); empty for a printer filter.
    virtual QString defaultExtension() const { return QString(); }

protected:
    TRLCustomFilter(TComponent* AOwner, const QString& displayName);

private:
    QString m_displayName;
    QString m_fileName;
    bool m_showProgress = true;
};

// A filter that sends pages to a printer of its own kind instead of writing a file.
class TRLCustomPrintFilter : public TRLCustomFilter
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRLCustomPrintFilter(TComponent* AOwner = nullptr);

protected:
    TRLCustomPrintFilter(TComponent* AOwner, const QString& displayName);
};
