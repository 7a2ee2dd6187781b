// Data-aware controls show and edit the current record of a real SQLite table.

#include "sqlitefixture.h"

#include "platform/controls/form.h"
#include "platform/controls/showexception.h"
#include "platform/db/field.h"
#include "platform/dbcontrols/dbcheckbox.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/dbcontrols/dbtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for the data-aware control tests. On top of the SQLite fixture's connection, query and
// data source, each test gets a visible form on which `place` puts the controls under test. The
// assertions expect the fixture's query to yield three customers in the order Ana, Bruno, Carla,
// with five fields each.
class DBControlsTest : public SqliteFixture
{
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        form.SetBounds(0, 0, 500, 400);
        // The form is shown so that its controls are visible: the Tab test looks only for visible
        // cell editors, and focus goes to shown widgets.
        form.Show();
    }

    // Creates a T with the form as both owner and parent. Only a type that has SetDataField is
    // bound here, to the fixture's data source and to `field`. Other types, such as the grid and
    // the navigator, come back unbound, and the tests give them a data source themselves.
    template <class T> T* place(const QString& field = QString())
    {
        auto* c = new T(&form);
        c->SetParent(&form);
        // The requires-expression is checked at compile time, so for a T without SetDataField this
        // branch is discarded and the empty default field is never used.
        if constexpr (requires { c->SetDataField(field); }) {
            c->SetDataSource(source);
            c->SetDataField(field);
        }
        return c;
    }

    // Passed as owner to every placed control, and lives as long as the fixture.
    TForm form;
};

// Before the query opens, each control shows its field name in place of a value.
TEST_F(DBControlsTest, WithoutAnOpenDatasetControlsShowTheirFieldName)
{
    auto* text = place<TDBText>(QStringLiteral("NOME"));
    auto* edit = place<TDBEdit>(QStringLiteral("NOME"));
    EXPECT_EQ(text->Caption(), QString()); // the caption is not the shown text
    EXPECT_EQ(static_cast<QLabel*>(text->widget())->text(), QStringLiteral("NOME"));
    EXPECT_EQ(edit->Text(), QStringLiteral("NOME"));
    // The edit stays read-only while there is no open dataset to write to.
    EXPECT_TRUE(edit->lineEdit()->isReadOnly());
}

