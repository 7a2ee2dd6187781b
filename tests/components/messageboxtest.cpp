/*
 * Tests the modal question, information and error boxes. Each is opened by a blocking call, so the
 * test answers it from a timer that polls the application's components until a modal
 * TMessageBoxForm appears, then acts on it. The question box returns 6 for Sim and 7 for every
 * other way it closes. The information and error boxes close with OK and leave the component count
 * as it was. Beeps go through MessageBeepProc, which the fixture records. Further tests cover the
 * caption length limit, the memo scroll bar, layout, the interface language and a box opened while
 * another is shown.
 */
#include "components/boxerro.h"
#include "components/boxinformacao.h"
#include "components/boxpergunta.h"
#include "platform/controls/application.h"
#include "platform/translations/languagemanager.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The newest message box whose modal loop runs.
TMessageBoxForm* openBox()
{
    TMessageBoxForm* newest = nullptr;
    // Every modal box in components() order is checked and the last one is kept. The nested test
    // passes the outer box as shown so that the poll skips it.
    for (TComponent* c : Application()->components()) {
        if (auto* box = qobject_cast<TMessageBoxForm*>(c); box && box->isModal())
            newest = box;
    }
    return newest;
}

// Acts on the next message box once its modal loop runs (a box other than `shown`). When no box
// opens within five seconds the test fails and the polling stops, so it cannot outlive the test.
void whenBoxShows(std::function<void(TMessageBoxForm*)> action, TMessageBoxForm* shown = nullptr)
{
    constexpr qint64 kDeadlineMs = 5000;
    auto poll = std::make_shared<std::function<void()>>();
    auto started = std::make_shared<QElapsedTimer>();
    // The five-second limit counts from the call to whenBoxShows, not from when the box opens.
    started->start();
    *poll = [action, poll, shown, started] {
        // Each run is a copy the timer holds, so clearing *poll ends the closure's hold on itself.
        if (TMessageBoxForm* box = openBox(); box && box != shown) {
            *poll = nullptr;
            action(box);
        } else if (started->elapsed() > kDeadlineMs) {
            *poll = nullptr;
            ADD_FAILURE() << "no message box opened";
        } else {
            // Polls again every 5 ms. The copy of the closure keeps poll alive through its
            // captured shared pointer.
            QTimer::singleShot(5, *poll);
        }
    };
    // A zero-delay timer fires only once an event loop runs, which here is the box's modal loop
    // started by the call that follows.
    QTimer::singleShot(0, *poll);
}

void clickButton(TMessageBoxForm* box, const char* name)
{
    // Finds the button by object name. The ASSERT returns from this function only.
    auto* b = box->widget()->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        beeps.clear();
        // The fixture's this is captured, so TearDown must replace the procedure before the
        // fixture is gone.
        MessageBeepProc = [this](unsigned type) {
            beeps << type;
            // A box already on screen when the beep sounds would mean the beep came late.
            beepWhileBoxOpen = beepWhileBoxOpen || openBox() != nullptr;
        };
    }
    void TearDown() override
    {
        // Leaves a beep that does nothing, so no later beep reaches the destroyed fixture.
        MessageBeepProc = [](unsigned) {};
    }

    QList<unsigned> beeps;
    bool beepWhileBoxOpen = false;
};

TEST_F(MessageBoxTest, QuestionAnswersSixOnlyForSim)
{
    struct Case {
        const char* way;
        std::function<void(TMessageBoxForm*)> act;
        quint16 expected;
    };
    // Only Sim gives 6, whether clicked, chosen by Enter on the default button or picked by
    // Shift+S. Every other way of closing, including by code, gives 7.
    const QList<Case> cases = {
        {"click Sim", [](TMessageBoxForm* b) { clickButton(b, "BSim"); }, 6},
        {"click Nao", [](TMessageBoxForm* b) { clickButton(b, "BNao"); }, 7},
        {"Enter on the default button", [](TMessageBoxForm* b) { QTest::keyClick(b->widget(), Qt::Key_Return); }, 6},
        {"Esc", [](TMessageBoxForm* b) { QTest::keyClick(b->widget(), Qt::Key_Escape); }, 7},
        {"n, underlined in Nao", [](TMessageBoxForm* b) { QTest::keyClick(b->widget(), Qt::Key_N); }, 7},
        {"S, underlined in Sim", [](TMessageBoxForm* b) { QTest::keyClick(b->widget(), Qt::Key_S, Qt::ShiftModifier); },
         6},
        {"a letter no button underlines, then Esc",
         [](TMessageBoxForm* b) {
             QTest::keyClick(b->widget(), Qt::Key_X);
             QTest::keyClick(b->widget(), Qt::Key_Escape);
         },
         7},
        {"close box", [](TMessageBoxForm* b) { b->widget()->close(); }, 7},
        {"form closed by code", [](TMessageBoxForm* b) { b->Close(); }, 7},
    };
    for (const Case& c : cases) {
        whenBoxShows(c.act);
        EXPECT_EQ(ShowBoxPergunta(QStringLiteral("?"), QStringLiteral("Continuar?"), false), c.expected) << c.way;
        EXPECT_EQ(openBox(), nullptr) << c.way << ": the box is freed";
    }
}

