#pragma once

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/method.h"

#include <QPointer>
#include <QStringList>

class TDataSet;

// A text file that cannot be opened, read, written or renamed into place; the message names it.
class EInOutError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// A CSV line that cannot be imported as it stands (an unterminated quoted value, a number column
// that holds no number) or a setting that makes the file unreadable; the message names the file
// and the line.
class EVxCSVError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// A non-visual component that copies records between a dataset and a delimited text file, with
// a map saying which fields go to which columns (items cut at Seprator; "$NAME" names a field,
// anything else is a literal text written as it stands). DatasetToCSV writes one line per record,
// CSVToDataset appends one record per line. Runs raise exceptions instead of showing messages.
//
// With UseDelimiter every written value is wrapped in Delimiter and a Delimiter inside a value is
// doubled, so any text survives a round trip; reading takes separators and line breaks inside a
// wrapped value as part of it. An export replaces CSVFile in one safe write at the end of the run,
// so a failed run (a full disk included) leaves the old file whole. An import reads the whole file
// before it touches the dataset: an unclosed quoted value is refused before any record is added
// (unless SilentExport asks to pass over bad lines). Columns are taken by position: a line with
// fewer columns than the map leaves the rest empty, extra columns are not read, and an empty file
// adds no records. A number column that is empty takes DefaultInt; one holding anything that is no
// finite number of the field's kind ("1.5.5", "abc", "nan") is an error of its line.
//
// Character settings are one-character strings, as streams store characters.
class TVxCSV : public TComponent
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/dataset.h")
    Q_CLASSINFO("CharProperties", "Seprator,FieldIndicator,Delimiter")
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
    enum TVxCSVErrorResponse {
        vxcsvAbort,
        vxcsvIgnore
    };
    Q_ENUM(TVxCSVErrorResponse)

    Q_INVOKABLE explicit TVxCSV(TComponent* AOwner = nullptr);

    // Appends a record to Dataset for every line of CSVFile.
    Q_INVOKABLE void CSVToDataset();
    // Writes a line to CSVFile for every record of Dataset (appending, or rewriting with EmptyTable).
    Q_INVOKABLE void DatasetToCSV();
    // The design-time registration: there is no design environment to register with, so it raises
    // EComponentError.
    static void Register();

    TDataSet* Dataset() const;
    void SetDataset(TDataSet* dataset);
    QString Seprator() const { return m_seprator; }
    void SetSeprator(const QString& c) { m_seprator = oneChar(c); }
    QString FieldIndicator() const { return m_fieldIndicator; }
    void SetFieldIndicator(const QString& c) { m_fieldIndicator = oneChar(c); }
    QString Delimiter() const { return m_delimiter; }
    void SetDelimiter(const QString& c) { m_delimiter = oneChar(c); }

private:
    struct CsvLine;
    class RunGuard;

    // A character setting keeps the first character of what it is given.
    static QString oneChar(const QString& c) { return c.left(1); }

    QString BuildDefaultMap() const;
    int GetMapCount() const { return int(m_mapItems.size()); }
    // Item `n` (1-based) of the map; `isField` tells whether it began with FieldIndicator, and the
    // result then lacks it.
    QString GetMapItem(int n, bool* isField) const;
    bool delimited() const { return m_useDelimiter && !m_delimiter.isEmpty(); }
    void checkSettings() const;
    QList<CsvLine> readLines() const;
    void checkLines(QList<CsvLine>& lines) const;
    QString exportValue(const QString& value, int record, const QString& item) const;
    void importLine(const CsvLine& line);
    void fireProgress(const TMethod& event, int counter);
    QString where(int line) const;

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

    // Set through the progress events' StopIt; cleared when a run starts.
    bool m_stopRequested = false;
    // The map items of the running run, split once when it starts.
    QStringList m_mapItems;
};
