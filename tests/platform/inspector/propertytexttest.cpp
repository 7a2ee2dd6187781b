/*
 * Checks the text form of component properties. GravaPropriedade parses a text into a property of
 * any kind, LePropriedade renders the property back as text, and GravaPropriedadeConfere writes
 * only when the new value reads back as exactly the text given. The fixture builds one form that
 * owns a label, an edit, a report angle label, a data-bound report text, a query and a data
 * source, so a reference text can name any of them. Case tables run in order against the same
 * objects, so a row may depend on the value the row before it left. Failed writes throw
 * EPropertyTextError with a formatted message.
 */
#include "platform/inspector/propertytext.h"

#include "platform/base/font.h"
#include "platform/base/formatsettings.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/reader.h"
#include "platform/base/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rllabel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A report form with one component of each kind the grid edits.
class PropertyText : public ::testing::Test
{
protected:
    // The form is passed as the owner of every component. The names set here are the ones that
    // reference texts resolve and that failure messages quote, such as Label1.
    PropertyText()
    {
        form.SetName(QStringLiteral("Form1"));
        label = place<TLabel>("Label1");
        edit = place<TEdit>("Edit1");
        rlLabel = place<TRLAngleLabel>("RLLabel1");
        dbText = place<TRLDBText>("RLDBText1");
        query = new TZQuery(&form);
        query->SetName(QStringLiteral("Query1"));
        source = new TDataSource(&form);
        source->SetName(QStringLiteral("DataSource1"));
    }

    // Creates a visual control that the form both owns and parents. The query and the data source
    // are not controls, so they get only an owner.
    template <class T> T* place(const char* name)
    {
        auto* control = new T(&form);
        control->SetName(QString::fromLatin1(name));
        control->SetParent(&form);
        return control;
    }