TEST_F(MessageBoxTest, InformationAndErrorCloseWithOkAndFreeTheBox)
{
    // Comparing the component count before and after shows that each box is removed once its call
    // returns.
    const int before = Application()->ComponentCount();
    QString shownCaption, shownText, shownName;
    const auto readAndOk = [&](TMessageBoxForm* b) {
        shownCaption = b->Caption();
        shownText = b->memo()->toPlainText();
        shownName = b->Name();
        clickButton(b, "BOk");
    };
    whenBoxShows(readAndOk);
    // The memo shows the "\r\n" line break as "\n" in its plain text.
    ShowBoxInformacao(QStringLiteral("!!!"), QStringLiteral("linha 1\r\nlinha 2"), false);
    EXPECT_EQ(shownName, QStringLiteral("BoxInformacao"));
    EXPECT_EQ(shownCaption, QStringLiteral("!!!"));
    EXPECT_EQ(shownText, QStringLiteral("linha 1\nlinha 2"));

    whenBoxShows(readAndOk);
    ShowBoxErro(QStringLiteral("ERRO"), QStringLiteral("falhou"), false);
    // The plain name BoxErro shows no other error box exists at this point. Compare "BoxErro_1" in
    // the nested test.
    EXPECT_EQ(shownName, QStringLiteral("BoxErro"));
    EXPECT_EQ(shownCaption, QStringLiteral("ERRO"));
    EXPECT_EQ(Application()->ComponentCount(), before);
}

TEST_F(MessageBoxTest, CaptionIsCutTo255Characters)
{
    // 303 characters are cut to the first 255, so "END" never shows.
    const QString longCaption = QString(300, QLatin1Char('x')) + QStringLiteral("END");
    QString shown;
    whenBoxShows([&](TMessageBoxForm* b) {
        shown = b->Caption();
        clickButton(b, "BOk");
    });
    ShowBoxInformacao(longCaption, QStringLiteral("m"), false);
    EXPECT_EQ(shown, longCaption.left(255));
}

TEST_F(MessageBoxTest, BeepsOnceBeforeTheBoxOnlyWhenAsked)
{
    // Runs once without and once with a beep. beepWhileBoxOpen stays false only if the beep sounds
    // before the box opens.
    for (bool beep : {false, true}) {
        beeps.clear();
        beepWhileBoxOpen = false;
        whenBoxShows([](TMessageBoxForm* b) { clickButton(b, "BOk"); });
        ShowBoxErro(QStringLiteral("ERRO"), QStringLiteral("x"), beep);
        EXPECT_EQ(beeps, beep ? QList<unsigned>{kMessageBeepOk} : QList<unsigned>{}) << beep;
        EXPECT_FALSE(beepWhileBoxOpen);
    }
}

TEST_F(MessageBoxTest, ScrollBarFromSixMemoLines)
{
    struct Case {
        const char* what;
        QString message;
        bool scrollBar;
    };
    // Five lines, with or without a final break, fit without a scroll bar. A sixth line, or one
    // long line that wraps to more, brings one. On failure the message reports memoLineCount.
    const QList<Case> cases = {
        {"empty", QString(), false},
        {"five lines", QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"), false},
        {"five lines and a final line break", QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n"), false},
        {"six lines", QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"), true},
        {"one long line that wraps", QStringLiteral("palavra ").repeated(120), true},
    };
    for (const Case& c : cases) {
        // The box is only built, never shown. setMessage alone fills the memo that is measured.
        TBoxInformacao box;
        box.setMessage(QStringLiteral("!!!"), c.message);
        EXPECT_EQ(box.memoHasScrollBar(), c.scrollBar) << c.what << " (" << box.memoLineCount() << " lines)";
    }
}

TEST_F(MessageBoxTest, RoutinesGoThroughTheProcedureVariables)
{
    // The variables hold the boxes from program start.
    ASSERT_TRUE(MsgErroProc.target<void (*)(const QString&, const QString&, bool)>());
    EXPECT_EQ(*MsgErroProc.target<void (*)(const QString&, const QString&, bool)>(), &ShowBoxErro);
    EXPECT_EQ(*MsgInformacaoProc.target<void (*)(const QString&, const QString&, bool)>(), &ShowBoxInformacao);
    EXPECT_EQ(*MsgPerguntaProc.target<quint16 (*)(const QString&, const QString&, bool)>(), &ShowBoxPergunta);

    const auto savedErro = MsgErroProc;
    const auto savedPergunta = MsgPerguntaProc;
    QStringList calls;
    MsgErroProc = [&](const QString& c, const QString& m, bool b) {
        // "|beep" is added only when the third argument is true.
        calls << c + QLatin1Char('|') + m + (b ? "|beep" : "");
    };
    MsgPerguntaProc = [&](const QString& c, const QString&, bool) -> quint16 {
        calls << c;
        return 6;
    };
    MsgErro(QStringLiteral("ERRO"), QStringLiteral("m"), true);
    EXPECT_EQ(MsgPergunta(QStringLiteral("?"), QStringLiteral("q"), false), 6);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("ERRO|m|beep"), QStringLiteral("?")}));
    MsgErroProc = savedErro;
    MsgPerguntaProc = savedPergunta;
}

