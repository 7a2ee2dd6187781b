/*
 * Builds a row of ten tool buttons, one per dataset action, spreads them across the control's
 * width and enables each one from the state of the data source's dataset. SetDataSource connects
 * the source's StateChange, DataChange and destroyed notices to updateButtons, so the enabled
 * states follow the dataset without polling. A click goes through BtnClick, which runs the action
 * between the BeforeAction and OnClick handlers and then re-evaluates the buttons. Tooltips come
 * from the Hints list where it has a line for a button, and from the built-in defaults otherwise.
 */
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/controls/standardicons.h"

#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QStyle>
#include <QToolButton>

// A reference bound to the confirmDelete function held by userServices(), so assigning a new
// function through it replaces that shared function for every navigator, not just one.
std::function<bool(const QString&)>& TDBNavigator::ConfirmDeleteProc = userServices().confirmDelete;

namespace {
// Indexed by TNavigateBtn; a button falls back to its entry here whenever Hints has no line at
// that index.
const char* const kDefaultHints[TDBNavigator::kButtonCount] = {
    "First record",  "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};
}

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomControl(AOwner)
{
    m_hints = new TStringList(this);
    SetControlStyle(ControlStyle() & ~csClickEvents);
    // Insert, Delete and Edit have no icon here; they show the text entries below instead, because
    // a button with a text entry never gets its icon.
    const QIcon icons[kButtonCount] = {standardIcon(QStyle::SP_MediaSkipBackward),
                                       standardIcon(QStyle::SP_MediaSeekBackward),
                                       standardIcon(QStyle::SP_MediaSeekForward),
                                       standardIcon(QStyle::SP_MediaSkipForward),
                                       QIcon(),
                                       QIcon(),
                                       QIcon(),
                                       standardIcon(QStyle::SP_DialogApplyButton),
                                       standardIcon(QStyle::SP_DialogCancelButton),
                                       standardIcon(QStyle::SP_BrowserReload)};
    const char* texts[kButtonCount] = {nullptr,  nullptr,  nullptr, nullptr, "+",
                                       "\u2212", "\u25B2", nullptr, nullptr, nullptr};
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QToolButton(widget());
        // With NoFocus, clicking a button leaves the keyboard focus with whatever widget already
        // holds it.
        b->setFocusPolicy(Qt::NoFocus);
        if (texts[i])
            b->setText(QString::fromUtf8(texts[i]));
        else
            b->setIcon(icons[i]);
        b->setToolTip(QString::fromLatin1(kDefaultHints[i]));
        b->show();
        // i is captured by value so each lambda maps to its own TNavigateBtn. Clicks are ignored
        // while designing, and a real click goes through runGuarded, unlike a direct BtnClick
        // call, whose errors reach the caller.
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (isDesigning())
                return;
            runGuarded([this, i] { BtnClick(TNavigateBtn(i)); });
        });
        m_buttons[i] = b;
    }
    // Any change to Hints resets every tooltip: button i takes line i when it exists, otherwise
    // its default. For example, a Hints list of three lines overrides only First, Prior and Next.
    connect(m_hints, &TStrings::Changed, this, [this] {
        for (int i = 0; i < kButtonCount; ++i)
            m_buttons[i]->setToolTip(i < m_hints->Count() ? m_hints->Strings(i)
                                                          : QString::fromLatin1(kDefaultHints[i]));
    });
    SetBounds(0, 0, 240, 25);
    // With no data source yet, every button starts disabled.
    updateButtons();
}

TDataSource* TDBNavigator::DataSource() const
{
    return m_dataSource;
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    // Old connections are dropped first, so a replaced source no longer drives this navigator.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSource = source;
    if (source) {
        m_connections.append(connect(source, &TDataSource::StateChange, this, &TDBNavigator::updateButtons));
        m_connections.append(connect(source, &TDataSource::DataChange, this, &TDBNavigator::updateButtons));
        // m_dataSource is a QPointer, already null when destroyed arrives, so this call disables
        // every button.
        m_connections.append(connect(source, &QObject::destroyed, this, &TDBNavigator::updateButtons));
    }
    updateButtons();
}

