// Every class a report may hold, placed on a form with non-default values, written to a report
// stream and read back into a fresh form: the second stream must equal the first.

#include "document/classregistration.h"

#include "components/xursearchdialogintl.h"
#include "platform/base/classregistry.h"
#include "platform/base/collection.h"
#include "platform/base/color.h"
#include "platform/base/cursor.h"
#include "platform/base/errors.h"
#include "platform/base/font.h"
#include "platform/base/objecttext.h"
#include "platform/base/propertykind.h"
#include "platform/base/reader.h"
#include "platform/base/stringlist.h"
#include "platform/base/writer.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/graphics.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/base/filer.h"
#include "platform/controls/pagecontrol.h"
#include "platform/db/clientdataset.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/rlreport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMetaEnum>
#include <QImage>
#include <QSet>

#include <functional>

#include <iostream>

namespace {

// Writes `form` as one root record into a memory buffer and returns the bytes; this binary stream
// is what readForm, asText and the equality checks work on.
QByteArray writeForm(TComponent* form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    writer.WriteRootComponent(form);
    return buffer.data();
}

// Fills an existing form from a binary stream made by writeForm or fromText; reader errors leave
// as exceptions, which the tests catch as EComponentModelError or EReadError.
void readForm(const QByteArray& data, TComponent* form)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    reader.ReadRootComponent(form);
}

// Turns a binary stream into its text form, both for readable failure messages and for checks on
// which property names were written.
QString asText(const QByteArray& data)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectBinaryToText(in, out);
    return QString::fromUtf8(out.data());
}

// The reverse of asText: lets a test write a stream by hand as text and read it with readForm.
QByteArray fromText(const QString& text)
{
    QBuffer in;
    in.setData(text.toUtf8());
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToBinary(in, out);
    return out.data();
}

// Properties left alone: they open connections or datasets, are the component's identity, or
// follow from others (giving a control its own colour or font clears ParentColor or ParentFont).
const QSet<QString> kLeftAlone = {
    QStringLiteral("Name"),  QStringLiteral("Active"), QStringLiteral("Connected"),   QStringLiteral("FieldKind"),
    QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("ParentColor"), QStringLiteral("ParentFont")};

// Finds or makes a component of a referenced class on the form under test; nullptr to leave
// the reference alone.
std::function<TComponent*(const QMetaObject*, QObject*)> g_referenceTarget;