TEST_F(DBControlsTest, ControlsFollowTheCurrentRecord)
{
    auto* text = place<TDBText>(QStringLiteral("NOME"));
    auto* edit = place<TDBEdit>(QStringLiteral("NOME"));
    auto* check = place<TDBCheckBox>(QStringLiteral("ATIVO"));
    // Checked stands for the field value 'S' and unchecked for 'N'. The first record, Ana, is
    // expected to hold 'S', and the second, Bruno, 'N'.
    check->SetValueChecked(QStringLiteral("S"));
    check->SetValueUnchecked(QStringLiteral("N"));
    query->Open();
    EXPECT_EQ(static_cast<QLabel*>(text->widget())->text(), QStringLiteral("Ana"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    EXPECT_TRUE(check->Checked());
    query->Next();
    EXPECT_EQ(edit->Text(), QStringLiteral("Bruno"));
    EXPECT_FALSE(check->Checked());
    query->Close();
    // Closing the query returns the edit to showing the field name, as before the open.
    EXPECT_EQ(edit->Text(), QStringLiteral("NOME"));
}

TEST_F(DBControlsTest, TypingEditsTheRecordAndPostingWritesIt)
{
    auto* edit = place<TDBEdit>(QStringLiteral("NOME"));
    query->Open();
    edit->SetFocus();
    edit->lineEdit()->selectAll();
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("Ada"));
    // Typing alone moves the dataset from browse to edit, because this data source keeps its
    // default AutoEdit, unlike the next test.
    EXPECT_EQ(query->State(), Db::dsEdit);
    query->Post(); // asks the edit for its text first
    // Refresh re-reads the rows, so the value checked below comes from the table, not from the
    // edit buffer.
    query->Refresh();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ada"));
}

// A data source that does not edit by itself (AutoEdit off): keys typed into its controls while the
// dataset browses are refused, not shown and then dropped; once the dataset edits, they count.
TEST_F(DBControlsTest, KeysAreRefusedUntilADataSourceWithoutAutoEditIsEditing)
{
    auto* edit = place<TDBEdit>(QStringLiteral("NOME"));
    auto* memo = place<TDBMemo>(QStringLiteral("NOME"));
    auto* combo = place<TDBComboBox>(QStringLiteral("NOME"));
    source->SetAutoEdit(false);
    query->Open();
    // The three kinds of editor widget that the data-aware controls wrap: a line edit, a text edit
    // and a combo box.
    QWidget* typedInto[] = {edit->lineEdit(), memo->textEdit(), combo->comboBox()};
    for (QWidget* w : typedInto) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setFocus();
        QTest::keyClicks(w, QStringLiteral("xy"));
        // With AutoEdit off, the typed keys must not put the dataset into edit mode.
        EXPECT_EQ(query->State(), Db::dsBrowse);
    }
    // The refused keys leave no trace: every control still shows the first record's value.
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    EXPECT_EQ(memo->Lines()->Text().trimmed(), QStringLiteral("Ana"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Ana"));

    // Edit is called explicitly; from here on, typing counts and Post writes it.
    query->Edit();
    edit->lineEdit()->setFocus();
    edit->lineEdit()->selectAll();
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("Ada"));
    query->Post();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ada"));
}

TEST_F(DBControlsTest, CheckBoxWritesItsValue)
{
    auto* check = place<TDBCheckBox>(QStringLiteral("ATIVO"));
    check->SetValueChecked(QStringLiteral("S"));
    check->SetValueUnchecked(QStringLiteral("N"));
    query->Open();
    // Ana's record starts checked ('S'), so one click unchecks it and writes 'N' straight into the
    // field.
    check->checkBox()->click();
    EXPECT_EQ(query->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("N"));
}

TEST_F(DBControlsTest, GridShowsOneRowPerRecordAndMovesTheDataset)
{
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    auto* column = grid->Columns()->Add();
    column->SetFieldName(QStringLiteral("NOME"));
    column->Title()->SetCaption(QStringLiteral("Nome"));
    grid->Columns()->Add()->SetFieldName(QStringLiteral("VALOR"));
    // A column without a title caption is titled by its field name, here VALOR.
    EXPECT_EQ(grid->columnTitles(), QStringList({"Nome", "VALOR"}));
    query->Open();
    QAbstractItemModel* model = grid->tableView()->model();
    // Titles stand at the left of their columns unless a title says otherwise.
    const auto titleAlignment = [&](int section) {
        // Only the horizontal bits of the header's alignment role are compared, so any vertical
        // alignment the model adds does not matter.
        return Qt::Alignment(model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt())
               & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(titleAlignment(0), Qt::AlignLeft);
    EXPECT_EQ(titleAlignment(1), Qt::AlignLeft);
    column->Title()->SetAlignment(Controls::taRightJustify);
    EXPECT_EQ(titleAlignment(0), Qt::AlignRight);
    column->Title()->SetAlignment(Controls::taLeftJustify);
    // The grid shows one row per record: three customers.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Carla"));
    // Row indexes start at 0 while RecNo starts at 1, so selecting row 1 puts the dataset on
    // record 2.
    grid->tableView()->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(query->RecNo(), 2);
    // The link works both ways: moving the dataset to the last record moves the view's current row
    // to 2.
    query->Last();
    EXPECT_EQ(grid->tableView()->currentIndex().row(), 2);

    // Editing a cell posts the value.
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("Alice")));
    // The cell edit was posted at once, leaving the dataset browsing rather than editing.
    EXPECT_EQ(query->State(), Db::dsBrowse);
    query->First();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Alice"));

    // A record being inserted has a row of its own; every record keeps its row.
    query->First();
    query->Next();
    // Insert places the new record before the current one, the second after First and Next. So a
    // blank row 1 appears, and Carla moves from row 2 to row 3.
    query->Insert();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(1, 0).data().toString(), QString());
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("Carla"));
    query->Cancel();
    EXPECT_EQ(model->rowCount(), 3);

    // Without columns every field is shown.
    grid->Columns()->Clear();
    // With no columns of its own, the grid shows all five fields of the query.
    EXPECT_EQ(model->columnCount(), 5);

    // The source switched to another open dataset with as many rows: the grid shows its columns.
    auto* other = new TZQuery(&owner);
    other->SetConnection(connection);
    // The same table with VALOR first and the rows reversed, so Carla comes first and her NOME is
    // in column 1.
    other->SQL()->SetText(QStringLiteral("SELECT VALOR, NOME FROM CLIENTES ORDER BY ID DESC"));
    other->Open();
    source->SetDataSet(other);
    EXPECT_EQ(grid->columnTitles(), QStringList({"VALOR", "NOME"}));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Carla"));
    source->SetDataSet(query);
    // Back on the original query, with no columns defined, all five fields return.
    EXPECT_EQ(model->columnCount(), 5);
}

