#include "platform/controls/menus.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

TMenuItem* addItem(TMenuItem* parent, const char* caption)
{
    auto* item = new TMenuItem(parent);
    item->SetCaption(QString::fromUtf8(caption));
    parent->Add(item);
    return item;
}

// A separator item ("-") draws exactly as the toolkit's own separator: a line, no "-".
TEST(MenuTest, SeparatorsDrawAsPlainSeparators)
{
    TMenuItem root(nullptr);
    addItem(&root, "&Abrir");
    TMenuItem* separator = addItem(&root, "-");
    addItem(&root, "&Sair");
    EXPECT_TRUE(separator->action()->isSeparator());

    QMenu reference;
    reference.addAction(QStringLiteral("&Abrir"));
    reference.addSeparator();
    reference.addAction(QStringLiteral("&Sair"));

    root.menu()->ensurePolished();
    reference.ensurePolished();
    const QImage shown = root.menu()->grab().toImage();
    const QImage expected = reference.grab().toImage();
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected) << "the separator draws differently from a plain one";

    // An item that stops being a separator shows its caption again.
    separator->SetCaption(QStringLiteral("&Fechar"));
    EXPECT_FALSE(separator->action()->isSeparator());
    EXPECT_EQ(separator->action()->text(), QStringLiteral("&Fechar"));
}

} // namespace
