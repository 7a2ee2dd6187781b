// Field classes: conversions, values that do not fit, display and edit texts, formats.
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datetimefield.h"
#include "platform/db/fieldfactory.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/base/formatsettings.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <QTemporaryDir>

namespace {

// A one-record dataset with a column of each kind.
class FieldTest : public ::testing::Test
{
protected:
    // Global format settings are saved and reset to defaults, so every expectation below, such as
    // the decimal comma, comes from TFormatSettings defaults; TearDown restores the saved copy.
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings();
        data.SetName(QStringLiteral("Data"));
        TFieldDefs* defs = data.FieldDefs();
        // Size 5 is the maximum string length; the refusal test relies on it.
        defs->Add(QStringLiteral("S"), Db::ftString, 5);
        defs->Add(QStringLiteral("I"), Db::ftInteger);
        defs->Add(QStringLiteral("SI"), Db::ftSmallint);
        defs->Add(QStringLiteral("W"), Db::ftWord);
        defs->Add(QStringLiteral("L"), Db::ftLargeint);
        defs->Add(QStringLiteral("F"), Db::ftFloat);
        defs->Add(QStringLiteral("C"), Db::ftCurrency);
        defs->Add(QStringLiteral("B"), Db::ftBoolean);
        defs->Add(QStringLiteral("D"), Db::ftDate);
        defs->Add(QStringLiteral("T"), Db::ftTime);
        defs->Add(QStringLiteral("DT"), Db::ftDateTime);
        defs->Add(QStringLiteral("M"), Db::ftMemo);
        defs->Add(QStringLiteral("BL"), Db::ftBlob);
        // The dataset must be open before fields exist, and Append leaves one record in insert
        // state, so tests can write fields without calling Edit.
        data.CreateDataSet();
        data.Append();
    }
    void TearDown() override { FormatSettings() = m_saved; }

    // FieldByName throws for an unknown name, as FieldsWriteOnlyInEditOrInsertState shows, so a
    // misspelled name fails loudly instead of yielding null.
    TField* f(const char* name) { return data.FieldByName(QString::fromLatin1(name)); }

    TClientDataSet data;

private:
    TFormatSettings m_saved;
};

TEST_F(FieldTest, DynamicFieldsHaveTheClassOfTheirType)
{
    const struct {
        const char* name;
        const QMetaObject* cls;
        int size;
    } cases[] = {
        {"S", &TStringField::staticMetaObject, 5},    {"I", &TIntegerField::staticMetaObject, 0},
        {"SI", &TSmallintField::staticMetaObject, 0}, {"W", &TWordField::staticMetaObject, 0},
        {"L", &TLargeintField::staticMetaObject, 0},  {"F", &TFloatField::staticMetaObject, 0},
        {"C", &TCurrencyField::staticMetaObject, 0},  {"B", &TBooleanField::staticMetaObject, 0},
        {"D", &TDateField::staticMetaObject, 0},      {"T", &TTimeField::staticMetaObject, 0},
        {"DT", &TDateTimeField::staticMetaObject, 0}, {"M", &TMemoField::staticMetaObject, 0},
        {"BL", &TBlobField::staticMetaObject, 0},
    };
    // Each of the 13 defs must produce exactly one field.
    ASSERT_EQ(data.FieldCount(), int(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f(c.name)->metaObject(), c.cls);
        // Only the string field carries its declared length; every other kind reports size 0.
        EXPECT_EQ(f(c.name)->Size(), c.size);
    }
    // Class hierarchy: a date field is a date-time field, currency is a float field, and smallint
    // is an integer field.
    EXPECT_TRUE(f("D")->InheritsFrom(&TDateTimeField::staticMetaObject));
    EXPECT_TRUE(f("C")->InheritsFrom(&TFloatField::staticMetaObject));
    EXPECT_TRUE(f("SI")->InheritsFrom(&TIntegerField::staticMetaObject));
}

