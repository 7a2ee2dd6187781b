#include "components/frmxursearchdialog.h"

#include "components/frmxursearchdialogpresetcustomize.h"
#include "components/searchwherebuilder.h"
#include "components/xursearchdialogconst.h"
#include "components/xursearchdialogintl.h"
#include "platform/base/errorsink.h"
#include "platform/controls/shortcut.h"
#include "platform/controls/showexception.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/registry/registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace XurSearch;

namespace {

using T = TXurSearchDialogIntl;
// Shorthand for the localized text of an entry of TXurSearchDialogIntl.
QString text(T::Text t)
{
    return SearchDialogIntl().text(t);
}
// The suffix of every line control's name, zero-padded to at least two digits: 1 gives "01" and 12
// gives "12"; lineOf reads it back.
QString nn(qint64 line)
{
    return QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
}
// The fixed height of one criteria line's panel.
constexpr int kLineHeight = 24;

QString errorText(const std::exception& e)
{
    // Dialog exceptions carry their own message; any other exception gives its what() text, read
    // as UTF-8.
    if (const auto* s = dynamic_cast<const EXurSearchDialogException*>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

// A push button that follows its action (text, hint, enabled, visible) and triggers it.
QPushButton* actionButton(QAction* action, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // With autoDefault off, a focused button does not become the default button; Enter in a value
    // box is handled by its returnPressed connection in makeLine.
    b->setAutoDefault(false);
    const auto sync = [b, action] {
        b->setText(action->text());
        b->setToolTip(action->toolTip());
        b->setEnabled(action->isEnabled());
        b->setVisible(action->isVisible());
    };
    sync();
    // Later changes to the action reach the button too, such as the texts FormCreate sets and the
    // enabling done by SetOKDefault.
    QObject::connect(action, &QAction::changed, b, sync);
    QObject::connect(b, &QPushButton::clicked, action, [action] { action->trigger(); });
    return b;
}

int lineOf(const QObject* control)
{
    // The last two characters of the name give the line: "edtValue03" gives 3.
    return control->objectName().right(2).toInt();
}

} // namespace

TFrmXurSearchDialog::TFrmXurSearchDialog(TComponent* owner, bool mdiChild, Callback onCreateForm)
    : TForm(owner), m_onCreateForm(std::move(onCreateForm)), m_mdiChild(mdiChild)
{
    // The factory actCustomizeExecute calls for the preset window; it can be replaced after
    // construction.
    PresetCustomizeFormClass = [] { return new TFrmXurSearchDialogPresetCustomize(nullptr); };
    SetName(QStringLiteral("FrmXurSearchDialog"));
    SetCaption(QStringLiteral("Search"));
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 618, 367);
    // The controls must exist before FormCreate, which looks them up by name to set their texts
    // and hints.
    buildLayout();
    FormCreate();
    if (m_mdiChild)
        SetFormStyle(fsMDIChild);
}

TFrmXurSearchDialog::~TFrmXurSearchDialog() = default;

void TFrmXurSearchDialog::buildLayout()
{
    QWidget* w = widget();
    auto* main = new QVBoxLayout(w);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);

    auto* labels = new QWidget(w);
    labels->setObjectName(QStringLiteral("pnlLabels"));
    auto* labelRow = new QHBoxLayout(labels);
    labelRow->setContentsMargins(0, 0, 0, 0);
    for (const char* name : {"lblField", "lblComparison", "lblValue", "lblOperator"}) {
        auto* l = new QLabel(labels);
        l->setObjectName(QString::fromLatin1(name));
        // Only lblValue stretches. The field and comparison labels are at least 150 wide and the
        // operator label is fixed at 130, matching the fixed widths of the line boxes in makeLine,
        // so each label stays over its column.
        labelRow->addWidget(l, qstrcmp(name, "lblValue") == 0 ? 1 : 0);
        if (qstrcmp(name, "lblOperator") == 0)
            lblOperator = l;
        else
            l->setMinimumWidth(qstrcmp(name, "lblValue") == 0 ? 0 : 150);
    }
    lblOperator->setFixedWidth(130);
    main->addWidget(labels);

    m_input = new QWidget(w);
    m_input->setObjectName(QStringLiteral("pnlInput"));
    m_lines = new QVBoxLayout(m_input);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(0);
    main->addWidget(m_input);

