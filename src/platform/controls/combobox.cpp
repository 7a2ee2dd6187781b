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
    // Gives the box the editing its style asks for; run before it is first shown or used.
    std::function<void()> realize;
    void showPopup() override
    {
        if (aboutToShow)
            aboutToShow();
        listView();
        QComboBox::showPopup();
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
            if (realize)
                std::exchange(realize, nullptr)();
            break;
        default:
            break;
        }
        return QComboBox::event(event);
    }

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
    widgetBox()->setInsertPolicy(QComboBox::NoInsert);
    SetBounds(0, 0, 145, 21);
    auto* box = static_cast<DropDownComboBox*>(widgetBox());
    box->aboutToShow = guarded([this] {
        if (!isDesigning())
            fire(m_onDropDown);
    });
    // The text box of an editable style costs more than the rest of the combo box (Qt makes its
    // list and a completer with it): it is made when the box is first shown or used, so a box
    // set to a drop-down list meanwhile, or one on a window never opened, never makes it.
    box->realize = [this] { applyStyle(); };
    connect(m_items, &TStrings::Changed, this, &TCustomComboBox::rebuild);
    connect(widgetBox(), &QComboBox::activated, this, [this](int) { runGuarded([this] { Select(); }); });
    connect(widgetBox(), &QComboBox::editTextChanged, this, [this](const QString& text) {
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
    // Whoever takes the widget sees the editing its style asks for.
    if (auto* box = static_cast<DropDownComboBox*>(widgetBox()); box->realize)
        std::exchange(box->realize, nullptr)();
    return widgetBox();
}

QComboBox* TCustomComboBox::widgetBox() const
{
    return static_cast<QComboBox*>(m_widget.data());
}

bool TCustomComboBox::isEditableStyle() const
{
    return m_style != csDropDownList && m_style != csOwnerDrawFixed && m_style != csOwnerDrawVariable;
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
    return widgetBox()->currentIndex();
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
    widgetBox()->setCurrentIndex(index);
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
    if (!static_cast<DropDownComboBox*>(widgetBox())->realize)
        applyStyle();
}

void TCustomComboBox::applyStyle()
{
    const bool editable = isEditableStyle();
    QComboBox* box = widgetBox();
    m_pushing = true;
    box->setEditable(editable);
    if (editable) {
        box->lineEdit()->setText(Caption());
        box->lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    }
    m_pushing = false;
}

void TCustomComboBox::SetDropDownCount(qint32 n)
{
    m_dropDownCount = std::max(1, n);
    widgetBox()->setMaxVisibleItems(m_dropDownCount);
}

void TCustomComboBox::SetMaxLength(qint32 n)
{
    m_maxLength = std::max(0, n);
    if (widgetBox()->lineEdit())
        widgetBox()->lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomComboBox::captionChanged()
{
    if (m_pushing)
        return;
    m_pushing = true;
    if (isEditableStyle()) {
        // A box not shown yet takes the text when it makes its text box (applyStyle).
        widgetBox()->setEditText(Caption());
        const int index = m_items->toStringList().indexOf(Caption());
        if (index != widgetBox()->currentIndex() && index >= 0)
            widgetBox()->setCurrentIndex(index);
        widgetBox()->setEditText(Caption());
    } else {
        // A drop-down list shows only its lines: the text chooses the line that matches.
        widgetBox()->setCurrentIndex(m_items->toStringList().indexOf(Caption()));
    }
    m_pushing = false;
    Change();
}

void TCustomComboBox::rebuild()
{
    const QString text = Caption();
    m_pushing = true;
    widgetBox()->clear();
    widgetBox()->addItems(m_items->toStringList());
    widgetBox()->setCurrentIndex(m_items->toStringList().indexOf(text));
    if (widgetBox()->isEditable())
        widgetBox()->setEditText(text);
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
    SetCaption(widgetBox()->currentText());
    m_pushing = false;
    fire(m_onSelect);
    Click();
    Change();
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
