#pragma once

#include "platform/controls/userservices.h"
#include "platform/controls/control.h"

#include <QPointer>

#include <functional>
#include <type_traits>

#include <QMdiArea>
#include <QMdiSubWindow>
class QEventLoop;
class QScrollArea;

// Modal results as the classic dialogs return them.
namespace ModalResults {
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                     mrAll = 8;
}

// A window of the program or of a report. Its style can be switched at run time between a normal
// top-level window, a window that stays on top, an MDI child shown inside the main form's client
// area, and the MDI frame itself. OnCreate runs from DoCreate once the form is built; OnShow and
// OnHide when it appears and disappears; Close asks OnCloseQuery, then OnClose decides what
// happens to the form.
class TCustomForm : public TWinControl
{
    Q_OBJECT

public:
    enum TFormStyle {
        fsNormal,
        fsMDIChild,
        fsMDIForm,
        fsStayOnTop
    };
    Q_ENUM(TFormStyle)
    enum TWindowState {
        wsNormal,
        wsMinimized,
        wsMaximized
    };
    Q_ENUM(TWindowState)
    enum TPosition {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };
    Q_ENUM(TPosition)
    enum TFormBorderStyle {
        bsNone,
        bsSingle,
        bsSizeable,
        bsDialog,
        bsToolWindow,
        bsSizeToolWin
    };
    Q_ENUM(TFormBorderStyle)
    enum TBorderIcon {
        biSystemMenu = 0x1,
        biMinimize = 0x2,
        biMaximize = 0x4,
        biHelp = 0x8
    };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)
    enum TCloseAction {
        caNone,
        caHide,
        caFree,
        caMinimize
    };
    Q_ENUM(TCloseAction)

    Q_INVOKABLE explicit TCustomForm(TComponent* AOwner = nullptr);
    ~TCustomForm() override;

    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition p) { m_position = p; }
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool on) { m_scaled = on; }
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    qint32 ClientWidth() const override;
    qint32 ClientHeight() const override;
    void SetClientWidth(qint32 v) { SetWidth(v); }
    void SetClientHeight(qint32 v) { SetHeight(v); }
    qint32 PixelsPerInch() const { return TFont::kPixelsPerInch; }
    void SetPixelsPerInch(qint32) {}
    TWinControl* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(TWinControl* control);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);

    void Show();
    void Hide();
    // Shows the form modally and returns its modal result once it closes; the user services'
    // runModal, when set, answers in place of the window.
    int ShowModal();
    // The window's own modal loop, whatever the user services say.
    int runModalLoop();
    bool isModal() const { return m_modalLoop != nullptr; }
    void Close();
    // Frees the form once the events that led here have been processed.
    void Release();
    bool CloseQuery();
    void BringToFront();
    bool Active() const;

    // Runs OnCreate; the owner of a new form calls it once the form is built.
    void DoCreate();
    // True while the controls of a window made without them are not made yet.
    bool controlsPending() const { return bool(m_pendingControls); }

    // Makes the client area a scrolled area (a report form, which may be larger than its window).
    // Controls keep their Left and Top in that area whatever part of it is in view; with AutoScroll
    // the form shows scroll bars, and takes the mouse wheel, when its controls reach past its
    // window.
    void enableScrolling();
    bool isScrolling() const;
    // The point of the scrolled area at the top left of the window; (0, 0) when not scrolled.
    QPoint scrollPosition() const;
    void setScrollPosition(const QPoint& position);
    // The scroll area, nullptr unless scrolling. Its size follows the controls once the events
    // of their last change have been handled.
    QScrollArea* scrollArea() const;
    QWidget* clientWidget() const override;
    QPoint ClientToScreen(const QPoint& p) const override;
    QPoint ScreenToClient(const QPoint& p) const override;

    // The client area that holds MDI children (fsMDIForm only, else nullptr).
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QMdiSubWindow* mdiSubWindow() const { return m_subWindow; }
    // The top-level window of the form, the MDI subwindow for an embedded child.
    QWidget* frameWidget() const;

    TMethod OnCreate() const { return m_onCreate; }
    void SetOnCreate(const TMethod& m) { m_onCreate = m; }
    TMethod OnDestroy() const { return m_onDestroy; }
    void SetOnDestroy(const TMethod& m) { m_onDestroy = m; }
    TMethod OnShow() const { return m_onShow; }
    void SetOnShow(const TMethod& m) { m_onShow = m; }
    TMethod OnHide() const { return m_onHide; }
    void SetOnHide(const TMethod& m) { m_onHide = m; }
    TMethod OnClose() const { return m_onClose; }
    void SetOnClose(const TMethod& m) { m_onClose = m; }
    TMethod OnCloseQuery() const { return m_onCloseQuery; }
    void SetOnCloseQuery(const TMethod& m) { m_onCloseQuery = m; }
    TMethod OnResize() const { return m_onResize; }
    void SetOnResize(const TMethod& m) { m_onResize = m; }
    TMethod OnActivate() const { return m_onActivate; }
    void SetOnActivate(const TMethod& m) { m_onActivate = m; }
    TMethod OnDeactivate() const { return m_onDeactivate; }
    void SetOnDeactivate(const TMethod& m) { m_onDeactivate = m; }
    TMethod OnMouseDown() const { return m_onMouseDown; }
    void SetOnMouseDown(const TMethod& m) { m_onMouseDown = m; }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    // While the form fills a maximized MDI child window, that window decides its size: bounds set
    // then (a report stream read into an open form) are not applied to the form's widget.
    void SetBounds(qint32 left, qint32 top, qint32 width, qint32 height) override;
    void AlignControls() override;
    void Loaded() override;

