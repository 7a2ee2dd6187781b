// Feeds arbitrary bytes to the CSV component as the file to import into a client dataset of four
// fields (integer, text, float, date). Every input must end in records or a component-model
// exception; anything else is a finding. The first byte picks the settings (delimiter, separator,
// silent import). Records that import are exported and imported again: the integer and text
// columns must come back as they were.

#include "components/vxcsv.h"
#include "platform/base/errors.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TClientDataSet> table()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs()->Add(QStringLiteral("CODE"), Db::ftInteger);
    ds->FieldDefs()->Add(QStringLiteral("NAME"), Db::ftString, 40);
    ds->FieldDefs()->Add(QStringLiteral("PRICE"), Db::ftFloat);
    ds->FieldDefs()->Add(QStringLiteral("BORN"), Db::ftDate);
    ds->CreateDataSet();
    return ds;
}

QStringList columns(TDataSet* ds)
{
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("CODE"))->AsString()
            << ds->FieldByName(QStringLiteral("NAME"))->AsString();
    return out;
}

void configure(TVxCSV& csv, TDataSet* ds, const QString& file, uint8_t settings)
{
    static const char* const separators[] = {",", ";", "\t", "\""};
    csv.SetDataset(ds);
    csv.setProperty("CSVFile", file);
    csv.setProperty("AutoOpen", false);
    csv.setProperty("UseDelimiter", (settings & 1) == 0);
    csv.setProperty("SilentExport", (settings & 2) != 0);
    csv.SetSeprator(QString::fromLatin1(separators[(settings >> 2) & 3]));
    csv.setProperty("CSVMap", QStringLiteral("$CODE%1$NAME%1$PRICE%1$BORN").arg(csv.Seprator()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // In memory where there is such a folder: every write is synced, which costs a disk dearly.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tessary-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tessary-fuzz-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) != qint64(size - 1))
            std::abort();
    }
    auto imported = table();
    TVxCSV reader;
    configure(reader, imported.get(), in, data[0]);
    try {
        reader.CSVToDataset();
    } catch (const EComponentModelError&) {
        return 0;
    }
    // Without a delimiter a text holding the separator or a line break cannot be written back.
    TVxCSV writer;
    configure(writer, imported.get(), out, data[0] & ~2);
    writer.setProperty("EmptyTable", true);
    try {
        writer.DatasetToCSV();
    } catch (const EComponentModelError&) {
        if (data[0] & 1)
            return 0;
        std::fprintf(stderr, "records that imported cannot be exported\n");
        std::abort();
    }
    auto again = table();
    TVxCSV rereader;
    configure(rereader, again.get(), out, data[0] & ~2);
    try {
        rereader.CSVToDataset();
    } catch (const EComponentModelError& e) {
        std::fprintf(stderr, "an export does not import: %s\n", e.what());
        std::abort();
    }
    if (columns(again.get()) != columns(imported.get())) {
        std::fprintf(stderr, "export and import changed the records:\n%s\n%s\n",
                     qPrintable(columns(imported.get()).join(QLatin1Char('|'))),
                     qPrintable(columns(again.get()).join(QLatin1Char('|'))));
        std::abort();
    }
    return 0;
}