    // Returns the message of the EPropertyTextError that the write throws, or the fixed text "no
    // error" when the write succeeds. Other exception types are not caught and pass through.
    static QString errorOf(QObject* object, const char* property, const QString& value)
    {
        try {
            GravaPropriedade(object, QString::fromLatin1(property), value);
        } catch (const EPropertyTextError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    TForm form;
    TLabel* label;
    TEdit* edit;
    TRLAngleLabel* rlLabel; // a TRLLabel with an angle
    TRLDBText* dbText;
    TZQuery* query;
    TDataSource* source;
};

TEST_F(PropertyText, EveryKindIsWrittenAndReadBackAsText)
{
    struct Case {
        QObject* object;
        const char* property;
        QString written;
        QString read;
    };
    // Rows build on one another. "$10" is hexadecimal and reads as 16. "alNothing" names no value,
    // so the alClient from the row before stays. Font.Style takes brackets or none, with spaces or
    // commas between names, and drops unknown names. Names such as clred match in any case. An
    // empty PasswordChar reads "#0", and a missing DataSource reads empty. Object properties such
    // as Font and SQL read as their class name and ignore the text. The 1193046 Color row sets the
    // value that the later empty Color row keeps.
    const Case cases[] = {
        {label, "Caption", QStringLiteral("Razão Social"), QStringLiteral("Razão Social")},
        {rlLabel, "caption", QStringLiteral("Total"), QStringLiteral("Total")},
        {edit, "MaxLength", QStringLiteral("12"), QStringLiteral("12")},
        {edit, "MaxLength", QStringLiteral("$10"), QStringLiteral("16")},
        {label, "AutoSize", QStringLiteral("false"), QStringLiteral("False")},
        {label, "Align", QStringLiteral("ALCLIENT"), QStringLiteral("alClient")},
        {label, "Align", QStringLiteral("alNothing"), QStringLiteral("alClient")}, // unknown name: unchanged
        {dbText, "Alignment", QStringLiteral("tajustify"), QStringLiteral("taJustify")},
        {label, "Font.Style", QStringLiteral("[fsBold, fsItalic]"), QStringLiteral("[fsBold,fsItalic]")},
        {label, "Font.Style", QStringLiteral("fsItalic"), QStringLiteral("[fsItalic]")},
        {label, "Font.Style", QStringLiteral("fsBold  fsNothing,,fsUnderline"), QStringLiteral("[fsBold,fsUnderline]")},
        {label, "Font.Style", QStringLiteral("[]"), QStringLiteral("[]")},
        // Colours and cursors are integers: their text is the number, a name is taken too.
        {label, "Color", QStringLiteral("clred"), QStringLiteral("255")},
        {label, "Color", QStringLiteral("65280"), QStringLiteral("65280")},
        {label, "Color", QStringLiteral("clBtnFace"), QStringLiteral("-16777201")},
        {label, "Cursor", QStringLiteral("-21"), QStringLiteral("-21")},
        {label, "Color", QStringLiteral("1193046"), QStringLiteral("1193046")},
        // Characters are "#" and their code.
        {edit, "PasswordChar", QStringLiteral("#42"), QStringLiteral("#42")},
        {edit, "passwordchar", QStringLiteral("#233"), QStringLiteral("#233")},
        {edit, "PasswordChar", QStringLiteral("#0"), QStringLiteral("#0")},
        {edit, "PasswordChar", QString(), QStringLiteral("#0")},
        {label, "Font.Name", QStringLiteral("Arial"), QStringLiteral("Arial")},
        {label->Font(), "Name", QStringLiteral("Courier New"), QStringLiteral("Courier New")},
        {label, "FocusControl", QStringLiteral("edit1"), QStringLiteral("Edit1")},
        {dbText, "DataSource", QStringLiteral("DataSource1"), QStringLiteral("DataSource1")},
        {dbText, "DataSource", QStringLiteral("Missing"), QString()},
        {label, "Font", QStringLiteral("TOther"), QStringLiteral("TFont")},
        {query, "SQL", QStringLiteral("select 1"), QStringLiteral("TStrings")},
        // Empty text: strings and references are cleared, other kinds keep their value.
        {edit, "MaxLength", QString(), QStringLiteral("16")},
        {label, "Color", QString(), QStringLiteral("1193046")},
        {label, "Caption", QString(), QString()},
        {query, "DataSource", QStringLiteral("DataSource1"), QStringLiteral("DataSource1")},
        {query, "DataSource", QString(), QString()},
    };
    // SCOPED_TRACE labels any failing expectation with the property and the text written, since
    // the rows themselves carry no name.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QString::fromLatin1(c.property), c.written).toStdString());
        GravaPropriedade(c.object, QString::fromLatin1(c.property), c.written);
        EXPECT_EQ(LePropriedade(c.object, QString::fromLatin1(c.property)), c.read);
    }
    // Writing "select 1" to SQL left the list empty. The last Font.Style row, "[]", left the font
    // with no styles.
    EXPECT_EQ(query->SQL()->Count(), 0);
    EXPECT_EQ(label->Font()->Style(), TFont::TFontStyles());
}

TEST_F(PropertyText, FloatsFollowTheFormatSettingsAndEventsReadTheHandlerName)
{
    // The system locale plays no part: only the application's format settings do.
    const QLocale savedLocale;
    // Both the default locale and the global format settings are saved here and restored after the
    // loop, so the changes do not reach other tests.
    const TFormatSettings savedSettings = FormatSettings();
    // The two locales use different decimal separators, '.' for US English and ',' for German. The
    // same results under both show that only FormatSettings().decimalSeparator steers how Angle is
    // parsed and printed.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        FormatSettings().decimalSeparator = QLatin1Char(',');
        GravaPropriedade(rlLabel, QStringLiteral("Angle"), QStringLiteral("12,5"));
        EXPECT_EQ(rlLabel->Angle(), 12.5);
        EXPECT_EQ(LePropriedade(rlLabel, QStringLiteral("Angle")), QStringLiteral("12,5"));
        FormatSettings().decimalSeparator = QLatin1Char('.');
        GravaPropriedade(rlLabel, QStringLiteral("Angle"), QStringLiteral("7.25"));
        EXPECT_EQ(rlLabel->Angle(), 7.25);
        EXPECT_EQ(LePropriedade(rlLabel, QStringLiteral("Angle")), QStringLiteral("7.25"));
    }
    QLocale::setDefault(savedLocale);
    FormatSettings() = savedSettings;

