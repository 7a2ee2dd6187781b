// The layers of src/ depend on each other only the way the layer table of docs/ARCHITECTURE.md
// says: every `#include "..."` of every source file, and every library a layer's CMake target
// links. The table is read from the document itself, so the two cannot drift apart.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

const QString kSourceDir = QStringLiteral(TESSARY_SOURCE_DIR);
// The header line of the table in the document; the rows follow it.
const QString kTableHeader = QStringLiteral("| layer | folder | target | may include |");
// In "may include", this word stands for every layer whose folder is under src/platform/.
const QString kAllPlatformLayers = QStringLiteral("platform");

struct Layer {
    QString name;
    QString folder; // relative to the source tree, "src/platform/base"
    QString target; // the CMake library, or empty for a folder of several executables
    QSet<QString> mayInclude;
};

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList cells(const QString& row)
{
    QStringList parts = row.trimmed().split(QLatin1Char('|'));
    parts.removeFirst();
    parts.removeLast();
    for (QString& p : parts)
        p = p.trimmed().remove(QLatin1Char('`'));
    return parts;
}

// The rows of the layer table; an error message when the document has none.
std::optional<QList<Layer>> readLayerTable(QString& error)
{
    const QStringList lines = readFile(kSourceDir + QStringLiteral("/docs/ARCHITECTURE.md")).split(QLatin1Char('\n'));
    const auto header =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed() == kTableHeader; });
    if (header == lines.end()) {
        error = QStringLiteral("docs/ARCHITECTURE.md has no table headed \"%1\"").arg(kTableHeader);
        return std::nullopt;
    }
    QList<Layer> layers;
    for (auto it = header + 2; it != lines.end() && it->trimmed().startsWith(QLatin1Char('|')); ++it) {
        const QStringList c = cells(*it);
        if (c.size() != 4) {
            error = QStringLiteral("layer table row without four cells: ") + *it;
            return std::nullopt;
        }
        Layer layer{c[0], c[1], c[2] == QStringLiteral("-") ? QString() : c[2], {}};
        for (const QString& name : c[3].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (name.trimmed() != QStringLiteral("-"))
                layer.mayInclude.insert(name.trimmed());
        }
        layers.append(layer);
    }
    // "platform" expands to every platform layer.
    QSet<QString> platform;
    for (const Layer& l : layers) {
        if (l.folder.startsWith(QStringLiteral("src/platform/")))
            platform.insert(l.name);
    }
    for (Layer& l : layers) {
        if (l.mayInclude.remove(kAllPlatformLayers))
            l.mayInclude.unite(platform);
    }
    return layers;
}

// The layer whose folder holds `path` (relative to the source tree); the longest folder wins, so a
// subfolder may be a layer of its own.
const Layer* layerOf(const QList<Layer>& layers, const QString& path)
{
    const Layer* best = nullptr;
    for (const Layer& l : layers) {
        if (path.startsWith(l.folder + QLatin1Char('/')) && (!best || l.folder.size() > best->folder.size()))
            best = &l;
    }
    return best;
}

struct SourceFile {
    QString path;         // relative to the source tree
    QStringList includes; // resolved against src/ or the file's own folder
};

QList<SourceFile> sourceFiles()
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    const QDir root(kSourceDir);
    QList<SourceFile> files;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        SourceFile file{path, {}};
        const QString folder = QFileInfo(path).path();
        auto matches = include.globalMatch(readFile(kSourceDir + QLatin1Char('/') + path));
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            if (name.endsWith(QStringLiteral(".moc")) || name.startsWith(QStringLiteral("moc_")))
                continue;
            // Includes name a path under src/ ("platform/base/component.h"); a bare name is a file
            // beside the includer.
            file.includes << (name.contains(QLatin1Char('/')) ? QString(QStringLiteral("src/") + name)
                                                              : QString(folder + QLatin1Char('/') + name));
        }
        files.append(file);
    }
    return files;
}

class LayeringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        const auto table = readLayerTable(error);
        ASSERT_TRUE(table.has_value()) << error.toStdString();
        layers = *table;
        files = sourceFiles();
        ASSERT_FALSE(files.isEmpty()) << "no sources under " << kSourceDir.toStdString();
    }

    const Layer* layerNamed(const QString& name) const
    {
        for (const Layer& l : layers) {
            if (l.name == name)
                return &l;
        }
        return nullptr;
    }

    QList<Layer> layers;
    QList<SourceFile> files;
};

