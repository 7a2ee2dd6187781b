/*
 * A small modal dialog that either stores the current criteria as a named preset with an optional
 * shortcut, or picks a stored user preset to remove. The caller first lists the user presets with
 * AddCustomizedPreset, shows the dialog, and after OK reads IsStoreSelected, then Description and
 * ShortCutKey or SelectedPreset. Each list entry carries its preset object in Qt::UserRole.
 * SelectedPreset and both uniqueness checks read that pointer back. Enter and Esc go through
 * dialogKey twice: in the form's own event handling, and through an event filter on the shortcut
 * field, which would otherwise record them as the shortcut.
 */
#include "components/frmxursearchdialogpresetcustomize.h"

#include "components/xursearchdialogintl.h"
#include "components/xursearchdialogtypes.h"
#include "platform/base/errors.h"
#include "platform/controls/shortcut.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {
using T = TXurSearchDialogIntl;
QString text(T::Text t)
{
    return SearchDialogIntl().text(t);
}
}

TFrmXurSearchDialogPresetCustomize::TFrmXurSearchDialogPresetCustomize(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmXurSearchDialogPresetCustomize"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 249, 267);
    SetCaption(text(T::CustomPresetCaption));
    QWidget* w = widget();
    auto* grid = new QGridLayout(w);
    radStore = new QRadioButton(text(T::CustomPresetAdd), w);
    radStore->setObjectName(QStringLiteral("radStore"));
    // Storing is the starting choice. radRemove stays disabled until AddCustomizedPreset lists a
    // preset, so with no user presets only storing can be chosen.
    radStore->setChecked(true);
    auto* lblDescription = new QLabel(text(T::CustomPresetDescription), w);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    edtDescription = new QLineEdit(w);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    auto* lblShortcutKey = new QLabel(text(T::CustomPresetShortcut), w);
    lblShortcutKey->setObjectName(QStringLiteral("lblShortcutKey"));
    edtShortcutKey = new QKeySequenceEdit(w);
    edtShortcutKey->setObjectName(QStringLiteral("edtShortcutKey"));
    // The keys reach the field's inner line edit first.
    edtShortcutKey->installEventFilter(this);
    // findChild returns the first QLineEdit under the key sequence field. If there is none, only
    // the filter on the outer field applies.
    if (auto* inner = edtShortcutKey->findChild<QLineEdit*>())
        inner->installEventFilter(this);
    radRemove = new QRadioButton(text(T::CustomPresetRemove), w);
    radRemove->setObjectName(QStringLiteral("radRemove"));
    radRemove->setEnabled(false);
    auto* lblCustomized = new QLabel(text(T::CustomPresetCustomized), w);
    lblCustomized->setObjectName(QStringLiteral("lblCustomized"));
    lbxRemove = new QListWidget(w);
    lbxRemove->setObjectName(QStringLiteral("lbxRemove"));
    // With sorting on, each addItem lands in name order, so row numbers do not follow the order
    // presets were added.
    lbxRemove->setSortingEnabled(true);
    btnOK = new QPushButton(QStringLiteral("OK"), w);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), w);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grid->addWidget(radStore, 0, 0, 1, 2);
    grid->addWidget(lblDescription, 1, 0);
    grid->addWidget(edtDescription, 1, 1);
    grid->addWidget(lblShortcutKey, 2, 0);
    grid->addWidget(edtShortcutKey, 2, 1);
    grid->addWidget(radRemove, 3, 0, 1, 2);
    grid->addWidget(lblCustomized, 4, 0, 1, 2);
    grid->addWidget(lbxRemove, 5, 0, 1, 2);
    grid->addWidget(btnOK, 6, 0);
    grid->addWidget(btnCancel, 6, 1);
    // Only OK runs inside runGuarded, because actOKExecute reports bad entries by throwing.
    // actCancelExecute throws nothing.
    connect(btnOK, &QPushButton::clicked, this, [this] { runGuarded([this] { actOKExecute(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
}

void TFrmXurSearchDialogPresetCustomize::AddCustomizedPreset(TXurSearchPresetItem* preset)
{
    auto* item = new QListWidgetItem(preset->name());
    // The pointer is stored as a QObject*, and the list item does not own it. The preset must stay
    // alive as long as the dialog reads it back.
    item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(preset));
    lbxRemove->addItem(item);
    radRemove->setEnabled(true);
    // After every addition the current row becomes 0, the first name in sorted order, not the
    // entry just added.
    lbxRemove->setCurrentRow(0);
}

bool TFrmXurSearchDialogPresetCustomize::IsStoreSelected() const
{
    return radStore->isChecked();
}

TXurSearchPresetItem* TFrmXurSearchDialogPresetCustomize::SelectedPreset() const
{
    QListWidgetItem* item = lbxRemove->currentItem();
    // It needs both a current item and that item being selected. A current row whose selection was
    // cleared yields nullptr.
    return item && item->isSelected() ? qobject_cast<TXurSearchPresetItem*>(item->data(Qt::UserRole).value<QObject*>())
                                      : nullptr;
}

QString TFrmXurSearchDialogPresetCustomize::Description() const
{
    // Trimming makes a description of blanks alone empty, which actOKExecute rejects. Example: "
    // Daily " becomes "Daily".
    return edtDescription->text().trimmed();
}

qint32 TFrmXurSearchDialogPresetCustomize::ShortCutKey() const
{
    return ShortCut::fromKeys(edtShortcutKey->keySequence());
}

// Example: a listed "Daily " and a typed " daily" trim to "Daily" and "daily". These compare equal
// without regard to case, so this returns false.
bool TFrmXurSearchDialogPresetCustomize::DescriptionUnique() const
{
    // Names are stored trimmed, so they are compared trimmed.
    const QString description = Description();
    for (int i = 0; i < lbxRemove->count(); ++i) {
        auto* preset = qobject_cast<TXurSearchPresetItem*>(lbxRemove->item(i)->data(Qt::UserRole).value<QObject*>());
        if (preset && preset->name().trimmed().compare(description, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool TFrmXurSearchDialogPresetCustomize::ShortCutUnique() const
{
    const qint32 key = ShortCutKey();
    for (int i = 0; i < lbxRemove->count(); ++i) {
        auto* preset = qobject_cast<TXurSearchPresetItem*>(lbxRemove->item(i)->data(Qt::UserRole).value<QObject*>());
        // actOKExecute calls this only for a non-zero key, so presets without a shortcut (0) never
        // clash with an empty field.
        if (preset && preset->shortCut() == key)
            return false;
    }
    return true;
}

void TFrmXurSearchDialogPresetCustomize::actOKExecute()
{
    // All checks apply only to storing. Removing closes with OK at once, and SelectedPreset may
    // then still return nullptr.
    if (radStore->isChecked()) {
        // The checks run in order: empty, duplicate description, then shortcut in use. The first
        // failure throws, and SetModalResult is never reached, so the dialog stays open.
        if (Description().isEmpty())
            throw EComponentModelError(text(T::CustomPresetErrorDescriptionEmpty));
        if (!DescriptionUnique())
            throw EComponentModelError(text(T::CustomPresetErrorDescriptionInUse));
        if (ShortCutKey() != 0 && !ShortCutUnique())
            throw EComponentModelError(text(T::CustomPresetErrorShortcutInUse));
    }
    SetModalResult(ModalResults::mrOk);
}

void TFrmXurSearchDialogPresetCustomize::actCancelExecute()
{
    SetModalResult(ModalResults::mrCancel);
}

bool TFrmXurSearchDialogPresetCustomize::dialogKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one leaves the key alone, so the shortcut field can still
    // record Shift+Enter or Ctrl+Esc. The keypad's Enter carries KeypadModifier, so it is masked
    // out.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A push button that has the focus in this window takes Enter itself: with Cancel focused,
        // Enter cancels. Otherwise OK is clicked.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        (focused && focused->window() == btnOK->window() ? focused : btnOK)->click();
        return true;
    }
    return false;
}

bool TFrmXurSearchDialogPresetCustomize::widgetEvent(QEvent* event)
{
    // The || short-circuits, so a handled Enter or Esc never reaches the base form.
    return dialogKey(event) || TForm::widgetEvent(event);
}

bool TFrmXurSearchDialogPresetCustomize::eventFilter(QObject* watched, QEvent* event)
{
    // watched is either the key sequence field or a direct child of it, such as its inner line
    // edit. Returning true keeps Enter and Esc from being recorded as the shortcut.
    if ((watched == edtShortcutKey || watched->parent() == edtShortcutKey) && dialogKey(event))
        return true;
    return TForm::eventFilter(watched, event);
}