    actMore = new QAction(this);
    actMore->setObjectName(QStringLiteral("actMore"));
    actMore->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    actLess = new QAction(this);
    actLess->setObjectName(QStringLiteral("actLess"));
    actLess->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actSearch = new QAction(this);
    actSearch->setObjectName(QStringLiteral("actSearch"));
    actOK = new QAction(this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actCancel = new QAction(this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actCustomize = new QAction(this);
    actCustomize->setObjectName(QStringLiteral("actCustomize"));
    actCustomize->setShortcut(QKeySequence(Qt::Key_F2));
    // Added to the window with Qt::WindowShortcut, so Ctrl+=, Ctrl+- and F2 work wherever the
    // focus is in the window. Search, OK and Cancel have no shortcuts here.
    for (QAction* a : {actMore, actLess, actCustomize}) {
        a->setShortcutContext(Qt::WindowShortcut);
        w->addAction(a);
    }
    // Each handler does its work inside runGuarded.
    connect(actMore, &QAction::triggered, this, [this] { runGuarded([this] { AddCriteriaLine(-1); }); });
    connect(actLess, &QAction::triggered, this, [this] { runGuarded([this] { RemoveCriteriaLine(); }); });
    connect(actSearch, &QAction::triggered, this, [this] { runGuarded([this] { actSearchExecute(); }); });
    connect(actOK, &QAction::triggered, this, [this] { runGuarded([this] { SelectResult(); }); });
    connect(actCancel, &QAction::triggered, this, [this] { runGuarded([this] { CancelDialog(); }); });
    connect(actCustomize, &QAction::triggered, this, [this] { runGuarded([this] { actCustomizeExecute(); }); });

    auto* actions = new QWidget(w);
    actions->setObjectName(QStringLiteral("pnlActions"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    cbxPreset = new QComboBox(actions);
    cbxPreset->setObjectName(QStringLiteral("cbxPreset"));
    cbxPreset->setMaxVisibleItems(16);
    cbxPreset->setMinimumWidth(200);
    cbxPreset->setVisible(false);
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so code that
    // selects a preset itself calls cbxPresetChange directly.
    connect(cbxPreset, &QComboBox::activated, this, [this] { runGuarded([this] { cbxPresetChange(); }); });
    actionRow->addWidget(cbxPreset);
    actionRow->addWidget(actionButton(actCustomize, QStringLiteral("btnCustomize"), actions));
    actionRow->addStretch(1);
    for (auto [a, name] :
         {std::pair{actMore, "btnMore"}, std::pair{actLess, "btnLess"}, std::pair{actSearch, "btnSearch"}})
        actionRow->addWidget(m_buttons.emplace_back(actionButton(a, QString::fromLatin1(name), actions)));
    main->addWidget(actions);

    dtsSearch = new TDataSource(this);
    dtsSearch->SetName(QStringLiteral("dtsSearch"));
    grdResult = new TDBGrid(this);
    grdResult->SetName(QStringLiteral("grdResult"));
    grdResult->SetParent(this);
    // The grid shows whatever dataset dtsSearch carries; SetupDialog attaches SearchDataSet to it.
    grdResult->SetDataSource(dtsSearch);
    grdResult->SetReadOnly(true);
    grdResult->SetOptions(TDBGrid::TDBGridOptions(TDBGrid::dgTitles | TDBGrid::dgIndicator | TDBGrid::dgColumnResize
                                                  | TDBGrid::dgColLines | TDBGrid::dgRowLines | TDBGrid::dgTabs
                                                  | TDBGrid::dgRowSelect | TDBGrid::dgAlwaysShowSelection
                                                  | TDBGrid::dgConfirmDelete | TDBGrid::dgCancelOnExit));
    QWidget* grid = grdResult->widget();
    grid->setMinimumSize(600, 200);
    main->addWidget(grid, 1);
    if (QTableView* view = grdResult->tableView()) {
        // The viewport's wheel events go to eventFilter, which moves the dataset's record instead.
        view->viewport()->installEventFilter(this);
        // A double click on any cell picks the current row: the data cells, the titles and the
        // row indicators alike (a column's edge in the titles stays the sizing handle).
        const auto pick = [this] {
            runGuarded([this] {
                if (actOK->isEnabled())
                    SelectResult();
            });
        };
        connect(view, &QTableView::doubleClicked, this, pick);
        connect(view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, pick);
        connect(view->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, pick);
    }
    stbInfo = new QLabel(w);
    stbInfo->setObjectName(QStringLiteral("stbInfo"));
    stbInfo->setFrameShape(QFrame::StyledPanel);
    main->addWidget(stbInfo);

    auto* buttons = new QWidget(w);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    for (auto [a, name] : {std::pair{actOK, "btnOK"}, std::pair{actCancel, "btnCancel"}})
        buttonRow->addWidget(m_buttons.emplace_back(actionButton(a, QString::fromLatin1(name), buttons)));
    main->addWidget(buttons);

    m_lines->addWidget(makeLine(1));
    QComboBox* ops = OperatorBox(1);
    for (int op = soAnd; op <= soOrAll; ++op)
        ops->addItem(SearchOperatorText(op), op);
}

// Builds the panel of one criteria line, with every control named by prefix plus nn(line). The
// field and comparison boxes are 150 wide and the operator box 130, to sit under their labels.
QWidget* TFrmXurSearchDialog::makeLine(int line)
{
    const QString n = nn(line);
    auto* panel = new QWidget(m_input);
    panel->setObjectName(QStringLiteral("pnlCriteriaLine") + n);
    panel->setFixedHeight(kLineHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* field = new QComboBox(panel);
    field->setObjectName(QStringLiteral("cbxField") + n);
    field->setMaxVisibleItems(16);
    field->setFixedWidth(150);
    auto* comparison = new QComboBox(panel);
    comparison->setObjectName(QStringLiteral("cbxComparison") + n);
    comparison->setFixedWidth(150);
    auto* value = new QLineEdit(panel);
    value->setObjectName(QStringLiteral("edtValue") + n);
    // Arrow and page keys and the wheel in the value box go to eventFilter.
    value->installEventFilter(this);
    auto* op = new QComboBox(panel);
    op->setObjectName(QStringLiteral("cbxOperator") + n);
    op->setFixedWidth(130);
    row->addWidget(field);
    row->addWidget(comparison);
    row->addWidget(value, 1);
    row->addWidget(op);
    if (line > 1) {
        // The same texts and hints as the first line.
        for (const char* prefix : {"cbxField", "cbxComparison", "edtValue", "cbxOperator"}) {
            auto* first = m_input->findChild<QWidget*>(QString::fromLatin1(prefix) + QStringLiteral("01"));
            auto* mine = panel->findChild<QWidget*>(QString::fromLatin1(prefix) + n);
            if (first && mine)
                mine->setToolTip(first->toolTip());
        }
    }
    // The lambdas capture the line number, so each handler acts on its own line. activated comes
    // only from the user, so AddCriteriaLine and the preset code can set indexes without running
    // cbxFieldChange here.
    connect(field, &QComboBox::activated, this, [this, line] { runGuarded([this, line] { cbxFieldChange(line); }); });
    connect(comparison, &QComboBox::activated, this,
            [this, line] { runGuarded([this, line] { cbxComparisonChange(line); }); });
    // textEdited fires for the user's typing but not for setText, so editing after a search gives
    // Enter back to Search, while values filled in by code leave the state alone.
    connect(value, &QLineEdit::textEdited, this, [this] { runGuarded([this] { SetSearchDefault(); }); });
    // After a search with rows (m_okDefault), Enter picks the current row; otherwise it runs the
    // search.
    connect(value, &QLineEdit::returnPressed, this, [this] {
        runGuarded([this] {
            if (m_okDefault && actOK->isEnabled())
                actOK->trigger();
            else
                actSearch->trigger();
        });
    });
    return panel;
}

void TFrmXurSearchDialog::FormCreate()
{
    // Both lists exist before m_onCreateForm runs, so the callback can fill them.
    m_fieldList = new TXurSearchDialogFieldList(this);
    m_presetList = new TXurSearchPresetList(this);
    if (m_onCreateForm)
        m_onCreateForm(this);
    // The button texts are chosen after the callback, so they follow the window kind the callback
    // leaves: Select and Close when modeless, OK and Cancel otherwise.
    const bool modeless = isModeless();
    actOK->setText(text(modeless ? T::ButtonSelect : T::ButtonOK));
    actCancel->setText(text(modeless ? T::ButtonClose : T::ButtonCancel));
    actMore->setText(text(T::ButtonMore));
    actLess->setText(text(T::ButtonLess));
    actSearch->setText(text(T::ButtonSearch));
    actCustomize->setText(text(T::ButtonCustomize));
    widget()->findChild<QLabel*>(QStringLiteral("lblField"))->setText(text(T::LabelField));
    widget()->findChild<QLabel*>(QStringLiteral("lblComparison"))->setText(text(T::LabelComparison));
    widget()->findChild<QLabel*>(QStringLiteral("lblValue"))->setText(text(T::LabelValue));
    lblOperator->setText(text(T::LabelOperator));
    FieldBox(1)->setToolTip(text(T::HintField));
    ComparisonBox(1)->setToolTip(text(T::HintComparison));
    ValueBox(1)->setToolTip(text(T::HintValue));
    OperatorBox(1)->setToolTip(text(T::HintOperator));
    actMore->setToolTip(text(T::HintMore));
    actLess->setToolTip(text(T::HintLess));
    actSearch->setToolTip(text(T::HintSearch));
    actCustomize->setToolTip(text(T::HintCustomize));
    cbxPreset->setToolTip(text(T::HintPreset));
}

template <class W> W* TFrmXurSearchDialog::lineControl(const char* prefix, int line, const char* what) const
{
    if (auto* c = widget()->findChild<W*>(QString::fromLatin1(prefix) + nn(line)))
        return c;
    throw EXurSearchDialogException(
        QStringLiteral("Cannot find %1 for line %2").arg(QString::fromLatin1(what), nn(line)));
}

QComboBox* TFrmXurSearchDialog::FieldBox(int line) const
{
    return lineControl<QComboBox>("cbxField", line, "field combobox");
}
QComboBox* TFrmXurSearchDialog::ComparisonBox(int line) const
{
    return lineControl<QComboBox>("cbxComparison", line, "comparison combobox");
}
QLineEdit* TFrmXurSearchDialog::ValueBox(int line) const
{
    return lineControl<QLineEdit>("edtValue", line, "value edit");
}
QComboBox* TFrmXurSearchDialog::OperatorBox(int line) const
{
    return lineControl<QComboBox>("cbxOperator", line, "operator combobox");
}

TXurSearchDialogField* TFrmXurSearchDialog::chosenField(int line) const
{
    QComboBox* box = FieldBox(line);
    // Null when the box has no current entry or its data is not a TXurSearchDialogField.
    return box->currentIndex() < 0 ? nullptr
                                   : qobject_cast<TXurSearchDialogField*>(box->currentData().value<QObject*>());
}

void TFrmXurSearchDialog::SetFieldList(const TXurSearchDialogFieldList* list)
{
    // Only the field list is taken here; the field boxes and grid columns are filled from it in
    // SetupDialog.
    m_fieldList->Assign(list);
}

void TFrmXurSearchDialog::SetPresetList(const TXurSearchPresetList* list)
{
    m_presetList->Assign(list);
    // Each preset goes through AddPresetItem, which leaves out those without criteria.
    for (int i = 0; i < m_presetList->Count(); ++i)
        AddPresetItem(i);
}

void TFrmXurSearchDialog::AddPresetItem(int index)
{
    TXurSearchPresetItem* preset = m_presetList->Item(index);
    // A preset without criteria is not offered at all.
    if (preset->Criteria()->Count() < 1)
        return;
    QString entry = preset->name();
    if (preset->shortCut() != 0) {
        // Stored as a Windows key value (16449 is Ctrl+A), as report files and the registry keep it.
        const QKeySequence keys = ShortCut::toKeys(preset->shortCut());
        entry = QStringLiteral("%1 (%2)").arg(preset->name(), keys.toString(QKeySequence::NativeText));
        // Each preset with a key gets its own window-wide action, kept by the preset so
        // presetActionExecute can find the preset again and actCustomizeExecute can delete the
        // action.
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        widget()->addAction(action);
        preset->setShortCutAction(action);
        connect(action, &QAction::triggered, this,
                [this, action] { runGuarded([this, action] { presetActionExecute(action); }); });
    }
    // The box shows no preset until one is chosen (an empty box takes its first entry as current).
    const bool noneChosen = cbxPreset->currentIndex() < 0;
    cbxPreset->addItem(entry, QVariant::fromValue<QObject*>(preset));
    if (noneChosen)
        cbxPreset->setCurrentIndex(-1);
    // MaxCriteria grows to the largest preset, so every line of a chosen preset can be shown.
    if (preset->Criteria()->Count() > MaxCriteria)
        MaxCriteria = preset->Criteria()->Count();
}

// Finds the box entry whose preset owns the action that fired; setting the index does not emit
// activated, so cbxPresetChange is called by hand. An action with no entry does nothing.
void TFrmXurSearchDialog::presetActionExecute(QObject* sender)
{
    for (int i = 0; i < cbxPreset->count(); ++i) {
        auto* preset = qobject_cast<TXurSearchPresetItem*>(cbxPreset->itemData(i).value<QObject*>());
        if (preset && preset->shortCutAction() == sender) {
            cbxPreset->setCurrentIndex(i);
            cbxPresetChange();
            return;
        }
    }
}

void TFrmXurSearchDialog::SetSearchSQL(const QString& sql)
{
    // SetupDialog refuses to start without this handler or OnSetCountSQL, so both are set during a
    // search.
    if (OnSetSearchSQL)
        OnSetSearchSQL(this, sql);
}

void TFrmXurSearchDialog::SetCountSQL(const QString& sql)
{
    if (OnSetCountSQL)
        OnSetCountSQL(this, sql);
}

void TFrmXurSearchDialog::UpdateValueColor(int line)
{
    QComboBox* box = ComparisonBox(line);
    // -1 when no comparison is chosen, which gives the normal text colour.
    const int c = box->currentIndex() < 0 ? -1 : box->currentData().toInt();
    QPalette pal = ValueBox(line)->palette();
    pal.setColor(QPalette::Text,
                 c == scEmpty || c == scNotEmpty ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
    ValueBox(line)->setPalette(pal);
}

void TFrmXurSearchDialog::SetSearchDefault()
{
    // With m_okDefault false, Enter in a value box searches; OK stays enabled only while the last
    // result has rows.
    m_okDefault = false;
    actOK->setEnabled(SearchDataSet && SearchDataSet->Active() && !SearchDataSet->IsEmpty());
}

void TFrmXurSearchDialog::SetOKDefault()
{
    // Without rows nothing changes but OK being disabled, and Enter keeps searching.
    const bool enabled = SearchDataSet && SearchDataSet->Active() && !SearchDataSet->IsEmpty();
    actOK->setEnabled(enabled);
    if (!enabled)
        return;
    m_okDefault = true;
    // After a search with rows the next Enter picks: the focus leaves the Search button for OK.
    auto* search = widget()->findChild<QPushButton*>(QStringLiteral("btnSearch"));
    if (search && search->hasFocus())
        if (auto* ok = widget()->findChild<QPushButton*>(QStringLiteral("btnOK")))
            ok->setFocus();
}

void TFrmXurSearchDialog::UpdateMoreLess()
{
    // Less needs at least two lines; More stops at MaxCriteria.
    actLess->setEnabled(LineCount > 1);
    actMore->setEnabled(LineCount < MaxCriteria);
}

// Shows only the result columns the field list knows, with its labels, widths and formats, then
// orders them as the list does.
void TFrmXurSearchDialog::SetupResultFields()
{
    if (!SearchDataSet)
        return;
    TFields* fields = SearchDataSet->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        TField* f = fields->Fields(i);
        TXurSearchDialogField* item = m_fieldList->FindField(f->FieldName());
        if (!item) {
            f->SetVisible(false);
            continue;
        }
        f->SetDisplayLabel(item->displayLabel());
        if (item->displayWidth() != 0)
            f->SetDisplayWidth(item->displayWidth());
        // DisplayFormat is set only on field classes that have it as a QString property.
        const int p = f->metaObject()->indexOfProperty("DisplayFormat");
        if (p >= 0 && f->metaObject()->property(p).metaType().id() == QMetaType::QString)
            f->setProperty("DisplayFormat", item->displayFormat());
        f->SetVisible(true);
    }
    for (int i = 0; i < m_fieldList->Count(); ++i)
        if (TField* f = SearchDataSet->FindField(m_fieldList->Item(i)->fieldName()))
            f->SetIndex(std::min(i, fields->Count() - 1));
}

// One entry for each line from 1 to LineCount, including lines without a field (field null); an
// empty comparison or operator box leaves that member at the SearchCriteriaLine default.
QList<SearchCriteriaLine> TFrmXurSearchDialog::criteriaLines() const
{
    QList<SearchCriteriaLine> lines;
    for (int n = 1; n <= LineCount; ++n) {
        SearchCriteriaLine l;
        l.field = chosenField(n);
        if (QComboBox* c = ComparisonBox(n); c->currentIndex() >= 0)
            l.comparison = TSearchComparison(c->currentData().toInt());
        l.value = ValueBox(n)->text();
        if (QComboBox* o = OperatorBox(n); o->currentIndex() >= 0)
            l.joinOperator = TSearchOperator(o->currentData().toInt());
        lines.append(l);
    }
    return lines;
}

namespace {
// A fresh builder from the form's current settings on each call, so a changed property takes
// effect at the next build.
SearchWhereBuilder builderOf(const TFrmXurSearchDialog& f)
{
    SearchWhereSettings s;
    s.QuoteChar = f.QuoteChar;
    s.BackslashEscapes = f.BackslashEscapes;
    s.DecimalChar = f.DecimalChar;
    s.QuotedDateTime = f.QuotedDateTime;
    s.CompareFormatDate = f.CompareFormatDate;
    s.CompareFormatTime = f.CompareFormatTime;
    s.CompareFormatDateTime = f.CompareFormatDateTime;
    s.CaseFormatUpper = f.CaseFormatUpper;
    s.CaseFormatLower = f.CaseFormatLower;
    s.IgnoreEmptyValues = f.IgnoreEmptyValues;
    s.AdditionalWhere = f.AdditionalWhere;
    s.TrueExpression = f.TrueExpression;
    return SearchWhereBuilder(s);
}
}

QString TFrmXurSearchDialog::ApplyCaseFormat(const QString& expression, int searchCase)
{
    return builderOf(*this).ApplyCaseFormat(expression, searchCase);
}

// Runs one build. A value error moves the focus to the value box of its line (e.line() counts from
// 0, hence the + 1) and is raised again unchanged.
template <class Build> auto TFrmXurSearchDialog::focusingValueErrors(const Build& build) const
{
    try {
        return build(builderOf(*this));
    } catch (const EXurSearchValueError& e) {
        // The value box of the failing line takes the focus, so the user can mend it at once.
        if (QLineEdit* v = widget()->findChild<QLineEdit*>(QStringLiteral("edtValue") + nn(e.line() + 1)))
            v->setFocus();
        throw;
    }
}

QString TFrmXurSearchDialog::BuildWhere()
{
    return focusingValueErrors([this](const SearchWhereBuilder& b) { return b.BuildWhere(criteriaLines()); });
}

QString TFrmXurSearchDialog::ReplaceWhere(const QString& queryText)
{
    // The search StartOpen runs while the window sets itself up takes AdditionalWhere alone,
    // unless a preset filled the lines.
    const bool additionalOnly = m_inSetup && cbxPreset->currentIndex() < 0;
    return focusingValueErrors([&](const SearchWhereBuilder& b) {
        return b.ReplaceWhere(queryText, additionalOnly ? QList<SearchCriteriaLine>() : criteriaLines(),
                              additionalOnly);
    });
}

// Hands the line's controls and its current choices to OnInitControls.
void TFrmXurSearchDialog::InitControls(int line)
{
    TSearchInitControlsArgs args;
    args.FieldControl = FieldBox(line);
    args.Field = chosenField(line);
    args.ComparisonControl = ComparisonBox(line);
    // A line without a chosen comparison reports the field's default (no index error).
    args.Comparison = args.ComparisonControl->currentIndex() >= 0
                          ? TSearchComparison(args.ComparisonControl->currentData().toInt())
                      : args.Field ? args.Field->defaultComparison()
                                   : scEqual;
    args.ValueControl = ValueBox(line);
    args.OperatorControl = OperatorBox(line);
    // isHidden reports an explicit hide even before the window is shown, when isVisible would be
    // false for every line. The last line's operator box is hidden, so its UsingOperator is false.
    args.UsingOperator = !args.OperatorControl->isHidden();
    if (OnInitControls)
        OnInitControls(this, args);
}

// Refills the comparison box with the comparisons the field's type allows, in enumeration order
// from scLess to scNotEmpty. Without a field the box stays empty.
void TFrmXurSearchDialog::fillComparisons(int line)
{
    QComboBox* box = ComparisonBox(line);
    box->clear();
    TXurSearchDialogField* field = chosenField(line);
    if (!field)
        return;
    const TSearchComparisonSet set = ComparisonsOfFieldType(field->fieldType());
    for (int c = scLess; c <= scNotEmpty; ++c)
        if (set & comparisonBit(TSearchComparison(c)))
            box->addItem(SearchComparisonText(c), c);
    // The field's own default wins if the box offers it, else the type's default; if neither is
    // offered, at is -1 and no comparison is chosen.
    int at = box->findData(int(field->defaultComparison()));
    if (at < 0 || !(set & comparisonBit(field->defaultComparison())))
        at = box->findData(int(DefaultComparisonOfFieldType(field->fieldType())));
    box->setCurrentIndex(at);
}

void TFrmXurSearchDialog::cbxFieldChange(int line)
{
    // The comparisons are refilled first, as the colour and InitControls read the new choice.
    fillComparisons(line);
    if (ClearValueOnFieldChange)
        ValueBox(line)->clear();
    UpdateValueColor(line);
    InitControls(line);
}

void TFrmXurSearchDialog::cbxComparisonChange(int line)
{
    UpdateValueColor(line);
    InitControls(line);
}

void TFrmXurSearchDialog::updateOperators()
{
    // With a single possible line, SetupDialog hides the operator column for good, and it stays
    // hidden.
    if (MaxCriteria <= 1)
        return;
    lblOperator->setVisible(LineCount > 1);
    for (int n = 1; n <= LineCount; ++n)
        OperatorBox(n)->setVisible(n < LineCount);
}

// Appends a line below the others. fieldIndex -1 (or any index outside the field list) repeats the
// field of the line above; otherwise the line takes that field list item.
void TFrmXurSearchDialog::AddCriteriaLine(int fieldIndex)
{
    if (LineCount >= MaxCriteria)
        return;
    const int old = LineCount;
    QWidget* focus = QApplication::focusWidget();
    // The name is kept before new controls appear, to give the same column of the new line the
    // focus afterwards.
    const QString focusName = focus ? focus->objectName() : QString();
    ++LineCount;
    QWidget* panel = makeLine(LineCount);
    m_lines->addWidget(panel);
    QComboBox* field = FieldBox(LineCount);
    QComboBox* firstField = FieldBox(1);
    for (int i = 0; i < firstField->count(); ++i)
        field->addItem(firstField->itemText(i), firstField->itemData(i));
    QComboBox* comparison = ComparisonBox(LineCount);
    QComboBox* oldComparison = ComparisonBox(old);
    for (int i = 0; i < oldComparison->count(); ++i)
        comparison->addItem(oldComparison->itemText(i), oldComparison->itemData(i));
    comparison->setCurrentIndex(oldComparison->currentIndex());
    QComboBox* op = OperatorBox(LineCount);
    QComboBox* firstOp = OperatorBox(1);
    for (int i = 0; i < firstOp->count(); ++i)
        op->addItem(firstOp->itemText(i), firstOp->itemData(i));
    op->setCurrentIndex(OperatorBox(old)->currentIndex());
    if (fieldIndex < 0 || fieldIndex >= m_fieldList->Count()) {
        field->setCurrentIndex(FieldBox(old)->currentIndex());
    } else {
        // An item the field box does not offer (one not searched) gives index -1 and an empty
        // comparison box.
        field->setCurrentIndex(field->findData(QVariant::fromValue<QObject*>(m_fieldList->Item(fieldIndex))));
        // The comparisons follow the field chosen here, not the line above.
        if (field->currentIndex() >= 0 && chosenField(LineCount) != chosenField(old))
            fillComparisons(LineCount);
        else if (field->currentIndex() < 0)
            comparison->clear();
    }
    for (const char* prefix : {"cbxField", "cbxComparison", "edtValue", "cbxOperator"})
        if (focusName.startsWith(QString::fromLatin1(prefix)))
            widget()->findChild<QWidget*>(QString::fromLatin1(prefix) + nn(LineCount))->setFocus();
    // updateOperators now shows the operator of the former last line, which joins it to the new
    // one.
    updateOperators();
    UpdateMoreLess();
    InitControls(LineCount);
}

// Removes only the last line.
void TFrmXurSearchDialog::RemoveCriteriaLine()
{
    if (LineCount <= 1)
        return;
    auto* panel = m_input->findChild<QWidget*>(QStringLiteral("pnlCriteriaLine") + nn(LineCount));
    if (!panel)
        throw EXurSearchDialogException(QStringLiteral("Cannot decrease nr of criteria"));
    // The focus in the line that goes stays in its column, on the line above, rather than
    // passing on to the next control of the window (the preset box, where the next key would
    // replace the lines with a preset).
    QWidget* focus = QApplication::focusWidget();
    if (focus && panel->isAncestorOf(focus)) {
        QWidget* above = ValueBox(LineCount - 1);
        for (const char* prefix : {"cbxField", "cbxComparison"})
            if (focus->objectName().startsWith(QLatin1String(prefix)))
                above = widget()->findChild<QWidget*>(QString::fromLatin1(prefix) + nn(LineCount - 1));
        above->setFocus();
    }
    panel->hide();
    // Taken out of the widget tree at once, because deleteLater deletes the panel only later and
    // findChild would still find its controls, for instance when a line of the same number is made
    // again.
    panel->setParent(nullptr);
    panel->deleteLater();
    --LineCount;
    updateOperators();
    UpdateMoreLess();
}

void TFrmXurSearchDialog::actSearchExecute()
{
    // The wait cursor is restored on both paths; any exception goes on to the caller's runGuarded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ExecuteSearch();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TFrmXurSearchDialog::ExecuteSearch()
{
    // The last too-many-records message goes before a new search.
    if (m_tooManyRecordsShown) {
        stbInfo->clear();
        m_tooManyRecordsShown = false;
    }
    // With Max above 0, the rows are counted first with the same criteria, and the search runs
    // only when the count does not exceed Max.
    if (Max > 0) {
        const QString countSql = ReplaceWhere(CountQueryText);
        SetCountSQL(countSql);
        try {
            CountDataSet->Open();
        } catch (const std::exception& e) {
            // The count query's text goes into the message to help find the error.
            throw EXurSearchDialogException(
                QStringLiteral("Cannot determine count, invalid count query (%1)\r\n%2").arg(errorText(e), countSql));
        }
        if (CountDataSet->FieldCount() == 0) {
            CountDataSet->Close();
            throw EXurSearchDialogException(
                QStringLiteral("Cannot find count field, search count query has an invalid format"));
        }
        qint64 count = 0;
        try {
            count = CountDataSet->Fields()->Fields(0)->AsLargeInt();
        } catch (const std::exception& e) {
            CountDataSet->Close();
            throw EXurSearchDialogException(
                QStringLiteral("Cannot determine count, invalid count fieldtype (%1)").arg(errorText(e)));
        }
        // The count dataset is closed on every path that leaves this block.
        CountDataSet->Close();
        if (count > Max) {
            QString message = text(T::MessageTooManyRecords);
            // Example: with the placeholders "%0:d" and "%1:d", a count of 1500 and Max 1000 put
            // 1500 and 1000 into the message. The search dataset is left as it was.
            message.replace(QStringLiteral("%0:d"), QString::number(count))
                .replace(QStringLiteral("%1:d"), QString::number(Max));
            stbInfo->setText(message);
            m_tooManyRecordsShown = true;
            return;
        }
    }
    // Controls are disabled while the dataset closes and reopens and enabled again on every path.
    SearchDataSet->DisableControls();
    try {
        SearchDataSet->Close();
        // The search dataset is already closed when its SQL is made; a failure here leaves it
        // closed.
        const QString sql = ReplaceWhere(SearchQueryText);
        SetSearchSQL(sql);
        try {
            SearchDataSet->Open();
            SetupResultFields();
            // Kept only after the dataset has opened and its fields are set up.
            m_lastSearchSQL = sql;
        } catch (const EXurSearchDialogException&) {
            // Dialog exceptions from inside pass unchanged; any other std::exception is wrapped
            // with the SQL.
            throw;
        } catch (const std::exception& e) {
            throw EXurSearchDialogException(
                QStringLiteral("Cannot determine result, invalid search query (%1)\r\n%2").arg(errorText(e), sql));
        }
    } catch (...) {
        SearchDataSet->EnableControls();
        throw;
    }
    SearchDataSet->EnableControls();
    // Empty result: Enter keeps searching. With rows: OK is enabled and takes the focus from
    // Search.
    if (SearchDataSet->IsEmpty())
        SetSearchDefault();
    else
        SetOKDefault();
}

void TFrmXurSearchDialog::SetupDialog()
{
    // Sets m_inSetup for the whole setup and clears it when the function returns or raises;
    // ReplaceWhere reads it.
    struct Setup {
        bool& flag;
        explicit Setup(bool& f) : flag(f) { flag = true; }
        ~Setup() { flag = false; }
    } setup(m_inSetup);
    if (!SearchDataSet)
        throw EXurSearchDialogException(QStringLiteral("Search dataset not set"));
    if (!CountDataSet)
        throw EXurSearchDialogException(QStringLiteral("Count dataset not set"));
    if (!OnSetSearchSQL)
        throw EXurSearchDialogException(QStringLiteral("Search query set event not set"));
    if (!OnSetCountSQL)
        throw EXurSearchDialogException(QStringLiteral("Count query set event not set"));
    // The grid shows SearchDataSet from here on.
    dtsSearch->SetDataSet(SearchDataSet);
    m_tooManyRecordsShown = false;

    QComboBox* field = FieldBox(1);
    TXurSearchDialogField* first = nullptr;
    TDBGridColumns* columns = grdResult->Columns();
    columns->Clear();
    const QFontMetrics metrics(grdResult->widget()->font());
    // A width in characters is room for that many digits plus the cell's margins on both sides;
    // a text wider than its column is cut at the column's edge, as the grid's own cells are drawn,
    // rather than given up for an ellipsis ("MG" in a column of two characters).
    int cellMargins = 4;
    if (QTableView* view = grdResult->tableView()) {
        view->setTextElideMode(Qt::ElideNone);
        // The margin is derived from the style's focus frame margin; 4 pixels are used when the
        // grid has no table view.
        cellMargins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    }
    for (int i = 0; i < m_fieldList->Count(); ++i) {
        TXurSearchDialogField* item = m_fieldList->Item(i);
        if (item->search()) {
            // Sorted by the text shown.
            int at = 0;
            // <= 0 puts an item after those with the same label, so equal labels keep the order of
            // the field list.
            while (at < field->count() && QString::localeAwareCompare(field->itemText(at), item->displayLabel()) <= 0)
                ++at;
            field->insertItem(at, item->displayLabel(), QVariant::fromValue<QObject*>(item));
            // first is the first searchable item in list order, not the first in the sorted box.
            if (!first)
                first = item;
        }
        // Every field of the list gets a grid column, searched or not.
        TColumn* column = columns->Add();
        column->SetFieldName(item->fieldName());
        column->Title()->SetCaption(item->displayLabel());
        // A column width above 0 is used as given. Otherwise, with '0' 7 pixels wide, a display
        // width of 10 and margins of 4, the column is 74 pixels wide.
        column->SetWidth(item->displayColumnWidth() > 0
                             ? item->displayColumnWidth()
                             : metrics.horizontalAdvance(QLatin1Char('0')) * item->displayWidth() + cellMargins);
    }
    if (field->count() > 0)
        field->setCurrentIndex(field->findData(QVariant::fromValue<QObject*>(first)));
    cbxFieldChange(1);
    ValueBox(1)->clear();
    OperatorBox(1)->setCurrentIndex(0);

    const int asked = LineCount;
    LineCount = 1;
    while (LineCount < asked && LineCount < MaxCriteria)
        AddCriteriaLine(LineCount);
    if (MaxCriteria > 1) {
        lblOperator->show();
        updateOperators();
    } else {
        lblOperator->hide();
        OperatorBox(1)->hide();
    }
    actMore->setVisible(MaxCriteria > 1);
    actLess->setVisible(MaxCriteria > 1);
    actOK->setEnabled(false);
    UpdateMoreLess();
    // findData is -1 for a preset without criteria, which AddPresetItem did not list.
    if (StartPreset >= 0 && StartPreset < m_presetList->Count()) {
        const int at = cbxPreset->findData(QVariant::fromValue<QObject*>(m_presetList->Item(StartPreset)));
        if (at >= 0) {
            cbxPreset->setCurrentIndex(at);
            cbxPresetChange();
        }
    }
    cbxPreset->setVisible(cbxPreset->count() > 0 && ShowPresets);
    actCustomize->setVisible(ShowPresets && ShowPresetsCustomization);
    actCustomize->setEnabled(ShowPresets && ShowPresetsCustomization);
    // At design time the registry is left alone. The stored last search is loaded after the start
    // preset, so its lines replace the preset's, and stored presets are added after the ones
    // already listed.
    if (!Designing) {
        if (Store != dsNone)
            LoadLastSearch(Store == dsFieldsAndValues);
        LoadPresets();
    }
    ValueBox(1)->setFocus();
    InitControls(1);
    // A search here runs with m_inSetup set, so ReplaceWhere uses AdditionalWhere alone unless a
    // preset filled the lines.
    if (StartOpen)
        ExecuteSearch();
    else if (IgnoreEmptyValues)
        SetSearchDefault();
}

void TFrmXurSearchDialog::DoShow()
{
    // The setup runs each time the window is shown, after the base class's own handling.
    TForm::DoShow();
    runGuarded([this] { SetupDialog(); });
}

void TFrmXurSearchDialog::cbxPresetChange()
{
    // Read before the lines change, since adding and removing lines can move the focus.
    const bool presetActive = cbxPreset->hasFocus();
    auto* preset = qobject_cast<TXurSearchPresetItem*>(cbxPreset->currentData().value<QObject*>());
    if (!preset)
        return;
    TXurSearchPresetCriteria* criteria = preset->Criteria();
    const int c = criteria->Count();
    // The lines are fitted to the preset's count, never below 1 nor above MaxCriteria; criteria
    // past MaxCriteria are not shown.
    while (c < LineCount && LineCount > 1)
        RemoveCriteriaLine();
    while (LineCount < c && LineCount < MaxCriteria)
        AddCriteriaLine(-1);
    for (int i = 0; i < c && i < LineCount; ++i) {
        const int line = i + 1;
        const TXurSearchDialogCriterium* crit = criteria->Item(i);
        QComboBox* field = FieldBox(line);
        int at = -1;
        for (int k = 0; k < field->count() && at < 0; ++k) {
            auto* item = qobject_cast<TXurSearchDialogField*>(field->itemData(k).value<QObject*>());
            if (item && item->fieldName().compare(crit->fieldName(), Qt::CaseInsensitive) == 0)
                at = k;
        }
        // A field the box does not offer leaves the line without a field (and so without a
        // condition), rather than with whatever the line held before.
        field->setCurrentIndex(at);
        // Refills the comparisons for the new field; the value is set only afterwards, as
        // ClearValueOnFieldChange would clear it.
        cbxFieldChange(line);
        QComboBox* comparison = ComparisonBox(line);
        const int ci = comparison->findData(int(crit->comparison()));
        // The stored comparison if the field offers it, else the first one offered, else none.
        comparison->setCurrentIndex(ci >= 0 ? ci : (comparison->count() > 0 ? 0 : -1));
        cbxComparisonChange(line);
        ValueBox(line)->setText(crit->value());
        UpdateValueColor(line);
        // Only lines followed by another criterion get an operator; an operator the box lacks
        // leaves it empty.
        if (i < c - 1)
            OperatorBox(line)->setCurrentIndex(OperatorBox(line)->findData(int(crit->joinOperator())));
    }
    if (presetActive) {
        cbxPreset->hidePopup();
    } else {
        int k = criteria->initialFocusItemIndex();
        if (k < 0 || k >= c)
            k = 0;
        if (k < LineCount)
            ValueBox(k + 1)->setFocus();
    }
}

void TFrmXurSearchDialog::actCustomizeExecute()
{
    // The form is deleted on return. Only customized presets are handed to it, as the others
    // cannot be removed.
    std::unique_ptr<TFrmXurSearchDialogPresetCustomize> form(PresetCustomizeFormClass());
    for (int i = 0; i < m_presetList->Count(); ++i)
        if (m_presetList->Item(i)->isCustomized())
            form->AddCustomizedPreset(m_presetList->Item(i));
    if (form->ShowModal() != ModalResults::mrOk)
        return;
    if (form->IsStoreSelected()) {
        TXurSearchPresetCriteria criteria(nullptr);
        // Lines without a field are left out of the new preset; an empty comparison or operator is
        // stored as scEqual or soAnd.
        for (int n = 1; n <= LineCount; ++n) {
            TXurSearchDialogField* f = chosenField(n);
            if (!f)
                continue;
            QComboBox* c = ComparisonBox(n);
            QComboBox* o = OperatorBox(n);
            criteria.AddCriterium(
                f->fieldName(), c->currentIndex() >= 0 ? TSearchComparison(c->currentData().toInt()) : scEqual,
                ValueBox(n)->text(), o->currentIndex() >= 0 ? TSearchOperator(o->currentData().toInt()) : soAnd);
        }
        TXurSearchPresetItem* preset = m_presetList->AddPreset(form->Description(), form->ShortCutKey(), &criteria);
        preset->setCustomized(true);
        // Listed like the others, which also makes its shortcut action and can raise MaxCriteria.
        AddPresetItem(preset->Index());
    } else if (TXurSearchPresetItem* preset = form->SelectedPreset()) {
        const int at = cbxPreset->findData(QVariant::fromValue<QObject*>(preset));
        if (at >= 0)
            cbxPreset->removeItem(at);
        // The action is read while the preset is still in the list.
        delete preset->shortCutAction();
        m_presetList->Delete(preset->Index());
    }
}

void TFrmXurSearchDialog::GetResultRecord(TXurSearchDialogResultRecord& record) const
{
    // Without a current row the record is left as it was.
    if (!SearchDataSet || !SearchDataSet->Active() || SearchDataSet->IsEmpty())
        return;
    record.clear();
    TFields* fields = SearchDataSet->Fields();
    // Every field of the dataset is read, hidden ones included, with its text and whether it is
    // null.
    for (int i = 0; i < fields->Count(); ++i) {
        TField* f = fields->Fields(i);
        record.append({f->FieldName(), f->AsString(), f->IsNull()});
    }
}

void TFrmXurSearchDialog::SelectResult()
{
    // Modal: OK ends the window. Modeless: OnSelectResult picks up the row and the window stays
    // open.
    if (!isModeless())
        SetModalResult(ModalResults::mrOk);
    else if (OnSelectResult)
        OnSelectResult(this);
}

void TFrmXurSearchDialog::CancelDialog()
{
    if (isModeless())
        Close();
    else
        SetModalResult(ModalResults::mrCancel);
}

void TFrmXurSearchDialog::DoClose(TCloseAction& action)
{
    if (isModeless()) {
        if (OnCloseForm)
            OnCloseForm(this);
    } else if (ModalResult() != ModalResults::mrOk && ModalResult() != ModalResults::mrCancel) {
        SetModalResult(ModalResults::mrCancel);
    }
    // The registry is written on each close unless designing; a registry error is reported and
    // does not stop the close.
    if (!Designing) {
        try {
            if (Store != dsNone)
                SaveLastSearch(Store == dsFieldsAndValues);
            SavePresets();
        } catch (const ERegistryException& e) {
            // The window closes all the same; the user learns that the search was not kept.
            reportError(e.message());
        }
    }
    TForm::DoClose(action);
    // Set after the base class has had its say, so a modeless window is always freed when it
    // closes.
    if (isModeless())
        action = caFree;
}

bool TFrmXurSearchDialog::widgetEvent(QEvent* event)
{
    // btnCancel is the window's cancel button: an Esc that no control took runs it. It is not a
    // shortcut of the window, which would also take the Esc that closes an open drop-down list.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Esc counts too; Esc with any other modifier is left alone.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            actCancel->trigger();
            return true;
        }
    }
    return TForm::widgetEvent(event);
}

bool TFrmXurSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Up, Down, PageUp and PageDown in a value box are taken, so the edit does not handle them;
    // other keys pass on.
    if (event->type() == QEvent::KeyPress && watched->objectName().startsWith(QLatin1String("edtValue"))) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // lineOf reads the line from the box's name.
            runGuarded([&] { valueKeyDown(lineOf(watched), key); });
            return true;
        default:
            break;
        }
    }
    // The wheel over a value box or the grid moves one record per event, whatever its size, and is
    // taken even without an open dataset, so the grid's view never scrolls by itself.
    if (event->type() == QEvent::Wheel
        && (watched->objectName().startsWith(QLatin1String("edtValue"))
            || (grdResult->tableView() && watched == grdResult->tableView()->viewport()))) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0 && SearchDataSet && SearchDataSet->Active())
            runGuarded([&] { dy > 0 ? SearchDataSet->Prior() : SearchDataSet->Next(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// Plain Up and Down move the current record, staying within the dataset's bounds. Ctrl steps the
// field, Shift the comparison, and Ctrl+Shift the operator (not on the last line). Any other
// modifier combination moves the record.
void TFrmXurSearchDialog::valueKeyDown(int line, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool up = event->key() == Qt::Key_Up;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Steps wrap around: Up from the first entry goes to the last, Down from the last to the
        // first, and no current entry with Up gives the last entry. An empty box stays as it is.
        const auto step = [up](QComboBox* box) {
            if (box->count() == 0)
                return false;
            int i = box->currentIndex() + (up ? -1 : 1);
            if (i < 0)
                i = box->count() - 1;
            if (i >= box->count())
                i = 0;
            box->setCurrentIndex(i);
            return true;
        };
        if (mods == Qt::ControlModifier) {
            if (step(FieldBox(line)))
                cbxFieldChange(line);
        } else if (mods == Qt::ShiftModifier) {
            if (step(ComparisonBox(line)))
                cbxComparisonChange(line);
        } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (line < LineCount)
                step(OperatorBox(line));
        } else if (SearchDataSet && SearchDataSet->Active()) {
            if (up && !SearchDataSet->Bof())
                SearchDataSet->Prior();
            else if (!up && !SearchDataSet->Eof())
                SearchDataSet->Next();
        }
        return;
    }
    if (!SearchDataSet || !SearchDataSet->Active())
        return;
    QTableView* view = grdResult->tableView();
    // A page is as many rows as the viewport holds: 200 pixels at 24 per row gives 8, never less
    // than 1, and 10 when the grid has no table view.
    const int rows =
        view ? std::max(1, view->viewport()->height() / std::max(1, view->verticalHeader()->defaultSectionSize())) : 10;
    SearchDataSet->MoveBy(event->key() == Qt::Key_PageUp ? -rows : rows);
}

int TFrmXurSearchDialog::readIndex(TRegistry& reg, const QString& name, int count) const
{
    if (!reg.ValueExists(name))
        return -1;
    const qint64 i = reg.ReadInteger(name);
    // -1 (nothing chosen) for a missing value or one outside 0 to count - 1.
    return i < 0 || i >= count ? -1 : int(i);
}

// Restores the lines from the values written by SaveLastSearch; indexes point into the boxes as
// they are now filled.
void TFrmXurSearchDialog::LoadLastSearch(bool withValues)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + RegistryKey))
        return;
    // A store without StoreVersion is taken as current; a store of another version, or one without
    // a count, is ignored.
    const qint64 version = reg.ValueExists(QStringLiteral("StoreVersion"))
                               ? reg.ReadInteger(QStringLiteral("StoreVersion"))
                               : StoreVersion;
    if (version != StoreVersion || !reg.ValueExists(QStringLiteral("CriteriaCount")))
        return;
    // At least one line: a count below 1 (a hand-edited store) would look for a line 0 for ever.
    const int n = int(std::clamp<qint64>(reg.ReadInteger(QStringLiteral("CriteriaCount")), 1, MaxCriteria));
    while (LineCount < n && LineCount < MaxCriteria)
        AddCriteriaLine(-1);
    while (LineCount > n)
        RemoveCriteriaLine();
    for (int i = 1; i <= LineCount; ++i) {
        const QString k = nn(i);
        QComboBox* field = FieldBox(i);
        // When no field is restored, fillComparisons leaves the line's comparison box empty.
        field->setCurrentIndex(readIndex(reg, QStringLiteral("Field") + k, field->count()));
        if (field->currentIndex() >= 0)
            cbxFieldChange(i);
        else
            fillComparisons(i);
        QComboBox* comparison = ComparisonBox(i);
        comparison->setCurrentIndex(readIndex(reg, QStringLiteral("Comparison") + k, comparison->count()));
        if (comparison->currentIndex() >= 0)
            cbxComparisonChange(i);
        if (withValues)
            ValueBox(i)->setText(
                reg.ValueExists(QStringLiteral("Value") + k) ? reg.ReadString(QStringLiteral("Value") + k) : QString());
        if (i < LineCount)
            OperatorBox(i)->setCurrentIndex(readIndex(reg, QStringLiteral("Operator") + k, OperatorBox(i)->count()));
    }
}

