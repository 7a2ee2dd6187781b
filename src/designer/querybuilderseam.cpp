#include "designer/querybuilderseam.h"

#include "data/fmaqbuilder.h"
#include "designer/editorseams.h"

#include <memory>

void installQueryBuilder()
{
    DesignerEditors::current().queryBuilder = [](QString& sql) {
        std::unique_ptr<TfmAQBuilder> window(new TfmAQBuilder(nullptr));
        setfmAQBuilder(window.get());
        window->setSqlTexto(sql);
        window->DoCreate();
        window->ShowModal();
        sql = window->SqlTexto();
        return true;
    };
}
