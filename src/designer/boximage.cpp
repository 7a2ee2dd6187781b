/*
 * Builds the picture editor dialog in code and links it to the components whose pictures it edits.
 * EditaFigura finds where a component keeps its picture through pictureSlotOf and copies that
 * picture into the dialog's image. It then shows the dialog modally and, on OK, writes the image
 * back inside a designer-hub property edit. The Abre, Salva and Limpa buttons all work on Imagem's
 * picture. ImagemAtual is the state they share with EditaFigura: it is set on show and after a
 * file is opened, nulled by Limpa, and read on OK to choose between assigning and clearing a
 * glyph.
 */
#include "designer/boximage.h"

#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/graphics.h"
#include "platform/controls/image.h"
#include "platform/controls/panel.h"
#include "platform/translations/languagecontroller.h"

#include <memory>

namespace {
const QString kPictureFilter = QStringLiteral("BitMap (*.BMP)|*.BMP|TJPEGImage(*.JPG)|*.JPG");

// Makes one button of the bottom row: every button has top 268 and size 75 by 25, and only the
// left edge differs. Without a handler name the button gets no click handler; OK and Cancel are
// made this way and close the dialog through their modal results instead.
TButton* button(TBoxImage* box, const char* name, const char* caption, int left, const char* handler = nullptr)
{
    auto* b = new TButton(box);
    b->SetName(QString::fromLatin1(name));
    b->SetParent(box);
    b->SetCaption(QString::fromUtf8(caption));
    b->SetBounds(left, 268, 75, 25);
    if (handler)
        b->SetOnClick(TMethod{box, QString::fromLatin1(handler)});
    return b;
}

// Where a component keeps its picture: a TPicture (images, a report's background) or a glyph.
struct PictureSlot {
    TPicture* picture = nullptr;
    TBitmap* glyph = nullptr;
};

// Reads a QObject-valued property by name and casts it to T. It gives null when the object is
// null, when the property is missing or when it holds another type, so calls can be nested, as
// they are for a report's Background.
template <class T> T* objectProperty(QObject* object, const char* name)
{
    return object ? qobject_cast<T*>(object->property(name).value<QObject*>()) : nullptr;
}

// Tests the classes in this order and returns at the first match. A component of none of these
// classes gives an empty slot, which EditaFigura takes as nothing to edit. A matching class can
// still give an empty slot when its property is absent or null.
PictureSlot pictureSlotOf(TComponent* component)
{
    if (!component)
        return {};
    for (const char* className : {"TImage", "TRLImage"})
        if (component->inherits(className))
            return {objectProperty<TPicture>(component, "Picture"), nullptr};
    if (component->inherits("TRLReport"))
        return {objectProperty<TPicture>(objectProperty<QObject>(component, "Background"), "Picture"), nullptr};
    if (component->inherits("TRLDBImage"))
        return {objectProperty<TPicture>(component, "Picture"), nullptr};
    for (const char* className : {"TBitBtn", "TSpeedButton"})
        if (component->inherits(className))
            return {nullptr, objectProperty<TBitmap>(component, "Glyph")};
    return {};
}
}

TBoxImage::TBoxImage(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("BoxImage"));
    SetCaption(QStringLiteral("Image"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 420, 305);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetBounds(8, 8, 404, 252);
    Panel1->SetCaption(QString());
    Panel1->SetColor(Colors::clWhite);
    Imagem = new TImage(this);
    Imagem->SetName(QStringLiteral("Imagem"));
    Imagem->SetParent(Panel1);
    Imagem->SetAlign(alClient);
    Imagem->SetCenter(true);
    Imagem->SetProportional(true);

    BAbre = button(this, "BAbre", "&Abre...", 8, "BAbreClick");
    BSalva = button(this, "BSalva", "&Salva...", 88, "BSalvaClick");
    BLimpa = button(this, "BLimpa", "&Limpa", 168, "BLimpaClick");
    BOk = button(this, "BOk", "&Ok", 256);
    BOk->SetDefault(true);
    BOk->SetModalResult(ModalResults::mrOk);
    BCancela = button(this, "BCancela", "&Cancela", 336);
    BCancela->SetCancel(true);
    BCancela->SetModalResult(ModalResults::mrCancel);

    DAbre = new TOpenDialog(this);
    DAbre->SetName(QStringLiteral("DAbre"));
    DSalva = new TSaveDialog(this);
    DSalva->SetName(QStringLiteral("DSalva"));
    // One loop sets the same default extension and filter on both dialogs; the save dialog is cast
    // up to TOpenDialog so that both fit in one list.
    for (TOpenDialog* d : {DAbre, static_cast<TOpenDialog*>(DSalva)}) {
        d->SetDefaultExt(QStringLiteral("BMP"));
        d->SetFilter(kPictureFilter);
    }

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("ImagemBX"),
                                                {QStringLiteral("*.DataField"), QStringLiteral("*.FieldName"),
                                                 QStringLiteral("*.FileName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TBoxImage::~TBoxImage() = default;

void TBoxImage::FormShow(QObject*)
{
    // Marks the shown picture as kept, so a box shown without EditaFigura also starts in the "not
    // cleared" state.
    ImagemAtual = Imagem->Picture();
}

void TBoxImage::BAbreClick(QObject*)
{
    if (!DAbre->Execute())
        return;
    // Loaded into a scratch picture first: a file that is no picture leaves the shown one as it was.
    TPicture loaded;
    loaded.LoadFromFile(DAbre->FileName());
    Imagem->Picture()->Assign(&loaded);
    // A picture opened after "&Limpa" is the one OK keeps, not a cleared one.
    ImagemAtual = Imagem->Picture();
}

void TBoxImage::BSalvaClick(QObject*)
{
    if (DSalva->Execute())
        Imagem->Picture()->SaveToFile(DSalva->FileName());
}

void TBoxImage::BLimpaClick(QObject*)
{
    // Empties the shown picture and nulls ImagemAtual; only a later Abre or a new EditaFigura sets
    // it again.
    Imagem->Picture()->Clear();
    ImagemAtual = nullptr;
}

bool EditaFigura(TComponent* component, TBoxImage* box)
{
    const PictureSlot slot = pictureSlotOf(component);
    if (!slot.picture && !slot.glyph)
        return false;
    // `own` frees a dialog made here when the function returns, on OK and Cancel alike; a box
    // passed in by the caller is left to its owner.
    std::unique_ptr<TBoxImage> own;
    if (!box) {
        own = std::make_unique<TBoxImage>(nullptr);
        box = own.get();
    }
    // An empty glyph clears the shown picture rather than assigning nothing, so the picture from
    // an earlier edit does not linger in a reused box.
    if (slot.picture)
        box->Imagem->Picture()->Assign(slot.picture);
    else if (slot.glyph->isEmpty())
        box->Imagem->Picture()->Clear();
    else
        box->Imagem->Picture()->Assign(slot.glyph);
    box->ImagemAtual = box->Imagem->Picture();
    if (box->ShowModal() != ModalResults::mrOk)
        return false;
    // The write-back runs as one property edit of the designer hub, and the hub's result is
    // returned. A picture slot always takes the shown picture, even a cleared one. A glyph is
    // cleared only when ImagemAtual is null, that is after Limpa with no later Abre.
    return designerHub()->edit(ReportEdit::Kind::Property, [&] {
        if (slot.picture)
            slot.picture->Assign(box->Imagem->Picture());
        else if (box->ImagemAtual)
            slot.glyph->Assign(box->Imagem->Picture());
        else
            slot.glyph->Clear();
        return true;
    });
}
