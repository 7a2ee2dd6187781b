#include "components/vxcsv.h"

#include "platform/base/eventdispatch.h"
#include "platform/base/formatsettings.h"
#include "platform/base/wholefile.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <optional>

// One record of the file: the line it starts on, its columns, and why it cannot be read.
struct TVxCSV::CsvLine {
    int line = 0;
    QStringList columns;
    QString error;
};

namespace {

bool isIntegerType(Db::TFieldType type)
{
    switch (type) {
    case Db::ftSmallint:
    case Db::ftInteger:
    case Db::ftWord:
    case Db::ftAutoInc:
    case Db::ftLargeint:
    case Db::ftLongWord:
    case Db::ftShortint:
    case Db::ftByte:
        return true;
    default:
        return false;
    }
}

bool isFloatType(Db::TFieldType type)
{
    return type == Db::ftFloat || type == Db::ftCurrency || type == Db::ftExtended || type == Db::ftSingle;
}

} // namespace

// Puts back what a run changed, however it ends: the dataset's controls, the short date format
// and the map cache.
class TVxCSV::RunGuard
{
public:
    explicit RunGuard(TVxCSV* csv) : m_csv(csv) {}
    ~RunGuard()
    {
        if (m_controlsDisabled && m_csv->m_dataset)
            m_csv->m_dataset->EnableControls();
        if (m_dateFormat)
            FormatSettings().shortDateFormat = *m_dateFormat;
        m_csv->m_mapItems.clear();
    }
    void disableControls()
    {
        m_csv->m_dataset->DisableControls();
        m_controlsDisabled = true;
    }
    void enableControls()
    {
        m_csv->m_dataset->EnableControls();
        m_controlsDisabled = false;
    }
    void setDateFormat(const QString& format)
    {
        m_dateFormat = FormatSettings().shortDateFormat;
        FormatSettings().shortDateFormat = format;
    }

private:
    TVxCSV* m_csv;
    bool m_controlsDisabled = false;
    std::optional<QString> m_dateFormat;
};