// Gives every stored property of `object` a value other than its current one, as far as the
// object accepts it; answers how many properties changed.
int mutate(QObject* object, int depth)
{
    int changed = 0;
    const QMetaObject* mo = object->metaObject();
    // Starts at firstStreamProperty(), the same start the duplicate-name check in the test uses,
    // and runs up to the last property of the most derived class.
    for (int i = firstStreamProperty(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        // A property that is not readable or not stored never reaches the stream, so changing it
        // could not show in the round trip.
        if (!p.isReadable() || !p.isStored() || kLeftAlone.contains(name))
            continue;
        // Kept to compare with the value read after the write: a setter that ignores, clamps or
        // normalises the value then counts nothing.
        const QVariant before = p.read(object);
        QVariant after;
        try {
            switch (propertyKind(p)) {
            case PropertyKind::Bool:
                // Each case builds a value that differs from `before`: a flipped bool, an integer
                // plus one (Left 0 becomes 1), a float plus 1.5.
                after = !before.toBool();
                break;
            case PropertyKind::Integer:
                after = before.toLongLong() + 1;
                break;
            case PropertyKind::Float:
                after = before.toDouble() + 1.5;
                break;
            case PropertyKind::Char:
                // Toggles between two characters, so the result differs whatever the old character
                // was.
                after = before.toString() == QStringLiteral("*") ? QStringLiteral("#") : QStringLiteral("*");
                break;
            case PropertyKind::String:
                // An empty string becomes "x", any other gets an "x" appended ("abc" becomes
                // "abcx").
                after = before.toString().isEmpty() ? QStringLiteral("x") : before.toString() + QStringLiteral("x");
                break;
            case PropertyKind::StringList:
                // The same two items every time; a list that already holds exactly these is
                // unchanged by the write and is not counted.
                after = QStringList{QStringLiteral("a"), QStringLiteral("b")};
                break;
            case PropertyKind::Enum: {
                const QMetaEnum e = p.enumerator();
                // Finds the key index of the current value and steps to the next one, wrapping
                // around. With key values {0,1,2} and before 2, the index is (2+1)%3 = 0, so the
                // value becomes 0. A value matching no key counts as index 0 and moves to index 1.
                // An enum with a single key keeps its value and counts nothing.
                const int index = e.keyCount() > 1 ? (std::max(0,
                                                               [&] {
                                                                   for (int k = 0; k < e.keyCount(); ++k)
                                                                       if (e.value(k) == before.toInt())
                                                                           return k;
                                                                   return 0;
                                                               }())
                                                      + 1)
                                                         % e.keyCount()
                                                   : 0;
                after = e.value(index);
                break;
            }
            case PropertyKind::Set: {
                const QMetaEnum e = p.enumerator();
                // XOR toggles the bits of the last key's value: before 0b0011 with a last key of
                // 0b0100 gives 0b0111, and with 0b0111 gives 0b0011.
                after = before.toInt() ^ e.value(e.keyCount() - 1);
                break;
            }
            case PropertyKind::IntegerConst: {
                // A colour becomes red (blue when it was red), a cursor the hand (or the size-all).
                if (p.metaType() == QMetaType::fromType<TColor>()) {
                    const TColor c = before.value<TColor>();
                    after = QVariant::fromValue(TColor(c.value == Colors::clRed ? Colors::clBlue : Colors::clRed));
                } else if (p.metaType() == QMetaType::fromType<TCursor>()) {
                    const TCursor c = before.value<TCursor>();
                    after = QVariant::fromValue(
                        TCursor(c.value == Cursors::crHandPoint ? Cursors::crSizeAll : Cursors::crHandPoint));
                } else {
                    // This continue belongs to the enclosing for loop, not the switch: a property
                    // of any other integer-constant type is left untouched.
                    continue;
                }
                break;
            }
            case PropertyKind::Persistent: {
                // A nested object is changed in place, not replaced. A string list gets two lines
                // and counts as one change; any other nested object is mutated recursively, down
                // to depth 3, and its changes are added.
                QObject* nested = before.value<QObject*>();
                if (auto* strings = qobject_cast<TStrings*>(nested)) {
                    strings->Add(QStringLiteral("first line"));
                    strings->Add(QStringLiteral("second line"));
                    ++changed;
                } else if (nested && depth < 3) {
                    changed += mutate(nested, depth + 1);
                }
                // Skips the write below: `before` is the very object just changed, so writing it
                // back would change nothing.
                continue;
            }
            case PropertyKind::Collection: {
                // Adds one item and mutates it while the depth allows; the collection counts as
                // one change, however many properties of the item changed.
                if (auto* collection = qobject_cast<TCollection*>(before.value<QObject*>())) {
                    TCollectionItem* item = collection->Add();
                    if (depth < 3)
                        mutate(item, depth + 1);
                    ++changed;
                }
                continue;
            }
            case PropertyKind::ComponentRef: {
                // References are filled only while the test has set g_referenceTarget; otherwise
                // they stay empty.
                if (!g_referenceTarget)
                    continue;
                // The target is chosen by the meta object of the property's pointer type;
                // pointerVariant wraps it in a variant of that type so the write accepts it.
                TComponent* target = g_referenceTarget(p.metaType().metaObject(), object);
                if (!target)
                    continue;
                after = pointerVariant(p.metaType(), target);
                break;
            }
            default:
                continue; // events, binary data
            }
            // Checked only after the new value is built, so a read-only property is skipped rather
            // than written.
            if (!p.isWritable())
                continue;
            p.write(object, after);
            // Compares the value read back, not `after`: only a change the object really kept
            // counts.
            if (p.read(object) != before)
                ++changed;
        } catch (const std::exception&) {
            // A value the object refuses (a character property given two characters, an index
            // out of range): the property keeps its value.
        }
    }
    // The test requires at least one change, so a class that refuses every value fails there.
    return changed;
}

// Places a component of `mo` on `form` the way a report holds it.
TComponent* place(const QMetaObject* mo, TForm* form)
{
    // The form owns the component; the fixed name "Placed1" lets the test find the copy by name
    // after reading.
    TComponent* component = CreateComponent(mo, form);
    component->SetName(QStringLiteral("Placed1"));
    // A field needs a dataset to belong to, so a client dataset named "Holder1" is made on the
    // form to hold it.
    if (auto* field = qobject_cast<TField*>(component)) {
        auto* dataSet = new TClientDataSet(form);
        dataSet->SetName(QStringLiteral("Holder1"));
        field->SetFieldName(QStringLiteral("CODE"));
        field->SetDataSet(dataSet);
    } else if (auto* sheet = qobject_cast<TTabSheet*>(component)) {
        // A tab sheet needs a page control, and the page control is parented on the form so that
        // it is streamed.
        auto* pages = new TPageControl(form);
        pages->SetName(QStringLiteral("Pages1"));
        pages->SetParent(form);
        sheet->SetPageControl(pages);
    } else if (auto* control = qobject_cast<TControl*>(component)) {
        // Any other control needs a parent to be streamed inside; the form serves unless a report
        // page is needed.
        TWinControl* parent = form;
        // Report controls other than the report itself sit on a report page.
        if (QByteArray(mo->className()).startsWith("TRL") && !qobject_cast<TRLReport*>(component)) {
            auto* report = new TRLReport(form);
            report->SetName(QStringLiteral("Report1"));
            report->SetParent(form);
            parent = report;
        }
        control->SetParent(parent);
    }
    // Non-visual components other than fields are only owned by the form and have no parent.
    return component;
}

QList<const QMetaObject*> everyClass()
{
    QList<const QMetaObject*> list;
    // Merges the three lists, dropping duplicates so each class is tested once and the test names,
    // taken from class names, stay unique.
    for (const QList<const QMetaObject*>& group : {projectClassList(), reportClassList(), designerControlClassList()}) {
        for (const QMetaObject* mo : group) {
            if (!list.contains(mo))
                list.append(mo);
        }
    }
    // Appended after the merge, outside the duplicate check.
    list.append(&TXurSearchDialogInternational::staticMetaObject);
    return list;
}

// Parametrised over meta objects; every class is registered once per suite, before any GetClass
// lookup or stream read.
class ReportRoundTripTest : public ::testing::TestWithParam<const QMetaObject*>
{
protected:
    static void SetUpTestSuite() { registerAllClasses(); }
};

TEST_P(ReportRoundTripTest, NonDefaultValuesSurviveWritingAndReading)
{
    const QMetaObject* mo = GetParam();
    // A class that is not a component is only checked for its registration under its own name.
    if (!mo->inherits(&TComponent::staticMetaObject)) {
        // A nested settings object registered for its name (a filter's document info): it is
        // stored inside its component, never on its own.
        EXPECT_EQ(GetClass(QString::fromLatin1(mo->className())), mo);
        return;
    }
    // A class must not publish one name twice: the stream would carry both.
    QSet<QString> names;
    for (int i = firstStreamProperty(); i < mo->propertyCount(); ++i) {
        // Compared in lower case, so "Caption" and "caption" count as the same name.
        const QString name = QString::fromLatin1(mo->property(i).name()).toLower();
        EXPECT_FALSE(names.contains(name)) << mo->className() << " publishes " << name.toStdString() << " twice";
        names.insert(name);
    }

    TForm original;
    original.SetName(QStringLiteral("Form1"));
    TComponent* component = place(mo, &original);
    // References point at a component of the referenced class made for the purpose (a data
    // source, a page control and its sheet, an edit for a focus control ...).
    g_referenceTarget = [&original, component](const QMetaObject* type, QObject* referrer) -> TComponent* {
        if (!type)
            return nullptr;
        for (TComponent* c : original.components()) {
            if (c != component && c != referrer && c->metaObject()->inherits(type)
                && c->Name().startsWith(QLatin1String("Ref")))
                return c;
        }
        const QMetaObject* make = type;
        // A referenced tab sheet needs its own page control, wired the same way as in place.
        if (type == &TTabSheet::staticMetaObject) {
            auto* pages = new TPageControl(&original);
            // Each name carries ComponentCount at the time it is set, which grows with every
            // component made, so names stay distinct.
            pages->SetName(QStringLiteral("RefPages%1").arg(original.ComponentCount()));
            pages->SetParent(&original);
            auto* sheet = new TTabSheet(&original);
            sheet->SetName(QStringLiteral("RefSheet%1").arg(original.ComponentCount()));
            sheet->SetPageControl(pages);
            return sheet;
        }
        // Abstract bases cannot stand on a form: a control reference gets an edit, a dataset
        // reference a client dataset.
        if (type == &TWinControl::staticMetaObject || type == &TControl::staticMetaObject)
            make = &TEdit::staticMetaObject;
        if (type == &TDataSet::staticMetaObject)
            make = &TClientDataSet::staticMetaObject;
        // An unregistered class yields nullptr, so mutate leaves the reference unset.
        if (!GetClass(QString::fromLatin1(make->className())))
            return nullptr;
        TComponent* made = nullptr;
        // A class that fails to create also leaves the reference unset instead of failing the
        // test.
        try {
            made = CreateComponent(make, &original);
        } catch (const EComponentModelError&) {
            return nullptr;
        }
        made->SetName(QStringLiteral("Ref%1").arg(original.ComponentCount()));
        // A control is stored inside its parent's record, so a referenced control needs one.
        if (auto* control = qobject_cast<TControl*>(made))
            control->SetParent(&original);
        return made;
    };
    EXPECT_GE(mutate(component, 0), 1) << mo->className() << " took no non-default value";
    // Cleared before writing, so that the lambda, which holds a reference to this test's local
    // form, is not kept beyond it.
    g_referenceTarget = nullptr;
    const QByteArray first = writeForm(&original);
    // Setting this environment variable prints the first stream as text for inspection.
    if (qEnvironmentVariableIsSet("TESSARY_SHOW_STREAMS"))
        std::cout << asText(first).toStdString();

    TForm copy;
    try {
        // A reader error fails the test with the class name and the whole stream as text.
        readForm(first, &copy);
    } catch (const EComponentModelError& e) {
        FAIL() << mo->className() << ": " << e.message().toStdString() << "\n" << asText(first).toStdString();
    }
    TComponent* read = copy.FindComponent(QStringLiteral("Placed1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->metaObject(), mo);
    const QByteArray second = writeForm(&copy);
    // Text is compared first for a readable difference; the byte comparison then catches anything
    // the text form hides.
    EXPECT_EQ(asText(second).toStdString(), asText(first).toStdString());
    EXPECT_EQ(second, first);
}

INSTANTIATE_TEST_SUITE_P(EveryRegisteredClass, ReportRoundTripTest, ::testing::ValuesIn(everyClass()),
                         [](const ::testing::TestParamInfo<const QMetaObject*>& info) {
                             // Each instance is named after its class, which is why everyClass
                             // keeps class names unique.
                             return std::string(info.param->className());
                         });

class ReportStreamErrorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerAllClasses(); }
};

TEST_F(ReportStreamErrorTest, BasicFormScripterReportOpens)
{
    // A scripter record with no properties must read and keep its class name.
    const QByteArray stream = fromText(QStringLiteral("object Form1: TForm\n"
                                                      "  object atBasicFormScripter1: TatBasicFormScripter\n"
                                                      "  end\n"
                                                      "end\n"));
    TForm form;
    readForm(stream, &form);
    TComponent* scripter = form.FindComponent(QStringLiteral("atBasicFormScripter1"));
    ASSERT_NE(scripter, nullptr);
    EXPECT_EQ(scripter->ClassName(), QStringLiteral("TatBasicFormScripter"));
}

TEST_F(ReportStreamErrorTest, UnknownPropertyAndWrongValueTypeFailNamingClassAndProperty)
{
    struct Case {
        const char* property;
        const char* value;
    };
    // Three cases: an unknown property name, a string for a boolean, and a string for an integer.
    for (const Case& c : {Case{"Bogus", "1"}, Case{"Visible", "'yes'"}, Case{"Left", "'ten'"}}) {
        const QByteArray stream = fromText(QStringLiteral("object Form1: TForm\n"
                                                          "  object Label1: TLabel\n"
                                                          "    %1 = %2\n"
                                                          "  end\n"
                                                          "end\n")
                                               .arg(QLatin1String(c.property), QLatin1String(c.value)));
        TForm form;
        try {
            readForm(stream, &form);
            // Reaching this line means the stream was read with no error.
            ADD_FAILURE() << c.property << " was read without an error";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.property))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Label1"))
                        || e.message().contains(QStringLiteral("TLabel")))
                << e.message().toStdString();
        }
        // After a failed record no Label1 is left on the form.
        EXPECT_EQ(form.FindComponent(QStringLiteral("Label1")), nullptr) << "a failed record leaves nothing behind";
    }
}

