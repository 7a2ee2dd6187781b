/*
 * Builds a find dialog, or with `replace` a find-and-replace dialog, over a TSourceMemo and sends
 * each button's work to the memo's search calls. Each call reads the find text and the two option
 * boxes as they are at the moment of the click. The memo is held through a QPointer, so once it is
 * destroyed every action answers false or 0 and shows nothing.
 */
#include "designer/sourcefinddialog.h"

#include "designer/sourcememo.h"
#include "platform/controls/showexception.h"
#include "platform/translations/languagemanager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The dialog belongs to the script source window: its texts are lines of that window's section.
QString text(const char* name, const char* portuguese)
{
    return languageText("frmSource", name, portuguese);
}
} // namespace

QString SourceFindDialog::notFoundText()
{
    return text("MsgNaoEncontrado", "Texto Não Encontrado");
}

SourceFindDialog::SourceFindDialog(TSourceMemo* memo, bool replace, QWidget* parent)
    : QDialog(parent), m_memo(memo), m_replace(replace)
{
    setWindowTitle(replace ? text("TituloSubstituir", "Substituir") : text("TituloProcurar", "Procurar"));
    auto* fields = new QFormLayout;
    m_find = new QLineEdit(this);
    fields->addRow(text("RotuloLocalizar", "&Localizar:"), m_find);
    if (replace) {
        // Stays null in a find-only dialog; replaceNext and replaceAll test it and then do
        // nothing.
        m_replacement = new QLineEdit(this);
        fields->addRow(text("RotuloSubstituirPor", "&Substituir por:"), m_replacement);
    }
    m_case = new QCheckBox(text("OpcaoMaiusculas", "&Maiúsculas/minúsculas"), this);
    m_word = new QCheckBox(text("OpcaoPalavraInteira", "&Palavra inteira"), this);
    fields->addRow(m_case);
    fields->addRow(m_word);

    auto* buttons = new QVBoxLayout;
    auto* next = new QPushButton(text("BotaoProximo", "Localizar &próximo"), this);
    // As the default button, Return in either field runs findNext.
    next->setDefault(true);
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    if (replace) {
        auto* one = new QPushButton(text("BotaoSubstituir", "&Substituir"), this);
        auto* all = new QPushButton(text("BotaoSubstituirTudo", "Substituir &tudo"), this);
        buttons->addWidget(one);
        buttons->addWidget(all);
        connect(one, &QPushButton::clicked, this, [this] { replaceNext(); });
        connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    }
    auto* close = new QPushButton(text("BotaoFechar", "Fechar"), this);
    buttons->addWidget(close);
    buttons->addStretch();
    // Hiding rather than closing keeps the dialog, with its texts and options, for the next use.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);

    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the fields the spare width while the button column keeps its size.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

void SourceFindDialog::notFound()
{
    ShowMessage(notFoundText());
}

bool SourceFindDialog::findNext()
{
    // The QPointer is null once the memo is gone; the search then ends quietly, with no message.
    if (!m_memo)
        return false;
    const bool found = m_memo->findText(m_find->text(), m_case->isChecked(), m_word->isChecked());
    if (!found)
        notFound();
    return found;
}

bool SourceFindDialog::replaceNext()
{
    if (!m_memo || !m_replacement)
        return false;
    // replaceText replaces the selection only when it matches, then looks for the next occurrence.
    // When the last occurrence is replaced, that search finds nothing, so the message appears even
    // though one replacement was made.
    const bool found =
        m_memo->replaceText(m_find->text(), m_replacement->text(), m_case->isChecked(), m_word->isChecked());
    if (!found)
        notFound();
    return found;
}

int SourceFindDialog::replaceAll()
{
    if (!m_memo || !m_replacement)
        return 0;
    const int count =
        m_memo->replaceAll(m_find->text(), m_replacement->text(), m_case->isChecked(), m_word->isChecked());
    // Zero also covers an empty find text, since the memo's replaceAll answers 0 for it at once.
    if (count == 0)
        notFound();
    return count;
}
