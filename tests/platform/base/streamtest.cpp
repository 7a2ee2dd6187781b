// The binary component stream: byte-exact fixtures written from the format description, reading
// into an existing root, the defaults rule, references, events, names and the errors of bad input.

#include "streambytes.h"
#include "streamtestclasses.h"

#include "platform/base/classregistry.h"
#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/eventdispatch.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

using namespace sb;

namespace {

// Fixture for the stream tests: SetUp registers the test component classes before each TEST_F. The
// ResourceHeader tests use plain TEST because they never name a component class.
class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override { registerStreamTestClasses(); }
};

// Writes root and everything it holds as one stream into an in-memory buffer and returns the
// bytes, signature included. The tests compare this result byte for byte with fixtures built from
// the streambytes helpers.
QByteArray writeRoot(TComponent* root)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    writer.WriteRootComponent(root);
    return buffer.data();
}

// Reads a whole stream into the given, already constructed root. Any error leaves as an exception,
// so tests that expect failure call readError instead.
void readRoot(const QByteArray& data, TComponent* root)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    reader.ReadRootComponent(root);
}

// What a failed read reports; empty when the read succeeded.
template <class E = EComponentModelError> QString readError(const QByteArray& data, TComponent* root)
{
    // Only E is caught. An exception of another type propagates and fails the test, so
    // readError<EReadError> also checks the kind of error, not only its text.
    try {
        readRoot(data, root);
    } catch (const E& e) {
        return e.message();
    }
    return QString();
}

// The form used by the fixtures: nested controls, a collection, a set, a string list, a binary
// block, a 64-bit integer, an extended float, a nested font, a forward component reference and
// events bound to the form.
std::unique_ptr<TTestForm> makeForm()
{
    // Children are created in the order panel, grid, label, image, query. The stream order comes
    // from parents, not creation: the label is written inside Panel1, before Grid1, even though it
    // was created after the grid.
    auto form = std::make_unique<TTestForm>();
    form->SetName(QStringLiteral("Form1"));
    form->SetWidth(400);
    form->SetHeight(300);
    form->SetCaption(QStringLiteral("Report"));
    form->SetColor(Colors::clWhite);
    form->Font()->SetStyle(TFont::fsBold);
    // The handler's data is the form itself. Only handlers bound to the root are stored, as
    // EventsBoundElsewhereAreNotStored shows.
    form->SetOnShow(TMethod{form.get(), QStringLiteral("FormShow")});

    auto* panel = new TTestPanel(form.get());
    panel->SetName(QStringLiteral("Panel1"));
    panel->SetParent(form.get());
    panel->SetLeft(8);
    panel->SetTop(16);
    panel->SetCaption(QStringLiteral("Top"));

    auto* grid = new TTestGrid(form.get());
    grid->SetName(QStringLiteral("Grid1"));
    grid->SetParent(form.get());
    grid->SetTop(40);
    static_cast<TTestColumn*>(grid->Columns()->Add())->SetTitle(QStringLiteral("Code"));
    auto* column = static_cast<TTestColumn*>(grid->Columns()->Add());
    column->SetTitle(QStringLiteral("Description"));
    column->SetWidth(200);

    auto* label = new TTestLabel(form.get());
    label->SetName(QStringLiteral("Label1"));
    label->SetParent(panel);
    label->SetLeft(4);
    label->SetAlignment(TTestLabel::taCenter);
    label->SetCaption(QStringLiteral("Name"));
    // Grid1 comes after Panel1 in the stream, so the reader meets this reference before the grid
    // exists and must resolve it once the read is done.
    label->SetFocusControl(grid);

    auto* image = new TTestImage(form.get());
    image->SetName(QStringLiteral("Image1"));
    image->SetParent(form.get());
    image->SetTop(80);
    // The picture is assigned directly rather than through a setter. It reaches the stream as the
    // Data property, a 4-byte binary block.
    image->picture = QByteArray::fromHex("DEADBEEF");

    auto* query = new TTestQuery(form.get());
    query->SetName(QStringLiteral("Query1"));
    // Two of the set's elements are stored by name and the list ends with an empty string, as the
    // Options line of formFixture shows.
    query->SetOptions(TTestQuery::doFirst | TTestQuery::doThird);
    query->SetRatio(1.5);
    // 5,000,000,000 is larger than 2147483647, so the writer must use the 64-bit integer type (tag
    // 19) and not the 32-bit one.
    query->SetBig(5000000000LL);
    query->SQL()->Add(QStringLiteral("select *"));
    query->SQL()->Add(QStringLiteral("from t"));
    query->SetAfterOpen(TMethod{form.get(), QStringLiteral("FormShow")});
    return form;
}

