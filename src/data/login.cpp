/*
 * Builds and runs the login dialog that tests a database connection before the program starts.
 * buildDesign lays out a picture, a database-kind list, six edits, a language list and two
 * buttons, and wires their events to the handlers by name. FormShow reads the last kind and
 * language from the settings file, and ListChange fills the edits from that kind's stored
 * settings. OK copies the edits into the connection and connects once; only if that and the
 * settings write both succeed are the new settings kept. The form can close only after OK or
 * Cancel has set m_leaving, and installLoginForm hooks the dialog into the program's start.
 */
#include "data/login.h"

#include "data/datasettings.h"
#include "data/formdados.h"
#include "data/placecontrol.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/base/strtoint.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/graphics.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/userservices.h"
#include "platform/db/zconnection.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPortugueseBrazil = 1046;
constexpr quint16 kVkReturn = 0x0D;
constexpr quint16 kVkF4 = 0x73;

// Fixes the form as both of placeControl's first two arguments, so every control in buildDesign is
// placed on the login form itself.
template <class T> T* place(TfrmLogin* form, const char* name, int left, int top, int width, int height)
{
    return placeControl<T>(form, form, name, left, top, width, height);
}

// The picture beside the edits: a database drum under the product's name.
QImage loginPicture()
{
    QImage image(110, 210, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x5f, 0xa8);
    const QRectF top(20, 60, 70, 18);
    const QRectF bottom(20, 140, 70, 18);
    p.setPen(QPen(blue.darker(130), 2));
    p.setBrush(blue.lighter(140));
    QPainterPath body;
    // The outline runs from the middle of the top ellipse's left edge down to the bottom ellipse's
    // left edge. It then follows the bottom ellipse's lower half (a 180° sweep from 180°) and
    // climbs back to the top's right edge.
    body.moveTo(top.left(), top.center().y());
    body.lineTo(bottom.left(), bottom.center().y());
    body.arcTo(bottom, 180, 180);
    body.lineTo(top.right(), top.center().y());
    body.closeSubpath();
    p.drawPath(body);
    // Two rings across the drum, then its lighter top.
    p.setBrush(Qt::NoBrush);
    for (const qreal y : {87.0, 114.0})
        p.drawArc(QRectF(20, y, 70, 18), 180 * 16, 180 * 16);
    p.setBrush(blue.lighter(175));
    // Drawn after the body, so the whole top ellipse shows over the outline's upper edge.
    p.drawEllipse(top);
    p.setPen(blue.darker(150));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(18);
    p.setFont(font);
    p.drawText(QRectF(0, 10, 110, 30), Qt::AlignCenter, QStringLiteral("Tessary"));
    return image;
}
} // namespace