// Replaces all values of the key (its subkeys, such as Presets, stay). Box indexes are written, -1
// where nothing is chosen; the last line gets no operator.
void TFrmXurSearchDialog::SaveLastSearch(bool withValues)
{
    TRegistry reg;
    if (!reg.OpenKey(QLatin1Char('\\') + RegistryKey, true))
        return;
    for (const QString& name : reg.GetValueNames())
        reg.DeleteValue(name);
    reg.WriteInteger(QStringLiteral("StoreVersion"), StoreVersion);
    reg.WriteInteger(QStringLiteral("CriteriaCount"), LineCount);
    for (int i = 1; i <= LineCount; ++i) {
        const QString k = nn(i);
        reg.WriteInteger(QStringLiteral("Field") + k, FieldBox(i)->currentIndex());
        reg.WriteInteger(QStringLiteral("Comparison") + k, ComparisonBox(i)->currentIndex());
        if (withValues)
            reg.WriteString(QStringLiteral("Value") + k, ValueBox(i)->text());
        if (i < LineCount)
            reg.WriteInteger(QStringLiteral("Operator") + k, OperatorBox(i)->currentIndex());
    }
    reg.CloseKey();
}

void TFrmXurSearchDialog::LoadPresets()
{
    TRegistry reg;
    // The presets live in the Presets subkey, one key per preset named "Preset" plus nn of its
    // number.
    const QString presets = QLatin1Char('\\') + RegistryKey + QStringLiteral("\\Presets");
    if (!reg.OpenKeyReadOnly(presets))
        return;
    const qint64 version = reg.ValueExists(QStringLiteral("StoreVersion"))
                               ? reg.ReadInteger(QStringLiteral("StoreVersion"))
                               : StoreVersion;
    if (version != StoreVersion || !reg.ValueExists(QStringLiteral("PresetCount")))
        return;
    // Presets 1 to "PresetCount" that exist, in order. Only stored keys are visited, so a
    // hand-edited count of thousands of millions does not keep the window busy.
    const qint64 count = reg.ReadInteger(QStringLiteral("PresetCount"));
    QList<qint64> stored;
    for (const QString& name : reg.GetKeyNames()) {
        bool ok = false;
        const qint64 k =
            name.startsWith(QLatin1String("Preset"), Qt::CaseInsensitive) ? name.mid(6).toLongLong(&ok) : 0;
        // The number must read back through nn, so "Preset1" and "Preset001" are passed over while
        // "Preset01" is taken.
        if (ok && k >= 1 && k <= count && name.mid(6) == nn(k))
            stored.append(k);
    }
    std::sort(stored.begin(), stored.end());
    for (const qint64 k : stored) {
        // Each preset's key is opened by full path; a key that will not open is skipped.
        if (!reg.OpenKeyReadOnly(presets + QStringLiteral("\\Preset") + nn(k)))
            continue;
        TXurSearchPresetCriteria criteria(nullptr);
        const QString name = reg.ReadString(QStringLiteral("Name"));
        const qint64 shortCut = reg.ReadInteger(QStringLiteral("Shortcut"));
        const qint64 n = reg.ReadInteger(QStringLiteral("CriteriaCount"));
        // A criterium that is missing raises, so a count past the stored ones ends here.
        for (qint64 j = 1; j <= n; ++j) {
            const QString jj = nn(j);
            const qint64 comparison = reg.ReadInteger(QStringLiteral("Comparison") + jj);
            const qint64 op = reg.ReadInteger(QStringLiteral("Operator") + jj);
            // Ordinals past the enumerations come only from a hand-edited store: take the defaults.
            criteria.AddCriterium(reg.ReadString(QStringLiteral("Field") + jj),
                                  comparison >= scLess && comparison <= scNotEmpty ? TSearchComparison(comparison)
                                                                                   : scEqual,
                                  reg.ReadString(QStringLiteral("Value") + jj),
                                  op >= soAnd && op <= soOrAll ? TSearchOperator(op) : soAnd);
        }
        // Stored presets are marked customized, so they can be removed and are saved again.
        TXurSearchPresetItem* preset = m_presetList->AddPreset(name, qint32(shortCut), &criteria);
        preset->setCustomized(true);
        AddPresetItem(preset->Index());
    }
}

