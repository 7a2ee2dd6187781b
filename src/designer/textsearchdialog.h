#pragma once

#include "platform/controls/form.h"

#include <QString>
#include <QStringList>

#include <functional>

class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioGroup;

// The search settings of the strings editors: one set for the whole run, shared by every editor,
// so the next search starts where the last one was set.
struct TextSearchSettings {
    bool backwards = false;
    bool caseSensitive = false;
    bool fromCaret = false;
    bool selectedOnly = false;
    bool wholeWords = false;
    bool regularExpression = false;
    QString text;
    QStringList history; // most recent first, at most kMaxHistory texts

    static constexpr int kMaxHistory = 10;
    static TextSearchSettings& current();
};

// The find dialog ("Localizar Texto") of the strings editor: the text to find, with its history,
// the search options and the direction. Closing with OK puts the typed text on top of the history.
class TTextSearchDialog : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTextSearchDialog(TComponent* AOwner = nullptr);
    ~TTextSearchDialog() override;

    TLabel* Label1 = nullptr;
    TComboBox* cbSearchText = nullptr;
    TGroupBox* gbSearchOptions = nullptr;
    TCheckBox* cbSearchCaseSensitive = nullptr;
    TCheckBox* cbSearchWholeWords = nullptr;
    TCheckBox* cbSearchFromCursor = nullptr;
    TCheckBox* cbSearchSelectedOnly = nullptr;
    TCheckBox* cbRegularExpression = nullptr;
    TRadioGroup* rgSearchDirection = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

    bool SearchBackwards() const;
    void SetSearchBackwards(bool on);
    QString SearchText() const;
    void SetSearchText(const QString& text);
    // The first texts of the list (at most kMaxHistory), joined with CR LF; set from such a text.
    QString SearchTextHistory() const;
    void SetSearchTextHistory(const QString& text);

    // Loads the dialog from the settings (the regular-expression box starts unchecked) and keeps
    // what it shows back into them.
    void loadFrom(const TextSearchSettings& settings);
    void storeInto(TextSearchSettings& settings) const;

    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);

protected:
    // The text to find stands selected, so what the user types takes its place.
    void DoShow() override;

private:
    // The typed text goes to the top of the history (moved there when it was in it already).
    void keepTypedText();
};
