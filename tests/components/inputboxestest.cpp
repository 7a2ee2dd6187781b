// The input boxes as a user meets them: typing, OK, Cancel, Esc and the close button, with the
// error box answered by the test.

#include "components/inputboxes.h"
#include "platform/base/formatsettings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/userservices.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "modalanswer.h"

namespace {

using Step = ModalAnswer::Step;

// Types where the keyboard focus is, as a user does: a box that leaves its edit without the focus
// gets nothing.
Step type(const QString& text)
{
    return [text](TCustomForm& form) {
        // The window system makes a new window the active one.
        QWidget* window = form.widget()->window();
        // QApplication::focusWidget() reports only the active window's focus. Activating the box
        // keeps the typed keys from going nowhere.
        if (!window->isActiveWindow()) {
            // The call is deprecated, so the warning is silenced around this call only.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(window);
            QT_WARNING_POP
        }
        QWidget* focus = QApplication::focusWidget();
        // An ASSERT inside the step ends only that step and marks the test failed.
        ASSERT_NE(focus, nullptr) << "no widget has the focus";
        QTest::keyClicks(focus, text);
    };
}

Step key(Qt::Key k)
{
    // Unlike type, this sends the key straight to the box's line edit, whatever holds the focus.
    return [k](TCustomForm& form) { QTest::keyClick(static_cast<TInputBoxForm&>(form).editControl()->lineEdit(), k); };
}

// These steps cast the form to TInputBoxForm, so they fit only the input boxes.
const Step clickOk = [](TCustomForm& form) { static_cast<TInputBoxForm&>(form).BOk->Click(); };
const Step clickCancel = [](TCustomForm& form) { static_cast<TInputBoxForm&>(form).BCancela->Click(); };
// The close button of the caption bar.
const Step closeButton = [](TCustomForm& form) { form.widget()->close(); };
// The box is still open after what came before, with the focus back in its edit.
Step stillOpen(bool& seen)
{
    // seen must outlive the modal run, so each test declares it before user.start. It becomes true
    // only if the box is visible, its edit has the focus and all of its text is selected. Note
    // that an empty edit also meets the selection test.
    return [&seen](TCustomForm& form) {
        auto& box = static_cast<TInputBoxForm&>(form);
        seen = box.Visible() && box.editControl()->lineEdit()->hasFocus()
               && box.editControl()->lineEdit()->selectedText() == box.editControl()->Text();
    };
}

class InputBoxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records each error box as "caption|message", plus "|beep" when asked, instead of showing
        // one. A test then compares the list rather than answering a window.
        services->informationBox = [this](const QString& caption, const QString& message, bool beep) {
            boxes << caption + u'|' + message + (beep ? QStringLiteral("|beep") : QString());
        };
    }

    TScopedUserServices services;
    // The steps given to start act, in order, on the box that the next Aceita call opens.
    ModalAnswer user;
    QStringList boxes;
};