// A column without a width of its own is no wider than its data and its title need, and never
// wider than a third of the screen, however long its field is declared (a text column's declared
// length would make it thousands of pixels wide).
TEST_F(DBControlsTest, GridColumnsFitTheirDataWithinTheScreen)
{
    // CURTA is declared 2000 characters long but holds short values. LONGA holds a 3000-character
    // value in one row and a single character in the other.
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE NOTAS (ID INTEGER, CURTA VARCHAR(2000), LONGA TEXT)"));
    connection->ExecuteDirect(
        QStringLiteral("INSERT INTO NOTAS VALUES (1, 'ok', '%1')").arg(QString(3000, QLatin1Char('x'))));
    connection->ExecuteDirect(QStringLiteral("INSERT INTO NOTAS VALUES (2, 'sim', 'y')"));
    query->SQL()->SetText(QStringLiteral("SELECT * FROM NOTAS ORDER BY ID"));
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    query->Open();
    QTableView* view = grid->tableView();
    const QFontMetrics metrics(view->font());
    const int screen = view->screen()->availableGeometry().width();
    // Short values in a long column: 200 pixels, room enough for its title, not 2000 characters.
    EXPECT_GE(view->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("CURTA")));
    // Short data in a long column gives 200 pixels, which still fits the title.
    EXPECT_EQ(view->columnWidth(1), 200);
    // A short column keeps its declared width.
    EXPECT_EQ(view->columnWidth(0), query->FieldByName(QStringLiteral("ID"))->DisplayWidth() * 7);
    // A long value: a third of the screen at most.
    EXPECT_LE(view->columnWidth(2), screen / 3);
    // The long value keeps its column from shrinking to 100 pixels or less, while the
    // third-of-screen cap still holds.
    EXPECT_GT(view->columnWidth(2), 100);
    // A column of the grid's own keeps the width it was given.
    grid->Columns()->Add()->SetFieldName(QStringLiteral("LONGA"));
    // A width set on a grid column of its own wins even over the screen cap, so 2500 pixels is
    // kept. That column is the only one, so it is view column 0.
    grid->Columns()->Items(0)->SetWidth(2500);
    EXPECT_EQ(view->columnWidth(0), 2500);
}

// Text typed into a cell of the record being inserted reaches its field when the navigator posts
// the record, as it would on leaving the cell; the cell's editor closes.
TEST_F(DBControlsTest, TheNavigatorsPostTakesTheTextOfTheCellBeingTyped)
{
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    grid->Columns()->Add()->SetFieldName(QStringLiteral("NOME"));
    auto* nav = place<TDBNavigator>();
    nav->SetDataSource(source);
    nav->SetTop(200);
    query->Open();
    QStringList errors;
    // Errors that would be shown to the user are collected instead, so the test can assert that
    // none occurred. The previous handler is restored after the clicks.
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&errors](const QString& message) { errors << message; };
    nav->button(TDBNavigator::nbInsert)->click();
    QTableView* view = grid->tableView();
    view->setFocus();
    // The typing goes into the view's current cell, which is expected to be the NOME cell of the
    // new record.
    view->edit(view->currentIndex());
    // The open cell editor is a QLineEdit child of the view's viewport.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("Dora"));
    // Post is pressed while the editor still holds the text. The navigator is expected to take
    // that text from the editor before writing.
    nav->button(TDBNavigator::nbPost)->click();
    ShowExceptionProc = saved;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(query->State(), Db::dsBrowse);
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Dora"));
    // The posted record joins the three customers.
    EXPECT_EQ(query->RecordCount(), 4);
    // Closed editors are removed through deferred deletion, so pending deletions are flushed
    // before checking that none remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->viewport()->findChild<QLineEdit*>()) << "the cell's editor is closed";
}