// makeForm() as the format describes it, byte by byte.
QByteArray formFixture()
{
    // Layout of every record: class name, component name, properties as name-value pairs, an end
    // marker, then child records, then another end marker. The form's record therefore ends only
    // after all its children. The 400 and 300 need vInt16 because they exceed 127, while 8, 16, 40
    // and 80 fit vInt8. In a collection, each item opens with byte 1 and closes with kEnd, and one
    // more kEnd closes the collection. The string list SQL.Strings opens with byte 1 and ends with
    // kEnd.
    return kSignature + ss("TTestForm") + ss("Form1")               //
           + ss("Width") + vInt16(400)                              // smallest integer type
           + ss("Height") + vInt16(300)                             //
           + ss("Caption") + vStr("Report")                         //
           + ss("Color") + vIdent("clWhite")                        // named colour
           + ss("Font.Style") + bytes({11}) + ss("fsBold") + ss("") // set in a nested object
           + ss("OnShow") + vIdent("FormShow")                      // event bound to the root
           + kEnd                                                   // end of the form's properties
           //
           + ss("TTestPanel") + ss("Panel1")               //
           + ss("Left") + vInt8(8) + ss("Top") + vInt8(16) //
           + ss("Caption") + vStr("Top") + kEnd            //
           + ss("TTestLabel") + ss("Label1")               // child of the panel
           + ss("Left") + vInt8(4)                         //
           + ss("Alignment") + vIdent("taCenter")          // enumeration
           + ss("Caption") + vStr("Name")                  //
           + ss("FocusControl") + vIdent("Grid1")          // reference, read before Grid1
           + kEnd + kEnd                                   // label: properties, children
           + kEnd                                          // end of the panel's children
           //
           + ss("TTestGrid") + ss("Grid1")                  //
           + ss("Top") + vInt8(40)                          //
           + ss("Columns") + bytes({14})                    // collection
           + bytes({1}) + ss("Title") + vStr("Code") + kEnd //
           + bytes({1}) + ss("Title") + vStr("Description") //
           + ss("Width") + vInt16(200) + kEnd               //
           + kEnd                                           // end of the collection
           + kEnd
           + kEnd //
           //
           + ss("TTestImage") + ss("Image1")                                      //
           + ss("Top") + vInt8(80)                                                //
           + ss("Data") + bytes({10}) + le32(4) + bytes({0xDE, 0xAD, 0xBE, 0xEF}) // binary block
           + kEnd
           + kEnd //
           //
           + ss("TTestQuery") + ss("Query1")                                           // non-visual, after the controls
           + ss("Options") + bytes({11}) + ss("doFirst") + ss("doThird") + ss("")      //
           + ss("Ratio") + bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})           // 1.5 as extended
           + ss("Big") + bytes({19, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0})            // 5,000,000,000
           + ss("SQL.Strings") + bytes({1}) + vStr("select *") + vStr("from t") + kEnd // list
           + ss("AfterOpen") + vIdent("FormShow")                                      //
           + kEnd + kEnd                                                               //
           + kEnd;                                                                     // end of the form's children
}

} // namespace

TEST(ResourceHeader, IsWrittenAndReadAsDescribed)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The name is stored in upper case with a zero terminator. The size 0x01020304 is written
    // little-endian as 4, 3, 2, 1, and the two bytes 0x30, 0x10 are read back below as flags
    // 0x1030.
    WriteResourceHeader(buffer, QStringLiteral("NovoRelatorio"), 0x01020304);
    EXPECT_EQ(buffer.data(), bytes({0xFF, 10, 0}) + "NOVORELATORIO" + bytes({0, 0x30, 0x10, 4, 3, 2, 1}));
    // The header is 3 marker and type bytes, the name, its terminator, 2 flag bytes and 4 size
    // bytes: name length plus 10, so 13 + 10 = 23 for NOVORELATORIO.
    EXPECT_EQ(buffer.data().size(), 13 + 10);

    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    const ResourceHeader header = ReadResourceHeader(buffer);
    EXPECT_EQ(header.name, QByteArray("NOVORELATORIO"));
    EXPECT_EQ(header.flags, 0x1030);
    EXPECT_EQ(header.dataSize, 0x01020304u);
    EXPECT_EQ(header.headerSize, 23);
    // After reading the header, the device position is exactly at the start of the stream data, 23
    // bytes in.
    EXPECT_EQ(buffer.pos(), 23);
}

TEST(ResourceHeader, LongNamesAreCutTo63UpperCaseCharacters)
{
    // 69 characters in all, 6 more than the 63 the header keeps, so the cut falls after "bcd".
    const QString name = QStringLiteral("a").repeated(60) + QStringLiteral("bcdefghij");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteResourceHeader(buffer, name, 0);
    // Bytes 3 to 66 hold the 63 kept characters in upper case plus the terminator. The total size
    // is 63 + 10 = 73.
    EXPECT_EQ(buffer.data().mid(3, 64), QByteArray("A").repeated(60) + "BCD" + bytes({0}));
    EXPECT_EQ(buffer.data().size(), 63 + 10);
}

TEST(ResourceHeader, RejectsOtherMarkersAndTypes)
{
    // Each input breaks one rule: a wrong marker byte, a wrong type byte, a nonzero high type
    // byte, a header cut after two bytes, a bare stream signature without a header, and empty
    // input.
    for (const QByteArray& bad : {bytes({0xFE, 10, 0, 0}), bytes({0xFF, 11, 0, 0}), bytes({0xFF, 10, 1, 0}),
                                  bytes({0xFF, 10}), QByteArray("TPF0"), QByteArray()}) {
        QBuffer buffer;
        buffer.setData(bad);
        buffer.open(QIODevice::ReadOnly);
        try {
            ReadResourceHeader(buffer);
            // Reached only when no exception was thrown. The hex dump names the input that was
            // accepted.
            FAIL() << bad.toHex().constData();
        } catch (const EStreamError& e) {
            // Every rejected header gives the same message, whatever part of it was wrong.
            EXPECT_EQ(e.message(), QStringLiteral("Invalid stream format"));
        }
    }
}

