/*
 * Tests the inspector's path helpers: collecting dotted property paths of an object, resolving a
 * path to the object that holds its last part, the status-bar text for a property's kind, and the
 * names listed for a set's members. PathNode supplies cases a label lacks: a chain of nested
 * objects of any chosen depth, a null child, a flag set with a one-letter member name, and a
 * QByteArray property that has no kind text.
 */
#include "platform/base/font.h"
#include "platform/base/persistent.h"
#include "platform/controls/label.h"
#include "platform/inspector/propertypaths.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

// A chain of nested objects as deep as a test asks, a reference that may be empty, and a set
// whose third member has a name too short for the check list.
class PathNode : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(PathNode* Child READ Child)
    Q_PROPERTY(qint32 Value READ Value WRITE SetValue)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QByteArray Blob READ Blob)

public:
    // X, at value 4, breaks the naming of the other members; setElementNames stops before it, so
    // opFourth is not listed either.
    enum TOption {
        opFirst = 1,
        opSecond = 2,
        X = 4,
        opFourth = 8
    };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    explicit PathNode(int depth = 0, QObject* parent = nullptr) : TPersistent(parent)
    {
        // Depth 6 builds seven nodes in a chain; depth 0 leaves m_child null, which is the empty
        // reference.
        if (depth > 0)
            m_child = new PathNode(depth - 1, this);
    }
    PathNode* Child() const { return m_child; }
    // Value, Options and Blob are stubs; only their metadata is used by the tests.
    qint32 Value() const { return 0; }
    void SetValue(qint32) {}
    TOptions Options() const { return {}; }
    void SetOptions(TOptions) {}
    QByteArray Blob() const { return {}; }

private:
    PathNode* m_child = nullptr;
};

