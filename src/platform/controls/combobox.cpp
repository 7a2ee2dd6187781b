#include "platform/controls/combobox.h"
#include "platform/controls/keytimedsearch.h"
#include "platform/controls/showexception.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Controls;

namespace {
// Opening the list runs OnDropDown first, so a handler can fill it.
class DropDownComboBox : public QComboBox
{
public:
    std::function<void()> aboutToShow;
    void showPopup() override
    {
        if (aboutToShow)
            aboutToShow();
        listView();
        QComboBox::showPopup();
    }

protected:
    // A closed list finds an entry by its typed name as the open one does, timed by the keys;
    // the entry found is chosen, as Qt's own search chooses it.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        if (isEditable() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
            || text.isEmpty() || !text.at(0).isLetterOrNumber()) {
            QComboBox::keyPressEvent(event);
            return;
        }
        QAbstractItemView* list = listView();
        list->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
        m_search.keyPressed(event);
        m_search.search(list, text);
        const int row = list->currentIndex().row();
        if (row >= 0 && row != currentIndex()) {
            setCurrentIndex(row);
            Q_EMIT activated(row);
            Q_EMIT textActivated(itemText(row));
        }
        event->accept();
    }

private:
    // The open list, made at its first use (it costs more than the rest of the combo box), which
    // finds an entry by its typed name, timed by the keys.
    QAbstractItemView* listView()
    {
        if (!m_listSearch)
            m_listSearch = new KeyTimedSearchFilter(view());
        return view();
    }

    KeyTimedSearch m_search;
    KeyTimedSearchFilter* m_listSearch = nullptr;
};
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner, new DropDownComboBox)
{
    m_items = new TStringList(this);
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    comboBox()->setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    SetBounds(0, 0, 145, 21);
    static_cast<DropDownComboBox*>(comboBox())->aboutToShow = guarded([this] {
        if (!isDesigning())
            fire(m_onDropDown);
    });
    connect(m_items, &TStrings::Changed, this, &TCustomComboBox::rebuild);
    connect(comboBox(), &QComboBox::activated, this, [this](int) { runGuarded([this] { Select(); }); });
    connect(comboBox(), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_pushing)
            return;
        m_pushing = true;
        SetCaption(text);
        m_pushing = false;
        runGuarded([this] { Change(); });
    });
}

QComboBox* TCustomComboBox::comboBox() const
{
    return static_cast<QComboBox*>(m_widget.data());
}

void TCustomComboBox::SetItems(TStrings* items)
{
    if (items != m_items)
        m_items->Assign(items);
}

qint32 TCustomComboBox::ItemIndex() const
{
    if (isLoading() && m_pendingIndex >= 0)
        return m_pendingIndex;
    return comboBox()->currentIndex();
}

void TCustomComboBox::SetItemIndex(qint32 index)
{
    if (isLoading()) {
        m_pendingIndex = index;
        return;
    }
    if (index >= m_items->Count())
        index = -1;
    m_pushing = true;
    comboBox()->setCurrentIndex(index);
    if (index >= 0)
        SetCaption(m_items->Strings(index));
    else if (m_style == csDropDownList)
        SetCaption(QString());
    m_pushing = false;
}

void TCustomComboBox::Loaded()
{
    TWinControl::Loaded();
    if (m_pendingIndex >= 0) {
        const qint32 index = m_pendingIndex;
        m_pendingIndex = -1;
        SetItemIndex(index);
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    const bool editable = style != csDropDownList && style != csOwnerDrawFixed && style != csOwnerDrawVariable;
    m_pushing = true;
    comboBox()->setEditable(editable);
    if (editable) {
        comboBox()->lineEdit()->setText(Caption());
        comboBox()->lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    }
    m_pushing = false;
}

void TCustomComboBox::SetDropDownCount(qint32 n)
{
    m_dropDownCount = std::max(1, n);
    comboBox()->setMaxVisibleItems(m_dropDownCount);
}

void TCustomComboBox::SetMaxLength(qint32 n)
{
    m_maxLength = std::max(0, n);
    if (comboBox()->lineEdit())
        comboBox()->lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomComboBox::captionChanged()
{
    if (m_pushing)
        return;
    m_pushing = true;
    if (comboBox()->isEditable()) {
        comboBox()->setEditText(Caption());
        const int index = m_items->toStringList().indexOf(Caption());
        if (index != comboBox()->currentIndex() && index >= 0)
            comboBox()->setCurrentIndex(index);
        comboBox()->setEditText(Caption());
    } else {
        // A drop-down list shows only its lines: the text chooses the line that matches.
        comboBox()->setCurrentIndex(m_items->toStringList().indexOf(Caption()));
    }
    m_pushing = false;
    Change();
}

void TCustomComboBox::rebuild()
{
    const QString text = Caption();
    m_pushing = true;
    comboBox()->clear();
    comboBox()->addItems(m_items->toStringList());
    comboBox()->setCurrentIndex(m_items->toStringList().indexOf(text));
    if (comboBox()->isEditable())
        comboBox()->setEditText(text);
    m_pushing = false;
}

void TCustomComboBox::Change()
{
    if (!isLoading() && !isDesigning())
        fire(m_onChange);
}

void TCustomComboBox::Select()
{
    if (isDesigning())
        return;
    m_pushing = true;
    SetCaption(comboBox()->currentText());
    m_pushing = false;
    fire(m_onSelect);
    Click();
    Change();
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