TEST_F(MessageBoxTest, LayoutOfTheQuestionBox)
{
    TBoxPergunta box;
    EXPECT_EQ(box.FormStyle(), TCustomForm::fsStayOnTop);
    EXPECT_EQ(box.BorderStyle(), TCustomForm::bsToolWindow);
    EXPECT_EQ(box.BorderIcons(), TCustomForm::TBorderIcons(TCustomForm::biSystemMenu));
    EXPECT_EQ(box.Width(), 541);
    EXPECT_EQ(box.Height(), 145);
    auto* sim = box.widget()->findChild<QPushButton*>(QStringLiteral("BSim"));
    auto* nao = box.widget()->findChild<QPushButton*>(QStringLiteral("BNao"));
    ASSERT_TRUE(sim && nao);
    EXPECT_EQ(sim->geometry(), QRect(184, 116, 89, 25));
    EXPECT_EQ(nao->geometry(), QRect(304, 116, 89, 25));
    EXPECT_EQ(sim->toolTip(), QStringLiteral("Responde\n'Sim' a este\nDiálogo"));
    EXPECT_TRUE(sim->isDefault());
}

// With the shipped English file active, the question box answers in English; back in the default
// language a new box has its own texts again.
TEST_F(MessageBoxTest, TheBoxesFollowTheInterfaceLanguage)
{
    // The language manager is shared across tests. The boxes built inside the block take the texts
    // of the selected language, and are destroyed before the switch back.
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(QStringLiteral(TESSARY_LANGUAGES_DIR));
    manager.SetLanguageID(1033);
    {
        TBoxPergunta box;
        auto* sim = box.widget()->findChild<QPushButton*>(QStringLiteral("BSim"));
        ASSERT_TRUE(sim);
        EXPECT_EQ(sim->text(), QStringLiteral("&Yes"));
        EXPECT_EQ(sim->toolTip(), QStringLiteral("Answers\n'Yes' to this\nDialog"));
        EXPECT_EQ(box.symbol()->text(), QStringLiteral("Y/N"));
        TBoxInformacao info;
        EXPECT_EQ(info.widget()->findChild<QPushButton*>(QStringLiteral("BOk"))->toolTip(),
                  QStringLiteral("Closes\nDialog"));
    }
    // Index 0 goes back to the default language, so a new box again shows "&Sim" and "S/N".
    manager.SetLanguageIndex(0);
    TBoxPergunta box;
    EXPECT_EQ(box.widget()->findChild<QPushButton*>(QStringLiteral("BSim"))->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(box.symbol()->text(), QStringLiteral("S/N"));
    // Rescanning a directory that does not exist and selecting index 0 leaves the shared manager
    // on its default for the tests that follow.
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(QStringLiteral("/nonexistent"));
    manager.SetLanguageIndex(0);
}

} // namespace

namespace {
TEST_F(MessageBoxTest, ABoxOpensWhileAnotherOfItsKindIsShown)
{
    QString innerName;
    // The outer box is answered from inside its own modal loop. The zero-delay timer opens a
    // second error box while the first is still open.
    whenBoxShows([&](TMessageBoxForm* outer) {
        // A timer's handler reports an error while the first error box is still open.
        QTimer::singleShot(0, [&innerName, outer] {
            whenBoxShows(
                [&innerName](TMessageBoxForm* inner) {
                    innerName = inner->Name();
                    clickButton(inner, "BOk");
                },
                outer);
            ShowBoxErro(QStringLiteral("ERRO"), QStringLiteral("segundo"), false);
            // Runs only after the inner ShowBoxErro returns, so the boxes close innermost first
            // and no modal box remains afterwards.
            clickButton(outer, "BOk");
        });
    });
    ShowBoxErro(QStringLiteral("ERRO"), QStringLiteral("primeiro"), false);
    EXPECT_EQ(innerName, QStringLiteral("BoxErro_1"));
    EXPECT_EQ(openBox(), nullptr);
}
} // namespace
