/*
 * Shows a prepared report file in the preview window, titled with the file name and the product
 * title, lending a data module for the call when none exists yet.
 */
#include "designer/reportviewer.h"

#include "data/formdados.h"
#include "designer/product.h"
#include "platform/controls/showexception.h"
#include "platform/reportengine/previewwindow.h"

#include <QFileInfo>

#include <memory>

namespace ReportViewer {

QString caption(const QString& file)
{
    return QFileInfo(file).fileName() + QStringLiteral(" - ") + Product::title();
}

int show(const QString& file)
{
    // The filters the designer's preview exports through, and its send action; no connection.
    const bool ownDataModule = !FormDados();
    std::unique_ptr<TFormDados> dataModule;
    if (ownDataModule) {
        dataModule = std::make_unique<TFormDados>(nullptr);
        setFormDados(dataModule.get());
    }
    try {
        previewFromFile(file, caption(file));
    } catch (...) {
        HandleException(std::current_exception());
        return 1;
    }
    return 0;
}

} // namespace ReportViewer