TVxCSV::TVxCSV(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet* TVxCSV::Dataset() const
{
    return m_dataset;
}

void TVxCSV::SetDataset(TDataSet* dataset)
{
    // A freed dataset leaves the reference empty (QPointer), never dangling.
    m_dataset = dataset;
}

void TVxCSV::Register()
{
    throw EComponentError(QStringLiteral("Invalid component registration"));
}

QString TVxCSV::BuildDefaultMap() const
{
    QStringList items;
    for (int i = 0; i < m_dataset->FieldCount(); ++i)
        items << m_fieldIndicator + m_dataset->Fields()->Fields(i)->FieldName();
    return items.join(m_seprator);
}

QString TVxCSV::GetMapItem(int n, bool* isField) const
{
    const QString& item = m_mapItems.at(n - 1);
    *isField = !m_fieldIndicator.isEmpty() && item.startsWith(m_fieldIndicator);
    return *isField ? item.mid(m_fieldIndicator.size()) : item;
}

QString TVxCSV::where(int line) const
{
    return QStringLiteral("%1, line %2").arg(m_csvFile).arg(line);
}

void TVxCSV::checkSettings() const
{
    if (!m_dataset)
        throw EVxCSVError(QStringLiteral("%1: no dataset to copy records with").arg(objectName()));
    if (m_seprator.isEmpty())
        throw EVxCSVError(QStringLiteral("%1: the separator is empty").arg(objectName()));
    if (delimited() && m_delimiter == m_seprator)
        throw EVxCSVError(
            QStringLiteral("%1: the delimiter and the separator are the same character").arg(objectName()));
}

void TVxCSV::fireProgress(const TMethod& event, int counter)
{
    fireEvent<EDatabaseError>(event, this, qint32(counter), byRef(m_stopRequested));
}

// ---------------------------------------------------------------------------------------------
// Export

QString TVxCSV::exportValue(const QString& value, int record, const QString& item) const
{
    if (delimited()) {
        QString doubled = value;
        doubled.replace(m_delimiter, m_delimiter + m_delimiter);
        return m_delimiter + doubled + m_delimiter;
    }
    // Without a delimiter such a value would shift the columns of its line or split it in two.
    if (value.contains(m_seprator) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw EVxCSVError(QStringLiteral("%1: record %2, %3: the value holds the separator or a line break "
                                         "and cannot be written without a delimiter")
                              .arg(m_csvFile)
                              .arg(record)
                              .arg(item));
    return value;
}

void TVxCSV::DatasetToCSV()
{
    checkSettings();
    m_stopRequested = false;
    RunGuard guard(this);

    // The lines are gathered in memory and replace CSVFile in one safe write when the run
    // succeeds, so a failed run (a full disk included) leaves the old file whole.
    QByteArray out;
    if (m_emptyTable) {
        fireEvent<EDatabaseError>(m_beforeEmptyTable, this);
    } else {
        if (!QFileInfo::exists(m_csvFile))
            throw EInOutError(QStringLiteral("Cannot open \"%1\" to append to it: %2")
                                  .arg(m_csvFile, QStringLiteral("No such file or directory")));
        QString error;
        std::optional<QByteArray> kept = readWholeFile(m_csvFile, &error);
        if (!kept)
            throw EInOutError(QStringLiteral("Cannot read \"%1\": %2").arg(m_csvFile, error));
        out = std::move(*kept);
    }
    if (m_emptyTable)
        fireEvent<EDatabaseError>(m_afterEmptyTable, this);

    if (m_autoOpen) {
        fireEvent<EDatabaseError>(m_beforeOpenTable, this);
        m_dataset->Open();
        fireEvent<EDatabaseError>(m_afterOpenTable, this);
    }
    fireEvent<EDatabaseError>(m_beforeImport, this);
    int counter = 0;
    m_dataset->First();
    if (m_csvMap.trimmed().isEmpty())
        m_csvMap = BuildDefaultMap();
    m_mapItems = m_csvMap.split(m_seprator);

    guard.disableControls();
    while (!m_dataset->Eof() && !m_stopRequested) {
        QStringList values;
        for (int n = 1; n <= GetMapCount(); ++n) {
            bool isField = false;
            const QString item = GetMapItem(n, &isField);
            QString value = item;
            if (isField) {
                value = m_dataset->FieldByName(item)->AsString();
                if (m_trimData)
                    value = value.trimmed();
            }
            values << exportValue(value, counter + 1, m_mapItems.at(n - 1));
        }
        out += QString(values.join(m_seprator) + QStringLiteral("\r\n")).toUtf8();
        m_dataset->Next();
        fireProgress(m_importProgress, counter);
        ++counter;
    }
    guard.enableControls();
    fireEvent<EDatabaseError>(m_afterImport, this);

    if (m_autoOpen) {
        fireEvent<EDatabaseError>(m_beforeCloseTable, this);
        m_dataset->Close();
        fireEvent<EDatabaseError>(m_afterCloseTable, this);
    }
    QString error;
    if (!writeWholeFile(m_csvFile, out, &error))
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(m_csvFile, error));
}

// ---------------------------------------------------------------------------------------------
// Import

// Reads and splits the whole file. Without a delimiter a line is cut at every separator. With one,
// a value that starts with the delimiter runs to the delimiter that is followed by a separator or
// the end of the line; a doubled delimiter inside stands for one, and a lone one (as older files
// hold, written without doubling) is kept as it is.
QList<TVxCSV::CsvLine> TVxCSV::readLines() const
{
    QString error;
    const std::optional<QByteArray> read = readWholeFile(m_csvFile, &error);
    if (!read)
        throw EInOutError(QStringLiteral("Cannot open \"%1\" for reading: %2").arg(m_csvFile, error));
    const QByteArray& bytes = *read;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) // files from older systems are in Latin-1
        text = QString::fromLatin1(bytes);

    const QChar sep = m_seprator.at(0);
    const QChar delim = delimited() ? m_delimiter.at(0) : QChar();
    const qsizetype size = text.size();
    auto atLineEnd = [&](qsizetype p) {
        return p >= size || text.at(p) == QLatin1Char('\n')
               || (text.at(p) == QLatin1Char('\r') && (p + 1 >= size || text.at(p + 1) == QLatin1Char('\n')));
    };

    QList<CsvLine> lines;
    qsizetype pos = 0;
    int lineNo = 1;
    while (pos < size) {
        CsvLine record;
        record.line = lineNo;
        for (;;) {
            QString value;
            if (!delim.isNull() && text.at(pos) == delim) {
                const int startLine = lineNo;
                ++pos;
                bool closed = false;
                while (pos < size) {
                    const QChar c = text.at(pos);
                    if (c == delim) {
                        if (pos + 1 < size && text.at(pos + 1) == delim) {
                            value += delim;
                            pos += 2;
                            continue;
                        }
                        if (atLineEnd(pos + 1) || text.at(pos + 1) == sep) {
                            ++pos;
                            closed = true;
                            break;
                        }
                    } else if (c == QLatin1Char('\n')) {
                        ++lineNo;
                    }
                    value += c;
                    ++pos;
                }
                if (!closed) {
                    record.error = QStringLiteral("%1: a quoted value is not closed").arg(where(startLine));
                    lines << record;
                    return lines;
                }
            } else {
                while (!atLineEnd(pos) && text.at(pos) != sep)
                    value += text.at(pos++);
            }
            record.columns << value;
            if (pos < size && text.at(pos) == sep) {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < size && text.at(pos) == QLatin1Char('\r'))
            ++pos;
        if (pos < size && text.at(pos) == QLatin1Char('\n'))
            ++pos;
        ++lineNo;
        lines << record;
    }
    return lines;
}

void TVxCSV::checkLines(QList<CsvLine>& lines) const
{
    // Empty lines are no records, wherever they stand; only where an export writes an empty line
    // for a record (one column, no delimiter around it) is one an empty value.
    if (GetMapCount() > 1 || delimited())
        lines.removeIf(
            [](const CsvLine& line) { return line.error.isEmpty() && line.columns == QStringList(QString()); });
    if (m_silentExport)
        return;
    for (const CsvLine& record : lines) {
        if (!record.error.isEmpty())
            throw EVxCSVError(record.error);
    }
}

void TVxCSV::importLine(const CsvLine& line)
{
    if (!line.error.isEmpty())
        throw EVxCSVError(line.error);
    m_dataset->Append();
    try {
        for (int n = 1; n <= GetMapCount(); ++n) {
            if (m_mapItems.at(n - 1).compare(m_ignoreString, Qt::CaseInsensitive) == 0)
                continue;
            bool isField = false;
            TField* field = m_dataset->FieldByName(GetMapItem(n, &isField));
            // Columns are taken by position: a short line leaves the rest empty, a long one's
            // extra columns are not read.
            const QString column = line.columns.value(n - 1);
            const QString number = column.trimmed();
            // A number column that is empty or does not convert ("N/A", "1,5" for an integer)
            // takes DefaultInt, so one odd value does not stop a whole import.
            if (isIntegerType(field->DataType())) {
                bool ok = false;
                const qint64 value = number.toLongLong(&ok);
                field->SetAsLargeInt(ok ? value : m_defaultInt);
            } else if (isFloatType(field->DataType())) {
                std::optional<double> value = StrToFloat(number);
                if (!value || !std::isfinite(*value))
                    value = double(m_defaultInt);
                field->SetAsFloat(*value);
            } else {
                field->SetText(m_trimData ? column.trimmed() : column);
            }
        }
        m_dataset->Post();
    } catch (const EComponentModelError& e) {
        // The failed record is dropped, so the next Append does not post it half filled.
        if (m_dataset->State() == Db::dsInsert)
            m_dataset->Cancel();
        throw EVxCSVError(QStringLiteral("%1: %2").arg(where(line.line), QString::fromUtf8(e.what())));
    }
}

void TVxCSV::CSVToDataset()
{
    checkSettings();
    m_stopRequested = false;
    RunGuard guard(this);
    QList<CsvLine> lines = readLines();

    if (m_autoOpen) {
        fireEvent<EDatabaseError>(m_beforeOpenTable, this);
        m_dataset->Open();
        fireEvent<EDatabaseError>(m_afterOpenTable, this);
    }
    // An empty map reads the columns in field order, as an export with an empty map writes them.
    m_mapItems = (m_csvMap.trimmed().isEmpty() ? BuildDefaultMap() : m_csvMap).split(m_seprator);
    // A malformed file is refused before any record is added.
    checkLines(lines);

    fireEvent<EDatabaseError>(m_beforeExport, this);
    int counter = 0;
    guard.setDateFormat(m_dateFormat);
    guard.disableControls();
    TVxCSVErrorResponse response = vxcsvAbort;
    for (const CsvLine& line : lines) {
        if (m_stopRequested)
            break;
        try {
            importLine(line);
        } catch (const EComponentModelError& e) {
            if (!m_silentExport)
                throw;
            if (m_exportError.isAssigned()) {
                fireEvent<EDatabaseError>(m_exportError, this, QString::fromUtf8(e.what()), qint32(counter),
                                          byRef(response));
                if (response == vxcsvAbort)
                    break;
            }
        }
        fireEvent<EDatabaseError>(m_onAddRecord, this);
        fireProgress(m_exportProgress, counter);
        ++counter;
    }
    guard.enableControls();
    fireEvent<EDatabaseError>(m_afterExport, this);

    if (m_autoOpen) {
        fireEvent<EDatabaseError>(m_beforeCloseTable, this);
        m_dataset->Close();
        fireEvent<EDatabaseError>(m_afterCloseTable, this);
    }
}