TEST_F(StreamTest, SmallFormIsWrittenByteForByte)
{
    const auto form = makeForm();
    // Both sides are compared as space-separated hex, so a mismatch shows the differing byte in
    // the failure output.
    EXPECT_EQ(writeRoot(form.get()).toHex(' ').toStdString(), formFixture().toHex(' ').toStdString());
}

TEST_F(StreamTest, ResourceOfTheSmallFormHasHeaderAndStream)
{
    const auto form = makeForm();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The resource name comes from the root's Name ("Form1", stored as FORM1). The size field
    // holds the length of the stream that follows.
    WriteComponentResource(buffer, form.get());
    const QByteArray stream = formFixture();
    EXPECT_EQ(buffer.data(),
              bytes({0xFF, 10, 0}) + "FORM1" + bytes({0, 0x30, 0x10}) + le32(quint32(stream.size())) + stream);
}

// The stream is read into a TTestForm that already exists. The read must replace its Caption,
// rebuild the five children, call Loaded once and leave the form out of the loading state.
TEST_F(StreamTest, ReadingIntoAnExistingRootRestoresEverything)
{
    TTestForm form;
    form.SetCaption(QStringLiteral("kept class, replaced caption"));
    QBuffer buffer;
    QByteArray resource;
    {
        // The original form lives only inside this block, so everything checked below comes from
        // the bytes in resource and not from objects that are still alive.
        const auto original = makeForm();
        buffer.open(QIODevice::WriteOnly);
        WriteComponentResource(buffer, original.get());
        resource = buffer.data();
    }
    QBuffer in(&resource);
    in.open(QIODevice::ReadOnly);
    ReadComponentResource(in, &form);

    EXPECT_EQ(form.Name(), QStringLiteral("Form1"));
    EXPECT_EQ(form.Caption(), QStringLiteral("Report"));
    EXPECT_EQ(form.Font()->Style(), TFont::TFontStyles(TFont::fsBold));
    // The event's data is now the form it was read into, not the destroyed original, because
    // stored handlers are bound to the root.
    EXPECT_EQ(form.OnShow().Data, &form);
    EXPECT_EQ(form.OnShow().Name, QStringLiteral("FormShow"));
    ASSERT_EQ(form.ComponentCount(), 5);
    EXPECT_EQ(form.loadedCalls, 1);
    EXPECT_FALSE(form.isLoading());

    auto* panel = qobject_cast<TTestPanel*>(form.FindComponent(QStringLiteral("Panel1")));
    auto* label = qobject_cast<TTestLabel*>(form.FindComponent(QStringLiteral("Label1")));
    auto* grid = qobject_cast<TTestGrid*>(form.FindComponent(QStringLiteral("Grid1")));
    auto* image = qobject_cast<TTestImage*>(form.FindComponent(QStringLiteral("Image1")));
    auto* query = qobject_cast<TTestQuery*>(form.FindComponent(QStringLiteral("Query1")));
    ASSERT_TRUE(panel && label && grid && image && query);
    EXPECT_EQ(label->Owner(), &form);                                          // owned by the root...
    EXPECT_EQ(label->Parent(), panel);                                         // ...parented to the enclosing record
    // The label records Left at the moment its parent is set. Left=0 proves the parent was
    // assigned before the stored Left of 4 was applied.
    EXPECT_EQ(label->events, QStringList{QStringLiteral("parent at Left=0")}); // parent before properties
    EXPECT_EQ(label->FocusControl(), grid); // forward reference resolved after the read
    EXPECT_EQ(label->Alignment(), TTestLabel::taCenter);
    EXPECT_EQ(grid->Columns()->Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(grid->Columns()->Items(1))->Width(), 200);
    EXPECT_EQ(image->picture, QByteArray::fromHex("DEADBEEF"));
    EXPECT_EQ(query->Options(), TTestQuery::TOptions(TTestQuery::doFirst | TTestQuery::doThird));
    EXPECT_EQ(query->Ratio(), 1.5);
    EXPECT_EQ(query->Big(), 5000000000LL);
    EXPECT_EQ(query->SQL()->toStringList(), (QStringList{QStringLiteral("select *"), QStringLiteral("from t")}));
    EXPECT_FALSE(query->isLoading());

    // And it writes the same bytes again.
    EXPECT_EQ(writeRoot(&form), formFixture());
}

TEST_F(StreamTest, PropertiesAtTheirDefaultAreNotWritten)
{
    TTestForm form;
    form.SetName(QStringLiteral("F"));
    auto* label = new TTestLabel(&form);
    label->SetName(QStringLiteral("L"));
    label->SetParent(&form);
    label->SetWidth(66);
    // Width changes and then returns to 65, the value the constructor gave. A property equal to
    // its default is not written, however it got there.
    label->SetWidth(65); // back to the constructor's value
    const QByteArray atDefaults =
        kSignature + ss("TTestForm") + ss("F") + kEnd + ss("TTestLabel") + ss("L") + kEnd + kEnd + kEnd;
    EXPECT_EQ(writeRoot(&form), atDefaults);

    // The three changes are written in the order Tag, Visible, Font.Color, as the expected bytes
    // show. Tag -1 fits vInt8, false is the single byte 8, and the nested Font is written with a
    // dotted path.
    label->SetVisible(false); // the prototype is visible
    label->Font()->SetColor(Colors::clRed);
    label->SetTag(-1);
    const QByteArray changed = kSignature + ss("TTestForm") + ss("F") + kEnd + ss("TTestLabel") + ss("L") + ss("Tag")
                               + vInt8(-1) + ss("Visible") + bytes({8}) + ss("Font.Color") + vIdent("clRed") + kEnd
                               + kEnd + kEnd;
    EXPECT_EQ(writeRoot(&form), changed);
}

