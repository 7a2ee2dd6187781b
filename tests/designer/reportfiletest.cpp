/*
 * Tests the report file routines: GravaRelatorio writes a designer form to a device as a binary
 * resource stream, LeRelatorio reads such a stream into another form, and GravaRelatorioArquivo
 * writes to a path while managing a backup file. The fixture registers the report, band and label
 * classes and creates a fresh TFormForma for each test. Its write helper serializes that form into
 * an in-memory buffer, and resourceToText turns the bytes into the text form the assertions
 * search. The cases check which events and properties each ReportWriter stores and the state each
 * leaves the form in. They also cover header name truncation, failures on bad input, a read-only
 * device or a full disk, and which backup survives a save.
 */
#include "designer/formforma.h"
#include "document/reportfile.h"
#include "platform/base/classregistry.h"
#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "streamhelpers.h"
#include "platform/controls/label.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

#include "fulldisk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A control class that only some tests register.
class TUnregisteredThing : public TLabel
{
    Q_OBJECT

public:
    // Q_INVOKABLE exposes the constructor through the meta-object, so the class can be
    // instantiated knowing only its staticMetaObject, as reading a stream by class name requires.
    Q_INVOKABLE explicit TUnregisteredThing(TComponent* owner = nullptr) : TLabel(owner) {}
};

// The form's default content is used as it stands: tests look up RLReport1, RLBand1 and RLBand3
// without creating them.
class ReportFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are registered before the form is created, because the default content holds
        // a report, bands and labels, and reading a stream needs every streamed class registered
        // (see the unregistered-class test).
        RegisterClasses({&TRLReport::staticMetaObject, &TRLBand::staticMetaObject, &TLabel::staticMetaObject});
        // The form has no owner, so the unique_ptr alone frees it at the end of each test.
        form.reset(TFormForma::Create(nullptr));
    }

    // A new buffer is used for each call, so every call returns only the bytes of that one write.
    QByteArray write(ReportWriter writer)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        GravaRelatorio(*form, buffer, writer);
        return buffer.data();
    }

    static QString asText(const QByteArray& stream) { return resourceToText(stream); }

    // An ASSERT inside a void helper returns only from the helper; the calling test keeps running
    // after the failure is recorded.
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file yields an empty array, so content comparisons fail instead
        // of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TFormForma> form;
};

TEST_F(ReportFileTest, StreamNamesShowAndCloseButNeverTheDesignEvents)
{
    form->SetName(QStringLiteral("NovoRelatorio"));
    const QByteArray stream = write(ReportWriter::SaveToFile);
    // The size check comes before indexing, so a short stream fails here rather than reading past
    // its end.
    ASSERT_GT(stream.size(), 10);
    EXPECT_EQ(quint8(stream[0]), 0xFF);
    // The header stores the name uppercased and nul-terminated from offset 3: "NovoRelatorio" is
    // 13 letters, plus the nul, giving 14 bytes.
    EXPECT_EQ(stream.mid(3, 14), QByteArray("NOVORELATORIO\0", 14));
    const QString text = asText(stream);
    EXPECT_TRUE(text.contains(QStringLiteral("OnShow = FormShow"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("OnClose = FormClose")));
    // None of the design-time handlers may appear anywhere in the text, not just on the form.
    for (const char* absent : {"OnCreate", "OnKeyDown", "OnResize", "OnMouseDown"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("object RLReport1: TRLReport")));
    EXPECT_TRUE(text.contains(QStringLiteral("BandType = btHeader")));
    // The design events are bound again after the write.
    EXPECT_EQ(form->OnKeyDown().Name, QStringLiteral("FormKeyDown"));
    EXPECT_EQ(form->OnResize().Name, QStringLiteral("FormResize"));
    EXPECT_EQ(form->OnCreate().Name, QStringLiteral("FormCreate"));
}

TEST_F(ReportFileTest, StyleAndVisibilityStoredAndLeftPerWriter)
{
    struct Case {
        ReportWriter writer;
        const char* what;
        bool storesMdiChild;
        bool storesVisible;
        TCustomForm::TFormStyle styleAfter;
    };
    // Only the repository save stores fsMDIChild, only the save on close omits Visible, and only
    // the save on close leaves the form in fsNormal afterwards.
    const Case cases[] = {
        {ReportWriter::SaveToFile, "save command", false, true, TCustomForm::fsMDIChild},
        {ReportWriter::SaveOnClose, "save on close", false, false, TCustomForm::fsNormal},
        {ReportWriter::SaveToRepository, "repository save", true, true, TCustomForm::fsMDIChild},
    };
    for (const Case& c : cases) {
        // The style is reset on each pass because the save-on-close case leaves fsNormal, which
        // would otherwise carry into the next case.
        form->SetFormStyle(TCustomForm::fsMDIChild);
        const QString text = asText(write(c.writer));
        EXPECT_EQ(text.contains(QStringLiteral("FormStyle = fsMDIChild")), c.storesMdiChild) << c.what;
        EXPECT_EQ(text.contains(QStringLiteral("Visible = True")), c.storesVisible) << c.what;
        EXPECT_EQ(form->FormStyle(), c.styleAfter) << c.what;
        // Even when Visible is not stored, the form itself stays visible after every writer.
        EXPECT_TRUE(form->Visible()) << c.what;
    }
}

TEST_F(ReportFileTest, LongNamesAreCutInTheHeader)
{
    // A name of 71 characters; the header keeps only the first 63, uppercased and converted to
    // Latin-1.
    const QString name = QStringLiteral("R") + QString(70, QLatin1Char('x'));
    form->SetName(name);
    const QByteArray stream = write(ReportWriter::SaveToFile);
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadResourceHeader(buffer).name, name.left(63).toUpper().toLatin1());
}

