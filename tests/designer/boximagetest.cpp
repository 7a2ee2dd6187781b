/*
 * Drives the picture editor TBoxImage through EditaFigura on an image, a report's background and a
 * button's glyph, with its modal result and file dialogs answered by the fixture. Each test
 * scripts button presses through `edit`, which registers the steps with answerModal before calling
 * EditaFigura, then checks the stored picture bytes and the form's modified flag. A report file
 * round trip checks that JPEG bytes are kept as loaded. A last test covers the message list form's
 * numbering and its double-click.
 */
#include "components/boxerro.h"
#include "designer/boximage.h"
#include "designer/formforma.h"
#include "designer/formmensagens.h"
#include "document/reportfile.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/graphics.h"
#include "platform/controls/image.h"
#include "platform/controls/listbox.h"
#include "platform/controls/userservices.h"
#include "platform/report/rlband.h"
#include "platform/report/rlbackground.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlreport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a copy that was never written compares
// unequal to real file bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A report form with an image, a report band and a button, the picture editor with its file
// dialogs answered by the test, and a JPEG and a PNG to load.
class BoxImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registers the classes this fixture creates, before the form that holds them is made.
        RegisterClasses({&TRLImage::staticMetaObject, &TRLReport::staticMetaObject, &TRLBand::staticMetaObject,
                         &TSpeedButton::staticMetaObject});
        // setFormForma makes the new form the one FormForma() returns, which place, edit and
        // TearDown all rely on.
        setFormForma(TFormForma::Create(nullptr));
        image = place<TRLImage>("RLImage1");
        // A new report form holds its report already.
        report = qobject_cast<TRLReport*>(FormForma()->FindComponent(QStringLiteral("RLReport1")));
        ASSERT_NE(report, nullptr);
        button = place<TSpeedButton>("SpeedButton1");
        // A solid 24x16 picture saved in both formats gives two small valid files to load.
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        jpeg = dir.filePath(QStringLiteral("foto.jpg"));
        png = dir.filePath(QStringLiteral("icone.png"));
        ASSERT_TRUE(picture.save(jpeg, "JPG"));
        ASSERT_TRUE(picture.save(png, "PNG"));
        // Any dialog that casts to TOpenDialog gets `answer` as its file name and counts as
        // accepted; any other dialog, or an empty answer, returns false and so counts as
        // cancelled.
        services->commonDialog = [this](TCommonDialog& dialog) {
            auto* d = qobject_cast<TOpenDialog*>(&dialog);
            if (!d || answer.isEmpty())
                return false;
            d->SetFileName(answer);
            return true;
        };
    }

    // Only the form is deleted; every placed component was created with the form as its owner.
    void TearDown() override { delete FormForma(); }

    template <class T> T* place(const char* name)
    {
        auto* c = new T(FormForma());
        c->SetName(QString::fromLatin1(name));
        c->SetParent(FormForma());
        return c;
    }

    // The editor answered by `steps`, which press its buttons, then OK or Cancel.
    bool edit(TComponent* component, const std::function<void(TBoxImage&)>& steps, int result)
    {
        // Registered before EditaFigura so the answer is in place when the editor goes modal;
        // `steps` runs while it is open and `result` becomes its modal result.
        answerModal<TBoxImage>([&](TBoxImage& box) {
            steps(box);
            return result;
        });
        // Returns what EditaFigura reports: true after an accepted edit in these tests, false
        // after a cancelled one.
        return EditaFigura(component);
    }
    void open(TBoxImage& box, const QString& path)
    {
        // `answer` is read by the dialog hook set up in SetUp, so it must be set before the open
        // button is pressed.
        answer = path;
        box.BAbreClick(box.BAbre);
    }

    TScopedUserServices services;
    QTemporaryDir dir;
    QString jpeg, png, answer;
    TRLImage* image = nullptr;
    TRLReport* report = nullptr;
    TSpeedButton* button = nullptr;
};