TEST_F(StreamTest, EventsBoundElsewhereAreNotStored)
{
    TTestForm form;
    TTestForm script; // stands for a form script that binds handlers at run time
    form.SetName(QStringLiteral("F"));
    // The handler's data is a different object from the root, so OnShow is left out of the stream.
    // OnClose, bound to the form itself, is written as an identifier.
    form.SetOnShow(TMethod{&script, QStringLiteral("FormShow")});
    form.SetOnClose(TMethod{&form, QStringLiteral("FormClose")});
    EXPECT_EQ(writeRoot(&form),
              kSignature + ss("TTestForm") + ss("F") + ss("OnClose") + vIdent("FormClose") + kEnd + kEnd);
}

TEST_F(StreamTest, RootValuesStandInForTheRootsOwnOnlyInItsRecord)
{
    TTestForm form;
    form.SetName(QStringLiteral("F"));
    form.SetLeft(500);
    form.SetVisible(false);
    form.SetOnShow(TMethod{&form, QStringLiteral("FormShow")});
    form.SetOnClose(TMethod{&form, QStringLiteral("FormClose")});
    auto* label = new TTestLabel(&form);
    label->SetName(QStringLiteral("L"));
    label->SetParent(&form);
    label->SetLeft(500);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    // Left stored as 7, Visible at its default (so not stored), OnShow left out; the label's own
    // Left is the label's.
    writer.SetRootValues({{"Left", qint32(7)}, {"Visible", true}, {"OnShow", QVariant()}});
    writer.WriteRootComponent(&form);
    EXPECT_EQ(buffer.data(), kSignature + ss("TTestForm") + ss("F") + ss("Left") + vInt8(7) + ss("OnClose")
                                 + vIdent("FormClose") + kEnd + ss("TTestLabel") + ss("L") + ss("Left") + vInt16(500)
                                 + kEnd + kEnd + kEnd);
    // Writing with root values does not change the form itself: Left stays 500, Visible false and
    // OnShow bound.
    EXPECT_EQ(form.Left(), 500);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.OnShow().Name, QStringLiteral("FormShow"));
}

// Stands for the script engine: the form's script holds one routine.
class OneRoutineInvoker : public TEventInvoker
{
public:
    // Only the routine name ScriptShow counts as a handler, for any object. invoke does nothing
    // because these tests only read and write the binding and never fire it.
    bool hasHandler(QObject*, const QString& name) const override { return name == QLatin1String("ScriptShow"); }
    void invoke(QObject*, const QString&, QObject*, std::span<const TEventArg>) override {}
};

TEST_F(StreamTest, EventsBoundToScriptRoutinesReadAndWriteByName)
{
    const QByteArray stored =
        kSignature + ss("TTestForm") + ss("F") + ss("OnShow") + vIdent("ScriptShow") + kEnd + kEnd;
    TTestForm without;
    // With no invoker installed, ScriptShow is neither a method of TTestForm nor a known routine,
    // so the read fails.
    EXPECT_THROW(readRoot(stored, &without), EReadError);

    OneRoutineInvoker script;
    // setEventInvoker returns the invoker it replaces, and that one is put back straight after the
    // read so later tests see the previous one.
    TEventInvoker* previous = setEventInvoker(&script);
    TTestForm form;
    EXPECT_NO_THROW(readRoot(stored, &form));
    setEventInvoker(previous);
    // The handler read by name is bound to the root, which is why it is written back unchanged.
    EXPECT_EQ(form.OnShow(), (TMethod{&form, QStringLiteral("ScriptShow")}));
    EXPECT_EQ(writeRoot(&form), stored);
}

