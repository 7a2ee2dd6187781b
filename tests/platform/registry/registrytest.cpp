/*
 * Exercises the registry store that keeps its keys in a JSON file inside a temporary directory.
 * Typed values written through one TRegistry are read back through a fresh one, and key paths
 * resolve relative to the open key or from the root. The tests also expect deleting a key to drop
 * its subtree, separate objects used in turn to each keep the other's keys, and a damaged file to
 * be reported once, set aside and replaced. Every test relies on the fixture, which builds a new
 * temporary directory per test and hands cfg/registry.json to ScopedRegistryFile before any
 * TRegistry is made.
 */
#include "platform/base/errorsink.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    // Declared first because members are initialised in declaration order: file is built from dir,
    // and scoped is built from file.
    QTemporaryDir dir;
    // The cfg subdirectory does not exist yet, so the damaged-store test creates it before writing
    // a file there.
    QString file = dir.filePath(QStringLiteral("cfg/registry.json"));
    ScopedRegistryFile scoped{file};
};

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheFileAndKeepTheirTypes)
{
    {
        // Scoped so this object is destroyed before the second one opens the store, which makes
        // the reads below come from the file.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Montavel\\App"), true));
        // Five billion does not fit in 32 bits, so this checks that integers keep their 64-bit
        // range through the file.
        reg.WriteInteger(QStringLiteral("Count"), 5000000000LL);
        reg.WriteInteger(QStringLiteral("Negative"), -7);
        // Quotes, an apostrophe and a newline must come back unchanged after being written to the
        // file.
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("O'Brien \"x\"\nsecond"));
        reg.WriteString(QStringLiteral("Number"), QStringLiteral("12"));
        reg.CloseKey();
    }
    TRegistry reg;
    // Lookup ignores case and a leading backslash, while CurrentPath reports the spelling the key
    // was created with.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\software\\MONTAVEL\\app")));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Montavel\\App"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("count")), 5000000000LL);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Negative")), -7);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("O'Brien \"x\"\nsecond"));
    // Names come back in the order they were first written, not sorted.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"Count", "Negative", "Name", "Number"}));
    // Integers and strings are kept apart, and a missing value is an error, not a zero.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Number")), ERegistryException);
    EXPECT_THROW(reg.ReadString(QStringLiteral("Count")), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), ERegistryException);
    // The key was opened through OpenKeyReadOnly, so a write is refused with the same exception as
    // a bad read.
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("Count"), 1), ERegistryException) << "read-only key";
}

TEST_F(RegistryTest, KeysOpenRelativeOrFromTheRootAndNeverClimbAbove)
{
    TRegistry reg;
    // Without create, opening a path that does not exist fails.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("A\\B"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("A"))) << "a failed open creates nothing";
    // A forward slash is accepted as a separator, while the stored path uses backslashes.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("A/B"), true));
    // With no leading separator the path is taken relative to the open key, giving A\B\C.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("C"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("A\\B\\C"));
    // A leading backslash starts from the root, so this moves from A\B\C up to A.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"B"});
    // Any path with a . or .. component is refused even when create is true, and the open key
    // stays A.
    for (const char* bad : {"..", "B\\..\\..\\X", ".\\B"})
        EXPECT_FALSE(reg.OpenKey(QString::fromLatin1(bad), true)) << bad;
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("A"));
}

TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelowAndKeepsTheRest)
{
    {
        TRegistry reg;
        // Creates all three levels in one call.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("R\\Presets\\Preset01"), true));
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("p"));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\R"), true));
        reg.WriteInteger(QStringLiteral("Keep"), 1);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Other"), true));
        reg.WriteInteger(QStringLiteral("Keep"), 2);
        // Reopens the deepest key so that the delete below removes the parent of the key that is
        // currently open.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\R\\Presets\\Preset01"), false));
        EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\R\\Presets")));
        EXPECT_TRUE(reg.CurrentPath().isEmpty()) << "the open key went with its parent";
        // The subtree is already gone, so a second delete of the same path returns false.
        EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\R\\Presets")));
        reg.CloseKey();
    }
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\R\\Presets")));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("R")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Keep")), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Other")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Keep")), 2);
}

TEST_F(RegistryTest, TwoObjectsInTurnKeepEachOthersKeys)
{
    {
        TRegistry a;
        ASSERT_TRUE(a.OpenKey(QStringLiteral("A"), true));
        // No CloseKey here: the test expects the object to save its changes when it is destroyed.
        a.WriteInteger(QStringLiteral("V"), 1);
    } // written when freed
    {
        TRegistry b;
        ASSERT_TRUE(b.OpenKey(QStringLiteral("B"), true));
        b.WriteInteger(QStringLiteral("V"), 2);
        b.CloseKey();
    }
    // Both keys existing shows that b read a's saved key before writing the file back.
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("A")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("B")));
}

TEST_F(RegistryTest, ADamagedStoreIsReportedSetAsideAndReplaced)
{
    // The registry has not created cfg yet, so the damaged file needs its directory made here.
    QDir().mkpath(dir.filePath(QStringLiteral("cfg")));
    // Counts the rounds so far, because each round should leave one more set-aside file.
    int round = 0;
    // The three contents are JSON cut off in the middle of an object, a well-formed array where an
    // object is expected, and an integer value given as a string in exponent form.
    for (const QByteArray& damaged :
         {QByteArray("{\"format\":\"tessary-registry\",\"root\":{\"values\":[{\"name\":"), QByteArray("[1,2]"),
          QByteArray("{\"format\":\"tessary-registry\",\"root\":{\"values\":[{\"name\":\"x\",\"integer\":\"1e99\"}],"
                     "\"keys\":[]}}")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        QStringList reported;
        // Collects every message reported while this round runs.
        ScopedErrorSink sink([&](const QString& m) { reported << m; });
        {
            TRegistry reg;
            // A damaged store reads as empty, so opening without create fails, and it must be
            // reported exactly once.
            EXPECT_FALSE(reg.OpenKey(QStringLiteral("A"), false));
            ASSERT_EQ(reported.size(), 1) << damaged.constData();
            EXPECT_TRUE(reported.first().contains(QLatin1String("damaged")));
            // After the report, creating keys works on a fresh store.
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("A"), true));
            reg.WriteInteger(QStringLiteral("V"), 3);
            reg.CloseKey();
        }
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("A")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 3);
        // Each damaged file is kept, even several within one second, with its bytes.
        const QStringList aside =
            QDir(dir.filePath(QStringLiteral("cfg"))).entryList({QStringLiteral("registry.json.damaged-*")});
        // Set-aside files accumulate: one after the first round, two after the second and three
        // after the third.
        ASSERT_EQ(aside.size(), ++round);
        bool kept = false;
        for (const QString& name : aside) {
            QFile f(dir.filePath(QStringLiteral("cfg/") + name));
            // Only one file needs to match, since the files from earlier rounds hold other bytes.
            kept = kept || (f.open(QIODevice::ReadOnly) && f.readAll() == damaged);
        }
        EXPECT_TRUE(kept) << damaged.constData();
    }
}

} // namespace
