/*
 * Check boxes and radio buttons over Qt widgets, where the control's own field, not the widget,
 * holds the state. A user change arrives through the widget's signal and is routed into the setter
 * under runGuarded. The setter writes the widget back with m_pushing raised so that its echo is
 * ignored, then runs Click outside loading and design. Radio exclusion among siblings is done in
 * SetChecked rather than by Qt.
 */
#include "platform/controls/checkbox.h"
#include "platform/controls/showexception.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace Controls;

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TWinControl(AOwner, new QCheckBox)
{
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    connect(checkBox(), &QCheckBox::stateChanged, this, [this](int s) {
        // This ignores the echo of SetState's own write to the widget.
        if (m_pushing)
            return;
        TCheckBoxState state = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
        runGuarded([this, state] { SetState(state); });
    });
}

QCheckBox* TCustomCheckBox::checkBox() const
{
    return static_cast<QCheckBox*>(m_widget.data());
}

void TCustomCheckBox::SetState(TCheckBoxState state)
{
    // Grayed falls back to unchecked without AllowGrayed, except while loading, so a stored grayed
    // State survives even when AllowGrayed is read after it.
    if (state == cbGrayed && !m_allowGrayed && !isLoading())
        state = cbUnchecked;
    // An unchanged state returns before Click, so setting the same value twice runs OnClick once.
    if (state == m_state)
        return;
    m_state = state;
    m_pushing = true;
    checkBox()->setCheckState(state == cbChecked  ? Qt::Checked
                              : state == cbGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
    m_pushing = false;
    stateChanged();
}

void TCustomCheckBox::stateChanged()
{
    if (!isLoading() && !isDesigning())
        Click();
}

void TCustomCheckBox::SetAllowGrayed(bool on)
{
    m_allowGrayed = on;
    // Tristate lets the user's clicks reach the partial state too.
    checkBox()->setTristate(on);
}

void TCustomCheckBox::SetAlignment(TAlignment a)
{
    m_alignment = a;
    checkBox()->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::captionChanged()
{
    checkBox()->setText(Caption());
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

// ---- TRadioButton ------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, new QRadioButton)
{
    SetControlStyle(ControlStyle() & ~csClickEvents);
    // Exclusion among siblings is done here, so that it follows the controls' parents.
    radioButton()->setAutoExclusive(false);
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
    connect(radioButton(), &QRadioButton::toggled, this, [this](bool on) {
        if (m_pushing)
            return;
        // With auto-exclusion off, Qt unchecks a checked radio button when it is clicked; it is
        // checked again here.
        if (!on && m_checked) {
            // A click on a checked radio button leaves it checked.
            m_pushing = true;
            radioButton()->setChecked(true);
            m_pushing = false;
            return;
        }
        runGuarded([this, on] { SetChecked(on); });
    });
}

QRadioButton* TRadioButton::radioButton() const
{
    return static_cast<QRadioButton*>(m_widget.data());
}

void TRadioButton::SetChecked(bool on)
{
    if (m_checked == on)
        return;
    m_checked = on;
    m_pushing = true;
    radioButton()->setChecked(on);
    m_pushing = false;
    // Siblings are cleared through SetChecked(false), which neither clears further nor clicks;
    // only the newly checked button runs Click.
    if (on) {
        if (Parent()) {
            for (TControl* c : Parent()->controls()) {
                auto* rb = qobject_cast<TRadioButton*>(c);
                if (rb && rb != this)
                    rb->SetChecked(false);
            }
        }
        if (!isLoading() && !isDesigning())
            Click();
    }
}

void TRadioButton::SetAlignment(TAlignment a)
{
    m_alignment = a;
    radioButton()->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRadioButton::captionChanged()
{
    radioButton()->setText(Caption());
}