void TFrmXurSearchDialog::SavePresets()
{
    TRegistry reg;
    const QString presets = QLatin1Char('\\') + RegistryKey + QStringLiteral("\\Presets");
    if (!reg.OpenKey(presets, true))
        return;
    // All values and subkeys are removed first, so deleted presets do not survive in the store.
    for (const QString& name : reg.GetValueNames())
        reg.DeleteValue(name);
    for (const QString& key : reg.GetKeyNames())
        reg.DeleteKey(key);
    reg.WriteInteger(QStringLiteral("StoreVersion"), StoreVersion);
    int c = 0;
    for (int i = 0; i < m_presetList->Count(); ++i) {
        const TXurSearchPresetItem* preset = m_presetList->Item(i);
        // Only customized presets are stored, numbered from 1 without gaps: customized presets at
        // list positions 0 and 2 become Preset01 and Preset02.
        if (!preset->isCustomized())
            continue;
        ++c;
        // c is counted before the open, so a key that cannot be made leaves a gap in the numbers,
        // which LoadPresets skips.
        if (!reg.OpenKey(presets + QStringLiteral("\\Preset") + nn(c), true))
            continue;
        reg.WriteString(QStringLiteral("Name"), preset->name());
        reg.WriteInteger(QStringLiteral("Shortcut"), preset->shortCut());
        const TXurSearchPresetCriteria* criteria = preset->Criteria();
        reg.WriteInteger(QStringLiteral("CriteriaCount"), criteria->Count());
        for (int j = 0; j < criteria->Count(); ++j) {
            const QString jj = nn(j + 1);
            const TXurSearchDialogCriterium* crit = criteria->Item(j);
            reg.WriteString(QStringLiteral("Field") + jj, crit->fieldName());
            reg.WriteInteger(QStringLiteral("Comparison") + jj, crit->comparison());
            reg.WriteString(QStringLiteral("Value") + jj, crit->value());
            reg.WriteInteger(QStringLiteral("Operator") + jj, crit->joinOperator());
        }
        // Back to the Presets key, so the PresetCount written after the loop lands there rather
        // than in the last preset's key.
        reg.OpenKey(presets, true);
    }
    reg.WriteInteger(QStringLiteral("PresetCount"), c);
    reg.CloseKey();
}