TEST_F(LayeringTest, EveryTableEntryNamesALayerOfTheTable)
{
    for (const Layer& l : layers) {
        for (const QString& name : l.mayInclude)
            EXPECT_NE(layerNamed(name), nullptr)
                << l.name.toStdString() << " may include an unknown layer " << name.toStdString();
    }
}

TEST_F(LayeringTest, EveryIncludeFollowsTheLayerTable)
{
    for (const SourceFile& file : files) {
        const Layer* from = layerOf(layers, file.path);
        if (!from) {
            ADD_FAILURE() << file.path.toStdString() << " lies in a folder that is not a layer: add a row for "
                          << QFileInfo(file.path).path().toStdString() << " to the layer table in docs/ARCHITECTURE.md";
            continue;
        }
        for (const QString& included : file.includes) {
            const Layer* to = layerOf(layers, included);
            if (!to || to == from)
                continue; // a file of the same layer, or a header outside src/ (generated, tests)
            EXPECT_TRUE(from->mayInclude.contains(to->name))
                << file.path.toStdString() << " includes " << included.toStdString() << ": layer "
                << from->name.toStdString() << " may not include layer " << to->name.toStdString()
                << " (see the layer table in docs/ARCHITECTURE.md)";
        }
    }
}

// Each layer's library links the libraries of the layers it includes and no others: PUBLIC when one of
// its headers includes the layer (what includes the headers needs it too), PRIVATE otherwise.
TEST_F(LayeringTest, EveryLayerLinksWhatItIncludesAndNothingElse)
{
    static const QRegularExpression linkCall(QStringLiteral(R"re(target_link_libraries\s*\(\s*(\S+)([^)]*)\))re"));
    QMap<QString, const Layer*> byTarget;
    for (const Layer& l : layers) {
        if (!l.target.isEmpty())
            byTarget.insert(l.target, &l);
    }
    for (const Layer& layer : layers) {
        if (layer.target.isEmpty() || !QFileInfo::exists(kSourceDir + QLatin1Char('/') + layer.folder))
            continue;
        // What the layer's files include, from headers and from any file.
        QSet<QString> fromHeaders, fromAny;
        for (const SourceFile& file : files) {
            if (layerOf(layers, file.path) != &layer)
                continue;
            for (const QString& included : file.includes) {
                const Layer* to = layerOf(layers, included);
                if (!to || to == &layer)
                    continue;
                fromAny.insert(to->name);
                if (file.path.endsWith(QStringLiteral(".h")))
                    fromHeaders.insert(to->name);
            }
        }
        QMap<QString, QString> links; // layer name -> PUBLIC / PRIVATE
        auto calls = linkCall.globalMatch(
            readFile(kSourceDir + QLatin1Char('/') + layer.folder + QStringLiteral("/CMakeLists.txt")));
        while (calls.hasNext()) {
            const QRegularExpressionMatch call = calls.next();
            if (call.captured(1) != layer.target)
                continue;
            QString scope = QStringLiteral("PUBLIC");
            for (const QString& word :
                 call.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (word == QStringLiteral("PUBLIC") || word == QStringLiteral("PRIVATE")
                    || word == QStringLiteral("INTERFACE"))
                    scope = word;
                else if (const Layer* linked = byTarget.value(word))
                    links.insert(linked->name, scope);
            }
        }
        const std::string who = layer.target.toStdString();
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            const std::string to = it.key().toStdString();
            EXPECT_TRUE(layer.mayInclude.contains(it.key())) << who << " links " << to << " against the layer table";
            EXPECT_TRUE(fromAny.contains(it.key())) << who << " links " << to << ", which none of its files includes";
            const QString expected =
                fromHeaders.contains(it.key()) ? QStringLiteral("PUBLIC") : QStringLiteral("PRIVATE");
            EXPECT_EQ(it.value(), expected)
                << who << " links " << to
                << (expected == QStringLiteral("PUBLIC") ? " PRIVATE, but one of its headers includes it"
                                                         : " PUBLIC, but only its sources include it");
        }
        for (const QString& needed : fromAny) {
            EXPECT_TRUE(links.contains(needed))
                << who << " includes layer " << needed.toStdString() << " without linking its library";
        }
    }
}

} // namespace