void TDBNavigator::SetFlat(bool on)
{
    m_flat = on;
    // The flag is applied to every button, visible or not, so buttons shown later keep the same
    // look.
    for (QToolButton* b : m_buttons)
        b->setAutoRaise(on);
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet buttons)
{
    m_visibleButtons = buttons;
    layoutButtons();
}

void TDBNavigator::boundsChanged()
{
    layoutButtons();
    TCustomControl::boundsChanged();
}

void TDBNavigator::layoutButtons()
{
    QList<QToolButton*> shown;
    for (int i = 0; i < kButtonCount; ++i) {
        // Bit i of VisibleButtons belongs to button i. For example, nbDelete (5) is tested against
        // 0x20, and the default 0x3FF shows all ten buttons.
        const bool visible = m_visibleButtons.testFlag(TNavButton(1 << i));
        m_buttons[i]->setVisible(visible);
        if (visible)
            shown.append(m_buttons[i]);
    }
    // With no visible button nothing is laid out; this also keeps the division below from dividing
    // by zero.
    if (shown.isEmpty())
        return;
    // The buttons share the width; the remainder goes to the first ones.
    const int width = Width() / int(shown.size());
    // Example: a width of 240 with 7 buttons shown gives width 34 and extra 2. The first two
    // buttons get 35 and the other five get 34, and 2*35 + 5*34 = 240.
    int extra = Width() - width * int(shown.size());
    int x = 0;
    for (QToolButton* b : shown) {
        const int w = width + (extra > 0 ? 1 : 0);
        if (extra > 0)
            --extra;
        // Each button takes the control's full height.
        b->setGeometry(x, 0, w, Height());
        x += w;
    }
}

void TDBNavigator::updateButtons()
{
    TDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    // A disabled data source counts as inactive, as does a missing source, a missing dataset or a
    // closed one; all buttons go off in those cases.
    const bool active = ds && ds->Active() && m_dataSource->Enabled();
    const bool editing = active && (ds->State() == Db::dsEdit || ds->State() == Db::dsInsert);
    const bool canModify = active && ds->CanModify();
    const bool empty = !active || ds->IsEmpty();
    // Bof and Eof are taken as true when inactive, which keeps the move buttons off.
    const bool bof = !active || ds->Bof();
    const bool eof = !active || ds->Eof();
    m_buttons[nbFirst]->setEnabled(active && !bof);
    m_buttons[nbPrior]->setEnabled(active && !bof);
    m_buttons[nbNext]->setEnabled(active && !eof);
    m_buttons[nbLast]->setEnabled(active && !eof);
    m_buttons[nbInsert]->setEnabled(canModify);
    // Delete needs a record, and Edit is refused while already editing. Post and Cancel are on
    // only in edit or insert state.
    m_buttons[nbDelete]->setEnabled(canModify && !empty);
    m_buttons[nbEdit]->setEnabled(canModify && !editing && !empty);
    m_buttons[nbPost]->setEnabled(canModify && editing);
    m_buttons[nbCancel]->setEnabled(canModify && editing);
    m_buttons[nbRefresh]->setEnabled(active);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // The action and BeforeAction run only on an active dataset, but OnClick and the button update
    // run in every case. BtnClick does not check whether the button is enabled.
    TDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (ds && ds->Active()) {
        fire(m_beforeAction, button);
        switch (button) {
        case nbFirst:
            ds->First();
            break;
        case nbPrior:
            ds->Prior();
            break;
        case nbNext:
            ds->Next();
            break;
        case nbLast:
            ds->Last();
            break;
        case nbInsert:
            ds->Insert();
            break;
        case nbDelete:
            // With ConfirmDelete off, the record is deleted without asking; otherwise it is
            // deleted only when ConfirmDeleteProc returns true.
            if (!m_confirmDelete || ConfirmDeleteProc(QStringLiteral("Delete record?")))
                ds->Delete();
            break;
        case nbEdit:
            ds->Edit();
            break;
        case nbPost:
            ds->Post();
            break;
        case nbCancel:
            ds->Cancel();
            break;
        case nbRefresh:
            ds->Refresh();
            break;
        }
    }
    fire(m_onNavClick, button);
    // Re-evaluates the enabled states after both the action and the OnClick handler.
    updateButtons();
}