TEST_F(StreamTest, WriterPicksTheSmallestIntegerAndShortestStringType)
{
    struct Case {
        qint64 value;
        QByteArray expected;
    };
    // Each value takes the smallest signed type that holds it: int8 (tag 2) for -128 to 127, int16
    // (tag 3) up to 32767, int32 (tag 4) up to 2147483647, and int64 (tag 19) beyond. For example,
    // 128 needs tag 3, and -2147483649 needs all 8 bytes, little-endian.
    const Case ints[] = {
        {0, bytes({2, 0})},
        {127, bytes({2, 0x7F})},
        {-128, bytes({2, 0x80})},
        {128, bytes({3, 0x80, 0})},
        {-32768, bytes({3, 0, 0x80})},
        {32768, bytes({4, 0, 0x80, 0, 0})},
        {2147483647, bytes({4, 0xFF, 0xFF, 0xFF, 0x7F})},
        {2147483648LL, bytes({19, 0, 0, 0, 0x80, 0, 0, 0, 0})},
        {-2147483649LL, bytes({19, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : ints) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(buffer);
            writer.WriteInteger(c.value);
            // FlushBuffer is called inside the block, before the writer is destroyed, and the
            // buffer is checked only after the block ends.
            writer.FlushBuffer();
        }
        EXPECT_EQ(buffer.data(), c.expected) << c.value;
    }

    struct StringCase {
        QString value;
        QByteArray expected;
    };
    const QString s255(255, QLatin1Char('x'));
    const QString s256(256, QLatin1Char('x'));
    // A string of up to 255 Latin-1 characters is a short string (tag 6, one length byte). With
    // 256 characters it becomes a long string (tag 12, 32-bit length). Any character outside
    // Latin-1, such as €, makes it a wide string (tag 18): the length is a count of UTF-16 units,
    // and each unit is written low byte first.
    const StringCase strings[] = {
        {QString(), bytes({6, 0})},
        {QStringLiteral("Olá"), bytes({6, 3, 'O', 'l', 0xE1})}, // Latin-1 fits a short string
        {s255, bytes({6, 0xFF}) + s255.toLatin1()},
        {s256, bytes({12}) + le32(256) + s256.toLatin1()},                           // long string
        {QStringLiteral("€1"), bytes({18}) + le32(2) + bytes({0xAC, 0x20, '1', 0})}, // wide string
    };
    for (const StringCase& c : strings) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(buffer);
            writer.WriteString(c.value);
            writer.FlushBuffer();
        }
        EXPECT_EQ(buffer.data(), c.expected) << c.value.left(10).toStdString();
    }
}

TEST_F(StreamTest, ReaderAcceptsEveryStringTypeAndBothColourForms)
{
    const QByteArray utf8 = QStringLiteral("ação €").toUtf8();
    struct Case {
        QByteArray value;
        QString caption;
    };
    // The reader takes all four string types for one property: short, long with Latin-1 bytes
    // (0xE9 is é), wide UTF-16 units, and tag 20, whose 32-bit length counts UTF-8 bytes, not
    // characters.
    const Case cases[] = {
        {vStr("abc"), QStringLiteral("abc")},
        {bytes({12}) + le32(3) + "x\xE9y", QStringLiteral("xéy")},
        {bytes({18}) + le32(2) + bytes({0xAC, 0x20, 0x41, 0}), QStringLiteral("€A")},
        {bytes({20}) + le32(quint32(utf8.size())) + utf8, QStringLiteral("ação €")},
    };
    for (const Case& c : cases) {
        TTestForm form;
        readRoot(kSignature + ss("TTestForm") + ss("F") + ss("Caption") + c.value + kEnd + kEnd, &form);
        EXPECT_EQ(form.Caption(), c.caption);
    }
    TTestForm form;
    // A colour may be stored as a 32-bit integer (tag 4) or as a colour name.
    readRoot(kSignature + ss("TTestForm") + ss("F") + ss("Color") + bytes({4}) + le32(0x00123456) + kEnd + kEnd, &form);
    EXPECT_EQ(form.Color(), TColor(0x123456));
    // The name is matched without regard to case: clbtnface reads as clBtnFace.
    readRoot(kSignature + ss("TTestForm") + ss("F") + ss("Color") + vIdent("clbtnface") + kEnd + kEnd, &form);
    EXPECT_EQ(form.Color(), TColor(Colors::clBtnFace));
}

TEST_F(StreamTest, DatesAreDaysSince1899)
{
    TTestForm form;
    form.SetName(QStringLiteral("F"));
    auto* query = new TTestQuery(&form);
    query->SetName(QStringLiteral("Q"));
    // 2000-01-02 is 36527 days on from the 1899 epoch and 06:00 is a quarter day, so 36527.25 is
    // stored as a little-endian double under tag 17.
    query->SetStamp(QDateTime(QDate(2000, 1, 2), QTime(6, 0)));
    const QByteArray data = writeRoot(&form);
    // 36527.25 days
    const QByteArray expected = ss("Stamp") + bytes({17, 0, 0, 0, 0, 0xE8, 0xD5, 0xE1, 0x40});
    EXPECT_TRUE(data.contains(expected)) << data.toHex().constData();

    TTestForm back;
    readRoot(data, &back);
    auto* read = qobject_cast<TTestQuery*>(back.FindComponent(QStringLiteral("Q")));
    ASSERT_TRUE(read);
    // The value read back is compared with the same QDateTime that was written.
    EXPECT_EQ(read->Stamp(), QDateTime(QDate(2000, 1, 2), QTime(6, 0)));
}

