#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

#include <QChar>
#include <QPointer>
#include <QValidator>
#include <QString>

class QLineEdit;

// A one-line text box: the behaviour shared by TEdit, TMaskEdit and the data-aware TDBEdit.
// Text typed by the user and text set by the program both reach Text and fire OnChange.
class TCustomEdit : public TWinControl
{
    Q_OBJECT
    // PasswordChar, published by the subclasses, is a character property.
    Q_CLASSINFO("CharProperties", "PasswordChar")

public:
    Q_INVOKABLE explicit TCustomEdit(TComponent* AOwner = nullptr);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    qint32 MaxLength() const { return m_maxLength; }
    void SetMaxLength(qint32 length);
    // Typing takes digits only; a text the program sets is kept as it is.
    bool NumbersOnly() const { return !m_digitsOnly.isNull(); }
    void SetNumbersOnly(bool on);
    // The character shown in place of each typed one (streams store a character as a
    // one-character string); an empty value shows the text.
    QString PasswordChar() const { return m_passwordChar.isNull() ? QString() : QString(m_passwordChar); }
    void SetPasswordChar(const QString& c);
    Controls::TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(Controls::TEditCharCase c);
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle style);
    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    void SelectAll();
    void Clear() { SetText(QString()); }
    QLineEdit* lineEdit() const;

protected:
    TCustomEdit(TComponent* AOwner, QLineEdit* widget);
    void captionChanged() override;
    void fontChanged() override;
    bool widgetEvent(QEvent* event) override;
    // Runs OnChange; data-aware edits also mark their record modified.
    virtual void Change();

private:
    void applyAutoSize();

    bool m_readOnly = false;
    qint32 m_maxLength = 0;
    // The validator NumbersOnly gives the widget; another validator of the widget is not ours.
    QPointer<QValidator> m_digitsOnly;
    QChar m_passwordChar;
    Controls::TEditCharCase m_charCase = Controls::ecNormal;
    bool m_autoSelect = true;
    bool m_autoSize = true;
    bool m_modified = false;
    bool m_pushing = false;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
    TMethod m_onChange;
};

// A one-line text box on a form.
class TEdit : public TCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TEdit(TComponent* AOwner = nullptr);
};

// A text box that accepts only what its edit mask allows. The mask is the classic one
// ("!99/99/0000;1;_": mask, whether literals are kept in Text, the blank character), turned
// into Qt's input mask.
class TMaskEdit : public TCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TMaskEdit(TComponent* AOwner = nullptr);

    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask);
    // The text with the mask's literals, whatever the mask says about keeping them.
    QString EditText() const;

    // Qt's input mask for a classic edit mask; empty for an empty mask.
    static QString toQtInputMask(const QString& editMask);

private:
    QString m_editMask;
};
