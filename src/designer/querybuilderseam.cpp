#include "designer/querybuilderseam.h"

#include "data/fmaqbuilder.h"
#include "designer/editorseams.h"

#include <memory>

std::function<void(TfmAQBuilder& window)> QueryBuilderShowModalProc = [](TfmAQBuilder& window) { window.ShowModal(); };

void installQueryBuilder()
{
    DesignerEditors::current().queryBuilder = [](QString& sql) {
        std::unique_ptr<TfmAQBuilder> window(new TfmAQBuilder(nullptr));
        fmAQBuilder = window.get();
        window->SqlTexto = sql;
        window->DoCreate();
        QueryBuilderShowModalProc(*window);
        sql = window->SqlTexto;
        return true;
    };
}
