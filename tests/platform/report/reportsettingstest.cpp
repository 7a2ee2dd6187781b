// The preview settings and the spreadsheet filter through the component stream: every setting
// and the send event come back, a written copy gives the same bytes, and bad values fail clearly.

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/report/rlxlsfilter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include "streamhelpers.h"

namespace {

// A form that carries a send handler, as the program's data module does.
class SendingForm : public TForm
{
    Q_OBJECT

public:
    // Q_INVOKABLE lets Qt's meta-object system construct the form with an owner; the owner
    // defaults to null because every form here lives on the stack.
    Q_INVOKABLE explicit SendingForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}

    // Records each sender in call order, so comparing it with a one-element list proves the
    // handler ran exactly once, on this form, with the given sender.
    QList<QObject*> sent;
    // Q_INVOKABLE makes the handler reachable by its name through the meta-object system; that
    // name is what OnSend stores and what a reader must find on the root.
    Q_INVOKABLE void RLPreviewSetup1Send(QObject* sender) { sent.append(sender); }
};

// Registration runs before each test so that reading a stream can make each object from the class
// name in its header, such as "RLPreviewSetup1: TRLPreviewSetup"; the page setup class is
// registered as well.
class ReportSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass<TRLPreviewSetup>();
        RegisterClass<TRLXLSFilter>();
        RegisterClass<TRLXLSPageSetup>();
    }
};