TEST_F(BoxImageTest, AJpegKeepsItsBytesThroughTheEditorTheReportFileAndASave)
{
    ASSERT_TRUE(edit(
        image, [&](TBoxImage& box) { open(box, jpeg); }, ModalResults::mrOk));
    // The loaded JPEG keeps its graphic class and the exact bytes of its file.
    EXPECT_EQ(image->Picture()->graphicClass(), QStringLiteral("TJPEGImage"));
    EXPECT_EQ(image->Picture()->encoded(), fileBytes(jpeg));
    EXPECT_TRUE(FormForma()->Modificado());

    QBuffer file;
    file.open(QIODevice::ReadWrite);
    // Writing to a buffer and reading it into a fresh form checks that the bytes survive the
    // report file format.
    GravaRelatorio(*FormForma(), file, ReportWriter::SaveToFile);
    file.seek(0);
    TFormForma* again = TFormForma::Create(nullptr);
    LeRelatorio(*again, file);
    auto* read = qobject_cast<TRLImage*>(again->FindComponent(QStringLiteral("RLImage1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Picture()->encoded(), fileBytes(jpeg));

    // Saved from the editor: the same file, not a re-encoded one.
    const QString copy = dir.filePath(QStringLiteral("copia.jpg"));
    // Cancel here only closes the editor; the copy is written by the save button while the editor
    // is open.
    edit(
        read,
        [&](TBoxImage& box) {
            answer = copy;
            box.BSalvaClick(box.BSalva);
        },
        ModalResults::mrCancel);
    EXPECT_EQ(fileBytes(copy), fileBytes(jpeg));
    delete again;
}

TEST_F(BoxImageTest, CancelAndAFileThatIsNoPictureChangeNothing)
{
    edit(
        image, [&](TBoxImage& box) { open(box, png); }, ModalResults::mrOk);
    const QByteArray before = image->Picture()->encoded();
    // Clearing the modified flag here lets the cancelled edit below show that it does not set it
    // again.
    FormForma()->edits().markSaved();

    EXPECT_FALSE(edit(
        image, [&](TBoxImage& box) { box.BLimpaClick(box.BLimpa); }, ModalResults::mrCancel));
    EXPECT_EQ(image->Picture()->encoded(), before);
    EXPECT_FALSE(FormForma()->Modificado());

    QFile text(dir.filePath(QStringLiteral("nota.bmp")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    edit(
        image,
        [&](TBoxImage& box) {
            // A file whose content is no picture makes the open button throw, and the editor's own
            // picture keeps the earlier bytes.
            EXPECT_THROW(open(box, text.fileName()), EComponentModelError);
            EXPECT_EQ(box.Imagem->Picture()->encoded(), before);
        },
        ModalResults::mrOk);
    // OK after the failed load leaves the component's picture as it was.
    EXPECT_EQ(image->Picture()->encoded(), before);
}

TEST_F(BoxImageTest, AReportsBackgroundAndAButtonsGlyphAreEditedToo)
{
    ASSERT_TRUE(edit(
        report, [&](TBoxImage& box) { open(box, png); }, ModalResults::mrOk));
    EXPECT_EQ(report->Background()->Picture()->encoded(), fileBytes(png));

    ASSERT_TRUE(edit(
        button, [&](TBoxImage& box) { open(box, png); }, ModalResults::mrOk));
    EXPECT_FALSE(button->Glyph()->isEmpty());

    // Cleared and confirmed: the glyph goes.
    edit(
        button,
        [&](TBoxImage& box) {
            // ImagemAtual points at the editor's picture until the clear button sets it to null;
            // confirming with it null empties the glyph.
            EXPECT_EQ(box.ImagemAtual, box.Imagem->Picture());
            box.BLimpaClick(box.BLimpa);
            EXPECT_EQ(box.ImagemAtual, nullptr);
        },
        ModalResults::mrOk);
    EXPECT_TRUE(button->Glyph()->isEmpty());

    // Cleared, then a picture opened: OK keeps the opened one.
    edit(
        button,
        [&](TBoxImage& box) {
            box.BLimpaClick(box.BLimpa);
            open(box, png);
        },
        ModalResults::mrOk);
    EXPECT_FALSE(button->Glyph()->isEmpty());

    // A component without a picture: the editor does not open.
    bool shown = false;
    answerModal<TBoxImage>([&](TBoxImage&) {
        shown = true;
        return int(ModalResults::mrOk);
    });
    // EditaFigura returns false for the form itself and never shows the editor.
    EXPECT_FALSE(EditaFigura(FormForma()));
    EXPECT_FALSE(shown);
}

TEST(FormMensagensTest, MessagesAreNumberedOnOneLineAndADoubleClickShowsTheSelectedOne)
{
    // MsgErroProc is global, so the real handler is saved here and put back at the end.
    const auto savedError = MsgErroProc;
    QStringList boxes;
    MsgErroProc = [&](const QString& caption, const QString& message, bool beep) {
        boxes << caption + QLatin1Char('|') + message + (beep ? QStringLiteral("|beep") : QString());
    };
    TFormMensagens list;
    list.AdicionaMensagem(QStringLiteral("Erro na Atribuição\r\nda Propriedade"));
    list.AdicionaMensagem(QStringLiteral("segunda\n"));
    TStrings* lines = list.LMensagens->Items();
    ASSERT_EQ(lines->Count(), 2);
    // Line breaks inside a message are removed, not replaced by spaces, and each message is
    // prefixed with its number counted from 1.
    EXPECT_EQ(lines->Strings(0), QStringLiteral("1: Erro na Atribuiçãoda Propriedade"));
    EXPECT_EQ(lines->Strings(1), QStringLiteral("2: segunda"));
    // The message added last is the selected one.
    EXPECT_EQ(list.LMensagens->ItemIndex(), 1);
    EXPECT_TRUE(list.Visible());

    list.LMensagensDblClick(list.LMensagens);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("ERRO|2: segunda|beep")});
    // With no item selected, the double-click shows no box.
    list.LMensagens->SetItemIndex(-1);
    list.LMensagensDblClick(list.LMensagens);
    EXPECT_EQ(boxes.size(), 1);
    MsgErroProc = savedError;
}

} // namespace