namespace {

// Looks a published property up by name; the status-text test also passes a name that does not
// exist and expects no text for it.
QMetaProperty prop(const QObject* o, const char* name)
{
    return findPublishedProperty(o, QString::fromLatin1(name));
}

TEST(PropertyPathsTest, LabelPathsIncludeTheFontsPropertiesAndNoEvents)
{
    TLabel label;
    QStringList paths;
    ColetaPropriedades(&label, 1, QString(), paths);
    EXPECT_TRUE(paths.contains(QStringLiteral("Caption")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Font")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Font.Color")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Font.Style")));
    EXPECT_FALSE(paths.contains(QStringLiteral("OnClick")));
    // A reference to a component is one row, never expanded.
    EXPECT_TRUE(paths.contains(QStringLiteral("FocusControl")));
    // A component reference yields no path that starts with its name and a dot.
    EXPECT_FALSE(paths.filter(QStringLiteral("FocusControl.")).size());
    // Each level of nesting is shown as three leading spaces: Font.Color has one dot and gets
    // three, A.B.C has two and gets six.
    EXPECT_EQ(propertyDisplayName(QStringLiteral("Font.Color")), QStringLiteral("   Color"));
    EXPECT_EQ(propertyDisplayName(QStringLiteral("A.B.C")), QStringLiteral("      C"));
    EXPECT_EQ(propertyDisplayName(QStringLiteral("Caption")), QStringLiteral("Caption"));
}

TEST(PropertyPathsTest, NestingStopsAtThreeLevelsAndAtAnEmptyReference)
{
    // Six levels exist, but paths stop at three parts: Child.Child.Child is listed, and a fourth
    // part below it is not.
    PathNode deep(6);
    QStringList paths;
    ColetaPropriedades(&deep, 1, QString(), paths);
    EXPECT_TRUE(paths.contains(QStringLiteral("Child.Child.Child")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Child.Child.Value")));
    EXPECT_FALSE(paths.contains(QStringLiteral("Child.Child.Child.Value")));

    PathNode leaf(0);
    paths.clear();
    ColetaPropriedades(&leaf, 1, QString(), paths);
    // With a null child, Child is still one row, with nothing below it; the rows follow the
    // declared order of the properties.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Child"), QStringLiteral("Value"), QStringLiteral("Options"),
                                  QStringLiteral("Blob")}));
}

TEST(PropertyPathsTest, ResolvingAPathReachesTheNestedHolder)
{
    TLabel label;
    QString path = QStringLiteral("Font.Color");
    // Font.Color resolves to the label's font, and the path is cut down to the part left inside
    // it.
    EXPECT_EQ(ObjetoDaPropriedade(&label, path), label.Font());
    EXPECT_EQ(path, QStringLiteral("Color"));

    path = QStringLiteral("Caption");
    EXPECT_EQ(ObjetoDaPropriedade(&label, path), &label);
    EXPECT_EQ(path, QStringLiteral("Caption"));

    // A holder that is gone: the walk ends at the component with the rest of the path.
    PathNode leaf(0);
    path = QStringLiteral("Child.Child.Value");
    // Leaf's Child is null, so the walk ends at leaf with only the leading part dropped:
    // Child.Child.Value becomes Child.Value.
    EXPECT_EQ(ObjetoDaPropriedade(&leaf, path), &leaf);
    EXPECT_EQ(path, QStringLiteral("Child.Value"));

    // A part that names no nested object is skipped.
    path = QStringLiteral("Caption.Font.Size");
    // Caption names no object and is passed over; Font is followed, leaving Size.
    EXPECT_EQ(ObjetoDaPropriedade(&label, path), label.Font());
    EXPECT_EQ(path, QStringLiteral("Size"));
}

TEST(PropertyPathsTest, StatusTextNamesTheKindAndAClassPropertysClass)
{
    TLabel label;
    PathNode node(1);
    const struct {
        const QObject* object;
        const char* property;
        const char* text; // null: no text, the bar keeps its previous one
    } cases[] = {
        {&label, "Font", "Class(TFont)"},
        {&label, "Align", "Enumeration"},
        {&label, "AutoSize", "Enumeration"},
        {&label, "Caption", "LString"},
        {&label, "Color", "Integer"},
        {label.Font(), "Style", "Set"},
        {&label, "FocusControl", "Class(TWinControl)"},
        {&label, "OnClick", "Method"},
        {&node, "Child", "Class(PathNode)"},
        {&node, "Value", "Integer"},
        {&node, "Blob", nullptr},
        {&node, "NoSuchProperty", nullptr},
    };
    for (const auto& c : cases) {
        // A case with text needs that exact text; a case with null needs no value at all.
        const std::optional<QString> text = propertyKindStatusText(prop(c.object, c.property));
        if (c.text)
            EXPECT_EQ(text.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.text)) << c.property;
        else
            EXPECT_FALSE(text.has_value()) << c.property;
    }
    // Font is a nested class shown with its own properties, while FocusControl is a component
    // reference shown as one row.
    EXPECT_TRUE(isNestedClassProperty(prop(&label, "Font")));
    EXPECT_FALSE(isNestedClassProperty(prop(&label, "FocusControl")));
    EXPECT_TRUE(isComponentProperty(prop(&label, "FocusControl")));
    EXPECT_FALSE(isNestedClassProperty(prop(&label, "Align")));
}

TEST(PropertyPathsTest, SetElementsStopBeforeTheFirstShortOrNonLetterName)
{
    // opFirst and opSecond are kept; X comes next and ends the list, so opFourth is left out.
    EXPECT_EQ(setElementNames(QMetaEnum::fromType<PathNode::TOptions>()),
              (QStringList{QStringLiteral("opFirst"), QStringLiteral("opSecond")}));
    EXPECT_EQ(setElementNames(QMetaEnum::fromType<TFont::TFontStyles>()),
              (QStringList{QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                           QStringLiteral("fsStrikeOut")}));
}

} // namespace

#include "propertypathstest.moc"