TEST_F(ReportSettings, PreviewSetupRoundTripsWithItsSendEvent)
{
    SendingForm original;
    original.SetName(QStringLiteral("FormDados"));
    auto* setup = new TRLPreviewSetup(&original);
    setup->SetName(QStringLiteral("RLPreviewSetup1"));
    setup->SetCaption(QStringLiteral("Tessary Report Tool - www.tessary.org"));
    setup->SetShowModal(true);
    setup->SetPosition(TCustomForm::poDesktopCenter);
    setup->SetWindowState(TCustomForm::wsNormal);
    setup->SetZoomFactor(150);
    // TMethod pairs the handler's object with the handler's name; because the object is the root
    // being written, the writer can store the name as the OnSend value.
    setup->SetOnSend(TMethod{&original, QStringLiteral("RLPreviewSetup1Send")});

    // writeRoot gives the binary stream and toText its readable form, which is used only for
    // substring checks and is printed in full when one fails.
    const QByteArray bytes = writeRoot(&original);
    const QString text = toText(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("OnSend = RLPreviewSetup1Send"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Position = poDesktopCenter"))) << text.toStdString();

    // The copy must be a SendingForm, because reading binds OnSend by looking up the stored name
    // on the root the stream is read into.
    SendingForm copy;
    readRoot(bytes, &copy);
    auto* read = qobject_cast<TRLPreviewSetup*>(copy.FindComponent(QStringLiteral("RLPreviewSetup1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Caption(), QStringLiteral("Tessary Report Tool - www.tessary.org"));
    EXPECT_TRUE(read->ShowModal());
    EXPECT_EQ(read->Position(), TCustomForm::poDesktopCenter);
    EXPECT_EQ(read->WindowState(), TCustomForm::wsNormal);
    EXPECT_EQ(read->ZoomFactor(), 150);

    // The send event is bound to the copy's own handler and gets the preview window as sender.
    EXPECT_EQ(read->OnSend().Data, &copy);
    // ASSERT rather than EXPECT: without a bound handler the Send call below would not reach the
    // copy.
    ASSERT_TRUE(read->canSend());
    QObject previewWindow;
    EXPECT_TRUE(read->Send(&previewWindow));
    EXPECT_EQ(copy.sent, QList<QObject*>{&previewWindow});
    // The original got nothing, so the binding that was read points at the copy and not back at
    // the form that was written.
    EXPECT_TRUE(original.sent.isEmpty());

    // Byte equality shows that reading loses nothing and that the writer puts the values out in
    // the same order each time.
    EXPECT_EQ(writeRoot(&copy), bytes);
}

TEST_F(ReportSettings, PreviewSetupWithoutHandlerOffersNoSend)
{
    TForm root;
    root.SetName(QStringLiteral("FormDados"));
    auto* setup = new TRLPreviewSetup(&root);
    setup->SetName(QStringLiteral("RLPreviewSetup1"));
    // With no handler set, canSend is false and Send returns false without calling anything.
    EXPECT_FALSE(setup->canSend());
    QObject previewWindow;
    EXPECT_FALSE(setup->Send(&previewWindow));

    // A handler carried by an object other than the stream's root is bound at run time only.
    SendingForm elsewhere;
    setup->SetOnSend(TMethod{&elsewhere, QStringLiteral("RLPreviewSetup1Send")});
    EXPECT_TRUE(setup->Send(&previewWindow));
    EXPECT_EQ(elsewhere.sent.size(), 1);
    // The handler's object is not the root, so the writer leaves out the OnSend line entirely
    // instead of storing a name that could not be bound on reading.
    EXPECT_FALSE(toText(writeRoot(&root)).contains(QStringLiteral("OnSend")));
}

TEST_F(ReportSettings, XlsFilterRoundTripsWithItsPageSetup)
{
    TForm original;
    original.SetName(QStringLiteral("FormDados"));
    auto* filter = new TRLXLSFilter(&original);
    filter->SetName(QStringLiteral("RLXLSFilter1"));
    filter->SetDisplayName(QStringLiteral("Excel/OpenOffice"));
    filter->SetFileName(QStringLiteral("/tmp/vendas.xls"));
    // PageSetup returns the filter's own page setup object; its values are written with a
    // "PageSetup." prefix, as the text checks below show.
    TRLXLSPageSetup* page = filter->PageSetup();
    page->SetDraft(true);
    // Zero is set on purpose here and for the bottom margin, to show that a zero that differs from
    // the default is still stored.
    page->SetFirstPageNumber(0);
    page->SetLeftHeader(QStringLiteral("Vendas"));
    page->SetCenterFooter(QStringLiteral("Página"));
    page->SetRightHeader(QStringLiteral("10"));
    page->SetRightFooter(QStringLiteral("10"));
    page->SetLeftMargin(10);
    page->SetTopMargin(10);
    page->SetRightMargin(12.5);
    page->SetBottomMargin(0);

    const QByteArray bytes = writeRoot(&original);
    const QString text = toText(bytes);
    // Zeros that differ from the defaults are stored too.
    EXPECT_TRUE(text.contains(QStringLiteral("PageSetup.FirstPageNumber = 0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PageSetup.BottomMargin = 0"))) << text.toStdString();

    TForm copy;
    readRoot(bytes, &copy);
    auto* read = qobject_cast<TRLXLSFilter*>(copy.FindComponent(QStringLiteral("RLXLSFilter1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DisplayName(), QStringLiteral("Excel/OpenOffice"));
    EXPECT_EQ(read->FileName(), QStringLiteral("/tmp/vendas.xls"));
    // FileName ends in ".xls" but the expected extension is ".xlsx", so defaultExtension does not
    // come from FileName.
    EXPECT_EQ(read->defaultExtension(), QStringLiteral(".xlsx"));
    const TRLXLSPageSetup* p = read->PageSetup();
    EXPECT_TRUE(p->Draft());
    EXPECT_EQ(p->FirstPageNumber(), 0);
    EXPECT_EQ(p->LeftHeader(), QStringLiteral("Vendas"));
    // CenterHeader was never set, so it reads back as an empty string.
    EXPECT_EQ(p->CenterHeader(), QString());
    EXPECT_EQ(p->CenterFooter(), QStringLiteral("Página"));
    EXPECT_EQ(p->RightHeader(), QStringLiteral("10"));
    EXPECT_EQ(p->RightFooter(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(p->LeftMargin(), 10.0);
    EXPECT_DOUBLE_EQ(p->TopMargin(), 10.0);
    EXPECT_DOUBLE_EQ(p->RightMargin(), 12.5);
    EXPECT_DOUBLE_EQ(p->BottomMargin(), 0.0);

    EXPECT_EQ(writeRoot(&copy), bytes);
}

TEST_F(ReportSettings, BadValuesInAStreamFailWithAClearError)
{
    struct Case {
        QString object;
        QString line;
        QString mentions;
    };
    // Each case gives an object header, one bad property line, and a word the error message must
    // contain, case ignored. The cases are a zoom of 5, an unknown position name, a handler name
    // the form lacks, and margins of -1 and 9000.
    const QList<Case> cases = {
        {QStringLiteral("RLPreviewSetup1: TRLPreviewSetup"), QStringLiteral("ZoomFactor = 5"),
         QStringLiteral("ZoomFactor")},
        {QStringLiteral("RLPreviewSetup1: TRLPreviewSetup"), QStringLiteral("Position = poNowhere"),
         QStringLiteral("Position")},
        {QStringLiteral("RLPreviewSetup1: TRLPreviewSetup"), QStringLiteral("OnSend = NoSuchHandler"),
         QStringLiteral("NoSuchHandler")},
        {QStringLiteral("RLXLSFilter1: TRLXLSFilter"), QStringLiteral("PageSetup.LeftMargin = -1.000000000000000000"),
         QStringLiteral("margin")},
        {QStringLiteral("RLXLSFilter1: TRLXLSFilter"), QStringLiteral("PageSetup.TopMargin = 9000.000000000000000000"),
         QStringLiteral("margin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The stream is built as text with CRLF line ends inside a TForm root; the two arg fills
        // place the object header and the bad line.
        const QString stream = QStringLiteral("object FormDados: TForm\r\n"
                                              "  object %1\r\n"
                                              "    %2\r\n"
                                              "  end\r\n"
                                              "end\r\n")
                                   .arg(c.object, c.line);
        // A SendingForm root gives the handler lookup a real form, so the OnSend case fails only
        // because NoSuchHandler does not exist on it.
        SendingForm form;
        QString message;
        // If reading does not throw, message stays empty and the contains check fails, so a stream
        // that accepts a bad value fails the test; any other exception type leaves the test
        // through gtest.
        try {
            readRoot(toBinary(stream), &form);
        } catch (const EComponentModelError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(c.mentions, Qt::CaseInsensitive)) << message.toStdString();
    }
}

} // namespace

#include "reportsettingstest.moc"
