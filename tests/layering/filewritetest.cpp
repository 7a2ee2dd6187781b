// A user's file is written only through the one safe writer (platform/base/wholefile.h), which
// leaves the old file in place when anything fails; QSaveFile alone reports success on a full disk
// and leaves a 0-byte file. This reads every source under src/ and fails on any other way of
// writing a file, so a new one cannot slip in unnoticed.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(TESSARY_SOURCE_DIR);

// The source with comments and string literals blanked, so only code is looked at.
QString codeOf(const QString& text)
{
    QString out;
    out.reserve(text.size());
    enum {
        Code,
        Line,
        Block,
        String,
        Char
    } state = Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = String;
            else if (c == u'\'')
                state = Char;
            out += (state == Code || c == u'"' || c == u'\'') ? c : QChar(u' ');
            break;
        case Line:
            if (c == u'\n') {
                state = Code;
                out += c;
            } else {
                out += u' ';
            }
            break;
        case Block:
            out += c == u'\n' ? c : QChar(u' ');
            if (c == u'*' && next == u'/') {
                out += u' ';
                ++i;
                state = Code;
            }
            break;
        case String:
        case Char:
            if (c == u'\\') {
                out += QStringLiteral("  ");
                ++i;
                break;
            }
            if ((state == String && c == u'"') || (state == Char && c == u'\'')) {
                state = Code;
                out += c;
            } else {
                out += c == u'\n' ? c : QChar(u' ');
            }
            break;
        }
    }
    return out;
}

struct Rule {
    const char* pattern;
    const char* what;
};

// Ways of writing a file by name.
const Rule kRules[] = {
    {R"(\bQSaveFile\b)", "QSaveFile (its commit reports success after a failed flush)"},
    {R"(\bstd::(o|)fstream\b)", "a standard file stream"},
    {R"(\b(fopen|freopen|creat)\s*\()", "a C file opened for writing"},
    {R"(\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)", "a file opened for writing by the system call"},
    {R"(\bopen\s*\([^;]*\bQ(File|IODevice)::(Append|ReadWrite|Truncate)\b)", "a file opened for writing"},
    {R"(\bQFile::WriteOnly\b)", "a file opened for writing"},
    {R"(\bQTemporaryFile\b)", "a temporary file"},
    {R"(\bQFile::copy\b)", "a file copied over another"},
    {R"(\bsetOutputFileName\b|\bQTextDocumentWriter\b)", "a writer given a file name"},
    {R"(\bQ(Pdf|Image)Writer\s+\w+\s*\(\s*[^&)\s])", "a writer given a file name"},
    {R"(\bworkbook_new\w*\s*\()", "a spreadsheet written by the library to a path"},
};

// Files allowed one of the ways above, with the reason.
struct Exception {
    const char* file;
    const char* pattern;
    const char* reason;
};
const Exception kExceptions[] = {
    {"src/platform/base/wholefile.h", R"(\bQSaveFile\b)", "the safe writer itself"},
    {"src/platform/base/wholefile.cpp", "", "the safe writer itself"},
    {"src/platform/base/newfilewriter.cpp", "", "the safe writer of files that must not replace another"},
    {"src/platform/pages/graphicstorage.h", R"(\bQTemporaryFile\b)",
     "the page store's own overflow file in the temporary folder, not a user's file"},
    {"src/platform/pages/graphicstorage.cpp", R"(\bQTemporaryFile\b)",
     "the page store's own overflow file in the temporary folder, not a user's file"},
    {"src/platform/reportengine/xlsxexport.cpp", R"(\bQTemporaryFile\b)",
     "libxlsxwriter writes to a path only: a temporary file beside the target, put in place by replaceWithFile"},
    {"src/platform/reportengine/xlsxexport.cpp", R"(\bworkbook_new\w*\s*\()",
     "libxlsxwriter writes to a path only: a temporary file beside the target, put in place by replaceWithFile"},
    {"src/app/reportagent.cpp", R"(\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)",
     "the report agent's run log, to which lines are appended (a log grows; it is never replaced)"},
    {"src/data/gridexport.cpp", R"(\bworkbook_new\w*\s*\()",
     "libxlsxwriter writes to a path only: a temporary file beside the target, put in place by replaceWithFile"},
};

bool isExcepted(const QString& file, const char* rulePattern)
{
    for (const Exception& e : kExceptions) {
        if (file == QLatin1String(e.file) && (!*e.pattern || QLatin1String(e.pattern) == QLatin1String(rulePattern)))
            return true;
    }
    return false;
}

int lineAt(const QString& text, qsizetype offset)
{
    return int(text.left(offset).count(u'\n')) + 1;
}

} // namespace

TEST(UserFileWrites, GoOnlyThroughTheSafeWriter)
{
    QStringList findings;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = path.mid(kSourceDir.size() + 1);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString code = codeOf(QString::fromUtf8(f.readAll()));
        ++files;
        for (const Rule& rule : kRules) {
            if (isExcepted(file, rule.pattern))
                continue;
            QRegularExpressionMatchIterator m = QRegularExpression(QLatin1String(rule.pattern)).globalMatch(code);
            while (m.hasNext()) {
                const QRegularExpressionMatch match = m.next();
                findings << QStringLiteral("%1:%2: %3 (\"%4\")")
                                .arg(file)
                                .arg(lineAt(code, match.capturedStart()))
                                .arg(QLatin1String(rule.what), match.captured().trimmed());
            }
        }
        // A device opened for writing is an in-memory buffer, or the device itself.
        static const QRegularExpression openForWriting(
            QStringLiteral(R"((\w+)\s*(\.|->)\s*open\s*\(\s*QIODevice::WriteOnly)"));
        QRegularExpressionMatchIterator m = openForWriting.globalMatch(code);
        while (m.hasNext()) {
            const QRegularExpressionMatch match = m.next();
            const QRegularExpression buffer(QStringLiteral(R"(\bQBuffer\s+%1\b)").arg(match.captured(1)));
            if (!code.contains(buffer) && !isExcepted(file, ""))
                findings << QStringLiteral("%1:%2: \"%3\" is opened for writing and is no QBuffer")
                                .arg(file)
                                .arg(lineAt(code, match.capturedStart()))
                                .arg(match.captured(1));
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found under " << kSourceDir.toStdString();
    EXPECT_TRUE(findings.isEmpty()) << "Write user files with writeWholeFile or SafeFileWriter "
                                       "(platform/base/wholefile.h):\n"
                                    << findings.join(u'\n').toStdString();
}

// The reader above sees through comments and strings, and catches the forms a write takes.
TEST(UserFileWrites, TheScanSeesCodeOnly)
{
    const QString code =
        codeOf(QStringLiteral("a(\"QSaveFile // x\"); // QSaveFile\n/* QSaveFile */ b('\\''); QSaveFile f;"));
    EXPECT_EQ(code.count(QStringLiteral("QSaveFile")), 1);
    EXPECT_TRUE(code.contains(QStringLiteral("QSaveFile f;")));
    EXPECT_EQ(code.count(u'\n'), 1);
}