// Tab in a cell being typed writes it and goes on to the next cell, editing it: in a record that
// is posted cell by cell, and in one being inserted, which is written once when the row is left.
TEST_F(DBControlsTest, TabTakesTheTypingOnToTheNextCell)
{
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    for (const char* name : {"NOME", "ATIVO", "REGIAO"})
        grid->Columns()->Add()->SetFieldName(QLatin1String(name));
    query->Open();
    QStringList errors;
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&errors](const QString& message) { errors << message; };
    QTableView* view = grid->tableView();
    view->setFocus();
    // Types each text into the open cell editor, then presses Tab, which is expected to open the
    // editor of the next cell.
    const auto typeCells = [&](const QStringList& texts) {
        for (const QString& text : texts) {
            QLineEdit* editor = nullptr;
            // A closed editor can stay hidden in the viewport until it is deleted. Only a visible
            // one counts, and the last one found is taken.
            for (QLineEdit* open : view->viewport()->findChildren<QLineEdit*>())
                if (open->isVisible())
                    editor = open;
            ASSERT_TRUE(editor) << "an editor for " << text.toStdString();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Tab);
        }
    };
    // Row 1 is Bruno's record; "Bia" and "N" overwrite his NOME and ATIVO.
    view->setCurrentIndex(view->model()->index(1, 0));
    view->edit(view->currentIndex());
    typeCells({QStringLiteral("Bia"), QStringLiteral("N")});
    // Two Tabs from column 0 end on column 2, REGIAO.
    EXPECT_EQ(view->currentIndex().column(), 2);
    // An existing record is posted cell by cell, so after the Tabs it is browsing again with the
    // new name.
    EXPECT_EQ(query->State(), Db::dsBrowse);
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Bia"));

    query->Append();
    // Append puts the new record last, and RecNo minus 1 gives its row. With three customers,
    // RecNo 4 gives row 3.
    view->setCurrentIndex(view->model()->index(query->RecNo() - 1, 0));
    view->edit(view->currentIndex());
    typeCells({QStringLiteral("Davi"), QStringLiteral("S")});
    EXPECT_EQ(query->State(), Db::dsInsert) << "a record being inserted is not posted cell by cell";
    view->setCurrentIndex(view->model()->index(0, 0)); // the row left: the record is written
    ShowExceptionProc = saved;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(query->State(), Db::dsBrowse);
    query->Refresh();
    query->Last();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Davi"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("S"));
}

TEST_F(DBControlsTest, GridShowsBytesAsTheirKindAndLeavesThemUnedited)
{
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE DOCS (ID INTEGER PRIMARY KEY, NOTA TEXT, CORPO BLOB)"));
    connection->ExecuteDirect(QStringLiteral("INSERT INTO DOCS VALUES (1, 'texto', X'FF00FE')"));
    connection->ExecuteDirect(QStringLiteral("INSERT INTO DOCS VALUES (2, NULL, NULL)"));
    query->SQL()->SetText(QStringLiteral("SELECT * FROM DOCS ORDER BY ID"));
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    query->Open();
    QAbstractItemModel* model = grid->tableView()->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("texto"));
    // A non-null blob shows as "(BLOB)" and a null one as "(blob)"; neither shows its bytes.
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("(blob)"));
    // Text cells stay editable while the blob column does not.
    EXPECT_TRUE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(0, 2)).testFlag(Qt::ItemIsEditable));
}

// Records the grid's events with the record the dataset was on.
class GridEvents : public QObject
{
    Q_OBJECT

public:
    // Keeps the dataset so that each handler can log the record number current at the moment the
    // grid fires it.
    explicit GridEvents(TDataSet* dataSet) : m_dataSet(dataSet) {}
    QStringList log;
    // Q_INVOKABLE so the grid can reach these handlers through TMethod by the method names given
    // below.
    Q_INVOKABLE void DblClick(QObject*) { log << QStringLiteral("dbl %1").arg(m_dataSet->RecNo()); }
    Q_INVOKABLE void EditButton(QObject*) { log << QStringLiteral("button %1").arg(m_dataSet->RecNo()); }

private:
    TDataSet* m_dataSet;
};

TEST_F(DBControlsTest, GridDoubleClickRunsOnDblClickOnThatRowAndCtrlEnterTheEditButton)
{
    auto* grid = place<TDBGrid>();
    grid->SetDataSource(source);
    grid->SetBounds(0, 0, 480, 300);
    query->Open();
    QTableView* view = grid->tableView();
    GridEvents events(query);
    // Viewport coordinates of the NOME cell in the third row, which is where the mouse events are
    // sent.
    const QPoint cell = view->visualRect(view->model()->index(2, 1)).center();
    grid->SetOnDblClick(TMethod{&events, QStringLiteral("DblClick")});
    grid->SetOnEditButtonClick(TMethod{&events, QStringLiteral("EditButton")});
    query->First();
    // The double click first moves the dataset from record 1 to record 3, so DblClick logs "dbl
    // 3".
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("NOME"));

    QApplication::setActiveWindow(view->window());
    view->setFocus();
    // Ctrl+Return, with the view focused in the active window, runs the edit-button handler on the
    // same record 3.
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("dbl 3"), QStringLiteral("button 3")}));
}