    // An event property reads as the name of its handler, and reads empty when no handler is set.
    EXPECT_EQ(LePropriedade(label, QStringLiteral("OnClick")), QString());
    label->SetOnClick(TMethod{&form, QStringLiteral("Label1Click")});
    EXPECT_EQ(LePropriedade(label, QStringLiteral("OnClick")), QStringLiteral("Label1Click"));
    // Writing text to an event is expected to change nothing, so the handler keeps its name
    // Label1Click.
    GravaPropriedade(label, QStringLiteral("OnClick"), QStringLiteral("Other"));
    EXPECT_EQ(label->OnClick().Name, QStringLiteral("Label1Click"));
}

// Each bad input yields an empty string instead of an exception: an invalid QMetaProperty, a null
// object, an unknown name, and a dotted path through a string property.
TEST_F(PropertyText, ReadingNeverFails)
{
    EXPECT_EQ(LePropriedade(label, QMetaProperty()), QString());
    EXPECT_EQ(LePropriedade(nullptr, QStringLiteral("Caption")), QString());
    EXPECT_EQ(LePropriedade(label, QStringLiteral("Nothing")), QString());
    EXPECT_EQ(LePropriedade(label, QStringLiteral("Caption.Name")), QString());
}

TEST_F(PropertyText, FailuresNamePropertyValueAndComponent)
{
    // Builds the expected message: the property, the value and the component, each quoted and on
    // its own CRLF-ended line, followed by the quoted cause.
    auto message = [](const char* property, const char* value, const char* object, const char* cause) {
        return QStringLiteral("Erro na Atribuição da Propriedade \"%1\",\r\npara o Valor \"%2\",\r\n"
                              "no Componente \"%3\".\r\n10-O Erro foi o Seguinte:\r\n\"%4\"")
            .arg(QString::fromLatin1(property), QString::fromLatin1(value), QString::fromLatin1(object),
                 QString::fromLatin1(cause));
    };
    EXPECT_EQ(errorOf(label, "Nothing", QStringLiteral("1")),
              message("Nothing", "1", "Label1", "Property Nothing does not exist"));
    EXPECT_EQ(errorOf(edit, "MaxLength", QStringLiteral("abc")),
              message("MaxLength", "abc", "Edit1", "'abc' is not a valid integer value"));
    EXPECT_EQ(errorOf(label, "Color", QStringLiteral("clNothing")),
              message("Color", "clNothing", "Label1", "'clNothing' is not a valid integer value"));
    // A sub-object is named by the path from its owner, here Label1.Font.
    EXPECT_EQ(errorOf(label->Font(), "Height", QStringLiteral("x")),
              message("Height", "x", "Label1.Font", "'x' is not a valid integer value"));
    EXPECT_EQ(errorOf(rlLabel, "Angle", QStringLiteral("1..2")),
              message("Angle", "1..2", "RLLabel1", "'1..2' is not a valid floating point value"));
    // The number does not fit in an int. Only the fact that the write fails is checked, not the
    // message text.
    EXPECT_NE(errorOf(label, "Tag", QStringLiteral("99999999999999999999")), QStringLiteral("no error"));
    // A character is "#" and a code: a bare letter, a text without a number and codes that
    // name no character are refused, and the character stays.
    edit->SetPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(errorOf(edit, "PasswordChar", QStringLiteral("B")),
              message("PasswordChar", "B", "Edit1", "'B' is not a character: write # and its code, as #65 for A"));
    EXPECT_EQ(errorOf(edit, "PasswordChar", QStringLiteral("#B")),
              message("PasswordChar", "#B", "Edit1", "'B' is not a valid integer value"));
    EXPECT_EQ(errorOf(edit, "PasswordChar", QStringLiteral("#65536")),
              message("PasswordChar", "#65536", "Edit1", "65536 is not within the valid range of 0..65535"));
    // 55296 is the first UTF-16 surrogate code, which is in range but is not a character by
    // itself.
    EXPECT_EQ(errorOf(edit, "PasswordChar", QStringLiteral("#55296")),
              message("PasswordChar", "#55296", "Edit1", "55296 is not the code of a character"));
    // None of the four refused writes changed the '*' set before them.
    EXPECT_EQ(edit->PasswordChar(), QStringLiteral("*"));
    // A reference takes only a component of the property's class.
    label->SetFocusControl(edit);
    // FocusControl takes a TWinControl and Label1 is a TLabel, so the write fails. The reference
    // to Edit1 set just before stays.
    EXPECT_TRUE(errorOf(label, "FocusControl", QStringLiteral("Label1"))
                    .endsWith(QStringLiteral("\"Label1 is a TLabel, not a TWinControl\"")));
    EXPECT_EQ(LePropriedade(label, QStringLiteral("FocusControl")), QStringLiteral("Edit1"));
}