TEST_F(ReportStreamErrorTest, PicturesKeepTheirBytesThroughAReport)
{
    QImage red(12, 9, QImage::Format_RGB32);
    red.fill(Qt::red);
    TForm original;
    original.SetName(QStringLiteral("Form1"));
    auto* image = new TImage(&original);
    image->SetName(QStringLiteral("Image1"));
    image->SetParent(&original);
    // The image is stored as JPEG and the glyph without a format, so both encodings are covered.
    image->Picture()->setImage(red, "JPEG");
    auto* button = new TBitBtn(&original);
    button->SetName(QStringLiteral("BitBtn1"));
    button->SetParent(&original);
    button->Glyph()->setImage(red);
    const QByteArray stream = writeForm(&original);
    // Both pictures must be written as binary data properties under these names.
    EXPECT_TRUE(asText(stream).contains(QStringLiteral("Picture.Data")));
    EXPECT_TRUE(asText(stream).contains(QStringLiteral("Glyph.Data")));

    TForm copy;
    readForm(stream, &copy);
    auto* readImage = qobject_cast<TImage*>(copy.FindComponent(QStringLiteral("Image1")));
    auto* readButton = qobject_cast<TBitBtn*>(copy.FindComponent(QStringLiteral("BitBtn1")));
    ASSERT_TRUE(readImage && readButton);
    EXPECT_EQ(readImage->Picture()->graphicClass(), QStringLiteral("TJPEGImage"));
    EXPECT_EQ(readImage->Picture()->encoded(), image->Picture()->encoded());
    EXPECT_EQ(readImage->Picture()->Width(), 12);
    EXPECT_EQ(readButton->Glyph()->encoded(), button->Glyph()->encoded());
    // The copy must write back the same bytes, JPEG data included.
    EXPECT_EQ(writeForm(&copy), stream);

    // A picture of a class nobody knows is refused with its name.
    TPicture bad;
    // A block that starts with its length byte and the four-character class name it counts,
    // followed by two bytes of payload.
    QByteArray data;
    data.append(char(4));
    data.append("TFoo");
    data.append("xx");
    // A filer that hands the block straight to whatever binary reader the picture defines and
    // ignores every other property.
    struct OneBlockFiler : TFiler {
        QByteArray data;
        void DefineProperty(const QString&, const ReaderProc&, const WriterProc&, bool) override {}
        void DefineBinaryProperty(const QString&, const BinaryReadProc& read, const BinaryWriteProc&, bool) override
        {
            read(data);
        }
    } filer;
    filer.data = data;
    try {
        bad.DefineProperties(filer);
        ADD_FAILURE() << "an unknown picture class was read";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TFoo"))) << e.message().toStdString();
    }
    // A refused block leaves the picture empty.
    EXPECT_TRUE(bad.isEmpty());
}

