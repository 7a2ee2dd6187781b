// Typing a name into a list finds its row by the times the keys were pressed, not by the times
// the program got round to them.

#include "platform/controls/combobox.h"
#include "platform/controls/keytimedsearch.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace {

// Several rows share a first letter ("Align"/"Alignment", "Caption"/"Color", "Tag"/"Top"). This
// lets the cases tell a continued search from a restarted one.
const QStringList kRows = {QStringLiteral("Align"), QStringLiteral("Alignment"), QStringLiteral("Caption"),
                           QStringLiteral("Color"), QStringLiteral("Tag"),       QStringLiteral("Top")};

struct Key {
    char letter;
    quint64 time;        // the window system's time of the press; 0: none
    int stallBefore = 0; // milliseconds the program is busy before it handles the key
};

struct Case {
    const char* what;
    std::vector<Key> keys;
    const char* chosen;
};

// GoogleTest calls this to print a parameter, so a failing case is shown by its description
// instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// A view of the rows, the first one current as after a click on it, and where keys go.
struct Views {
    const char* name;
    // `keep` parents widget-based views, `receiver` is set to the widget the key events are sent
    // to, and `owned` takes an object that has no parent so it is freed at the end of the test.
    std::function<QAbstractItemView*(QWidget* keep, QWidget*& receiver, std::unique_ptr<QObject>& owned)> make;
};

QStandardItemModel* rowsModel(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const QString& row : kRows)
        model->appendRow(new QStandardItem(row));
    return model;
}

// Built once and returned by reference. The test body and the name generator both index it with
// the parameter's view number, 0 to 3.
const std::vector<Views>& views()
{
    static const std::vector<Views> all = {
        {"tree",
         [](QWidget* keep, QWidget*& receiver, std::unique_ptr<QObject>&) -> QAbstractItemView* {
             auto* view = new KeyTimedSearchView<QTreeView>(keep);
             view->setModel(rowsModel(view));
             receiver = view;
             return view;
         }},
        {"filtered list",
         [](QWidget* keep, QWidget*& receiver, std::unique_ptr<QObject>&) -> QAbstractItemView* {
             auto* view = new QListView(keep);
             view->setModel(rowsModel(view));
             // The plain list view gets the search behaviour from a filter parented to the view,
             // while the tree gets it from the KeyTimedSearchView wrapper.
             new KeyTimedSearchFilter(view);
             receiver = view;
             return view;
         }},
        {"combo box list",
         [](QWidget*, QWidget*& receiver, std::unique_ptr<QObject>& owned) -> QAbstractItemView* {
             // The combo box is created without an owner, so `owned` holds it for the test's
             // lifetime.
             auto* combo = new TComboBox(nullptr);
             owned.reset(combo);
             combo->comboBox()->addItems(kRows);
             // Keys reach the list once it is open.
             combo->comboBox()->showPopup();
             QAbstractItemView* view = combo->comboBox()->view();
             receiver = view;
             return view;
         }},
        {"closed combo box",
         [](QWidget*, QWidget*& receiver, std::unique_ptr<QObject>& owned) -> QAbstractItemView* {
             auto* combo = new TComboBox(nullptr);
             owned.reset(combo);
             // With the list closed, keys go to the combo box itself. The returned view is still
             // the one whose current index is checked.
             combo->SetStyle(Controls::csDropDownList);
             combo->comboBox()->addItems(kRows);
             receiver = combo->comboBox();
             return combo->comboBox()->view();
         }},
    };
    return all;
}

class KeyTimedSearchTest : public ::testing::TestWithParam<std::tuple<Case, int>>
{
};

TEST_P(KeyTimedSearchTest, ChoosesTheRowOfTheKeysAsTyped)
{
    const auto& [c, viewIndex] = GetParam();
    const Views& kind = views()[viewIndex];
    QWidget keep;
    QWidget* receiver = nullptr;
    std::unique_ptr<QObject> owned;
    QAbstractItemView* view = kind.make(&keep, receiver, owned);
    // Every case starts with "Align" current, so a single 'a' moving to "Alignment" shows that a
    // new search starts after the current row.
    view->setCurrentIndex(view->model()->index(0, 0));
    for (const Key& key : c.keys) {
        // Sleeping before a key makes the handling time lag behind the press time. In the first
        // case the 450 ms stall falls between presses only 5 ms apart.
        if (key.stallBefore)
            QThread::msleep(key.stallBefore);
        const QString text(QChar::fromLatin1(key.letter));
        // The key code comes from the upper-case letter, for example 'p' → 'P', 'P' − 'A' = 15,
        // giving Qt::Key_A + 15 = Qt::Key_P. The text keeps the typed case.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (QChar::fromLatin1(key.letter).toUpper().unicode() - 'A'),
                        Qt::NoModifier, text);
        // A time of 0 leaves the event without a press time. In the last case the keys are then
        // timed as they are handled.
        press.setTimestamp(key.time);
        QApplication::sendEvent(receiver, &press);
    }
    EXPECT_EQ(view->currentIndex().data().toString(), QString::fromLatin1(c.chosen)) << c.what << " in a " << kind.name;
}

// Combine runs each of the six cases against each of the four views, giving 24 tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTimedSearchTest,
    ::testing::Combine(
        ::testing::Values(
            Case{"a stall between keys typed at once keeps one search",
                 {{'C', 1000}, {'a', 1005}, {'p', 1010}, {'t', 1015, 450}, {'i', 1020}},
                 "Caption"},
            Case{"keys a second apart start again, though handled at once", {{'t', 1000}, {'c', 2000}}, "Caption"},
            Case{"the same letter again goes on to the next row", {{'c', 1000}, {'c', 1050}}, "Color"},
            Case{"letters no row starts with leave the row", {{'t', 1000}, {'x', 1005}}, "Tag"},
            Case{"a new search starts after the current row", {{'a', 1000}}, "Alignment"},
            Case{"keys without a time are timed as they are handled", {{'t', 0}, {'o', 0}}, "Top"}),
        ::testing::Values(0, 1, 2, 3)),
    [](const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
        // The view's name with spaces turned into underscores, followed by the parameter index.
        // The index keeps names unique, since each view name appears once per case.
        std::string name = views()[std::get<1>(info.param)].name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name + "_" + std::to_string(info.index);
    });

} // namespace
