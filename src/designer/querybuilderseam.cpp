/*
 * Sets the designer's query-builder callback, which opens a new TfmAQBuilder modally on the given
 * SQL, writes the window's SQL back through the reference and always returns true.
 */
#include "designer/querybuilderseam.h"

#include "data/fmaqbuilder.h"
#include "data/frmexport.h"
#include "designer/editorseams.h"

#include <memory>

void installQueryBuilder(TfrmExport* exportWindow)
{
    // The QPointer holds null once the export window is destroyed, instead of a dangling pointer.
    DesignerEditors::current().queryBuilder = [exportWindow = QPointer<TfrmExport>(exportWindow)](QString& sql) {
        std::unique_ptr<TfmAQBuilder> window(new TfmAQBuilder(nullptr));
        window->setExportWindow(exportWindow);
        window->setSqlTexto(sql);
        window->DoCreate();
        window->ShowModal();
        sql = window->SqlTexto();
        return true;
    };
}