TEST_F(InputBoxesTest, NumberBoxClosesOnlyOnAValidNumberOrCancel)
{
    qint32 number = 99;
    user.start({type(QStringLiteral("12")), clickOk});
    // Result 1 means the entry was accepted and 2 means it was cancelled.
    EXPECT_EQ(AceitaNumero(number), 1);
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(boxes.isEmpty());

    bool open = false;
    number = 99;
    // OK on "1A" leaves the box open with one error entry. Cancel then returns 2 and sets the
    // number to 0, not back to 99.
    user.start({type(QStringLiteral("1A")), clickOk, stillOpen(open), clickCancel});
    EXPECT_EQ(AceitaNumero(number), 2);
    EXPECT_TRUE(open);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("ERRO|Número inválido!|beep")});

    // More than 32 bits is no number either; Enter is OK.
    boxes.clear();
    // 9999999999 is above 2147483647. After the error entry, Esc cancels just as the Cancel button
    // does.
    user.start({type(QStringLiteral("9999999999")), key(Qt::Key_Return), key(Qt::Key_Escape)});
    EXPECT_EQ(AceitaNumero(number), 2);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(InputBoxesTest, TextBoxesValidateCutAndChangeCaseAsTheirTableSays)
{
    using Accept = quint16 (*)(QString&, int);
    struct Case {
        const char* name;
        Accept accept;
        QString typed;
        int maxLength;
        quint16 result;
        QString value;
        QStringList boxes;
    };
    const QString blanks = QStringLiteral("   ");
    // Names are put in capitals, keep blanks and are cut at 50. Documents keep their case. Codes
    // are cut at 16 and further at the length passed in, 5 in one row. The batch number accepts an
    // empty entry.
    const QList<Case> cases{
        {"name in capitals",
         AceitaNomeDescricao,
         QStringLiteral("taurivan o.."),
         255,
         1,
         QStringLiteral("TAURIVAN O.."),
         {}},
        {"name of blanks only", AceitaNomeDescricao, blanks, 255, 1, blanks, {}},
        {"name cut at 50", AceitaNomeDescricao, QString(60, u'x'), 255, 1, QString(50, u'X'), {}},
        {"document keeps its case",
         AceitaDocumento,
         QStringLiteral("Nf-e 123"),
         255,
         1,
         QStringLiteral("Nf-e 123"),
         {}},
        {"code cut at 16",
         AceitaCodigo,
         QStringLiteral("abcdefghijklmnopqrs"),
         255,
         1,
         QStringLiteral("ABCDEFGHIJKLMNOP"),
         {}},
        {"code cut to the caller's string", AceitaCodigo, QStringLiteral("abcdefg"), 5, 1, QStringLiteral("ABCDE"), {}},
        {"batch number on an empty text", AceitaNumeroLote, QString(), 255, 1, QString(), {}},
        {"batch number in capitals", AceitaNumeroLote, QStringLiteral("l-7b"), 255, 1, QStringLiteral("L-7B"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Starting from "antes" shows that the result replaces the caller's string, including with
        // an empty one.
        QString value = QStringLiteral("antes");
        user.start({type(c.typed), clickOk});
        EXPECT_EQ(c.accept(value, c.maxLength), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(InputBoxesTest, EmptyEntriesAndTheCloseButtonKeepValidatingBoxesOpen)
{
    struct Case {
        const char* name;
        std::function<quint16(QString&)> accept;
        QString message;
    };
    const QList<Case> cases{
        {"name", [](QString& v) { return AceitaNomeDescricao(v); }, QStringLiteral("Informe o nome/descrição!")},
        {"document", [](QString& v) { return AceitaDocumento(v); }, QStringLiteral("Informe o Documento!")},
        {"code", [](QString& v) { return AceitaCodigo(v); }, QStringLiteral("Informe o código!")},
        {"number",
         [](QString& v) {
             // Starting at 5 shows that a cancel resets the number. Turning it into text lets the
             // one check at the end cover number, date and text boxes alike.
             qint32 n = 5;
             const quint16 r = AceitaNumero(n);
             v = QString::number(n);
             return r;
         },
         QStringLiteral("Número inválido!")},
        {"date",
         [](QString& v) {
             QDateTime d;
             const quint16 r = AceitaData(d);
             v = d.isValid() ? d.toString() : QString();
             return r;
         },
         QStringLiteral("Data Inválida!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        bool openAfterOk = false, openAfterClose = false;
        QString value = QStringLiteral("antes");
        // An empty OK gives the error and the box stays open. The caption-bar close button does
        // not close it either. Only Esc ends the box, with 2.
        user.start({clickOk, stillOpen(openAfterOk), closeButton, stillOpen(openAfterClose), key(Qt::Key_Escape)});
        EXPECT_EQ(c.accept(value), 2);
        EXPECT_TRUE(openAfterOk);
        EXPECT_TRUE(openAfterClose);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("ERRO|") + c.message + QStringLiteral("|beep")});
        EXPECT_TRUE(value.isEmpty() || value == QStringLiteral("0")) << value.toStdString();
    }

    // The batch number box does not validate: its close button closes it with Cancel.
    QString lote = QStringLiteral("antes");
    // Text was typed, yet the close button returns 2 and leaves the string empty.
    user.start({type(QStringLiteral("x")), closeButton});
    EXPECT_EQ(AceitaNumeroLote(lote), 2);
    EXPECT_EQ(lote, QString());
}

TEST_F(InputBoxesTest, DateBoxAsksOnlyForAnUnsetOrEarlyDate)
{
    const QDate wanted(2024, 3, 5);
    QDateTime date; // unset
    QString shown = QStringLiteral("not shown");
    // The date typed at once goes into the edit: the box gives it the focus.
    user.start({[&](TCustomForm& form) { shown = static_cast<TInputBoxForm&>(form).editControl()->Text(); },
                type(DateToStr(wanted)), key(Qt::Key_Return), key(Qt::Key_Escape)});
    EXPECT_EQ(AceitaData(date), 1);
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(date.date(), wanted);

    bool open = false;
    date = QDateTime();
    // 31/02/2024 is no date, so OK gives the error and keeps the box open. The edit is then
    // emptied by code, so the second date typed is the whole entry.
    user.start({type(QStringLiteral("31/02/2024")), clickOk, stillOpen(open),
                [&](TCustomForm& form) { static_cast<TInputBoxForm&>(form).editControl()->SetText(QString()); },
                type(DateToStr(wanted)), clickOk});
    EXPECT_EQ(AceitaData(date), 1);
    EXPECT_TRUE(open);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("ERRO|Data Inválida!|beep")});
    EXPECT_EQ(date.date(), wanted);

    // 1 January 1910 itself is still asked; a later date is kept without a box.
    QDateTime early(QDate(1910, 1, 1), QTime(0, 0));
    // Cancel returns 2 and leaves the early date as it was.
    user.start({clickCancel});
    EXPECT_EQ(AceitaData(early), 2);
    EXPECT_EQ(early, QDateTime(QDate(1910, 1, 1), QTime(0, 0)));
    QDateTime later(QDate(1910, 1, 1), QTime(0, 0, 1));
    // No steps are queued because a later date returns 1 without opening a box.
    user.start({});
    EXPECT_EQ(AceitaData(later), 1);
    EXPECT_EQ(later, QDateTime(QDate(1910, 1, 1), QTime(0, 0, 1)));
}

} // namespace
