#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/control.h"

#include <QPointer>

#include <functional>

class QToolButton;
class TDataSource;

// A row of buttons that move through and edit the records of a data source: first, prior,
// next, last, insert, delete, edit, post, cancel, refresh. Each button is enabled only when its
// action makes sense for the dataset's state and position.
class TDBNavigator : public TCustomControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(TStrings* Hints READ Hints WRITE SetHints)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TNavButtonSet VisibleButtons READ VisibleButtons WRITE SetVisibleButtons)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod BeforeAction READ BeforeAction WRITE SetBeforeAction)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    enum TNavigateBtn {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh
    };
    Q_ENUM(TNavigateBtn)
    enum TNavButton {
        nbFirstButton = 0x1,
        nbPriorButton = 0x2,
        nbNextButton = 0x4,
        nbLastButton = 0x8,
        nbInsertButton = 0x10,
        nbDeleteButton = 0x20,
        nbEditButton = 0x40,
        nbPostButton = 0x80,
        nbCancelButton = 0x100,
        nbRefreshButton = 0x200
    };
    Q_DECLARE_FLAGS(TNavButtonSet, TNavButton)
    Q_FLAG(TNavButtonSet)
    static constexpr int kButtonCount = 10;

    Q_INVOKABLE explicit TDBNavigator(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool on) { m_confirmDelete = on; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    TStrings* Hints() const { return m_hints; }
    void SetHints(TStrings* hints) { m_hints->Assign(hints); }
    TNavButtonSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TNavButtonSet buttons);
    TMethod BeforeAction() const { return m_beforeAction; }
    void SetBeforeAction(const TMethod& m) { m_beforeAction = m; }
    TMethod OnClick() const { return m_onNavClick; }
    void SetOnClick(const TMethod& m) { m_onNavClick = m; }

    // Runs a button's action as a click on it does; errors reach the caller.
    void BtnClick(TNavigateBtn button);
    QToolButton* button(TNavigateBtn button) const { return m_buttons[button]; }

    // Asks whether to delete the current record; tests replace it. The default asks the user.
    static std::function<bool(const QString& question)>& ConfirmDeleteProc;

protected:
    void boundsChanged() override;

private:
    void layoutButtons();
    void updateButtons();

    QToolButton* m_buttons[kButtonCount];
    QPointer<TDataSource> m_dataSource;
    QList<QMetaObject::Connection> m_connections;
    TStringList* m_hints;
    TNavButtonSet m_visibleButtons = TNavButtonSet(0x3FF);
    bool m_confirmDelete = true;
    bool m_flat = false;
    TMethod m_beforeAction;
    TMethod m_onNavClick;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBNavigator::TNavButtonSet)
