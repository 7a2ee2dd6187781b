/*
 * Builds one borderless form of plain Qt widgets that serves both as the start-up splash and as
 * the About box. It holds a drawn picture, the title, version, acknowledgement, rights and web
 * labels, a progress bar, and an OK button that starts hidden. The constructor lays everything out
 * at splash size. stepProgress advances the bar by one per call up to kProgressMax, and FormShow
 * writes the version text on each show. MostraSobre turns the same class into a modal About box:
 * it hides the bar, shows and enables OK, and widens the client area and frame. The version text
 * joins the build's four numbers, each padded to two digits.
 */
#include "designer/boxentrada.h"

#include "designer/product.h"
#include "platform/controls/application.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kSplashWidth = 343;
constexpr int kSplashHeight = 340;
constexpr int kAboutWidth = 560;
constexpr int kAboutHeight = 330;
// The box's translation section: its caption, and the texts its code sets.
constexpr const char* kSection = "BoxEntrada";

// Every text the code sets is looked up by its own name in the BoxEntrada section, with the
// Portuguese wording passed alongside.
QString text(const char* name, const char* portuguese)
{
    return languageText(kSection, name, portuguese);
}

// The product picture: drawn here, so the box needs no picture file.
QPixmap productPicture()
{
    // Drawn at 96 by 96 on a transparent pixmap, the same size as the label that shows it.
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(22, 18, 52, 64)); // a report page
    p.setBrush(QColor(0xe0, 0x8a, 0x1e));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(30, 28 + i * 12, i % 2 ? 26 : 36, 5)); // its lines
    return pm;
}

// Font sizes are set in pixels, not points, so the text fits the fixed geometry whatever the
// screen's DPI.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry, int pixelSize = 11,
                 bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setGeometry(geometry);
    return label;
}
}

// Falls back to the application as owner, so Owner() below is never null.
TBoxEntrada::TBoxEntrada(TComponent* AOwner) : TForm(AOwner ? AOwner : Application())
{
    // The splash and the About box may exist at once (About chosen while the splash closes).
    QString name = QStringLiteral("BoxEntrada");
    // The first free name is taken: BoxEntrada, then BoxEntrada_1, BoxEntrada_2 and so on.
    for (int n = 1; Owner()->FindComponent(name); ++n)
        name = QStringLiteral("BoxEntrada_%1").arg(n);
    SetName(name);
    SetCaption(QStringLiteral("Sobre"));
    // Its texts are plain labels, no components a translation line can name: the code sets them
    // from the "#" lines of the box's section.
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetColor(Colors::clWhite);
    SetBounds(0, 0, kSplashWidth, kSplashHeight);
    QWidget* w = widget();

    auto* bevel = new QFrame(w);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(0, 0, kSplashWidth, kSplashHeight);

    auto* image = new QLabel(w);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(productPicture());
    image->setScaledContents(true);
    image->setGeometry(16, 16, 96, 96);

    addLabel(w, "Label1", Product::title(), QRect(120, 24, 218, 28), 17, true);
    // FormShow overwrites this caption at every show with the translated prefix followed by
    // VersaoPrograma().
    m_versionLabel = addLabel(w, "Label3", QStringLiteral("Versão 4.4"), QRect(124, 60, 210, 18), 13, true);
    addLabel(w, "Label6", text("ParaSistema", "For Linux"), QRect(124, 82, 210, 18), 12);

    auto* thanks = new QGroupBox(text("Agradecimentos", "Agradecimentos"), w);
    thanks->setObjectName(QStringLiteral("GroupBox1"));
    thanks->setGeometry(16, 124, 311, 112);
    auto* thanksLayout = new QVBoxLayout(thanks);
    thanksLayout->setSpacing(2);
    // The acknowledgement lines are stacked by the group's layout, unlike the other labels, which
    // sit at fixed positions.
    for (const QString& line : {text("Agradecimento1", "Qt 6: janelas, impressão e SQL"),
                                text("Agradecimento2", "QScintilla: editores de script e SQL"),
                                text("Agradecimento3", "libzip e libjpeg: arquivos compactados e imagens"),
                                text("Agradecimento4", "SQLite, PostgreSQL e Firebird")}) {
        auto* l = new QLabel(line, thanks);
        QFont f = l->font();
        f.setPixelSize(11);
        l->setFont(f);
        thanksLayout->addWidget(l);
    }

    addLabel(w, "Label4", text("Direitos", "© Tessary. Todos os direitos reservados."), QRect(16, 246, 311, 16));
    addLabel(w, "Label5", Product::webAddress(), QRect(16, 266, 311, 16), 11, true);

    m_progresso = new QProgressBar(w);
    m_progresso->setObjectName(QStringLiteral("Progresso"));
    // The bar starts empty. stepProgress clamps at kProgressMax, so extra steps leave it full.
    m_progresso->setRange(0, kProgressMax);
    m_progresso->setValue(0);
    m_progresso->setTextVisible(false);
    m_progresso->setGeometry(16, 302, 311, 18);

    m_ok = new QPushButton(text("BotaoOk", "&Ok"), w);
    m_ok->setObjectName(QStringLiteral("BOk"));
    m_ok->setToolTip(text("DicaOk", "Fecha\nDiálogo"));
    m_ok->setDefault(true);
    // Positioned for the About size. At splash size (343 by 340) it lies outside the visible area,
    // where it also stays hidden and disabled.
    m_ok->setGeometry(kAboutWidth - 96, kAboutHeight - 37, 80, 25);
    m_ok->setEnabled(false);
    m_ok->hide();
    // OK closes the modal box by setting its modal result.
    connect(m_ok, &QPushButton::clicked, this, [this] { SetModalResult(ModalResults::mrOk); });

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    auto* translation = new TLanguageController(this, QLatin1String(kSection));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

void TBoxEntrada::stepProgress()
{
    m_progresso->setValue(std::min(m_progresso->value() + 1, m_progresso->maximum()));
}

void TBoxEntrada::FormShow(QObject*)
{
    m_versionLabel->setText(text("Versao", "Versão ") + VersaoPrograma());
}

VersionParts programVersionParts()
{
    return {TESSARY_VERSION_MAJOR, TESSARY_VERSION_MINOR, TESSARY_VERSION_RELEASE, TESSARY_VERSION_BUILD};
}

QString formatVersion(const VersionParts& parts)
{
    QStringList texts;
    for (quint32 part : parts)
        texts << QString::number(part).rightJustified(2, QLatin1Char('0'));
    return texts.join(QLatin1Char('.'));
}

QString VersaoPrograma()
{
    return formatVersion(programVersionParts());
}

void MostraSobre()
{
    // The unique_ptr deletes the box once ShowModal returns, so each About request builds a fresh
    // box.
    const std::unique_ptr<TBoxEntrada> box(new TBoxEntrada(Application()));
    box->SetBorderStyle(TCustomForm::bsDialog);
    box->Progresso()->setEnabled(false);
    box->Progresso()->hide();
    box->BOk()->setEnabled(true);
    box->BOk()->show();
    // The client size is set after the border change. The frame, first drawn at splash size, is
    // then stretched to the new area.
    box->SetClientHeight(kAboutHeight);
    box->SetClientWidth(kAboutWidth);
    box->widget()->findChild<QFrame*>(QStringLiteral("Bevel1"))->setGeometry(0, 0, kAboutWidth, kAboutHeight);
    box->ShowModal();
}
