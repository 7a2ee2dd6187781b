/*
 * Keeps a QListWidget's rows in step with a string list, and adds check boxes for TCheckListBox.
 * Any change to Items runs rebuildRows, which clears and refills the widget and keeps the chosen
 * line. m_rebuilding is set around every change made in code, so the widget's selection and check
 * signals do not run OnClick or OnClickCheck for them. An ItemIndex set while the form loads is
 * held in m_pendingIndex and applied by Loaded once the items exist. TCheckListBox keeps tick
 * states in m_states by index and puts them back after each rebuild of the base rows.
 */
#include "platform/controls/listbox.h"
#include "platform/controls/showexception.h"

#include <QListWidget>

using namespace Controls;

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner, new QListWidget)
{
    m_items = new TStringList(this);
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    // Every change of Items, including Assign and Clear, rebuilds all rows.
    connect(m_items, &TStrings::Changed, this, [this] { rebuildRows(); });
    connect(listWidget(), &QListWidget::itemSelectionChanged, this, [this] {
        // SetItemIndex and rebuildRows select with m_rebuilding set, so only the user's choices
        // reach selectionChanged.
        if (!m_rebuilding)
            runGuarded([this] { selectionChanged(); });
    });
    // The mouse reaches the list's viewport, never the widget the control filters, so a double
    // click on a line comes through the list's own signal.
    connect(listWidget(), &QListWidget::itemDoubleClicked, this, [this] {
        // OnDblClick runs only when the control style includes csDoubleClicks.
        if (ControlStyle().testFlag(csDoubleClicks))
            runGuarded([this] { DblClick(); });
    });
}

QListWidget* TCustomListBox::listWidget() const
{
    return static_cast<QListWidget*>(m_widget.data());
}

void TCustomListBox::SetItems(TStrings* items)
{
    if (items != m_items)
        m_items->Assign(items);
}

qint32 TCustomListBox::ItemIndex() const
{
    // While loading, a pending index is answered as it was set, even before any rows exist to hold
    // it.
    if (isLoading() && m_pendingIndex >= 0)
        return m_pendingIndex;
    // In single selection the current row counts only when its item is also selected, so a current
    // but cleared row answers -1; with MultiSelect the current row answers even when it is
    // unselected.
    return listWidget()->currentRow() >= 0 && listWidget()->currentItem()
                   && (m_multiSelect || listWidget()->currentItem()->isSelected())
               ? listWidget()->currentRow()
               : -1;
}

void TCustomListBox::SetItemIndex(qint32 index)
{
    if (isLoading()) {
        // The rows may not exist yet, so Loaded applies the index. Setting -1 here drops any
        // pending index.
        m_pendingIndex = index;
        return;
    }
    // Guards the selection signal so that setting ItemIndex in code does not run OnClick.
    m_rebuilding = true;
    // Out of range, for example 5 with 3 items, clears both the selection and the current row, so
    // ItemIndex then answers -1.
    if (index < 0 || index >= m_items->Count()) {
        listWidget()->clearSelection();
        listWidget()->setCurrentRow(-1);
    } else {
        listWidget()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    m_rebuilding = false;
}

void TCustomListBox::Loaded()
{
    TWinControl::Loaded();
    if (m_pendingIndex >= 0) {
        const qint32 index = m_pendingIndex;
        // Cleared before the call, and with loading over SetItemIndex selects the row at once.
        m_pendingIndex = -1;
        SetItemIndex(index);
    }
}

void TCustomListBox::SetSorted(bool on)
{
    m_items->SetSorted(on);
    // Rebuilds so the rows show the new order; the chosen line is found again by its text.
    rebuildRows();
}

void TCustomListBox::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    listWidget()->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TCustomListBox::SetColumns(qint32 n)
{
    // Negative counts become 0.
    m_columns = std::max(0, n);
    listWidget()->setFlow(m_columns > 0 ? QListView::TopToBottom : QListView::TopToBottom);
    listWidget()->setWrapping(m_columns > 0);
}

void TCustomListBox::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    listWidget()->setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

bool TCustomListBox::Selected(int index) const
{
    // QListWidget::item answers null out of range, so any bad index reads as unselected.
    QListWidgetItem* item = listWidget()->item(index);
    return item && item->isSelected();
}

void TCustomListBox::SetSelected(int index, bool on)
{
    if (QListWidgetItem* item = listWidget()->item(index))
        item->setSelected(on);
}

void TCustomListBox::rebuildRows()
{
    // Read before clear() drops the rows, since ItemIndex reads the widget.
    const int previous = ItemIndex();
    const QString previousText =
        previous >= 0 && listWidget()->item(previous) ? listWidget()->item(previous)->text() : QString();
    m_rebuilding = true;
    listWidget()->clear();
    listWidget()->addItems(m_items->toStringList());
    // The chosen line stays chosen when it is still there (also after sorting moved it).
    int index = -1;
    if (previous >= 0) {
        if (previous < m_items->Count() && m_items->Strings(previous) == previousText)
            index = previous;
        else
            index = m_items->toStringList().indexOf(previousText);
    }
    if (index >= 0)
        listWidget()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        listWidget()->setCurrentRow(-1);
    m_rebuilding = false;
}

void TCustomListBox::selectionChanged()
{
    // Click runs neither while the form loads nor at design time.
    if (!isLoading() && !isDesigning())
        Click();
}

TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

// ---- TCheckListBox -----------------------------------------------------------------------

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    connect(listWidget(), &QListWidget::itemChanged, this, guarded([this](QListWidgetItem* item) {
                // Check states set by rebuildRows or SetState arrive here too; m_rebuilding keeps
                // them from rewriting m_states or firing OnClickCheck.
                if (m_rebuilding)
                    return;
                const int row = listWidget()->row(item);
                // Rows beyond m_states are ignored.
                if (row < 0 || row >= m_states.size())
                    return;
                const Qt::CheckState cs = item->checkState();
                m_states[row] = cs == Qt::Checked ? cbChecked : cs == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
                if (!isLoading() && !isDesigning())
                    fire(m_onClickCheck);
            }));
}

void TCheckListBox::rebuildRows()
{
    // New lines start unchecked, and lines past the new count lose their state. States stay with
    // their index, not their text, so sorting or inserting in the middle moves ticks to other
    // lines.
    while (m_states.size() < Items()->Count())
        m_states.append(cbUnchecked);
    m_states.resize(Items()->Count());
    // The base rebuild recreates every item and drops the widget's check states; the loop below
    // restores them from m_states.
    TCustomListBox::rebuildRows();
    m_rebuilding = true;
    for (int i = 0; i < listWidget()->count(); ++i) {
        QListWidgetItem* item = listWidget()->item(i);
        // ItemIsAutoTristate is added only when AllowGrayed is on, so a change of AllowGrayed
        // shows only after the next rebuild.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable
                       | (m_allowGrayed ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
        const TCheckBoxState s = m_states.at(i);
        item->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    m_rebuilding = false;
}

bool TCheckListBox::Checked(int index) const
{
    return State(index) == cbChecked;
}

void TCheckListBox::SetChecked(int index, bool on)
{
    SetState(index, on ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const
{
    // Out of range reads as unchecked.
    return index >= 0 && index < m_states.size() ? m_states.at(index) : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState state)
{
    if (index < 0 || index >= m_states.size())
        return;
    m_states[index] = state;
    // Guards itemChanged so that setting a state in code does not fire OnClickCheck.
    m_rebuilding = true;
    if (QListWidgetItem* item = listWidget()->item(index))
        item->setCheckState(state == cbChecked  ? Qt::Checked
                            : state == cbGrayed ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
    m_rebuilding = false;
}