TEST_F(DBControlsTest, NavigatorMovesAndEnablesItsButtons)
{
    auto* nav = place<TDBNavigator>();
    nav->SetDataSource(source);
    // With no open dataset, the navigation buttons are disabled.
    EXPECT_FALSE(nav->button(TDBNavigator::nbNext)->isEnabled());
    query->Open();
    // On the first record, Prior has nothing to move to.
    EXPECT_FALSE(nav->button(TDBNavigator::nbPrior)->isEnabled());
    nav->button(TDBNavigator::nbNext)->click();
    EXPECT_EQ(query->RecNo(), 2);
    nav->button(TDBNavigator::nbLast)->click();
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_FALSE(nav->button(TDBNavigator::nbNext)->isEnabled());

    int asked = 0;
    // The confirmation hook is static. Answering false refuses the delete, and the counter shows
    // the hook was asked exactly once.
    TDBNavigator::ConfirmDeleteProc = [&asked](const QString&) {
        ++asked;
        return false;
    };
    nav->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(query->RecordCount(), 3); // refused
    // Now confirmed, the delete removes the current record, the last one reached earlier, leaving
    // two.
    TDBNavigator::ConfirmDeleteProc = [](const QString&) { return true; };
    nav->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(query->RecordCount(), 2);
}

TEST_F(DBControlsTest, LookupComboShowsTheListAndWritesTheKey)
{
    auto* regions = new TZQuery(&owner);
    regions->SetConnection(connection);
    regions->SQL()->SetText(QStringLiteral("SELECT * FROM REGIOES ORDER BY COD"));
    auto* regionSource = new TDataSource(&owner);
    regionSource->SetDataSet(regions);
    regions->Open();

    auto* lookup = place<TDBLookupComboBox>(QStringLiteral("REGIAO"));
    lookup->SetListSource(regionSource);
    lookup->SetKeyField(QStringLiteral("COD"));
    lookup->SetListField(QStringLiteral("NOME"));
    query->Open();
    // The items come from the list dataset's NOME in COD order. The shown text is the region whose
    // COD matches the first customer's REGIAO.
    EXPECT_EQ(lookup->Items()->toStringList(), QStringList({"Norte", "Sul"}));
    EXPECT_EQ(lookup->Text(), QStringLiteral("Norte"));
    lookup->comboBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only on a user choice. So the signal
    // is emitted by hand to make the combo write the key, Sul's COD, 20.
    Q_EMIT lookup->comboBox()->activated(1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("REGIAO"))->AsInteger(), 20);
}

TEST_F(DBControlsTest, LookupListShowsTheFieldsLineWritesTheKeyAndKeepsAReadOnlyField)
{
    auto* regions = new TZQuery(&owner);
    regions->SetConnection(connection);
    regions->SQL()->SetText(QStringLiteral("SELECT * FROM REGIOES ORDER BY COD"));
    auto* regionSource = new TDataSource(&owner);
    regionSource->SetDataSet(regions);
    regions->Open();

    auto* lookup = place<TDBLookupListBox>(QStringLiteral("REGIAO"));
    lookup->SetListSource(regionSource);
    lookup->SetKeyField(QStringLiteral("COD"));
    lookup->SetListField(QStringLiteral("NOME"));
    query->Open();
    EXPECT_EQ(lookup->Items()->toStringList(), QStringList({"Norte", "Sul"}));
    // ItemIndex follows the current record: Ana's region is row 0, and Bruno's (20) is row 1.
    EXPECT_EQ(lookup->ItemIndex(), 0);
    query->Next(); // Bruno lives in region 20
    EXPECT_EQ(lookup->ItemIndex(), 1);
    EXPECT_EQ(lookup->KeyValue().toInt(), 20);

    auto* list = static_cast<QListWidget*>(lookup->widget());
    // In the list box, a change of the current row writes at once: Norte's COD, 10, with no
    // separate activation. Post then stores it.
    list->setCurrentRow(0);
    EXPECT_EQ(query->FieldByName(QStringLiteral("REGIAO"))->AsInteger(), 10);
    query->Post();

    // Once read-only, selecting Sul changes nothing, and REGIAO stays 10.
    lookup->SetReadOnly(true);
    list->setCurrentRow(1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("REGIAO"))->AsInteger(), 10);
}

} // namespace

#include "dbcontrolstest.moc"