TEST_F(FieldTest, TextIsReadIntoEachKind)
{
    const struct {
        const char* field;
        const char* text;
        const char* asString;
        double asFloat;
    } cases[] = {
        {"S", "abc", "abc", 0},
        {"I", " 42 ", "42", 42},
        {"SI", "-32768", "-32768", -32768},
        {"W", "65535", "65535", 65535},
        {"L", "9007199254740993", "9007199254740993", 9007199254740993.0},
        {"F", "1,5", "1,5", 1.5},
        {"F", "2.25", "2,25", 2.25},
        {"C", "10", "10", 10},
        {"B", "Sim", "True", 1},
        {"D", "31/01/2024", "31/01/2024", 45322},
        {"D", "2024-01-31", "31/01/2024", 45322},
        {"T", "13:45:10", "13:45:10", 0.573032407407407},
        {"DT", "31/01/2024 06:00", "31/01/2024 06:00:00", 45322.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        // Display values must be set before reading B, so "Sim" is accepted and reads back as
        // "True".
        if (QLatin1String(c.field) == QLatin1String("B"))
            static_cast<TBooleanField*>(f("B"))->SetDisplayValues(QStringLiteral("True;False"));
        f(c.field)->SetAsString(QString::fromUtf8(c.text));
        EXPECT_EQ(f(c.field)->AsString(), QString::fromUtf8(c.asString));
        // S is skipped because "abc" has no float value.
        if (QLatin1String(c.field) != QLatin1String("S")) {
            EXPECT_NEAR(f(c.field)->AsFloat(), c.asFloat, 1e-9);
        }
    }
    // Empty text makes a number or date null; a string keeps it.
    f("I")->SetAsString(QString());
    EXPECT_TRUE(f("I")->IsNull());
    f("D")->SetAsString(QStringLiteral("  "));
    EXPECT_TRUE(f("D")->IsNull());
    f("S")->SetAsString(QString());
    EXPECT_FALSE(f("S")->IsNull());
}

TEST_F(FieldTest, ValuesThatDoNotFitAreRefusedAndTheOldValueStays)
{
    // Every field in the cases gets a known prior value, so the check after each refusal compares
    // against real data rather than null.
    f("S")->SetAsString(QStringLiteral("ok"));
    f("I")->SetAsInteger(7);
    f("SI")->SetAsInteger(1);
    f("W")->SetAsInteger(1);
    f("D")->SetAsString(QStringLiteral("01/02/2003"));
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"S", "123456", "holds at most 5"},
        {"I", "abc", "'abc' is not a valid integer value for field 'I'"},
        {"I", "1.5", "not a valid integer"},
        {"I", "3000000000", "allowed range is -2147483648 to 2147483647"},
        {"SI", "40000", "allowed range is -32768 to 32767"},
        {"W", "-1", "allowed range is 0 to 65535"},
        {"F", "1,2,3", "not a valid floating point"},
        {"D", "31/02/2024", "not a valid date"},
        {"B", "maybe", "not a valid boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        // Captured before the attempt so the test can show a refused assignment leaves the stored
        // value untouched.
        const QVariant before = f(c.field)->Value();
        try {
            f(c.field)->SetAsString(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const EComponentModelError& e) {
            // Messages are checked by substring and caught through the EComponentModelError base,
            // which covers the different error kinds.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(f(c.field)->Value(), before);
    }
    // Reading text that is no number as a number names the field too.
    f("S")->SetAsString(QStringLiteral("x1"));
    // Reading text as a number throws EConvertError on read, not on write.
    EXPECT_THROW(f("S")->AsInteger(), EConvertError);
}

TEST_F(FieldTest, SizesTheClassCannotHoldAreRefused)
{
    TIntegerField integer;
    EXPECT_THROW(integer.SetSize(20), EDatabaseError);
    EXPECT_EQ(integer.Size(), 0);
    TStringField text;
    // A string field created alone defaults to size 20.
    EXPECT_EQ(text.Size(), 20);
    EXPECT_THROW(text.SetSize(0), EDatabaseError);
    text.SetSize(4464);
    EXPECT_EQ(text.Size(), 4464);
    TBCDField bcd;
    // BCD fields refuse 33.
    EXPECT_THROW(bcd.SetSize(33), EDatabaseError);
    // A field cannot join an open dataset, nor change its size while there.
    TStringField late;
    // The dataset is already open from SetUp.
    EXPECT_THROW(late.SetDataSet(&data), EDatabaseError);
    EXPECT_THROW(f("S")->SetSize(10), EDatabaseError);
}

TEST_F(FieldTest, DisplayTextUsesTheFieldsFormats)
{
    f("F")->SetAsFloat(1234.5);
    f("C")->SetAsFloat(-2.5);
    f("B")->SetAsBoolean(false);
    f("D")->SetAsDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
    f("DT")->SetAsDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    // With no DisplayFormat, the display uses the general float text with a decimal comma.
    EXPECT_EQ(f("F")->DisplayText(), QStringLiteral("1234,5"));
    f("F")->setProperty("DisplayFormat", QStringLiteral("#,##0.00"));
    // "#,##0.00" groups thousands with a period and pads to two decimals; Text, the edit text,
    // ignores DisplayFormat.
    EXPECT_EQ(f("F")->DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(f("F")->Text(), QStringLiteral("1234,5"));
    // Currency display adds the currency sign and two decimals; AsString stays plain.
    EXPECT_EQ(f("C")->DisplayText(), QStringLiteral("-R$ 2,50"));
    EXPECT_EQ(f("C")->AsString(), QStringLiteral("-2,5"));
    static_cast<TBooleanField*>(f("B"))->SetDisplayValues(QStringLiteral("Sim;Não"));
    EXPECT_EQ(f("B")->DisplayText(), QStringLiteral("Não"));
    // Lowercase "sim" still matches the "Sim" display value.
    f("B")->SetAsString(QStringLiteral("sim"));
    EXPECT_TRUE(f("B")->AsBoolean());
    EXPECT_EQ(f("D")->DisplayText(), QStringLiteral("07/03/2024"));
    f("DT")->setProperty("DisplayFormat", QStringLiteral("dd/mm/yy hh:nn"));
    EXPECT_EQ(f("DT")->DisplayText(), QStringLiteral("07/03/24 09:05"));
    EXPECT_EQ(f("DT")->AsString(), QStringLiteral("07/03/2024 09:05:03"));
    EXPECT_EQ(f("I")->DisplayText(), QString());
}

TEST_F(FieldTest, FieldsWriteOnlyInEditOrInsertState)
{
    // Post leaves insert state, so writes throw until Edit.
    data.Post();
    EXPECT_THROW(f("I")->SetAsInteger(1), EDatabaseError);
    data.Edit();
    f("I")->SetAsInteger(1);
    EXPECT_TRUE(data.Modified());
    // Read-only refuses writes even while the dataset is in edit state.
    f("I")->SetReadOnly(true);
    EXPECT_THROW(f("I")->SetAsInteger(2), EDatabaseError);
    try {
        data.FieldByName(QStringLiteral("NOPE"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        // The error message is prefixed with the dataset name.
        EXPECT_EQ(e.message(), QStringLiteral("Data: Field 'NOPE' not found"));
    }
    // FindField returns null instead of throwing, and names match case-insensitively, so "dt"
    // finds DT.
    EXPECT_EQ(data.FindField(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(data.FindField(QStringLiteral("dt")), f("DT"));
}

TEST_F(FieldTest, BlobsLoadAndSaveFilesByteForByte)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.bin"));
    QByteArray bytes;
    // 512 bytes hold each byte value twice, zero and high bytes included, so any text conversion
    // on the way would change them.
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i % 256));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto* blob = static_cast<TBlobField*>(f("BL"));
    blob->LoadFromFile(source);
    EXPECT_EQ(blob->AsBytes(), bytes);
    EXPECT_EQ(blob->BlobSize(), 512);
    const QString copy = dir.filePath(QStringLiteral("out.bin"));
    blob->SaveToFile(copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // Loading a missing file throws and leaves the previous contents in place.
    EXPECT_THROW(blob->LoadFromFile(dir.filePath(QStringLiteral("missing"))), EDatabaseError);
    EXPECT_EQ(blob->AsBytes(), bytes);

    auto* memo = static_cast<TBlobField*>(f("M"));
    // A memo keeps CR LF pairs and non-ASCII characters unchanged.
    memo->SetAsString(QStringLiteral("linha 1\r\nlinha 2 ção"));
    EXPECT_EQ(memo->AsString(), QStringLiteral("linha 1\r\nlinha 2 ção"));
}

TEST(FieldFactory, EveryStreamableTypeHasAClassAndTheOthersNone)
{
    for (Db::TFieldType t : {Db::ftUnknown, Db::ftCursor, Db::ftADT, Db::ftReference, Db::ftDataSet, Db::ftVariant,
                             Db::ftInterface, Db::ftParadoxOle})
        EXPECT_EQ(fieldClassForType(t), nullptr) << Db::fieldTypeName(t).toStdString();
    EXPECT_EQ(fieldClassForType(Db::ftFmtMemo), &TBlobField::staticMetaObject);
    EXPECT_EQ(fieldClassForType(Db::ftOraClob), &TBlobField::staticMetaObject);
    EXPECT_EQ(Db::fieldTypeName(Db::ftOraClob), QStringLiteral("ftOraClob"));
    // The historic order: stored ordinal values depend on it.
    EXPECT_EQ(int(Db::ftString), 1);
    EXPECT_EQ(int(Db::ftWideString), 24);
    EXPECT_EQ(int(Db::ftOraClob), 31);
    EXPECT_EQ(int(Db::ftFMTBcd), 37);
}

TEST(Formats, NumbersFollowTheirPattern)
{
    TFormatSettings s;
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234.567, "-1.234,57"},
        {"0.00", 0.005, "0,01"},
        {"#.##", 0.5, ",5"},
        {"000", 7, "007"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"0.00;-0.00;zero", 0, "zero"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"", 1.5, "1,5"},
        {"0", -0.4, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, s), QString::fromUtf8(c.text)) << c.format;
}

// FloatToStr's general rule: the shortest text that reads back as the value, or the fifteen-digit
// form (exponent as "E") when that needs more digits or an exponent.
QString generalFloatText(double value, const TFormatSettings& s)
{
    // The mantissa's digits are counted and the exponent part is ignored; the leading zero of
    // "0.3…" counts too. Example: 0.1+0.2 gives "0.30000000000000004", 17 digits, so the 15-digit
    // form "0.3" is used.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('e'))
            break;
        digits += c.isDigit() ? 1 : 0;
    }
    if (digits > 15 || text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'g', 15);
        // "1e+15" becomes "1E15" and "1e-05" becomes "1E-05", with no plus sign and the exponent's
        // leading zero kept.
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    // The separator is swapped last, after the exponent rewriting.
    text.replace(QLatin1Char('.'), s.decimalSeparator);
    return text;
}

TEST(Formats, FloatTextIsTheShortestThatReadsBackOrFifteenDigits)
{
    TFormatSettings s;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.25, "1,25"},
        {-2.5, "-2,5"},
        {100000, "100000"},
        {120, "120"},
        {0.0001, "0,0001"},
        {0.00001, "1E-05"},
        {0.1 + 0.2, "0,3"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {0, "0"},
        {-0.0, "0"},
        {0.123456789, "0,123456789"},
        {99999.99999, "99999,99999"},
        {1.0 / 3, "0,333333333333333"},
        {std::nan(""), "NAN"},
        {-INFINITY, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, s), QString::fromUtf8(c.text)) << c.value;
    // Whole and decimal amounts of every size, and values with no short form, give the general
    // rule's text.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Values are rounded to 0–7 decimals, with magnitudes from 10^-6 to 10^11.
        const int decimals = int(random() % 8);
        const double magnitude = std::pow(10.0, double(random() % 18) - 6);
        double value = std::round(double(random() % 1000000007) / 1000000007.0 * magnitude * std::pow(10.0, decimals))
                       / std::pow(10.0, decimals);
        if (i % 3 == 0)
            value = std::ldexp(double(random() % (1ull << 52)), int(random() % 80) - 60);
        if (i % 2)
            value = -value;
        // ASSERT stops at the first mismatch; the message shows the value with 17 significant
        // digits, enough to identify it exactly.
        ASSERT_EQ(FloatToStr(value, s), generalFloatText(value, s)) << QString::number(value, 'g', 17).toStdString();
    }
}

