#include "platform/controls/form.h"
#include "platform/controls/menus.h"
#include "platform/controls/userservices.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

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

// Every menu shows its items' actions in the items' order, whatever order the items were added,
// moved and removed in; an item that gains its first item shows as a submenu in its parent (and in
// the menu bar), and as a plain command again once it has none.
TEST(MenuTest, MenusFollowTheirItemsThroughEveryChange)
{
    TForm form(nullptr);
    TMainMenu mainMenu(&form);
    TMenuItem* root = mainMenu.Items();
    mainMenu.attachTo(&form);
    const auto expectShown = [](TMenuItem* item) {
        QList<QAction*> expected;
        for (int i = 0; i < item->Count(); ++i)
            expected << item->Items(i)->action();
        EXPECT_EQ(item->menu()->actions(), expected) << item->Caption().toStdString();
    };
    QSignalSpy barChanges(root, &TMenuItem::itemsChanged);

    TMenuItem* file = addItem(root, "&Arquivo");
    TMenuItem* help = addItem(root, "Aj&uda");
    auto* edit = new TMenuItem(root);
    edit->SetCaption(QStringLiteral("&Editar"));
    root->Insert(1, edit);
    expectShown(root);
    EXPECT_NE(file->action(), file->menu()->menuAction()) << "no items: a plain command";
    const int changesBefore = barChanges.count();

    // The first item of "Arquivo" makes it a submenu, in its parent and in the bar.
    QAction* const command = file->action();
    TMenuItem* open = addItem(file, "&Abrir");
    EXPECT_NE(file->action(), command);
    EXPECT_EQ(file->action(), file->menu()->menuAction());
    expectShown(root);
    EXPECT_EQ(mainMenu.menuBar()->actions(), root->menu()->actions());
    EXPECT_GT(barChanges.count(), changesBefore);

    // More items below a submenu leave the bar alone.
    const int changesAfterSubmenu = barChanges.count();
    TMenuItem* exit = addItem(file, "&Sair");
    auto* save = new TMenuItem(file);
    save->SetCaption(QStringLiteral("&Salvar"));
    file->Insert(1, save);
    file->Insert(0, exit); // moved to the front
    expectShown(file);
    EXPECT_EQ(file->Items(0), exit);
    EXPECT_EQ(barChanges.count(), changesAfterSubmenu);

    // An item moved to another menu leaves the first one.
    help->Add(save);
    expectShown(file);
    expectShown(help);
    expectShown(root);
    EXPECT_EQ(help->action(), help->menu()->menuAction());

    // Losing its last item makes an item a plain command again.
    delete save;
    expectShown(help);
    expectShown(root);
    EXPECT_NE(help->action(), help->menu()->menuAction());
    EXPECT_EQ(mainMenu.menuBar()->actions(), root->menu()->actions());

    file->Remove(open);
    file->Remove(exit);
    expectShown(root);
    EXPECT_EQ(file->action(), command);
    delete open;
    delete exit;
}

// A popup menu shown through the user services pops up as the menu's own, until something else is
// put in its place.
TEST(MenuTest, TheUserServicesPopAMenuUp)
{
    TPopupMenu popup(nullptr);
    addItem(popup.Items(), "&Copiar");
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    userServices().popupMenu(&popup, QPoint(40, 50));
    EXPECT_EQ(shown, popup.Items()->menu());
}

} // namespace
