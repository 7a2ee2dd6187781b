/*
 * Builds one Qt radio button per line of Items inside the group box. The buttons are rebuilt
 * whenever Items changes and laid out in Columns. ItemIndex is stored here and pushed to the
 * buttons. A click sets ItemIndex and then calls itemChosen.
 */
#include "platform/controls/radiogroup.h"
#include "platform/controls/showexception.h"

#include <QGroupBox>
#include <QRadioButton>

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner)
{
    m_items = new TStringList(this);
    // The buttons belong to the group; other controls are not placed in it.
    SetControlStyle(ControlStyle() & ~(csAcceptsControls | csClickEvents));
    SetTabStop(true);
    connect(m_items, &TStrings::Changed, this, &TCustomRadioGroup::rebuild);
}

QRadioButton* TCustomRadioGroup::button(int index) const
{
    // QList::value gives nullptr for an index out of range.
    return m_buttons.value(index);
}

void TCustomRadioGroup::SetItems(TStrings* items)
{
    if (items != m_items)
        m_items->Assign(items);
}

void TCustomRadioGroup::SetItemIndex(qint32 index)
{
    // While loading, Items may not be filled yet, so any index is kept here; Loaded trims it
    // afterwards.
    if (!isLoading() && (index < -1 || index >= m_items->Count()))
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    // Makes the click handler ignore the buttons while they are set from code.
    m_pushing = true;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
    m_pushing = false;
}

void TCustomRadioGroup::SetColumns(qint32 n)
{
    // For example, 0 becomes 1 and 20 becomes 16.
    m_columns = std::clamp(n, 1, 16);
    arrange();
}

void TCustomRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    if (m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    rebuild();
}

void TCustomRadioGroup::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_items->Count(); ++i) {
        auto* b = new QRadioButton(m_items->Strings(i), groupBox());
        // Exclusivity comes from SetItemIndex unchecking every other button, not from Qt.
        b->setAutoExclusive(false);
        b->setChecked(i == m_itemIndex);
        b->setFont(groupBox()->font());
        b->setPalette(groupBox()->palette());
        connect(b, &QRadioButton::clicked, this, [this, i] {
            if (m_pushing)
                return;
            if (isDesigning()) {
                SetItemIndex(m_itemIndex); // keeps the buttons as they were
                return;
            }
            SetItemIndex(i);
            // itemChosen runs inside runGuarded, after ItemIndex already holds the new line.
            runGuarded([this] { itemChosen(); });
        });
        b->show();
        m_buttons.append(b);
    }
    if (!isLoading() && m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    arrange();
}

void TCustomRadioGroup::arrange()
{
    if (m_buttons.isEmpty())
        return;
    // The classic layout: the lines fill the columns top to bottom, evenly spaced below the caption.
    const int top = QFontMetrics(groupBox()->font()).height() + 2;
    const int columns = m_columns;
    // The row count rounds up: 5 buttons in 2 columns give 3 rows, and button 3 lands in column 1,
    // row 0.
    const int rows = (int(m_buttons.size()) + columns - 1) / columns;
    // Leaves 8 pixels of margin on each side: a group 216 pixels wide with 2 columns gives columns
    // 100 pixels wide.
    const int width = std::max(1, (Width() - 16) / columns);
    const int height = std::max(1, (Height() - top - 6) / std::max(1, rows));
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int col = i / rows, row = i % rows;
        // Each button takes its natural height, capped by the row height, and is centred
        // vertically in its row.
        const int buttonHeight = std::min(height, m_buttons.at(i)->sizeHint().height());
        m_buttons.at(i)->setGeometry(8 + col * width, top + row * height + (height - buttonHeight) / 2, width,
                                     buttonHeight);
    }
}

void TCustomRadioGroup::boundsChanged()
{
    TCustomGroupBox::boundsChanged();
    arrange();
}

void TCustomRadioGroup::fontChanged()
{
    TCustomGroupBox::fontChanged();
    for (QRadioButton* b : m_buttons)
        b->setFont(groupBox()->font());
    arrange();
}

void TCustomRadioGroup::itemChosen()
{
    Click();
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