TEST_F(ReportStreamErrorTest, ControlsFollowingTheirParentStoreNoColourOrFontOfTheirOwn)
{
    TForm original;
    original.SetName(QStringLiteral("Form1"));
    auto* panel = new TPanel(&original);
    panel->SetName(QStringLiteral("Panel1"));
    panel->SetParent(&original);
    panel->SetColor(Colors::clYellow);
    panel->Font()->SetName(QStringLiteral("Arial"));
    auto* label = new TLabel(&original);
    label->SetName(QStringLiteral("Label1"));
    label->SetParent(panel);
    // The label follows the yellow panel's colour before anything is written.
    EXPECT_EQ(label->Color(), TColor(Colors::clYellow));
    const QByteArray stream = writeForm(&original);
    const QString text = asText(stream);
    // The text from the label's record on: a Color or Font entry here would belong to the label.
    const QString labelPart = text.mid(text.indexOf(QStringLiteral("object Label1")));
    EXPECT_FALSE(labelPart.contains(QStringLiteral("Color"))) << labelPart.toStdString();
    EXPECT_FALSE(labelPart.contains(QStringLiteral("Font"))) << labelPart.toStdString();

    TForm copy;
    readForm(stream, &copy);
    auto* readLabel = qobject_cast<TLabel*>(copy.FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(readLabel, nullptr);
    EXPECT_TRUE(readLabel->ParentColor());
    EXPECT_TRUE(readLabel->ParentFont());
    // Read back, the label again takes the panel's colour and font.
    EXPECT_EQ(readLabel->Color(), TColor(Colors::clYellow));
    EXPECT_EQ(readLabel->Font()->Name(), QStringLiteral("Arial"));
}

} // namespace