TEST_F(PropertyText, CheckedWriteKeepsOnlyValuesThatReadBackExactly)
{
    edit->SetMaxLength(7);
    label->SetFocusControl(edit);
    label->SetColor(Colors::clWhite);
    struct Case {
        QObject* object;
        const char* property;
        QString written;
        QString kept;
    };
    // The rows below show when a write is kept. "0010" reads back as "10", so the 7 stays. "#066"
    // reads back as "#66", so the default "#0" stays. "clRed" reads as a number, so white stays.
    // "alclient" reads as alClient, so alNone stays. "Missing" resolves to nothing, so Edit1
    // stays. Styles written with a space after the comma read back without it, so they are
    // refused. The spaces around " spaced " survive and match exactly.
    const Case cases[] = {
        {edit, "MaxLength", QStringLiteral("0010"), QStringLiteral("7")},
        {edit, "PasswordChar", QStringLiteral("#066"), QStringLiteral("#0")},
        {edit, "PasswordChar", QStringLiteral("#66"), QStringLiteral("#66")},
        {label, "Color", QStringLiteral("clRed"), QStringLiteral("16777215")},
        {label, "Color", QStringLiteral("255"), QStringLiteral("255")},
        {edit, "MaxLength", QStringLiteral("10"), QStringLiteral("10")},
        {label, "Align", QStringLiteral("alclient"), QStringLiteral("alNone")},
        {label, "Align", QStringLiteral("alClient"), QStringLiteral("alClient")},
        {label, "FocusControl", QStringLiteral("Missing"), QStringLiteral("Edit1")},
        {label, "Font.Style", QStringLiteral("[fsBold, fsItalic]"), QStringLiteral("[]")},
        {label, "Font.Style", QStringLiteral("[fsBold,fsItalic]"), QStringLiteral("[fsBold,fsItalic]")},
        {label, "Caption", QStringLiteral(" spaced "), QStringLiteral(" spaced ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QString::fromLatin1(c.property), c.written).toStdString());
        GravaPropriedadeConfere(c.object, QString::fromLatin1(c.property), c.written);
        EXPECT_EQ(LePropriedade(c.object, QString::fromLatin1(c.property)), c.kept);
    }
    // A null object or an empty property name is ignored without an exception. A text that fails
    // to parse still throws, and MaxLength keeps the 10 from the table.
    EXPECT_NO_THROW(GravaPropriedadeConfere(nullptr, QStringLiteral("Caption"), QStringLiteral("x")));
    EXPECT_NO_THROW(GravaPropriedadeConfere(label, QString(), QStringLiteral("x")));
    EXPECT_THROW(GravaPropriedadeConfere(edit, QStringLiteral("MaxLength"), QStringLiteral("x")), EPropertyTextError);
    EXPECT_EQ(edit->MaxLength(), 10);
}

}

namespace {
// A set type with more members than a small set holds.
class WideSet : public QObject
{
    Q_OBJECT
public:
    // Flag values run past bit 15 up to bit 31, so the set conversion is tested beyond 16 bits.
    enum TMember {
        m0 = 1 << 0,
        m1 = 1 << 1,
        m2 = 1 << 2,
        m3 = 1 << 3,
        m4 = 1 << 4,
        m5 = 1 << 5,
        m6 = 1 << 6,
        m7 = 1 << 7,
        m8 = 1 << 8,
        m9 = 1 << 9,
        m10 = 1 << 10,
        m11 = 1 << 11,
        m12 = 1 << 12,
        m13 = 1 << 13,
        m14 = 1 << 14,
        m15 = 1 << 15,
        m16 = 1 << 16,
        m17 = 1 << 17,
        m31 = 1 << 31,
    };
    // Q_DECLARE_FLAGS together with Q_FLAG registers TMembers with the meta-object system as a
    // flag type.
    Q_DECLARE_FLAGS(TMembers, TMember)
    Q_FLAG(TMembers)
    Q_PROPERTY(TMembers Members READ Members WRITE SetMembers)
    TMembers Members() const { return members; }
    void SetMembers(TMembers m) { members = m; }
    // The field is public so the test can check the stored bits directly, and not only through the
    // property's text.
    TMembers members;
};
}

TEST_F(PropertyText, SetMembersAbove15ReadBackAsTheyAreWritten)
{
    WideSet object;
    const QMetaProperty mp = object.metaObject()->property(object.metaObject()->indexOfProperty("Members"));
    // If the kind is wrong, the streamed values show whether the property is a flag type, whether
    // it has an enumerator, and the name of its meta type.
    ASSERT_EQ(propertyKind(mp), PropertyKind::Set)
        << mp.isFlagType() << mp.enumerator().isValid() << mp.metaType().name();
    GravaPropriedadeConfere(&object, QStringLiteral("Members"), QStringLiteral("[m1,m16,m31]"));
    EXPECT_EQ(object.members, WideSet::TMembers(WideSet::m1 | WideSet::m16 | WideSet::m31));
    EXPECT_EQ(LePropriedade(&object, QStringLiteral("Members")), QStringLiteral("[m1,m16,m31]"));
}

TEST_F(PropertyText, ReferenceToTheSharedConnectionOutsideTheFormSurvivesWriteAndReadBack)
{
    TComponent module;
    module.SetName(QStringLiteral("FormDados"));
    auto* shared = new TZConnection(&module);
    shared->SetName(QStringLiteral("VConnection"));
    // The finder maps a module name, compared without regard to case, to the module. This lets a
    // reference text name a component outside the form, either alone or as Module.Component.
    TReader::SetGlobalComponentFinder([&module](const QString& name) -> TComponent* {
        return name.compare(module.Name(), Qt::CaseInsensitive) == 0 ? &module : nullptr;
    });
    query->SetConnection(shared);
    EXPECT_EQ(LePropriedade(query, QStringLiteral("Connection")), QStringLiteral("VConnection"));
    // The read gave the bare name, so the checked write of that same text must resolve to the same
    // connection for it to be kept.
    GravaPropriedadeConfere(query, QStringLiteral("Connection"), QStringLiteral("VConnection"));
    EXPECT_EQ(query->Connection(), shared);
    // An empty text clears a reference instead of keeping it.
    GravaPropriedade(query, QStringLiteral("Connection"), QString());
    EXPECT_EQ(query->Connection(), nullptr);
    GravaPropriedade(query, QStringLiteral("Connection"), QStringLiteral("FormDados.VConnection"));
    EXPECT_EQ(query->Connection(), shared);
    // Resets the finder, whose lambda holds a reference to the local module, so later tests never
    // call it after the module is gone.
    TReader::SetGlobalComponentFinder(nullptr);
}

#include "propertytexttest.moc"
