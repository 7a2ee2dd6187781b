// A library opened at first use: its functions bind to callable pointers, and a missing library
// or symbol gives a message naming it instead of a null call later.

#include "platform/base/lazylibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LazyLibrary, BindsTheFunctionsOfALibraryByTheirDeclaredType)
{
    LazyLibrary library(QStringLiteral("libc.so.6"));
    size_t (*length)(const char*) = nullptr;
    library.bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("lazy"), 4u);
    EXPECT_TRUE(library.isComplete());
    EXPECT_TRUE(library.errorString().isEmpty());
}

TEST(LazyLibrary, AMissingLibraryOrFunctionIsNamedInTheError)
{
    struct Case {
        const char* library;
        const char* symbol;
        const char* named;
    };
    const Case table[] = {
        {"libtessary-not-there.so.1", "strlen", "libtessary-not-there.so.1"},
        {"libc.so.6", "tessary_no_such_function", "tessary_no_such_function"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.library);
        LazyLibrary library(QString::fromLatin1(c.library));
        void (*function)() = reinterpret_cast<void (*)()>(1);
        library.bind(function, c.symbol);
        EXPECT_EQ(function, nullptr);
        EXPECT_FALSE(library.isComplete());
        EXPECT_TRUE(library.errorString().contains(QLatin1String(c.named))) << library.errorString().toStdString();
        // The first failure is kept; a later function found does not clear it.
        size_t (*length)(const char*) = nullptr;
        library.bind(length, "strlen");
        EXPECT_FALSE(library.isComplete());
    }
}

} // namespace