TEST_F(StreamTest, ReferencesToAnotherRootAreQualified)
{
    TTestForm data;
    data.SetName(QStringLiteral("FormDados"));
    auto* shared = new TTestQuery(&data);
    shared->SetName(QStringLiteral("Shared"));

    TTestForm form;
    form.SetName(QStringLiteral("F"));
    auto* query = new TTestQuery(&form);
    query->SetName(QStringLiteral("Q"));
    query->SetMasterSource(shared);
    const QByteArray stream = writeRoot(&form);
    // Shared is owned by another root, so the reference is written with that root's name in front,
    // as FormDados.Shared.
    EXPECT_TRUE(stream.contains(QByteArray(ss("MasterSource") + vIdent("FormDados.Shared"))));

    // The finder is called with the root part of a qualified name and compares it without regard
    // to case. Resetting it with an empty function afterwards keeps it from reaching later tests.
    TReader::SetGlobalComponentFinder([&](const QString& name) -> TComponent* {
        return name.compare(QStringLiteral("formdados"), Qt::CaseInsensitive) == 0 ? &data : nullptr;
    });
    TTestForm back;
    readRoot(stream, &back);
    TReader::SetGlobalComponentFinder({});
    auto* read = qobject_cast<TTestQuery*>(back.FindComponent(QStringLiteral("Q")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->MasterSource(), shared);
    // masterAtLoaded holds the reference as it was when Loaded ran. It must already name Shared,
    // so cross-root references are resolved before Loaded, not after.
    EXPECT_EQ(read->masterAtLoaded, QStringLiteral("Shared")); // resolved before Loaded()
}

TEST_F(StreamTest, ClipboardStyleReadRenamesClashesThroughTheHook)
{
    TTestForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* label = new TTestLabel(&form);
    label->SetName(QStringLiteral("Label1"));
    label->SetParent(&form);
    label->SetCaption(QStringLiteral("copy me"));

    // Two copies of the label, each "TPF0" + record, then the end-of-list marker.
    QBuffer clip;
    clip.open(QIODevice::WriteOnly);
    {
        TWriter writer(clip);
        // SetRoot makes the label's values relative to the form, even though each record is
        // written with WriteComponent rather than as a root.
        writer.SetRoot(&form);
        for (int i = 0; i < 2; ++i) {
            writer.WriteSignature();
            writer.WriteComponent(label);
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    clip.close();
    clip.open(QIODevice::ReadOnly);

    auto* panel = new TTestPanel(&form);
    panel->SetName(QStringLiteral("Panel1"));
    QStringList pasted;
    TReader reader(clip);
    // The hook repeats until the name is free. For example, the first copy's Label1 clashes, so it
    // tries TestLabel1, which is free. The second copy clashes on Label1 and then on TestLabel1,
    // so it ends as TestLabel2.
    reader.OnSetName = [&form](TReader&, TComponent* c, QString& name) {
        int n = 0;
        while (form.FindComponent(name))
            name = c->ClassName().mid(1) + QString::number(++n);
    };
    // The copies are owned by the form and parented to the panel, and each one is passed to the
    // callback as it is read.
    reader.ReadComponents(&form, panel, [&](TComponent* c) { pasted.append(c->Name()); });
    EXPECT_EQ(pasted, (QStringList{QStringLiteral("TestLabel1"), QStringLiteral("TestLabel2")}));
    auto* copy = qobject_cast<TTestLabel*>(form.FindComponent(QStringLiteral("TestLabel2")));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Caption(), QStringLiteral("copy me"));
    EXPECT_EQ(copy->Parent(), panel);
    EXPECT_FALSE(copy->isLoading());
    // The reader stops exactly at the end of the data, which means it consumed the list-end marker
    // after the two records.
    EXPECT_EQ(clip.pos(), clip.size());
}

TEST_F(StreamTest, UndoStyleRecordRestoresAControlInPlace)
{
    TTestForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* panel = new TTestPanel(&form);
    panel->SetName(QStringLiteral("Panel1"));
    panel->SetParent(&form);
    panel->SetLeft(10);
    auto* inner = new TTestLabel(&form);
    inner->SetName(QStringLiteral("Inner"));
    inner->SetParent(panel);
    auto* label = new TTestLabel(&form);
    label->SetName(QStringLiteral("Label1"));
    label->SetParent(&form);
    label->SetFocusControl(panel);
    label->SetOnClick(TMethod{&form, QStringLiteral("FormShow")});

    // Parent name, class name, then the control written as its own root.
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    {
        TWriter writer(record);
        // Through the lookup root, references are written relative to the form even though each
        // control is written as a root: FocusControl names Panel1 and OnClick binds to the form.
        writer.SetLookupRoot(&form);
        for (TTestControl* c : {static_cast<TTestControl*>(panel), static_cast<TTestControl*>(label)}) {
            // Each entry holds the parent's name, the class name and the control's record. A
            // reader must consume these in the same order.
            writer.WriteString(c->Parent()->Name());
            writer.WriteString(c->ClassName());
            writer.WriteRootComponent(c);
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    // The panel's record holds no children: they belong to the form.
    EXPECT_FALSE(record.data().contains("Inner"));

    // The state is changed after writing so the checks below can show that reading the record
    // restores it.
    panel->SetLeft(99);
    label->SetFocusControl(nullptr);
    label->SetOnClick(TMethod{});
    record.close();
    record.open(QIODevice::ReadOnly);
    TReader reader(record);
    reader.SetLookupRoot(&form);
    reader.SetOwner(&form);
    // The paste hook renames new components only; a control read as a root keeps its name.
    reader.OnSetName = [](TReader&, TComponent*, QString& name) { name += QStringLiteral("Copy"); };
    // References met while reading are held until EndReferences, so a reference to a control in a
    // later record could also be resolved.
    reader.BeginReferences();
    for (TTestControl* c : {static_cast<TTestControl*>(panel), static_cast<TTestControl*>(label)}) {
        EXPECT_EQ(reader.ReadString(), QStringLiteral("Form1"));
        EXPECT_EQ(reader.ReadString(), c->ClassName());
        reader.ReadRootComponent(c);
    }
    reader.EndReferences();
    // This consumes the marker written by WriteListEnd, after the last entry.
    reader.ReadListEnd();
    EXPECT_EQ(panel->Left(), 10);
    EXPECT_EQ(panel->Name(), QStringLiteral("Panel1"));
    EXPECT_EQ(label->FocusControl(), panel);
    EXPECT_EQ(label->OnClick().Name, QStringLiteral("FormShow"));
    EXPECT_EQ(label->OnClick().Data, &form);
    // Still 3 components (panel, Inner and label): reading into existing roots created nothing
    // new.
    EXPECT_EQ(form.ComponentCount(), 3);
}

TEST_F(StreamTest, ChildPositionAndInheritedPrefixes)
{
    TTestForm form;
    auto* existing = new TTestLabel(&form);
    existing->SetName(QStringLiteral("Old"));
    existing->SetParent(&form);
    // The 0xF2 prefix carries a position (vInt8(0)), so First is placed as the form's first child,
    // ahead of Old. The 0xF1 prefix marks an inherited record, which updates an existing component
    // rather than creating one; the lowercase "old" still finds Old.
    const QByteArray data = kSignature + ss("TTestForm") + ss("F") + kEnd + bytes({0xF2}) + vInt8(0) + ss("TTestLabel")
                            + ss("First") + kEnd + kEnd // child position 0
                            + bytes({0xF1}) + ss("TTestLabel") + ss("old") + ss("Left") + vInt8(5) + kEnd
                            + kEnd // inherited
                            + kEnd;
    readRoot(data, &form);
    ASSERT_EQ(form.children().size(), 2);
    EXPECT_EQ(form.children().at(0)->Name(), QStringLiteral("First"));
    EXPECT_EQ(form.ComponentCount(), 2); // the inherited record was read into the existing label
    EXPECT_EQ(existing->Left(), 5);
}

TEST_F(StreamTest, ErrorsNameTheClassPropertyMethodAndOffset)
{
    const QByteArray head = kSignature + ss("TTestForm") + ss("Form1");
    struct Case {
        const char* what;
        QByteArray data;
        QString expected;
    };
    // Expected texts are substrings of the full message. In the first case, offset 31 is 20 bytes
    // of head, 1 end marker, and the 5-byte TFoo and 5-byte Foo1. For Bogus, offset 40 is 21
    // bytes, plus 11 for TTestLabel, 2 for L and 6 for Bogus, which is just after the property
    // name. The lowercase "l" counts as a duplicate of L.
    const Case cases[] = {
        {"unknown class", head + kEnd + ss("TFoo") + ss("Foo1") + kEnd + kEnd + kEnd,
         QStringLiteral("Error reading Form1.Foo1 (TFoo) at offset 31: Class TFoo not found")},
        {"unknown method", head + ss("OnShow") + vIdent("FormShowX") + kEnd + kEnd,
         QStringLiteral("Method FormShowX of property OnShow does not exist in TTestForm")},
        {"unknown property", head + kEnd + ss("TTestLabel") + ss("L") + ss("Bogus") + vInt8(1) + kEnd + kEnd + kEnd,
         QStringLiteral("Error reading Form1.L.Bogus (TTestLabel) at offset 40: Property Bogus does not exist")},
        {"unknown nested property", head + ss("Font.Colour") + vInt8(1) + kEnd + kEnd,
         QStringLiteral("Form1.Font.Colour (TFont)")},
        {"wrong value type", head + ss("Width") + vStr("wide") + kEnd + kEnd,
         QStringLiteral("Invalid value type vaString for property Width, which holds an integer")},
        {"out of range", head + ss("Visible") + vInt8(1) + kEnd + kEnd,
         QStringLiteral("Invalid value type vaInt8 for property Visible, which holds a Boolean")},
        {"unknown enum key",
         head + kEnd + ss("TTestLabel") + ss("L") + ss("Alignment") + vIdent("taNowhere") + kEnd + kEnd + kEnd,
         QStringLiteral("Invalid property value taNowhere for property Alignment")},
        {"enumeration ordinal past its values",
         head + kEnd + ss("TTestLabel") + ss("L") + ss("Alignment") + vInt8(7) + kEnd + kEnd + kEnd,
         QStringLiteral("Error reading Form1.L.Alignment (TTestLabel) at offset 46: Value 7 is out of range for "
                        "property Alignment")},
        {"negative enumeration ordinal",
         head + kEnd + ss("TTestLabel") + ss("L") + ss("Alignment") + vInt8(-1) + kEnd + kEnd + kEnd,
         QStringLiteral("Value -1 is out of range for property Alignment")},
        {"unknown set element", head + ss("Font.Style") + bytes({11}) + ss("fsHuge") + ss("") + kEnd + kEnd,
         QStringLiteral("Invalid set element fsHuge for property Style")},
        {"unresolved reference",
         head + kEnd + ss("TTestLabel") + ss("L") + ss("FocusControl") + vIdent("Nobody") + kEnd + kEnd + kEnd,
         QStringLiteral("Form1.L.FocusControl (TTestLabel) at offset 47: Unresolved reference to Nobody")},
        {"reference of the wrong class",
         head + kEnd + ss("TTestQuery") + ss("Q") + kEnd + kEnd + ss("TTestLabel") + ss("L") + ss("FocusControl")
             + vIdent("Q") + kEnd + kEnd + kEnd,
         QStringLiteral("Q is a TTestQuery, which property FocusControl cannot hold")},
        {"duplicate name",
         head + kEnd + ss("TTestLabel") + ss("L") + kEnd + kEnd + ss("TTestLabel") + ss("l") + kEnd + kEnd + kEnd,
         QStringLiteral("A component named l already exists")},
        {"object as a value", head + ss("Font") + vInt8(1) + kEnd + kEnd, QStringLiteral("Property Font is an object")},
        {"child of a control that holds none",
         head + kEnd + ss("TTestLabel") + ss("L") + kEnd + ss("TTestLabel") + ss("Inner") + kEnd + kEnd + kEnd + kEnd,
         QStringLiteral("Error reading Form1.L.Inner (TTestLabel) at offset 52: L (TTestLabel) cannot hold Inner")},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, so one case's partly read children cannot affect the next.
        TTestForm form;
        const QString message = readError(c.data, &form);
        EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
    }
    TTestForm form;
    // An unknown class is reported as the more specific EClassNotFound, which
    // readError<EClassNotFound> catches.
    EXPECT_FALSE(readError<EClassNotFound>(cases[0].data, &form).isEmpty());
}

TEST_F(StreamTest, FailedRecordsAreFreedAndTheRestStays)
{
    TTestForm form;
    // Bad holds a good child, InBad, and a child with the unknown property Nope. The failure
    // should free Bad together with both children, and keep Good, which was read before it.
    const QByteArray data = kSignature + ss("TTestForm") + ss("F") + kEnd                           //
                            + ss("TTestLabel") + ss("Good") + kEnd + kEnd                           //
                            + ss("TTestPanel") + ss("Bad") + kEnd                                   //
                            + ss("TTestLabel") + ss("InBad") + kEnd + kEnd                          //
                            + ss("TTestLabel") + ss("Broken") + ss("Nope") + vInt8(1) + kEnd + kEnd //
                            + kEnd + kEnd;
    EXPECT_FALSE(readError(data, &form).isEmpty());
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_NE(form.FindComponent(QStringLiteral("Good")), nullptr);
    // Good is taken out of the loading state even though the read as a whole failed.
    EXPECT_FALSE(form.FindComponent(QStringLiteral("Good"))->isLoading());
    EXPECT_EQ(form.children().size(), 1);
}

TEST_F(StreamTest, UnresolvedReferencesMayBeDropped)
{
    const QByteArray data = kSignature + ss("TTestForm") + ss("F") + kEnd + ss("TTestLabel") + ss("L")
                            + ss("FocusControl") + vIdent("Nobody") + kEnd + kEnd + kEnd;
    TTestForm form;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    // With this set, a name that resolves to nothing leaves the reference null instead of making
    // the read fail.
    reader.SetIgnoreUnresolvedReferences(true);
    reader.ReadRootComponent(&form);
    auto* label = qobject_cast<TTestLabel*>(form.FindComponent(QStringLiteral("L")));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->FocusControl(), nullptr);
}

// Every way a stream can be cut or corrupted ends in a clear error.
TEST_F(StreamTest, TruncatedAndCorruptStreamsGiveClearErrors)
{
    const QByteArray good = formFixture();
    // Every cut of the fixture, from empty to one byte short, must fail with an EReadError. Any
    // other exception type propagates from readError and fails the test.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TTestForm form;
        const QString message = readError<EReadError>(good.left(n), &form);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error reading "))
                    && message.contains(QStringLiteral(" at offset ")))
            << n << ": " << message.toStdString();
    }

    const QByteArray head = kSignature + ss("TTestForm") + ss("F");
    struct Case {
        const char* what;
        QByteArray data;
        QString expected;
    };
    QByteArray deep = head + kEnd;
    // Each panel record ends its properties and then opens a child record, so the 100000 records
    // nest one inside another and are never closed. The reader must stop at its depth limit of
    // 200.
    for (int i = 0; i < 100000; ++i)
        deep += ss("TTestPanel") + ss("") + kEnd; // children inside children, never closed
    // Several cases check the size given in a header against the bytes that remain. A wide-string
    // length of 0xFFFFFFFF units is 8589934590 bytes, two per unit. The short string claims 200
    // bytes but only 2 follow.
    const Case cases[] = {
        {"bad signature", QByteArray("TPF1") + ss("TTestForm"), QStringLiteral("offset 4: Invalid stream format")},
        {"empty", QByteArray(), QStringLiteral("offset 0: Unexpected end of stream")},
        {"unknown value type", head + ss("Caption") + bytes({99}), QStringLiteral("unknown value type 99")},
        {"huge long string", head + ss("Caption") + bytes({12}) + le32(0x7FFFFFFF) + "abc",
         QStringLiteral("2147483647 bytes expected, 3 remain")},
        {"huge wide string", head + ss("Caption") + bytes({18}) + le32(0xFFFFFFFF),
         QStringLiteral("8589934590 bytes expected, 0 remain")},
        {"huge binary", head + kEnd + ss("TTestImage") + ss("I") + ss("Data") + bytes({10}) + le32(0x80000000),
         QStringLiteral("2147483648 bytes expected, 0 remain")},
        {"short string past the end", head + ss("Caption") + bytes({6, 200}) + "ab",
         QStringLiteral("Unexpected end of stream")},
        {"records nested without end", deep, QStringLiteral("nested more than 200 levels deep")},
    };
    for (const Case& c : cases) {
        TTestForm form;
        const QString message = readError(c.data, &form);
        EXPECT_FALSE(message.isEmpty()) << c.what;
        EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
    }
}