TEST_F(ReportFileTest, WrittenReportReadsBackIntoAnotherForm)
{
    auto* label = new TLabel(form.get());
    label->SetName(QStringLiteral("Label1"));
    // The label goes on RLBand1 when the default content has it, otherwise directly on the form.
    label->SetParent(form->FindComponent(QStringLiteral("RLBand1"))
                         ? static_cast<TWinControl*>(form->FindComponent(QStringLiteral("RLBand1")))
                         : form.get());
    label->SetCaption(QStringLiteral("Título"));
    // Submitting an edit marks the form modified, so the later check proves that a successful
    // write clears the flag.
    form->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    const QByteArray stream = write(ReportWriter::SaveToFile);
    EXPECT_FALSE(form->Modificado());

    std::unique_ptr<TFormForma> other(TFormForma::Create(nullptr));
    // A component already in the target form must be gone after the read, showing that LeRelatorio
    // frees the old content before loading.
    auto* stray = new TLabel(other.get());
    stray->SetName(QStringLiteral("Stray"));
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    LeRelatorio(*other, in);
    EXPECT_EQ(other->FindComponent(QStringLiteral("Stray")), nullptr) << "the old content is freed first";
    auto* read = qobject_cast<TLabel*>(other->FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Caption(), QStringLiteral("Título"));
    // RLBand3 comes from the default content, so this checks that the original bands also survive
    // the round trip with their band type.
    auto* band = qobject_cast<TRLBand*>(other->FindComponent(QStringLiteral("RLBand3")));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->BandType(), RL::btFooter);
    // The OnShow binding is stored by handler name and is bound again by that name on read.
    EXPECT_EQ(other->OnShow().Name, QStringLiteral("FormShow"));
}

TEST_F(ReportFileTest, ReadingFailsOnAnUnregisteredClassAndNamesIt)
{
    // The class is registered only while writing, so the stream contains it, and unregistered
    // before reading, so the read must fail on it.
    RegisterClass(&TUnregisteredThing::staticMetaObject);
    auto* thing = new TUnregisteredThing(form.get());
    thing->SetName(QStringLiteral("Thing1"));
    thing->SetParent(form.get());
    const QByteArray stream = write(ReportWriter::SaveToFile);
    UnRegisterClass(&TUnregisteredThing::staticMetaObject);

    std::unique_ptr<TFormForma> other(TFormForma::Create(nullptr));
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    try {
        LeRelatorio(*other, in);
        // FAIL returns from the test, so reaching it means no exception was thrown at all.
        FAIL() << "an unregistered class was read";
    } catch (const EClassNotFound& e) {
        // The exception must name the missing class, which tells the user what is unknown.
        EXPECT_TRUE(e.message().contains(QStringLiteral("TUnregisteredThing"))) << e.message().toStdString();
    }
}

TEST_F(ReportFileTest, ReadingSomethingThatIsNoReportFails)
{
    // Three inputs that are not reports: an empty array, a short text and a five-byte sequence;
    // each must throw EStreamError.
    for (const QByteArray& junk : {QByteArray(), QByteArray("TPF0abc"), QByteArray("\xFF\x0B\x00X\x00", 5)}) {
        QBuffer in;
        in.setData(junk);
        in.open(QIODevice::ReadOnly);
        // The hex dump in the failure message shows which input did not throw.
        EXPECT_THROW(LeRelatorio(*form, in), EStreamError) << junk.toHex().toStdString();
    }
}

TEST_F(ReportFileTest, FailedWriteKeepsTheReportModified)
{
    form->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    // A buffer opened read-only makes the write fail partway through.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_ANY_THROW(GravaRelatorio(*form, readOnly, ReportWriter::SaveToFile));
    // After the failure the form is back in its design state: still modified, visible, MDI child
    // and with its design events bound.
    EXPECT_TRUE(form->Modificado()) << "the user must still be asked to save";
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->FormStyle(), TCustomForm::fsMDIChild);
    EXPECT_EQ(form->OnKeyDown().Name, QStringLiteral("FormKeyDown"));

    QTemporaryDir dir;
    // The folders on this path do not exist, so the file cannot be created and the save must
    // throw.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/r.qvx"));
    EXPECT_ANY_THROW(GravaRelatorioArquivo(*form, missingFolder, QStringLiteral(".bak"), ReportWriter::SaveToFile));
    EXPECT_TRUE(form->Modificado());
}

