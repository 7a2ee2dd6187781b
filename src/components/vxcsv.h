#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"

#include <QPointer>

class TDataSet;

// A non-visual component that copies records between a dataset and a delimited text file, with
// a map saying which fields go to which columns. This class holds the settings a report stores;
// the copying itself (CSVToDataset, DatasetToCSV) is not built yet.
//
// Character settings are one-character strings, as streams store characters.
class TVxCSV : public TComponent
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/dataset.h")
    Q_PROPERTY(TDataSet* Dataset READ Dataset WRITE SetDataset)
    Q_PROPERTY(QString CSVMap MEMBER m_csvMap)
    Q_PROPERTY(QString CSVFile MEMBER m_csvFile)
    Q_PROPERTY(QString Seprator READ Seprator WRITE SetSeprator)
    Q_PROPERTY(QString FieldIndicator READ FieldIndicator WRITE SetFieldIndicator)
    Q_PROPERTY(bool AutoOpen MEMBER m_autoOpen)
    Q_PROPERTY(QString IgnoreString MEMBER m_ignoreString)
    Q_PROPERTY(QString Delimiter READ Delimiter WRITE SetDelimiter)
    Q_PROPERTY(bool EmptyTable MEMBER m_emptyTable)
    Q_PROPERTY(bool UseDelimiter MEMBER m_useDelimiter)
    Q_PROPERTY(bool SilentExport MEMBER m_silentExport)
    Q_PROPERTY(QString DateFormat MEMBER m_dateFormat)
    Q_PROPERTY(bool TrimData MEMBER m_trimData)
    Q_PROPERTY(qint32 DefaultInt MEMBER m_defaultInt)
    Q_PROPERTY(qint32 BufferSize MEMBER m_bufferSize)
    Q_PROPERTY(TMethod BeforeOpenTable MEMBER m_beforeOpenTable)
    Q_PROPERTY(TMethod AfterOpenTable MEMBER m_afterOpenTable)
    Q_PROPERTY(TMethod BeforeCloseTable MEMBER m_beforeCloseTable)
    Q_PROPERTY(TMethod AfterCloseTable MEMBER m_afterCloseTable)
    Q_PROPERTY(TMethod BeforeEmptyTable MEMBER m_beforeEmptyTable)
    Q_PROPERTY(TMethod AfterEmptyTable MEMBER m_afterEmptyTable)
    Q_PROPERTY(TMethod BeforeImport MEMBER m_beforeImport)
    Q_PROPERTY(TMethod AfterImport MEMBER m_afterImport)
    Q_PROPERTY(TMethod BeforeExport MEMBER m_beforeExport)
    Q_PROPERTY(TMethod AfterExport MEMBER m_afterExport)
    Q_PROPERTY(TMethod ExportProgress MEMBER m_exportProgress)
    Q_PROPERTY(TMethod ImportProgress MEMBER m_importProgress)
    Q_PROPERTY(TMethod OnAddRecord MEMBER m_onAddRecord)
    Q_PROPERTY(TMethod ExportError MEMBER m_exportError)

public:
    // How a failed import line goes on (the ExportError handler's answer).
    enum TVxCSVErrorResponse { vxcsvAbort, vxcsvIgnore };
    Q_ENUM(TVxCSVErrorResponse)

    Q_INVOKABLE explicit TVxCSV(TComponent* AOwner = nullptr);

    TDataSet* Dataset() const;
    void SetDataset(TDataSet* dataset);
    QString Seprator() const { return m_seprator; }
    void SetSeprator(const QString& c) { m_seprator = oneChar(c); }
    QString FieldIndicator() const { return m_fieldIndicator; }
    void SetFieldIndicator(const QString& c) { m_fieldIndicator = oneChar(c); }
    QString Delimiter() const { return m_delimiter; }
    void SetDelimiter(const QString& c) { m_delimiter = oneChar(c); }

private:
    // A character setting keeps the first character of what it is given.
    static QString oneChar(const QString& c) { return c.left(1); }

    QPointer<TDataSet> m_dataset;
    QString m_csvMap;
    QString m_csvFile;
    QString m_seprator = QStringLiteral(",");
    QString m_fieldIndicator = QStringLiteral("$");
    bool m_autoOpen = true;
    QString m_ignoreString = QStringLiteral("(ignore)");
    QString m_delimiter = QStringLiteral("\"");
    bool m_emptyTable = false;
    bool m_useDelimiter = true;
    bool m_silentExport = false;
    QString m_dateFormat = QStringLiteral("DD/MM/YYYY");
    bool m_trimData = false;
    qint32 m_defaultInt = 0;
    qint32 m_bufferSize = 1024;
    TMethod m_beforeOpenTable, m_afterOpenTable, m_beforeCloseTable, m_afterCloseTable, m_beforeEmptyTable,
        m_afterEmptyTable, m_beforeImport, m_afterImport, m_beforeExport, m_afterExport, m_exportProgress,
        m_importProgress, m_onAddRecord, m_exportError;
};