TfrmLogin::TfrmLogin(TComponent* AOwner)
    : TForm(AOwner), m_settingsFile(settingsFileName()), m_programFolder(executableFolder())
{
    // The controls must exist before the language controller is made, since it is given the form.
    buildDesign();
    DKLanguageController1 = new TLanguageController(this, QStringLiteral("frmLogin"));
    DKLanguageController1->SetName(QStringLiteral("DKLanguageController1"));
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::buildDesign()
{
    SetName(QStringLiteral("frmLogin"));
    SetCaption(QStringLiteral("Tessary Login"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetColor(TColor(Colors::clWhite));
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 430, 300);

    Image1 = place<TImage>(this, "Image1", 8, 8, 110, 210);
    TPicture picture;
    picture.setImage(loginPicture());
    Image1->SetPicture(&picture);

    struct Row {
        const char* label;
        const char* caption;
    };
    const Row rows[] = {{"Label1", "Conexão"},   {"Label2", "Servidor:"}, {"Label3", "Porta:"},
                        {"Label4", "Database:"}, {"Label5", "Esquema:"},  {"Label6", "Login:"},
                        {"Label7", "Password:"}, {"Label8", "Idioma"}};
    QList<TLabel*> labels;
    // Each label is 28 pixels below the previous one. Label2 at top 43 sits beside edtHost at top
    // 40, and each edit below keeps the same 3-pixel offset from its label.
    for (int i = 0; i < 8; ++i) {
        auto* label = place<TLabel>(this, rows[i].label, 130, 15 + i * 28, 76, 16);
        label->SetCaption(QString::fromUtf8(rows[i].caption));
        labels << label;
    }
    List = place<TComboBox>(this, "List", 210, 12, 200, 22);
    List->SetStyle(Controls::csDropDownList);
    for (const QString& item : Login::kindItems())
        List->Items()->Add(item);
    List->SetOnChange(TMethod{this, QStringLiteral("ListChange")});

    TEdit** edits[] = {&edtHost, &edtPort, &edtDatabase, &edtEsquema, &edtLogin, &edtPassword};
    const char* names[] = {"edtHost", "edtPort", "edtDatabase", "edtEsquema", "edtLogin", "edtPassword"};
    for (int i = 0; i < 6; ++i) {
        *edits[i] = place<TEdit>(this, names[i], 210, 40 + i * 28, 200, 22);
        (*edits[i])->SetText(QString());
        // labels[0] ("Conexão") and labels[7] ("Idioma") are skipped here; they get the two combo
        // boxes after the loop.
        labels[i + 1]->SetFocusControl(*edits[i]);
    }
    edtPassword->SetPasswordChar(QStringLiteral("*"));
    edtPassword->SetOnKeyDown(TMethod{this, QStringLiteral("edtPasswordKeyPress")});
    // Enter in the schema edit also acts as OK, through the same handler.
    edtEsquema->SetOnKeyDown(TMethod{this, QStringLiteral("edtPasswordKeyPress")});

    cbLanguage = place<TComboBox>(this, "cbLanguage", 210, 208, 200, 22);
    cbLanguage->SetStyle(Controls::csDropDownList);
    cbLanguage->SetOnChange(TMethod{this, QStringLiteral("cbLanguageChange")});
    cbLanguage->SetOnEnter(TMethod{this, QStringLiteral("cbLanguageEnter")});
    labels.first()->SetFocusControl(List);
    labels.last()->SetFocusControl(cbLanguage);

    SpeedButton2 = place<TSpeedButton>(this, "SpeedButton2", 210, 248, 95, 30);
    SpeedButton2->SetCaption(QStringLiteral("&OK"));
    SpeedButton2->SetOnClick(TMethod{this, QStringLiteral("SpeedButton2Click")});
    SpeedButton1 = place<TSpeedButton>(this, "SpeedButton1", 315, 248, 95, 30);
    SpeedButton1->SetCaption(QStringLiteral("&Cancelar"));
    SpeedButton1->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnKeyDown(TMethod{this, QStringLiteral("FormKeyDown")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
    SetVisible(false);
}

TZConnection* TfrmLogin::connection() const
{
    // A connection given through setConnection wins. Without one, the data module's is used, and
    // with neither the call raises.
    if (m_connection)
        return m_connection;
    if (FormDados())
        return FormDados()->VConnection();
    throw EInvalidOperation(QStringLiteral("The login form has no connection to test"));
}

Login::Edits TfrmLogin::edits() const
{
    // The password is left out, so it is never handed to the settings.
    return {edtHost->Text(), edtPort->Text(), edtDatabase->Text(), edtEsquema->Text(), edtLogin->Text()};
}

void TfrmLogin::LeConfiguracaoLogin()
{
    m_settings = Login::Settings::read(TIniFile(m_settingsFile));
}

void TfrmLogin::GravaConfiguracaoLogin()
{
    TIniFile ini(m_settingsFile);
    m_settings.write(ini, m_idioma);
}

void TfrmLogin::fillLanguages()
{
    cbLanguage->Items()->Clear();
    TLanguageManager& manager = LangManager();
    manager.ScanForLangFiles(m_programFolder);
    for (int i = 0; i < manager.LanguageCount(); ++i)
        cbLanguage->Items()->Add(manager.LanguageNames(i));
}

void TfrmLogin::FormShow(QObject*)
{
    // The system's temporary folder always exists, so there is no work folder to create here.
    TLanguageManager& manager = LangManager();
    manager.ScanForLangFiles(m_programFolder);
    const TIniFile ini(m_settingsFile);
    // An absent key yields 0 for both the language ID and the kind index.
    m_idioma = quint16(ini.ReadInteger(Login::kSection, QStringLiteral("Idioma"), 0));
    List->SetItemIndex(ini.ReadInteger(Login::kSection, QStringLiteral("vIndex"), 0));
    // Called directly so the edits show the remembered kind's settings before the form appears.
    ListChange(this);

    manager.SetDefaultLanguageID(kPortugueseBrazil);
    manager.SetLanguageID(m_idioma);
    fillLanguages();
    // The language chosen at the last login ("Idioma"), else the first (the windows' own).
    cbLanguage->SetItemIndex(std::max(0, manager.IndexOfLanguageID(m_idioma)));
    manager.SetLanguageIndex(cbLanguage->ItemIndex());
    SetActiveControl(edtPassword);
}

void TfrmLogin::ListChange(QObject*)
{
    edtEsquema->SetText(QString());
    // The settings are reset and read again, so no values from the previously chosen kind carry
    // over.
    m_settings = Login::Settings();
    m_section = Login::kSection;
    LeConfiguracaoLogin();
    Login::Edits values = edits();
    // loadEdits receives the current edits together with the kind index and returns them filled
    // in, so the values are copied back one by one.
    Login::loadEdits(m_settings, List->ItemIndex(), values);
    edtHost->SetText(values.host);
    edtPort->SetText(values.port);
    edtDatabase->SetText(values.database);
    edtEsquema->SetText(values.schema);
    edtLogin->SetText(values.login);
}

void TfrmLogin::SpeedButton2Click(QObject*)
{
    m_section = Login::kSection;
    TZConnection* conn = connection();
    conn->SetHostName(edtHost->Text());
    const int index = List->ItemIndex();
    const QString kindText = index >= 0 ? List->Items()->Strings(index) : QString();
    // The protocol is set only when a kind is chosen and its text is not blank. The kind's own
    // protocol is used, or the list text when kindAt has none.
    if (!kindText.trimmed().isEmpty())
        conn->SetProtocol(Login::kindAt(index) ? Login::kindAt(index)->protocol : kindText);
    conn->SetDatabase(edtDatabase->Text());
    conn->SetUser(edtLogin->Text());
    const std::optional<qint32> port = strToInt(edtPort->Text());
    // The port is checked only after host, protocol, database and user are already on the
    // connection, but before anything connects.
    if (!port)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(edtPort->Text()));
    conn->SetPort(*port);
    conn->SetPassword(edtPassword->Text());
    // The connection properties file lives beside the program, as for a start with arguments.
    conn->Properties()->LoadFromFile(m_programFolder + QStringLiteral("tessary.dat"));
    conn->SetCatalog(edtEsquema->Text());
    // If Connect raises, no line below runs: nothing is written, m_leaving stays false and the
    // form stays open.
    conn->Connect();

    // The language chosen here is the one the next start offers first.
    const int chosen = cbLanguage->ItemIndex();
    const quint16 idioma = quint16(LangManager().LanguageIDs(chosen < 0 ? 0 : chosen));
    // A copy is changed, so a failing write leaves m_settings and m_idioma as they were.
    Login::Settings kept = m_settings;
    kept.vUser = edtLogin->Text();
    kept.vIndex = index;
    Login::storeEdits(kept, index, edits(), *port);
    try {
        TIniFile ini(m_settingsFile);
        kept.write(ini, idioma);
    } catch (...) {
        conn->Disconnect();
        throw;
    }
    m_settings = kept;
    m_idioma = idioma;
    conn->Disconnect();
    // m_leaving must be set before Close, or FormCloseQuery refuses the close.
    m_leaving = true;
    SetModalResult(ModalResults::mrOk);
    Close();
}

void TfrmLogin::SpeedButton1Click(QObject*)
{
    m_cancelled = true;
    m_leaving = true;
    SetModalResult(ModalResults::mrCancel);
    Close();
}

void TfrmLogin::edtPasswordKeyPress(QObject*, quint16& Key, TShiftState)
{
    if (Key != kVkReturn)
        return;
    // Zeroing the key keeps Enter from being handled further once it has acted as OK.
    Key = 0;
    SpeedButton2Click(this);
}

void TfrmLogin::cbLanguageChange(QObject*)
{
    const int index = cbLanguage->ItemIndex();
    LangManager().SetLanguageIndex(index < 0 ? 0 : index);
    // The settings file is reread each time the language changes.
    LeConfiguracaoLogin();
}

void TfrmLogin::cbLanguageEnter(QObject*)
{
    fillLanguages();
    // Each time the list gains focus it is rescanned and reset to the first language.
    cbLanguage->SetItemIndex(0);
}

void TfrmLogin::FormKeyDown(QObject*, quint16& Key, TShiftState Shift)
{
    if (Key == kVkF4 && Shift.testFlag(Input::ssAlt))
        Key = 0;
}

void TfrmLogin::FormCloseQuery(QObject*, bool& CanClose)
{
    // Only OK or Cancel sets m_leaving, so every other close request is refused.
    CanClose = m_leaving;
}

void installLoginForm()
{
    // Each login makes a fresh form on the stack with no owner, and it is destroyed when the
    // lambda returns.
    userServices().login = [] {
        TfrmLogin form(nullptr);
        form.ShowModal();
        // The flag is set only when a data module exists to receive it.
        if (form.cancelled() && FormDados())
            FormDados()->loginCancelled = true;
    };
}
