/*
 * Writes the rows of an open dataset to a file in one of several formats, or to tab-separated
 * clipboard text. write checks the dataset, builds an Export that fixes the columns and holds the
 * options, and hands it to one format writer. Each writer walks the chosen records through
 * eachRecord and turns every field into text or a number through Export's text, cell and blank
 * rules. The text formats return head, rows and tail, so joined can either concatenate them or,
 * when merging, place new rows before an existing file's closing text. The binary and row-numbered
 * formats read the existing file themselves, and the spreadsheet writer builds a side file that
 * replaces the target only when complete.
 */
#include "data/gridexport.h"

#include "platform/base/abort.h"
#include "platform/base/wholefile.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/reportengine/xlsxlibrary.h"

#include <QColor>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

#include <cctype>
#include <optional>

namespace GridExport {

namespace {

// The white a cell has unless the colouring changes it.
constexpr TColor kPlainBackground(0xFFFFFF);

struct Table {
    QList<TField*> fields;
    QStringList names;
};

// With a chosen column list, its order and titles win and entries without a field are dropped.
// With none, every visible field is taken under its display label. Either way fields and names
// keep the same length and index.
Table columnsOf(TDataSet* ds, const QList<Column>& chosen)
{
    Table t;
    if (!chosen.isEmpty()) {
        for (const Column& c : chosen) {
            if (c.field) {
                t.fields << c.field;
                t.names << c.title;
            }
        }
        return t;
    }
    for (int i = 0; i < ds->Fields()->Count(); ++i) {
        TField* f = ds->Fields()->Fields(i);
        if (f->Visible()) {
            t.fields << f;
            t.names << f->DisplayLabel();
        }
    }
    return t;
}

bool isNumber(Db::TFieldType t)
{
    using namespace Db;
    // These numeric types decide right alignment, number cells in the spreadsheets, zero blanking
    // and unquoted SQL values.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint || t == ftFloat
           || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle || t == ftLongWord
           || t == ftShortint || t == ftByte;
}

bool isDateKind(Db::TFieldType t)
{
    return t == Db::ftDate || t == Db::ftTime || t == Db::ftDateTime || t == Db::ftTimeStamp;
}

QString plainText(TField* f)
{
    // Fixed text that ignores the field's display format. A currency of 1234.5 becomes "R$
    // 1234,50", a float of 0.25 becomes "0,25", and a date-time at midnight drops its time part.
    // Neither number form has a thousands separator.
    if (f->IsNull())
        return {};
    switch (f->DataType()) {
    case Db::ftBoolean:
        return f->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Db::ftDate:
        return f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case Db::ftTime:
        return f->AsDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case Db::ftDateTime:
    case Db::ftTimeStamp: {
        const QDateTime d = f->AsDateTime();
        return d.date().toString(QStringLiteral("dd/MM/yyyy"))
               + (d.time() == QTime(0, 0) ? QString() : d.time().toString(QStringLiteral(" HH:mm:ss")));
    }
    case Db::ftCurrency:
        return QStringLiteral("R$ ")
               + QString::number(f->AsFloat(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    case Db::ftFloat:
    case Db::ftBCD:
    case Db::ftFMTBcd:
    case Db::ftExtended:
    case Db::ftSingle:
        return QString::number(f->AsFloat(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case Db::ftBlob:
    case Db::ftGraphic:
    case Db::ftBytes:
    case Db::ftVarBytes:
        return QStringLiteral("(BLOB)");
    default:
        return f->AsString();
    }
}

// One export: the dataset, the options, the columns, and the walk over the records chosen.
class Export
{
public:
    // options is held by reference, so the Options passed in must outlive the Export. The table is
    // computed once so every writer sees the same columns.
    Export(TDataSet* ds, const Options& o) : ds(ds), options(o), table(columnsOf(ds, o.columns)) {}

    TDataSet* const ds;
    const Options& options;
    const Table table;

    // A table name left empty falls back to a fixed caption. That caption is the HTML page title,
    // the XML table name and the SQL table name.
    QString caption() const { return options.tableName.isEmpty() ? QStringLiteral("Tessary") : options.tableName; }

    // The text of a cell, through the field's display format when masks are asked for.
    QString text(TField* f) const
    {
        // Display text is used only when masks are on, the value is not null and the field has a
        // DisplayFormat property set. Otherwise the fixed text of plainText is used.
        if (options.fieldMask && !f->IsNull() && !f->property("DisplayFormat").toString().isEmpty())
            return f->DisplayText();
        return plainText(f);
    }

    // A zero number that the options leave empty.
    bool blankZero(TField* f) const
    {
        // Applies only while blankIfZero is on, and only to a numeric field whose value is exactly
        // 0. Nulls are left to blank().
        return options.blankIfZero && !f->IsNull() && isNumber(f->DataType()) && f->AsFloat() == 0;
    }

    // A cell written as empty: no value, or a zero left empty.
    bool blank(TField* f) const { return f->IsNull() || blankZero(f); }

    // The text of a cell in the text formats: a zero number left empty when asked.
    QString cell(TField* f) const
    {
        if (blankZero(f))
            return {};
        return text(f);
    }

    // The background the colouring gives a cell of the current record; nothing for a plain cell.
    std::optional<TColor> background(const TField* f) const
    {
        if (!options.cellColour)
            return std::nullopt;
        // The colouring callback receives white and may change it. A colour that is still white
        // afterwards counts as no colouring, so white is never written as an explicit background.
        TColor colour = kPlainBackground;
        options.cellColour(f, colour);
        return colour == kPlainBackground ? std::nullopt : std::optional<TColor>(colour);
    }

    // Walks the records chosen, telling the status at each, and puts the dataset back on its
    // record afterwards.
    template <class F> void eachRecord(F&& f)
    {
        // The position is saved as a record number before walking. total is the dataset's record
        // count for a full walk, or the list size for chosen records: 3 chosen records report 0/3,
        // then 1/3, 2/3 and 3/3.
        const int at = ds->RecNo();
        const int total = options.records.isEmpty() ? ds->RecordCount() : int(options.records.size());
        int done = 0;
        auto step = [&] {
            f();
            tell(++done, total);
        };
        // DisableControls keeps bound controls from repainting at every move. restore turns them
        // back on along both exit paths.
        ds->DisableControls();
        try {
            tell(0, total);
            if (options.records.isEmpty()) {
                for (ds->First(); !ds->Eof(); ds->Next())
                    step();
            } else {
                for (int recNo : options.records) {
                    ds->SetRecNo(recNo);
                    step();
                }
            }
        } catch (...) {
            restore(at);
            throw;
        }
        restore(at);
    }

private:
    void tell(int done, int total) const
    {
        // A status callback that returns false cancels the export through Abort, which unwinds
        // through eachRecord's catch.
        if (options.status && !options.status(done, total))
            Abort();
    }
    void restore(int at)
    {
        try {
            // A starting record number of zero or less is not restored, so the dataset stays where
            // the walk left it.
            if (at > 0)
                ds->SetRecNo(at);
        } catch (const std::exception&) {
            // The record the export started on may be gone; the dataset stays where it is.
        }
        ds->EnableControls();
    }
};

// The kind of date a field holds, for the spreadsheets' date formats.
enum class DateKind {
    None,
    Date,
    Time,
    DateTime
};

DateKind dateKindOf(TField* f)
{
    switch (f->DataType()) {
    case Db::ftDate:
        return DateKind::Date;
    case Db::ftTime:
        return DateKind::Time;
    case Db::ftDateTime:
    case Db::ftTimeStamp:
        return DateKind::DateTime;
    default:
        return DateKind::None;
    }
}

// A date as spreadsheets hold it: days since 30 December 1899, the time as the part of a day.
// Their calendar counts a 29 February 1900 that never was, so days before March 1900 have no such
// value (they are written as text); a time alone is the part of a day.
std::optional<double> spreadsheetDate(TField* f)
{
    // For example, 1 March 1900 is 61 days after the origin, giving 61, and 2 January 2000 at
    // 12:00 gives 36527.5. A time of 06:00 alone gives 0.25.
    const QDateTime d = f->AsDateTime();
    // An invalid time counts as midnight, so the date's whole-day value is used.
    const double dayPart = d.time().isValid() ? d.time().msecsSinceStartOfDay() / 86400000.0 : 0;
    if (dateKindOf(f) == DateKind::Time)
        return dayPart;
    static const QDate origin(1899, 12, 30), first(1900, 3, 1);
    if (!d.date().isValid() || d.date() < first)
        return std::nullopt;
    return double(origin.daysTo(d.date())) + dayPart;
}

QColor colourOf(TColor c)
{
    return c.toQColor();
}

void save(const QString& path, const QByteArray& bytes)
{
    QString error;
    // Write failures become EDatabaseError carrying the path and the reason.
    if (!writeWholeFile(path, bytes, &error))
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, error));
}

// The file to add rows to: its bytes when merging into a file that exists and holds something.
std::optional<QByteArray> mergeTarget(const Options& o, const QString& path)
{
    // Returns nothing when merging is off, when the file does not exist or when it is empty, so
    // each of these cases writes a fresh file with head and tail. A file that exists but cannot be
    // read stops the export instead of being overwritten.
    if (!o.merge || !QFileInfo::exists(path))
        return std::nullopt;
    QString error;
    std::optional<QByteArray> bytes = readWholeFile(path, &error);
    if (!bytes)
        throw EDatabaseError(QStringLiteral("Cannot read %1: %2").arg(path, error));
    if (bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

[[noreturn]] void cannotMerge(const QString& path, const QString& why)
{
    throw EDatabaseError(QStringLiteral("Cannot add the rows to %1: %2").arg(path, why));
}

// A text file in three parts: what comes before the rows, the rows, and its closing text.
struct Parts {
    QByteArray head, rows, tail;
};

// The whole file, or the rows put before the closing text of the existing one.
QByteArray joined(const Parts& p, const std::optional<QByteArray>& existing, const QString& path)
{
    // With no tail, as in plain and fixed text, rows are appended after making sure the file ends
    // with a line break. With a tail, the existing file must end with that tail once trailing
    // blanks are ignored. The tail is cut off and the new rows plus a fresh tail go in its place.
    // The new head is never written when merging.
    if (!existing)
        return p.head + p.rows + p.tail;
    QByteArray kept = *existing;
    if (p.tail.isEmpty()) {
        if (!kept.endsWith('\n'))
            kept += "\r\n";
        return kept + p.rows;
    }
    // Blank space after the closing text (an editor's last newline) does not matter.
    const QByteArray end = p.tail.trimmed();
    while (!kept.isEmpty() && std::isspace(static_cast<unsigned char>(kept.back())))
        kept.chop(1);
    if (!kept.endsWith(end))
        cannotMerge(path, QStringLiteral("it does not end as a file of this format does"));
    kept.chop(end.size());
    return kept + p.rows + p.tail;
}

QString quotedText(const QString& s)
{
    // Wraps the text in double quotes and doubles the quotes inside, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Parts textFile(Export& e)
{
    // Semicolon-separated UTF-8 lines ending in CRLF. Text fields are quoted; numbers, dates and
    // booleans are not, and a null text field is an empty, unquoted cell.
    Parts p;
    if (e.options.titleRow) {
        QStringList line;
        for (const QString& n : e.table.names)
            line << quotedText(n);
        p.head = (line.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8();
    }
    QString out;
    e.eachRecord([&] {
        QStringList line;
        for (TField* f : e.table.fields) {
            const bool string =
                !isNumber(f->DataType()) && !isDateKind(f->DataType()) && f->DataType() != Db::ftBoolean;
            line << (string && !f->IsNull() ? quotedText(e.text(f)) : e.cell(f));
        }
        out += line.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    });
    p.rows = out.toUtf8();
    return p;
}

Parts sqlFile(Export& e)
{
    QStringList columns;
    for (const QString& n : e.table.names)
        columns << quotedText(n);
    // One INSERT per record into the caption, with the column titles quoted as identifiers. Blank
    // cells, meaning nulls and zeros left empty, become NULL, and text such as O'Brien becomes
    // 'O''Brien'.
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(quotedText(e.caption()), columns.join(QStringLiteral(", ")));
    QString out;
    e.eachRecord([&] {
        QStringList values;
        for (TField* f : e.table.fields) {
            if (e.blank(f))
                values << QStringLiteral("NULL");
            else if (isNumber(f->DataType()))
                values << QString::number(f->AsFloat(), 'g', 15);
            else if (f->DataType() == Db::ftDate)
                values << QLatin1Char('\'') + f->AsDateTime().date().toString(Qt::ISODate) + QLatin1Char('\'');
            else if (isDateKind(f->DataType()))
                values << QLatin1Char('\'') + f->AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              + QLatin1Char('\'');
            else if (f->DataType() == Db::ftBoolean)
                values << (f->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
            else
                values << QLatin1Char('\'') + f->AsString().replace(QLatin1Char('\''), QStringLiteral("''"))
                              + QLatin1Char('\'');
        }
        out += head + values.join(QStringLiteral(", ")) + QStringLiteral(");\r\n");
    });
    // With COMMIT as the tail, a merged file must end with that statement, and the new INSERTs go
    // before it.
    return Parts{{}, out.toUtf8(), "COMMIT;\r\n"};
}

QString rtfText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c.unicode() > 127)
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        else if (c.unicode() >= 32)
            out += c;
    }
    return out;
}

Parts rtfFile(Export& e)
{
    const Table& t = e.table;
    // A 9000-twip row is split evenly, so 4 columns get right edges at 2250, 4500, 6750 and 9000.
    // A table with no columns gets width 0.
    const int width = t.fields.isEmpty() ? 0 : 9000 / int(t.fields.size());
    QString rowHead = QStringLiteral("\\trowd\\trgaph60");
    for (int i = 0; i < t.fields.size(); ++i)
        rowHead += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                       .arg((i + 1) * width);
    auto row = [&](const QStringList& cells, bool bold) -> QString {
        QString out = rowHead;
        for (const QString& c : cells)
            out += QStringLiteral("\\pard\\intbl") + (bold ? QStringLiteral("\\b ") : QStringLiteral(" ")) + rtfText(c)
                   + (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell");
        return out + QStringLiteral("\\row\n");
    };
    Parts p;
    p.head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs18\n";
    // rtfText has already made every character ASCII, so the Latin-1 conversion loses nothing.
    if (e.options.titleRow)
        p.head += row(t.names, true).toLatin1();
    QString rows;
    e.eachRecord([&] {
        QStringList cells;
        for (TField* f : t.fields)
            cells << e.cell(f);
        rows += row(cells, false);
    });
    p.rows = rows.toLatin1();
    p.tail = "\\pard}\n";
    return p;
}

// Lotus 1-2-3 worksheet records: type, length, data, all little-endian. Quattro's WQ1 holds the
// same records under its own version in the opening record.
namespace Wks {
constexpr quint16 kBof = 0x0000, kEof = 0x0001, kNumber = 0x000E, kLabel = 0x000F;
// The cell records (blank, integer, number, label, formula) start with a format byte, the column
// and the row.
constexpr quint16 kFirstCell = 0x000C, kLastCell = 0x0010;
// Rows are numbered in 16 bits, of which the worksheet uses 8192.
constexpr int kMaxRows = 8192;
// A cell's format byte: protected (0x80), a special format (0x70) and its kind: the default
// (0x0F), day-month-year (0x02), or hours, minutes and seconds (0x0B).
constexpr quint8 kDateFormat = 0xF2, kTimeFormat = 0xFB;

QByteArray record(quint16 type, const QByteArray& data)
{
    // Each record is a 4-byte header, type then data length, both little-endian, followed by the
    // data. An end record with no data is just the bytes 01 00 00 00.
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(type, out.data());
    qToLittleEndian<quint16>(quint16(data.size()), out.data() + 2);
    return out + data;
}

// The records of an existing worksheet before its end, and the rows it has, after checking that
// it is a worksheet of `version`.
QByteArray cellsBeforeEnd(const QByteArray& file, quint16 version, const QString& path, int& rows)
{
    // Walks the records by their lengths. The first must be an opening record whose 2-byte version
    // matches, and the walk returns everything before the end record. A truncated record, a wrong
    // version or a missing end record all end in cannotMerge.
    rows = 0;
    qsizetype at = 0;
    bool first = true;
    while (at + 4 <= file.size()) {
        const quint16 type = qFromLittleEndian<quint16>(file.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(file.constData() + at + 2);
        if (at + 4 + size > file.size())
            break;
        const char* data = file.constData() + at + 4;
        if (first && (type != kBof || size < 2 || qFromLittleEndian<quint16>(data) != version))
            break;
        first = false;
        if (type == kEof)
            return file.left(at);
        if (type >= kFirstCell && type <= kLastCell && size >= 5)
            rows = qMax(rows, int(qFromLittleEndian<quint16>(data + 3)) + 1);
        at += 4 + size;
    }
    cannotMerge(path, QStringLiteral("it is not a worksheet of this kind"));
}
} // namespace Wks

QByteArray wksFile(Export& e, const std::optional<QByteArray>& existing, const QString& path, quint16 version = 0x0404)
{
    const Table& t = e.table;
    int row = 0;
    QByteArray out;
    if (existing) {
        out = Wks::cellsBeforeEnd(*existing, version, path, row);
    } else {
        QByteArray bof(2, '\0');
        qToLittleEndian<quint16>(version, bof.data());
        out = Wks::record(Wks::kBof, bof);
    }
    auto cell = [&](int col) {
        // The 5-byte cell prefix: the format byte, then column and row as 16-bit values. row is
        // read when the lambda runs, so it follows the counter.
        QByteArray d(5, '\0');
        d[0] = char(0xFF);
        qToLittleEndian<quint16>(quint16(col), d.data() + 1);
        qToLittleEndian<quint16>(quint16(row), d.data() + 3);
        return d;
    };
    auto label = [&](int col, const QString& v) {
        QByteArray d = cell(col);
        d.append('\'');
        // Labels carry a leading apostrophe and a closing zero byte. The text is cut to 239
        // characters and converted to Latin-1.
        d.append(v.left(239).toLatin1());
        d.append('\0');
        out += Wks::record(Wks::kLabel, d);
    };
    if (e.options.titleRow && !existing) {
        for (int c = 0; c < t.names.size(); ++c)
            label(c, t.names.at(c));
        ++row;
    }
    e.eachRecord([&] {
        // Checked before each record, so a new file with a title row holds at most 8191 data rows.
        // Because the throw comes before save, nothing is written.
        if (row >= Wks::kMaxRows)
            throw EDatabaseError(QStringLiteral("A WKS worksheet holds at most %1 rows").arg(Wks::kMaxRows));
        for (int c = 0; c < t.fields.size(); ++c) {
            TField* f = t.fields.at(c);
            if (e.blank(f))
                continue;
            // Dates before March 1900 have no numeric value, so they fall through to a label.
            const std::optional<double> date = dateKindOf(f) == DateKind::None ? std::nullopt : spreadsheetDate(f);
            if (isNumber(f->DataType()) || date) {
                QByteArray d = cell(c);
                if (date)
                    d[0] = char(dateKindOf(f) == DateKind::Time ? Wks::kTimeFormat : Wks::kDateFormat);
                QByteArray v(8, '\0');
                qToLittleEndian<double>(date ? *date : f->AsFloat(), v.data());
                out += Wks::record(Wks::kNumber, d + v);
            } else {
                label(c, e.text(f));
            }
        }
        ++row;
    });
    out += Wks::record(Wks::kEof, {});
    return out;
}

// dBase III: a header, one descriptor per field, then fixed-width records.
namespace Dbf {
constexpr int kHeaderSize = 32, kDescriptorSize = 32;
constexpr char kEndOfHeader = 0x0D, kEndOfFile = 0x1A;

struct Col {
    QByteArray name;
    char type;
    int width;
    int decimals;
};

QList<Col> columnsOf(const Table& t)
{
    QList<Col> cols;
    QStringList used;
    for (TField* f : t.fields) {
        // Names are made upper case, cut to 10 characters and limited to A-Z, 0-9 and _. A
        // repeated name gets a numeric suffix over its end: a second CUSTOMERID becomes CUSTOMERI1
        // and a third becomes CUSTOMERI2.
        QString n = f->FieldName().toUpper().left(10);
        n.replace(QRegularExpression(QStringLiteral("[^A-Z0-9_]")), QStringLiteral("_"));
        for (int k = 1; used.contains(n); ++k)
            n = n.left(10 - QString::number(k).size()) + QString::number(k);
        used << n;
        const Db::TFieldType type = f->DataType();
        // Logical fields are 1 wide and dates 8. Numbers are 20 wide with 4 decimals for float,
        // currency and BCD, otherwise 0. Anything else, times included, is text of the field size
        // clamped to 1..254, or 254 when no size is known.
        if (type == Db::ftBoolean)
            cols << Col{n.toLatin1(), 'L', 1, 0};
        else if (type == Db::ftDate || type == Db::ftDateTime || type == Db::ftTimeStamp)
            cols << Col{n.toLatin1(), 'D', 8, 0};
        else if (isNumber(type))
            cols << Col{n.toLatin1(), 'N', 20,
                        (type == Db::ftFloat || type == Db::ftCurrency || type == Db::ftBCD) ? 4 : 0};
        else
            cols << Col{n.toLatin1(), 'C', qBound(1, f->Size() > 0 ? f->Size() : 254, 254), 0};
    }
    return cols;
}

QByteArray header(const QList<Col>& cols, int count, int recordSize)
{
    // Holds the fixed first byte and today's date as year-1900, month and day. The record count is
    // at offset 4, the header length at 8 and the record length at 10. Three columns give a header
    // length of 32 + 96 + 1 = 129.
    QByteArray out(kHeaderSize, '\0');
    const QDate today = QDate::currentDate();
    out[0] = 0x03;
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint32>(quint32(count), out.data() + 4);
    qToLittleEndian<quint16>(quint16(kHeaderSize + kDescriptorSize * cols.size() + 1), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    for (const Col& c : cols) {
        QByteArray d(kDescriptorSize, '\0');
        // The name is at most 10 bytes, so it ends before the type byte at offset 11 and is
        // followed by a zero byte.
        std::copy(c.name.begin(), c.name.end(), d.begin());
        d[11] = c.type;
        d[16] = char(c.width);
        d[17] = char(c.decimals);
        out += d;
    }
    out += kEndOfHeader;
    return out;
}
} // namespace Dbf

QByteArray dbfFile(Export& e, const std::optional<QByteArray>& existing, const QString& path)
{
    const Table& t = e.table;
    const QList<Dbf::Col> cols = Dbf::columnsOf(t);
    // The first byte of each record is the flag written as a space, plus each column's width. A
    // logical column and a number column give 1 + 1 + 20 = 22.
    int recordSize = 1;
    for (const Dbf::Col& c : cols)
        recordSize += c.width;
    const QByteArray fresh = Dbf::header(cols, 0, recordSize);
    // The records already in the table, whose header must match the one this export writes but
    // for its date and count.
    QByteArray kept;
    int count = 0;
    if (existing) {
        const QByteArray& f = *existing;
        // Compares byte 0, bytes 8 to 11 (header and record length) and every field descriptor,
        // but skips the date and the count. A file last written on another day can therefore still
        // be merged.
        const bool sameHeader =
            f.size() >= fresh.size() && f.at(0) == fresh.at(0) && f.mid(8, 4) == fresh.mid(8, 4)
            && f.mid(Dbf::kHeaderSize, fresh.size() - Dbf::kHeaderSize) == fresh.mid(Dbf::kHeaderSize);
        if (!sameHeader)
            cannotMerge(path, QStringLiteral("its fields are not the columns exported"));
        count = int(qFromLittleEndian<quint32>(f.constData() + 4));
        // Takes exactly the number of records the old header declares and drops the old
        // end-of-file byte. The header rebuilt below carries the old count plus the new one.
        kept = f.mid(fresh.size(), qsizetype(count) * recordSize);
        if (kept.size() != qsizetype(count) * recordSize)
            cannotMerge(path, QStringLiteral("it holds fewer records than its header says"));
    }
    QByteArray records;
    e.eachRecord([&] {
        QByteArray r(1, ' ');
        for (int i = 0; i < cols.size(); ++i) {
            const Dbf::Col& c = cols.at(i);
            TField* f = t.fields.at(i);
            QByteArray v;
            if (!e.blank(f)) {
                if (c.type == 'L')
                    v = f->AsBoolean() ? "T" : "F";
                else if (c.type == 'D')
                    v = f->AsDateTime().date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                else if (c.type == 'N')
                    v = QByteArray::number(f->AsFloat(), 'f', c.decimals).rightJustified(c.width, ' ', true);
                else
                    v = f->AsString().toLatin1();
            }
            r += c.type == 'N' ? v.rightJustified(c.width, ' ') : v.leftJustified(c.width, ' ', true);
        }
        records += r;
        ++count;
    });
    return Dbf::header(cols, count, recordSize) + kept + records + Dbf::kEndOfFile;
}

// Columns padded to the widest of their name and values; numbers to the right. Rows added to an
// existing file are padded the same way, so they line up with a file this export wrote.
Parts fixedTextFile(Export& e)
{
    const Table& t = e.table;
    // All rows are gathered first because each column's width depends on every cell. Line breaks
    // inside cells become spaces so each record stays on one line.
    QList<QStringList> rows;
    e.eachRecord([&] {
        QStringList cells;
        for (TField* f : t.fields)
            cells
                << e.cell(f).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        rows << cells;
    });
    QList<int> widths;
    for (int c = 0; c < t.fields.size(); ++c) {
        // Width is the longest of the title, when shown, and the cells. A title "Qty" with values
        // 5 and 120 gives width 3, and 5 is written as "  5". Titles are always left-aligned.
        int w = e.options.titleRow ? int(t.names.at(c).size()) : 0;
        for (const QStringList& r : rows)
            w = qMax(w, int(r.at(c).size()));
        widths << w;
    }
    auto line = [&](const QStringList& cells, bool head) -> QString {
        QStringList padded;
        for (int c = 0; c < cells.size(); ++c)
            padded << (!head && isNumber(t.fields.at(c)->DataType()) ? cells.at(c).rightJustified(widths.at(c))
                                                                     : cells.at(c).leftJustified(widths.at(c)));
        return padded.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
    };
    Parts p;
    if (e.options.titleRow)
        p.head = line(t.names, true).toUtf8();
    QString out;
    for (const QStringList& r : rows)
        out += line(r, false);
    p.rows = out.toUtf8();
    return p;
}

QString htmlText(const QString& s)
{
    return s.toHtmlEscaped();
}

Parts htmlFile(Export& e)
{
    const Table& t = e.table;
    Parts p;
    // The caption becomes the page title. The closing tags are the tail, so a merge puts the new
    // rows before </table>.
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta "
                                  "charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n<table border=\"1\">\n")
                       .arg(htmlText(e.caption()));
    if (e.options.titleRow) {
        head += QStringLiteral("<tr>");
        for (const QString& n : t.names)
            head += QStringLiteral("<th>") + htmlText(n) + QStringLiteral("</th>");
        head += QStringLiteral("</tr>\n");
    }
    p.head = head.toUtf8();
    QString out;
    e.eachRecord([&] {
        out += QStringLiteral("<tr>");
        for (TField* f : t.fields) {
            QString td = QStringLiteral("<td");
            if (isNumber(f->DataType()))
                td += QStringLiteral(" align=\"right\"");
            if (const std::optional<TColor> back = e.background(f))
                td += QStringLiteral(" bgcolor=\"%1\"").arg(colourOf(*back).name());
            out += td + QLatin1Char('>') + htmlText(e.cell(f)) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    });
    p.rows = out.toUtf8();
    p.tail = "</table>\n</body>\n</html>\n";
    return p;
}

// XML text: markup characters escaped, control characters XML cannot hold dropped.
QString xmlText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        // Tab, LF and CR are kept. Every other character below 32 is dropped.
        if (c.unicode() < 32 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += QString(c).toHtmlEscaped();
    }
    return out;
}

Parts xmlFile(Export& e)
{
    const Table& t = e.table;
    QString head =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"%1\">\n").arg(xmlText(e.caption()));
    head += QStringLiteral("  <fields>\n");
    for (int c = 0; c < t.fields.size(); ++c)
        head += QStringLiteral("    <field name=\"%1\" label=\"%2\"/>\n")
                    .arg(xmlText(t.fields.at(c)->FieldName()), xmlText(t.names.at(c)));
    head += QStringLiteral("  </fields>\n");
    QString out;
    e.eachRecord([&] {
        out += QStringLiteral("  <record>\n");
        for (TField* f : t.fields) {
            // A null is written as an element with null="true", while a zero left empty is an
            // empty value element, so the two stay apart.
            if (f->IsNull())
                out += QStringLiteral("    <value name=\"%1\" null=\"true\"/>\n").arg(xmlText(f->FieldName()));
            else
                out += QStringLiteral("    <value name=\"%1\">%2</value>\n")
                           .arg(xmlText(f->FieldName()), xmlText(e.cell(f)));
        }
        out += QStringLiteral("  </record>\n");
    });
    return Parts{head.toUtf8(), out.toUtf8(), "</table>\n"};
}

QString plainNumber(TField* f)
{
    // Used by SYLK and DIF: it ignores masks and the comma decimal, so 1234.5 stays 1234.5.
    return QString::number(f->AsFloat(), 'g', 15);
}

// SYLK: one C record a cell; a string in quotes with ";" doubled. Rows added to an existing file
// go below its last row.
QByteArray sylkFile(Export& e, const std::optional<QByteArray>& existing, const QString& path)
{
    const Table& t = e.table;
    int row = 0;
    QByteArray kept;
    if (existing) {
        kept = existing->trimmed();
        // The file must start with an ID record and end with the E record. Removing the E leaves
        // its preceding line break, so new records start on a line of their own.
        if (!kept.startsWith("ID;") || !kept.endsWith("\nE"))
            cannotMerge(path, QStringLiteral("it is not a SYLK file"));
        kept.chop(1);
        // The highest Y of any C or F record is the last row used. row is zero-based and written
        // as row + 1, so a last Y5 makes the next row Y6.
        static const QRegularExpression rowNumber(QStringLiteral("^[CF];(?:[^;\\r\\n]*;)*?Y(\\d+)"),
                                                  QRegularExpression::MultilineOption);
        for (auto it = rowNumber.globalMatch(QString::fromLatin1(kept)); it.hasNext();)
            row = qMax(row, it.next().captured(1).toInt());
    }
    // Only a new file gets the ID record.
    QString out = existing ? QString() : QStringLiteral("ID;PTessary\r\n");
    auto label = [&](int col, const QString& v) {
        QString s = v;
        s.replace(QLatin1Char(';'), QStringLiteral(";;"))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += QStringLiteral("C;Y%1;X%2;K\"%3\"\r\n").arg(row + 1).arg(col + 1).arg(s);
    };
    if (e.options.titleRow && !existing) {
        for (int c = 0; c < t.names.size(); ++c)
            label(c, t.names.at(c));
        ++row;
    }
    e.eachRecord([&] {
        for (int c = 0; c < t.fields.size(); ++c) {
            TField* f = t.fields.at(c);
            const QString v = e.cell(f);
            // Nulls, zeros left empty and empty text write no record at all.
            if (v.isEmpty())
                continue;
            if (isNumber(f->DataType()))
                out += QStringLiteral("C;Y%1;X%2;K%3\r\n").arg(row + 1).arg(c + 1).arg(plainNumber(f));
            else
                label(c, v);
        }
        ++row;
    });
    out += QStringLiteral("E\r\n");
    return kept + out.toLatin1();
}

// DIF: a header of TABLE, VECTORS, TUPLES and DATA, then rows of numeric (0) and string (1) values.
// Rows added to an existing file go before its end, and its count of rows grows by theirs.
QByteArray difFile(Export& e, const std::optional<QByteArray>& existing, const QString& path)
{
    const Table& t = e.table;
    QString body;
    int rows = 0;
    auto string = [&](const QString& v) {
        QString s = v;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        body += QStringLiteral("1,0\r\n\"%1\"\r\n").arg(s);
    };
    if (e.options.titleRow && !existing) {
        // Every row starts with the -1,0 BOT pair. Numbers follow as 0,value with V, and strings
        // as 1,0 with the quoted text.
        body += QStringLiteral("-1,0\r\nBOT\r\n");
        for (const QString& n : t.names)
            string(n);
        ++rows;
    }
    e.eachRecord([&] {
        body += QStringLiteral("-1,0\r\nBOT\r\n");
        for (TField* f : t.fields) {
            const QString v = e.cell(f);
            // An empty cell is still written as an empty string, so each row keeps its full column
            // count.
            if (v.isEmpty())
                body += QStringLiteral("1,0\r\n\"\"\r\n");
            else if (isNumber(f->DataType()))
                body += QStringLiteral("0,%1\r\nV\r\n").arg(plainNumber(f));
            else
                string(v);
        }
        ++rows;
    });
    const QString end = QStringLiteral("-1,0\r\nEOD\r\n");
    if (existing) {
        // The header must show TABLE, VECTORS with the column count and TUPLES with the row count.
        // The column count must equal the export's.
        static const QRegularExpression header(
            QStringLiteral("^TABLE\\r?\\n0,1\\r?\\n\"[^\"]*\"\\r?\\nVECTORS\\r?\\n0,(\\d+)\\r?\\n\"[^\"]*\"\\r?"
                           "\\nTUPLES\\r?\\n0,(\\d+)\\r?\\n"));
        QString kept = QString::fromLatin1(existing->trimmed());
        const QRegularExpressionMatch m = header.match(kept);
        if (!m.hasMatch() || !kept.endsWith(end.trimmed()))
            cannotMerge(path, QStringLiteral("it is not a DIF file"));
        if (m.captured(1).toInt() != t.fields.size())
            cannotMerge(path,
                        QStringLiteral("it has %1 columns, the export %2").arg(m.captured(1)).arg(t.fields.size()));
        kept.chop(end.trimmed().size());
        // The chop is at the end, so the match offsets taken before it still hold. The TUPLES
        // count is replaced by old plus new: 10 rows with 4 added become 14.
        kept.replace(m.capturedStart(2), m.capturedLength(2), QString::number(m.captured(2).toInt() + rows));
        return (kept + body + end).toLatin1();
    }
    // A new file declares its columns and rows, the title row counted, before the DATA section.
    QString out = QStringLiteral("TABLE\r\n0,1\r\n\"Tessary\"\r\nVECTORS\r\n0,%1\r\n\"\"\r\nTUPLES\r\n0,%"
                                 "2\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n")
                      .arg(t.fields.size())
                      .arg(rows);
    return (out + body + end).toLatin1();
}

void xlsxFile(Export& e, const QString& path)
{
    // QFileInfo gives size 0 for a missing file, so merging into a missing or empty file simply
    // writes a new one.
    if (e.options.merge && QFileInfo(path).size() > 0)
        cannotMerge(path, QStringLiteral("a spreadsheet cannot be added to; choose a new file"));
    const Table& t = e.table;
    const QString part = path + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(part);
    QString missing;
    const XlsxWriter* xlsx = xlsxWriter(&missing);
    if (!xlsx)
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, missing));
    lxw_workbook* book = xlsx->workbookNew(name.constData());
    if (!book)
        throw EDatabaseError(QStringLiteral("Cannot write %1").arg(path));
    lxw_worksheet* sheet = xlsx->addWorksheet(book, nullptr);
    // One format a background colour and kind of date, made when a cell first needs it.
    QHash<std::pair<qint64, int>, lxw_format*> formats;
    // Formats are cached by pair of colour value, or -1 for none, and date kind. Each distinct
    // pair is created once in the workbook. A cell needing neither gets no format.
    auto formatOf = [&](const TField* f, DateKind date) -> lxw_format* {
        const std::optional<TColor> back = e.background(f);
        if (!back && date == DateKind::None)
            return nullptr;
        lxw_format*& format = formats[{back ? qint64(back->value) : -1, int(date)}];
        if (!format) {
            format = xlsx->addFormat(book);
            if (back) {
                xlsx->setPattern(format, LXW_PATTERN_SOLID);
                // Masking with 0xFFFFFF keeps only the red, green and blue bytes.
                xlsx->setBgColor(format, lxw_color_t(colourOf(*back).rgb() & 0xFFFFFF));
            }
            if (date != DateKind::None)
                xlsx->setNumFormat(format, date == DateKind::Date   ? "dd/mm/yyyy"
                                           : date == DateKind::Time ? "hh:mm:ss"
                                                                    : "dd/mm/yyyy hh:mm:ss");
        }
        return format;
    };
    int row = 0;
    try {
        if (e.options.titleRow) {
            for (int c = 0; c < t.names.size(); ++c)
                xlsx->writeString(sheet, 0, lxw_col_t(c), t.names.at(c).toUtf8().constData(), nullptr);
            ++row;
        }
        e.eachRecord([&] {
            for (int c = 0; c < t.fields.size(); ++c) {
                TField* f = t.fields.at(c);
                // Blank cells skip the date conversion. A blank cell is still written when it has
                // a format, so its colour shows.
                const std::optional<double> date =
                    e.blank(f) || dateKindOf(f) == DateKind::None ? std::nullopt : spreadsheetDate(f);
                lxw_format* format = formatOf(f, date ? dateKindOf(f) : DateKind::None);
                if (e.blank(f)) {
                    if (format)
                        xlsx->writeBlank(sheet, lxw_row_t(row), lxw_col_t(c), format);
                } else if (date) {
                    xlsx->writeNumber(sheet, lxw_row_t(row), lxw_col_t(c), *date, format);
                } else if (isNumber(f->DataType())) {
                    xlsx->writeNumber(sheet, lxw_row_t(row), lxw_col_t(c), f->AsFloat(), format);
                } else {
                    xlsx->writeString(sheet, lxw_row_t(row), lxw_col_t(c), e.text(f).toUtf8().constData(), format);
                }
            }
            ++row;
        });
    } catch (...) {
        // The workbook is closed and the part file deleted, so a failed export leaves the old
        // target untouched.
        xlsx->close(book);
        QFile::remove(part);
        throw;
    }
    QString closeFailure;
    if (!closeWorkbook(*xlsx, book, &closeFailure)) {
        // A close failure also deletes the part file before reporting, so the target stays as it
        // was.
        QFile::remove(part);
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, closeFailure));
    }
    // Synced and renamed over the old file in one step: no moment without either file.
    QString reason;
    if (!replaceWithFile(part, path, &reason))
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void checkOpen(TDataSet* dataSet)
{
    // A missing or closed dataset stops the export before any file or text is produced.
    if (!dataSet || !dataSet->Active())
        throw EDatabaseError(QStringLiteral("There is no result to export"));
}

} // namespace

QString clipboardText(TDataSet* dataSet, const Options& options)
{
    checkOpen(dataSet);
    Export e(dataSet, options);
    // Tabs and line breaks inside names and cells become spaces, so pasted columns and rows stay
    // aligned. This path ignores merging and colouring.
    auto flat = [](QString s) {
        return s.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    QString out;
    if (options.titleRow) {
        QStringList line;
        for (const QString& n : e.table.names)
            line << flat(n);
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    e.eachRecord([&] {
        QStringList line;
        for (TField* f : e.table.fields)
            line << flat(e.cell(f));
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    });
    return out;
}

void write(TDataSet* dataSet, Format format, const QString& path, const Options& options)
{
    checkOpen(dataSet);
    // MDB is refused before anything is read, and the spreadsheet writer handles its own merge
    // refusal.
    if (format == Format::Mdb)
        throw EDatabaseError(QStringLiteral("A exportação para MDB não está disponível nesta versão."));
    Export e(dataSet, options);
    if (format == Format::Xls) {
        xlsxFile(e, path);
        return;
    }
    // Every other format reads the merge target first and builds the whole file in memory. save
    // runs only after that, so a failure partway leaves the existing file as it was.
    const std::optional<QByteArray> existing = mergeTarget(options, path);
    QByteArray bytes;
    switch (format) {
    case Format::Txt:
        bytes = joined(textFile(e), existing, path);
        break;
    case Format::FixedTxt:
        bytes = joined(fixedTextFile(e), existing, path);
        break;
    case Format::Html:
        bytes = joined(htmlFile(e), existing, path);
        break;
    case Format::Xml:
        bytes = joined(xmlFile(e), existing, path);
        break;
    case Format::Sql:
        bytes = joined(sqlFile(e), existing, path);
        break;
    // Both RTF and Doc are written as the same RTF text.
    case Format::Rtf:
    case Format::Doc:
        bytes = joined(rtfFile(e), existing, path);
        break;
    case Format::Sylk:
        bytes = sylkFile(e, existing, path);
        break;
    case Format::Dif:
        bytes = difFile(e, existing, path);
        break;
    case Format::Wks:
        bytes = wksFile(e, existing, path);
        break;
    case Format::Quattro:
        // Quattro uses the WKS writer with a different version number in its opening record.
        bytes = wksFile(e, existing, path, 0x5120);
        break;
    case Format::Dbf:
        bytes = dbfFile(e, existing, path);
        break;
    // Both were handled above. They are listed so every format has a case.
    case Format::Xls:
    case Format::Mdb:
        break;
    }
    save(path, bytes);
}

} // namespace GridExport