TEST_F(ReportFileTest, SaveOnAFullDiskKeepsReportAndBackupAndTheReportModified)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString path = disk.path(QStringLiteral("r.qvx"));
    writeFile(path, "old report");
    writeFile(disk.path(QStringLiteral("r.bak")), "older report");
    // The disk is filled only after both existing files are written, so only the new save runs out
    // of space.
    disk.fill();
    form->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    try {
        GravaRelatorioArquivo(*form, path, QStringLiteral(".bak"), ReportWriter::SaveToFile);
        ADD_FAILURE() << "saved";
    } catch (const EFilerError& e) {
        // The error names the target path and ends with the system's out-of-space text.
        EXPECT_TRUE(e.message().contains(path) && e.message().endsWith(QStringLiteral("No space left on device")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(form->Modificado());
    // Neither the report nor its backup is changed by the failed save.
    EXPECT_EQ(readFile(path), QByteArray("old report"));
    EXPECT_EQ(readFile(disk.path(QStringLiteral("r.bak"))), QByteArray("older report"));
    // Only the two original files remain, so the failed save left no partial or temporary file
    // behind.
    EXPECT_EQ(disk.files(), (QStringList{QStringLiteral("r.bak"), QStringLiteral("r.qvx")}));

    // Once space is freed, the same save succeeds, clears the modified flag and moves the previous
    // report into the backup.
    disk.makeRoom();
    GravaRelatorioArquivo(*form, path, QStringLiteral(".bak"), ReportWriter::SaveToFile);
    EXPECT_FALSE(form->Modificado());
    EXPECT_EQ(readFile(disk.path(QStringLiteral("r.bak"))), QByteArray("old report"));
}

TEST_F(ReportFileTest, BackupRule)
{
    struct Case {
        const char* file;
        const char* backupExtension;
        const char* oldBackup;              // a backup left by an earlier save, or nullptr
        const char* expectedBackup;         // nullptr: no backup
        const char* othersBackup = nullptr; // the backup of another report, which stays
    };
    // A .qvx report in any letter case gets one backup named after the report, with the
    // extension's case as given, and a backup in another case is replaced. .rqz and .txt files get
    // none, and a backup of a different report is kept.
    const Case cases[] = {
        {"r.qvx", ".bak", nullptr, "r.bak"},
        {"r.QVX", ".BAK", nullptr, "r.BAK"},
        {"r.Qvx", ".bak", "r.BAK", "r.bak"},
        {"r.qvx", ".BAK", "r.bak", "r.BAK"},
        {"m.rqz", ".bak", nullptr, nullptr},
        {"r.txt", ".bak", nullptr, nullptr},
        {"caso.qvx", ".bak", nullptr, "caso.bak", "CASO.bak"},
        {"caso.qvx", ".BAK", "caso.bak", "caso.BAK", "Caso.BAK"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        writeFile(path, "old report");
        if (c.oldBackup)
            writeFile(dir.filePath(QString::fromLatin1(c.oldBackup)), "older report");
        if (c.othersBackup)
            writeFile(dir.filePath(QString::fromLatin1(c.othersBackup)), "another report");
        GravaRelatorioArquivo(*form, path, QString::fromLatin1(c.backupExtension), ReportWriter::SaveToFile);
        // The saved file starts with the same first byte that the stream test checks.
        EXPECT_EQ(quint8(readFile(path).at(0)), 0xFF) << c.file;
        // QDir name filters ignore case by default, so "*.bak" also lists files ending in ".BAK".
        QStringList backups = QDir(dir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files);
        // Drops the report itself in case the filter matched it.
        backups.removeAll(QString::fromLatin1(c.file));
        if (c.othersBackup) {
            EXPECT_EQ(readFile(dir.filePath(QString::fromLatin1(c.othersBackup))), QByteArray("another report"))
                << c.file << ": another report's backup is left alone";
            backups.removeAll(QString::fromLatin1(c.othersBackup));
        }
        // Cases with no expected backup must leave no .bak file of their own at all.
        if (!c.expectedBackup) {
            EXPECT_TRUE(backups.isEmpty()) << c.file;
            continue;
        }
        EXPECT_EQ(backups, QStringList{QString::fromLatin1(c.expectedBackup)}) << c.file << ": one backup per report";
        // The backup holds what the report file contained before this save.
        EXPECT_EQ(readFile(dir.filePath(QString::fromLatin1(c.expectedBackup))), QByteArray("old report")) << c.file;
    }
    // Saving a new file leaves no backup.
    QTemporaryDir dir;
    // The target does not exist yet, so there is nothing to back up.
    GravaRelatorioArquivo(*form, dir.filePath(QStringLiteral("n.qvx")), QStringLiteral(".bak"),
                          ReportWriter::SaveToFile);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("n.qvx")});
}

} // namespace

#include "reportfiletest.moc"