protected:
    void boundsChanged() override;
    bool widgetEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void insertChildWidget(TControl* child) override;
    void removeChildWidget(TControl* child) override;
    void childPlacementChanged(TControl* child) override;
    void captionChanged() override;
    void applyVisibility() override;
    virtual void DoShow();
    // For a window the program makes at its start although it may never be shown: `make` makes
    // its controls (and whatever of its creation needs them) when it is first shown, before it
    // appears.
    void makeControlsOnFirstShow(std::function<void()> make) { m_pendingControls = std::move(make); }
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);

private:
    friend class FormWindow;
    void applyVisible(bool visible);
    void embed();
    // Takes an MDI child out of its frame's area; see the maximized state rule there.
    void leaveMdiArea();
    void applyWindowFlags();
    void applyWindowState();
    // Makes a stay-on-top form transient for the main form before it is first shown.
    void keepAboveMainForm();
    // Lays out the rows of the window's visible lists, trees and tables now, before its first paint.
    void layOutItemViews();
    void widgetCloseRequested(bool& accept);
    // The scrolled area grows to hold every shown control, once the events of this turn are done
    // (a report read places its controls one by one).
    void scheduleScrollRange();
    void updateScrollRange();

    TFormStyle m_formStyle = fsNormal;
    TWindowState m_windowState = wsNormal;
    TPosition m_position = poDesigned;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    bool m_keyPreview = false;
    bool m_autoScroll = true;
    bool m_scaled = true;
    bool m_shownOnce = false;
    std::function<void()> m_pendingControls; // makeControlsOnFirstShow
    bool m_closing = false;
    int m_modalResult = ModalResults::mrNone;
    QPointer<TWinControl> m_activeControl;
    QPointer<QMdiArea> m_mdiArea;
    QPointer<QMdiSubWindow> m_subWindow;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QWidget> m_scrolledClient;
    bool m_scrollRangePending = false;
    QEventLoop* m_modalLoop = nullptr;
    TMethod m_onCreate, m_onDestroy, m_onShow, m_onHide, m_onClose, m_onCloseQuery, m_onResize, m_onActivate,
        m_onDeactivate, m_onMouseDown;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomForm::TBorderIcons)

// Event handlers take the close action by reference under this name:
// void FormClose(QObject* Sender, TCloseAction& Action).
using TCloseAction = TCustomForm::TCloseAction;

// The form class with its usual properties published.
class TForm : public TCustomForm
{
    Q_OBJECT
    Q_PROPERTY(TWinControl* ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(qint32 ClientHeight READ ClientHeight WRITE SetClientHeight STORED false)
    Q_PROPERTY(qint32 ClientWidth READ ClientWidth WRITE SetClientWidth STORED false)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(qint32 PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch STORED false)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(TMethod OnActivate READ OnActivate WRITE SetOnActivate)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(TMethod OnCloseQuery READ OnCloseQuery WRITE SetOnCloseQuery)
    Q_PROPERTY(TMethod OnCreate READ OnCreate WRITE SetOnCreate)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnDeactivate READ OnDeactivate WRITE SetOnDeactivate)
    Q_PROPERTY(TMethod OnDestroy READ OnDestroy WRITE SetOnDestroy)
    Q_PROPERTY(TMethod OnHide READ OnHide WRITE SetOnHide)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)
    Q_PROPERTY(TMethod OnMouseDown READ OnMouseDown WRITE SetOnMouseDown)
    Q_PROPERTY(TMethod OnResize READ OnResize WRITE SetOnResize)
    Q_PROPERTY(TMethod OnShow READ OnShow WRITE SetOnShow)

public:
    Q_INVOKABLE explicit TForm(TComponent* AOwner = nullptr);
};

// Answers the modal shows of the windows of class W through `answer` (the window in, its modal
// result out; an answer that returns nothing leaves the window's own result), and hands every
// other window to what answered it before. A test acts as the user this way, inside a
// TScopedUserServices that puts the services back:
//     answerModal<TBoxStrings>([](TBoxStrings& box) { ...; return int(ModalResults::mrOk); });
template <class W, class Answer> void answerModal(Answer answer)
{
    std::function<int(TCustomForm&)> previous = userServices().runModal;
    userServices().runModal = [previous, answer](TCustomForm& form) mutable -> int {
        if (auto* window = dynamic_cast<W*>(&form)) {
            if constexpr (std::is_void_v<std::invoke_result_t<Answer&, W&>>) {
                answer(*window);
                return form.ModalResult();
            } else {
                return answer(*window);
            }
        }
        return previous ? previous(form) : form.runModalLoop();
    };
}