TEST(Formats, DatesFollowTheirPattern)
{
    TFormatSettings s;
    // The 45 ms part feeds the "zzz" case.
    const QDateTime dt(QDate(2024, 3, 7), QTime(14, 5, 9, 45));
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "07/03/2024"},
        {"d/m/yy", "7/3/24"},
        {"hh:nn:ss", "14:05:09"},
        {"hh:mm", "14:05"},
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-07 14:05:09.045"},
        {"h:nn am/pm", "2:05 pm"},
        {"'Dia' dd", "Dia 07"},
        {"mmmm", "março"},
        {"c", "07/03/2024 14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), dt, s), QString::fromUtf8(c.text)) << c.format;
    // The two-digit year 24 is read as 2024.
    EXPECT_EQ(StrToDate(QStringLiteral("07/03/24"), s), QDate(2024, 3, 7));
    // An impossible day gives an empty optional rather than throwing.
    EXPECT_FALSE(StrToDate(QStringLiteral("32/01/2024"), s).has_value());
    EXPECT_EQ(StrToDateTime(QStringLiteral("07/03/2024 14:05"), s), QDateTime(QDate(2024, 3, 7), QTime(14, 5)));
    // Serial 0 is 30/12/1899, and 18:00 is 0.75 of a day.
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(1899, 12, 30), QTime(18, 0))), 0.75);
    EXPECT_EQ(serialToDateTime(45322.5), QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
}

} // namespace
