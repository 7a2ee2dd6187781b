/*
 * Supplies the designer's default editor calls. Each editor that has no window yet shows a message
 * naming itself. The input box uses the desktop's dialog, and the script source and search-field
 * settings go to their own windows. `current()` holds one shared set of these calls, which windows
 * and tests replace one by one.
 */
#include "designer/editorseams.h"

#include "components/boxinformacao.h"
#include "designer/formidioma1.h"
#include "designer/frmsource.h"
#include "platform/translations/languagemanager.h"

#include <QInputDialog>

namespace {
// Shows the information box "<editor> não está disponível nesta versão." in the current language,
// with `editor` put in place of %1.
void notAvailable(const char* editor)
{
    MsgInformacao(QStringLiteral("!!!"),
                  languageText("FormProjeto", "MsgNaoDisponivel", "%1 não está disponível nesta versão.")
                      .arg(QString::fromUtf8(editor)),
                  false);
}
}

// Builds a fresh set of calls each time; only `current()` keeps one.
DesignerEditors DesignerEditors::defaults()
{
    DesignerEditors e;
    e.queryBuilder = [](QString&) {
        notAvailable("O construtor de consultas (Sql-Wizard)");
        return false;
    };
    e.chartEditor = [](TComponent*) {
        notAvailable("O editor de gráficos");
        return false;
    };
    e.fieldPicker = [](const FieldRequest&, QString&, QString&) {
        notAvailable("A escolha de campos");
        return false;
    };
    e.fieldsEditor = [](TComponent*) { notAvailable("O editor de campos"); };
    e.stringsEditor = [](QString&) {
        notAvailable("O editor de textos");
        return false;
    };
    // Starts the box with `value` and writes the answer back only on Ok, so a cancelled box leaves
    // `value` as it was.
    e.inputText = [](const QString& caption, const QString& prompt, QString& value) {
        bool ok = false;
        const QString answer = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = answer;
        return ok;
    };
    e.pictureEditor = [](TComponent*) { notAvailable("O editor de figuras"); };
    // Wrapped in a lambda so that the default does not depend on the exact signature of
    // openScriptSource.
    e.scriptSource = [](TComponent* form, const QStringList& lines, const QString& find, bool modal) {
        openScriptSource(form, lines, find, modal);
    };
    e.searchFieldSettings = ShowSearchFieldSettings;
    e.parameterEditor = [](TComponent*) { notAvailable("O editor de parâmetros"); };
    return e;
}

DesignerEditors& DesignerEditors::current()
{
    // A function-local static is built once, on first use, from the defaults; every later call
    // returns that same object, so replacements stay in place.
    static DesignerEditors editors = defaults();
    return editors;
}
