#pragma once

#include "platform/controls/form.h"

class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TXurSearchPresetItem;

// The small window in which the user stores the current criteria lines as a preset (with a
// description and an optional shortcut) or removes a preset stored that way.
class TFrmXurSearchDialogPresetCustomize : public TForm
{
    Q_OBJECT

public:
    explicit TFrmXurSearchDialogPresetCustomize(TComponent* owner);

    // Lists a user preset for removal (sorted by name) and enables the remove choice.
    void AddCustomizedPreset(TXurSearchPresetItem* preset);
    bool IsStoreSelected() const;
    // The preset of the chosen list entry; nullptr when none.
    TXurSearchPresetItem* SelectedPreset() const;
    // The description with blanks trimmed at both ends.
    QString Description() const;
    // The shortcut as a key combination (0 = none).
    qint32 ShortCutKey() const;
    // True when no listed preset has this description (trimmed, compared without regard to case).
    virtual bool DescriptionUnique() const;
    // True when no listed preset has this shortcut.
    virtual bool ShortCutUnique() const;
    // Checks the entries (raises with the reason) and closes with OK.
    void actOKExecute();
    void actCancelExecute();

    QRadioButton* radStore = nullptr;
    QRadioButton* radRemove = nullptr;
    QLineEdit* edtDescription = nullptr;
    QKeySequenceEdit* edtShortcutKey = nullptr;
    QListWidget* lbxRemove = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Enter is OK (a focused button takes its own Enter) and Esc is Cancel, as the window's
    // default and cancel buttons; the shortcut key field leaves both to the window instead of
    // taking them as the shortcut.
    bool widgetEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dialogKey(QEvent* event);
};
