#include "data/gridexport.h"

#include "platform/reportengine/xlsxlibrary.h"

#include "platform/base/wholefile.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/reportengine/xlsxlibrary.h"

#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>


namespace GridExport {

namespace {

struct Table {
    QList<TField*> fields;
    QStringList names;
};

Table columnsOf(TDataSet* ds)
{
    Table t;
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
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint || t == ftFloat ||
           t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle || t == ftLongWord ||
           t == ftShortint || t == ftByte;
}

bool isDateKind(Db::TFieldType t) { return t == Db::ftDate || t == Db::ftTime || t == Db::ftDateTime || t == Db::ftTimeStamp; }

QString text(TField* f)
{
    if (f->IsNull())
        return {};
    switch (f->DataType()) {
    case Db::ftBoolean: return f->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Db::ftDate: return f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case Db::ftTime: return f->AsDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case Db::ftDateTime:
    case Db::ftTimeStamp: {
        const QDateTime d = f->AsDateTime();
        return d.date().toString(QStringLiteral("dd/MM/yyyy")) +
               (d.time() == QTime(0, 0) ? QString() : d.time().toString(QStringLiteral(" HH:mm:ss")));
    }
    case Db::ftCurrency: return QStringLiteral("R$ ") + QString::number(f->AsFloat(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    case Db::ftFloat:
    case Db::ftBCD:
    case Db::ftFMTBcd:
    case Db::ftExtended:
    case Db::ftSingle: return QString::number(f->AsFloat(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case Db::ftBlob:
    case Db::ftGraphic:
    case Db::ftBytes:
    case Db::ftVarBytes: return QStringLiteral("(BLOB)");
    default: return f->AsString();
    }
}

// The text of a cell, a zero number left empty when asked.
QString cellText(TField* f, bool blankIfZero)
{
    if (blankIfZero && !f->IsNull() && isNumber(f->DataType()) && f->AsFloat() == 0)
        return {};
    return text(f);
}

// Walks the records from the first, putting the dataset back on its record afterwards.
template <class F> void eachRecord(TDataSet* ds, F&& f)
{
    const int at = ds->RecNo();
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next())
            f();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    if (at > 0)
        ds->SetRecNo(at);
    ds->EnableControls();
}

void save(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!writeWholeFile(path, bytes, &error))
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, error));
}

QByteArray textFile(TDataSet* ds, bool title, bool blankIfZero)
{
    const Table t = columnsOf(ds);
    auto quoted = [](const QString& s) -> QString { return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QString out;
    if (title) {
        QStringList line;
        for (const QString& n : t.names)
            line << quoted(n);
        out += line.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    eachRecord(ds, [&] {
        QStringList line;
        for (TField* f : t.fields) {
            const bool string = !isNumber(f->DataType()) && !isDateKind(f->DataType()) && f->DataType() != Db::ftBoolean;
            line << (string && !f->IsNull() ? quoted(text(f)) : cellText(f, blankIfZero));
        }
        out += line.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    });
    return out.toUtf8();
}

QByteArray sqlFile(TDataSet* ds, const QString& tableName)
{
    const Table t = columnsOf(ds);
    auto name = [](const QString& s) -> QString { return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QStringList columns;
    for (const QString& n : t.names)
        columns << name(n);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(name(tableName), columns.join(QStringLiteral(", ")));
    QString out;
    eachRecord(ds, [&] {
        QStringList values;
        for (TField* f : t.fields) {
            if (f->IsNull())
                values << QStringLiteral("NULL");
            else if (isNumber(f->DataType()))
                values << QString::number(f->AsFloat(), 'g', 15);
            else if (f->DataType() == Db::ftDate)
                values << QLatin1Char('\'') + f->AsDateTime().date().toString(Qt::ISODate) + QLatin1Char('\'');
            else if (isDateKind(f->DataType()))
                values << QLatin1Char('\'') + f->AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
            else if (f->DataType() == Db::ftBoolean)
                values << (f->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
            else
                values << QLatin1Char('\'') + f->AsString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
        out += head + values.join(QStringLiteral(", ")) + QStringLiteral(");\r\n");
    });
    out += QStringLiteral("COMMIT;\r\n");
    return out.toUtf8();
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

QByteArray rtfFile(TDataSet* ds, bool title)
{
    const Table t = columnsOf(ds);
    const int width = t.fields.isEmpty() ? 0 : 9000 / int(t.fields.size());
    QString rowHead = QStringLiteral("\\trowd\\trgaph60");
    for (int i = 0; i < t.fields.size(); ++i)
        rowHead += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg((i + 1) * width);
    QString out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs18\n");
    auto row = [&](const QStringList& cells, bool bold) {
        out += rowHead;
        for (const QString& c : cells)
            out += QStringLiteral("\\pard\\intbl") + (bold ? QStringLiteral("\\b ") : QStringLiteral(" ")) + rtfText(c) +
                   (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell");
        out += QStringLiteral("\\row\n");
    };
    if (title)
        row(t.names, true);
    eachRecord(ds, [&] {
        QStringList cells;
        for (TField* f : t.fields)
            cells << text(f);
        row(cells, false);
    });
    out += QStringLiteral("\\pard}\n");
    return out.toLatin1();
}

// Lotus 1-2-3 worksheet records: type, length, data, all little-endian. Quattro's WQ1 holds the
// same records under its own version in the opening record.
QByteArray wksFile(TDataSet* ds, bool title, quint16 version = 0x0404)
{
    const Table t = columnsOf(ds);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    auto record = [&](quint16 type, const QByteArray& data) {
        s << type << quint16(data.size());
        s.writeRawData(data.constData(), int(data.size()));
    };
    auto cell = [&](int col, int row) {
        QByteArray d;
        QDataStream c(&d, QIODevice::WriteOnly);
        c.setByteOrder(QDataStream::LittleEndian);
        c << quint8(0xFF) << quint16(col) << quint16(row);
        return d;
    };
    QByteArray bof;
    bof.append(char(version & 0xFF)).append(char(version >> 8));
    record(0x0000, bof);
    int row = 0;
    auto label = [&](int col, const QString& v) {
        QByteArray d = cell(col, row);
        d.append('\'');
        d.append(v.left(239).toLatin1());
        d.append('\0');
        record(0x000F, d);
    };
    if (title) {
        for (int c = 0; c < t.names.size(); ++c)
            label(c, t.names.at(c));
        ++row;
    }
    eachRecord(ds, [&] {
        if (row > 8191)
            throw EDatabaseError(QStringLiteral("A WKS worksheet holds at most 8192 rows"));
        for (int c = 0; c < t.fields.size(); ++c) {
            TField* f = t.fields.at(c);
            if (f->IsNull())
                continue;
            if (isNumber(f->DataType())) {
                QByteArray d = cell(c, row);
                QDataStream v(&d, QIODevice::Append);
                v.setByteOrder(QDataStream::LittleEndian);
                v.setFloatingPointPrecision(QDataStream::DoublePrecision);
                v << f->AsFloat();
                record(0x000E, d);
            } else {
                label(c, text(f));
            }
        }
        ++row;
    });
    record(0x0001, {});
    return out;
}

// dBase III: a header, one descriptor per field, then fixed-width records.
QByteArray dbfFile(TDataSet* ds)
{
    const Table t = columnsOf(ds);
    struct Col {
        QByteArray name;
        char type;
        int width;
        int decimals;
    };
    QList<Col> cols;
    QStringList used;
    for (TField* f : t.fields) {
        QString n = f->FieldName().toUpper().left(10);
        n.replace(QRegularExpression(QStringLiteral("[^A-Z0-9_]")), QStringLiteral("_"));
        for (int k = 1; used.contains(n); ++k)
            n = n.left(10 - QString::number(k).size()) + QString::number(k);
        used << n;
        const Db::TFieldType type = f->DataType();
        if (type == Db::ftBoolean)
            cols << Col{n.toLatin1(), 'L', 1, 0};
        else if (type == Db::ftDate || type == Db::ftDateTime || type == Db::ftTimeStamp)
            cols << Col{n.toLatin1(), 'D', 8, 0};
        else if (isNumber(type))
            cols << Col{n.toLatin1(), 'N', 20, (type == Db::ftFloat || type == Db::ftCurrency || type == Db::ftBCD) ? 4 : 0};
        else
            cols << Col{n.toLatin1(), 'C', qBound(1, f->Size() > 0 ? f->Size() : 254, 254), 0};
    }
    int recordSize = 1;
    for (const Col& c : cols)
        recordSize += c.width;
    QByteArray records;
    int count = 0;
    eachRecord(ds, [&] {
        QByteArray r(1, ' ');
        for (int i = 0; i < cols.size(); ++i) {
            const Col& c = cols.at(i);
            TField* f = t.fields.at(i);
            QByteArray v;
            if (!f->IsNull()) {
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
    QByteArray out(32, '\0');
    const QDate today = QDate::currentDate();
    out[0] = 0x03;
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint32>(quint32(count), out.data() + 4);
    qToLittleEndian<quint16>(quint16(32 + 32 * cols.size() + 1), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    for (const Col& c : cols) {
        QByteArray d(32, '\0');
        std::copy(c.name.begin(), c.name.end(), d.begin());
        d[11] = c.type;
        d[16] = char(c.width);
        d[17] = char(c.decimals);
        out += d;
    }
    out += char(0x0D);
    out += records;
    out += char(0x1A);
    return out;
}

// Columns padded to the widest of their name and values; numbers to the right.
QByteArray fixedTextFile(TDataSet* ds, bool title, bool blankIfZero)
{
    const Table t = columnsOf(ds);
    QList<QStringList> rows;
    eachRecord(ds, [&] {
        QStringList cells;
        for (TField* f : t.fields)
            cells << cellText(f, blankIfZero).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        rows << cells;
    });
    QList<int> widths;
    for (int c = 0; c < t.fields.size(); ++c) {
        int w = title ? int(t.names.at(c).size()) : 0;
        for (const QStringList& r : rows)
            w = qMax(w, int(r.at(c).size()));
        widths << w;
    }
    QString out;
    auto line = [&](const QStringList& cells, bool head) {
        QStringList padded;
        for (int c = 0; c < cells.size(); ++c)
            padded << (!head && isNumber(t.fields.at(c)->DataType()) ? cells.at(c).rightJustified(widths.at(c))
                                                                     : cells.at(c).leftJustified(widths.at(c)));
        out += padded.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
    };
    if (title)
        line(t.names, true);
    for (const QStringList& r : rows)
        line(r, false);
    return out.toUtf8();
}

QString htmlText(const QString& s) { return s.toHtmlEscaped(); }

QByteArray htmlFile(TDataSet* ds, bool title, bool blankIfZero, const QString& caption)
{
    const Table t = columnsOf(ds);
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n<table border=\"1\">\n")
                      .arg(htmlText(caption));
    if (title) {
        out += QStringLiteral("<tr>");
        for (const QString& n : t.names)
            out += QStringLiteral("<th>") + htmlText(n) + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n");
    }
    eachRecord(ds, [&] {
        out += QStringLiteral("<tr>");
        for (TField* f : t.fields)
            out += (isNumber(f->DataType()) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                   htmlText(cellText(f, blankIfZero)) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    });
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// XML text: markup characters escaped, control characters XML cannot hold dropped.
QString xmlText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c.unicode() < 32 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += QString(c).toHtmlEscaped();
    }
    return out;
}

QByteArray xmlFile(TDataSet* ds, bool blankIfZero, const QString& caption)
{
    const Table t = columnsOf(ds);
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"%1\">\n").arg(xmlText(caption));
    out += QStringLiteral("  <fields>\n");
    for (int c = 0; c < t.fields.size(); ++c)
        out += QStringLiteral("    <field name=\"%1\" label=\"%2\"/>\n").arg(xmlText(t.fields.at(c)->FieldName()), xmlText(t.names.at(c)));
    out += QStringLiteral("  </fields>\n");
    eachRecord(ds, [&] {
        out += QStringLiteral("  <record>\n");
        for (TField* f : t.fields) {
            if (f->IsNull())
                out += QStringLiteral("    <value name=\"%1\" null=\"true\"/>\n").arg(xmlText(f->FieldName()));
            else
                out += QStringLiteral("    <value name=\"%1\">%2</value>\n").arg(xmlText(f->FieldName()), xmlText(cellText(f, blankIfZero)));
        }
        out += QStringLiteral("  </record>\n");
    });
    out += QStringLiteral("</table>\n");
    return out.toUtf8();
}

QString plainNumber(TField* f) { return QString::number(f->AsFloat(), 'g', 15); }

// SYLK: one C record a cell; a string in quotes with ";" doubled.
QByteArray sylkFile(TDataSet* ds, bool title, bool blankIfZero)
{
    const Table t = columnsOf(ds);
    QString out = QStringLiteral("ID;PTessary\r\n");
    int row = 0;
    auto label = [&](int col, const QString& v) {
        QString s = v;
        s.replace(QLatin1Char(';'), QStringLiteral(";;")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += QStringLiteral("C;Y%1;X%2;K\"%3\"\r\n").arg(row + 1).arg(col + 1).arg(s);
    };
    if (title) {
        for (int c = 0; c < t.names.size(); ++c)
            label(c, t.names.at(c));
        ++row;
    }
    eachRecord(ds, [&] {
        for (int c = 0; c < t.fields.size(); ++c) {
            TField* f = t.fields.at(c);
            const QString v = cellText(f, blankIfZero);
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
    return out.toLatin1();
}

// DIF: a header of TABLE, VECTORS, TUPLES and DATA, then rows of numeric (0) and string (1) values.
QByteArray difFile(TDataSet* ds, bool title, bool blankIfZero)
{
    const Table t = columnsOf(ds);
    QString body;
    int rows = 0;
    auto string = [&](const QString& v) {
        QString s = v;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\"")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        body += QStringLiteral("1,0\r\n\"%1\"\r\n").arg(s);
    };
    if (title) {
        body += QStringLiteral("-1,0\r\nBOT\r\n");
        for (const QString& n : t.names)
            string(n);
        ++rows;
    }
    eachRecord(ds, [&] {
        body += QStringLiteral("-1,0\r\nBOT\r\n");
        for (TField* f : t.fields) {
            const QString v = cellText(f, blankIfZero);
            if (v.isEmpty())
                body += QStringLiteral("1,0\r\n\"\"\r\n");
            else if (isNumber(f->DataType()))
                body += QStringLiteral("0,%1\r\nV\r\n").arg(plainNumber(f));
            else
                string(v);
        }
        ++rows;
    });
    QString out = QStringLiteral("TABLE\r\n0,1\r\n\"Tessary\"\r\nVECTORS\r\n0,%1\r\n\"\"\r\nTUPLES\r\n0,%2\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n")
                      .arg(t.fields.size())
                      .arg(rows);
    out += body + QStringLiteral("-1,0\r\nEOD\r\n");
    return out.toLatin1();
}

void xlsxFile(TDataSet* ds, const QString& path, bool title)
{
    const Table t = columnsOf(ds);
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
    int row = 0;
    try {
        if (title) {
            for (int c = 0; c < t.names.size(); ++c)
                xlsx->writeString(sheet, 0, lxw_col_t(c), t.names.at(c).toUtf8().constData(), nullptr);
            ++row;
        }
        eachRecord(ds, [&] {
            for (int c = 0; c < t.fields.size(); ++c) {
                TField* f = t.fields.at(c);
                if (f->IsNull())
                    continue;
                if (isNumber(f->DataType()))
                    xlsx->writeNumber(sheet, lxw_row_t(row), lxw_col_t(c), f->AsFloat(), nullptr);
                else
                    xlsx->writeString(sheet, lxw_row_t(row), lxw_col_t(c), text(f).toUtf8().constData(), nullptr);
            }
            ++row;
        });
    } catch (...) {
        xlsx->close(book);
        QFile::remove(part);
        throw;
    }
    const lxw_error error = xlsx->close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(part);
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(xlsx->strerror(error))));
    }
    // Synced and renamed over the old file in one step: no moment without either file.
    QString reason;
    if (!replaceWithFile(part, path, &reason))
        throw EDatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

} // namespace

QString clipboardText(TDataSet* dataSet, bool titleRow, bool blankIfZero)
{
    if (!dataSet || !dataSet->Active())
        throw EDatabaseError(QStringLiteral("There is no result to export"));
    const Table t = columnsOf(dataSet);
    auto flat = [](QString s) { return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QString out;
    if (titleRow) {
        QStringList line;
        for (const QString& n : t.names)
            line << flat(n);
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    eachRecord(dataSet, [&] {
        QStringList line;
        for (TField* f : t.fields)
            line << flat(cellText(f, blankIfZero));
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    });
    return out;
}

void write(TDataSet* dataSet, Format format, const QString& path, bool titleRow, const QString& tableName, bool blankIfZero)
{
    if (!dataSet || !dataSet->Active())
        throw EDatabaseError(QStringLiteral("There is no result to export"));
    switch (format) {
    case Format::Txt: save(path, textFile(dataSet, titleRow, blankIfZero)); break;
    case Format::FixedTxt: save(path, fixedTextFile(dataSet, titleRow, blankIfZero)); break;
    case Format::Html: save(path, htmlFile(dataSet, titleRow, blankIfZero, tableName.isEmpty() ? QStringLiteral("Tessary") : tableName)); break;
    case Format::Xml: save(path, xmlFile(dataSet, blankIfZero, tableName.isEmpty() ? QStringLiteral("Tessary") : tableName)); break;
    case Format::Sylk: save(path, sylkFile(dataSet, titleRow, blankIfZero)); break;
    case Format::Dif: save(path, difFile(dataSet, titleRow, blankIfZero)); break;
    case Format::Sql: save(path, sqlFile(dataSet, tableName.isEmpty() ? QStringLiteral("Tessary") : tableName)); break;
    case Format::Rtf:
    case Format::Doc: save(path, rtfFile(dataSet, titleRow)); break;
    case Format::Wks: save(path, wksFile(dataSet, titleRow)); break;
    case Format::Quattro: save(path, wksFile(dataSet, titleRow, 0x5120)); break;
    case Format::Dbf: save(path, dbfFile(dataSet)); break;
    case Format::Xls: xlsxFile(dataSet, path, titleRow); break;
    case Format::Mdb:
        throw EDatabaseError(QStringLiteral("A exportação para MDB não está disponível nesta versão."));
    }
}

} // namespace GridExport
