/*
 * Lists the meta-objects of the report classes that the tests create by name. It also registers
 * them, together with the form and data-source classes that report components sit on, so that
 * CreateComponent can build each of them from its class name.
 */
#include "reportclasses.h"

#include "platform/base/classregistry.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/report/rlband.h"
#include "platform/report/rlbarcode.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlexpressionparser.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreview.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlrichtext.h"
#include "platform/report/rlsubdetail.h"
#include "platform/report/rlsysteminfo.h"

QList<const QMetaObject*> reportClasses()
{
    // Not every entry here derives from TComponent: the design test that creates classes by name
    // skips any entry that does not inherit it.
    return {&TRLReport::staticMetaObject,
            &TRLBand::staticMetaObject,
            &TRLDetailGrid::staticMetaObject,
            &TRLGroup::staticMetaObject,
            &TRLSubDetail::staticMetaObject,
            &TRLPanel::staticMetaObject,
            &TRLLabel::staticMetaObject,
            &TRLAngleLabel::staticMetaObject,
            &TRLDBText::staticMetaObject,
            &TRLMemo::staticMetaObject,
            &TRLDBMemo::staticMetaObject,
            &TRLRichText::staticMetaObject,
            &TRLDBRichText::staticMetaObject,
            &TRLImage::staticMetaObject,
            &TRLDBImage::staticMetaObject,
            &TRLSystemInfo::staticMetaObject,
            &TRLDraw::staticMetaObject,
            &TRLDBResult::staticMetaObject,
            &TRLBarcode::staticMetaObject,
            &TRLDBBarcode::staticMetaObject,
            &TRLPreview::staticMetaObject,
            &TRLExpressionParser::staticMetaObject,
            &TRLCustomPrintFilter::staticMetaObject,
            &TRLPDFFilter::staticMetaObject,
            &TRLPDFFilterDocumentInfo::staticMetaObject,
            &TRLHTMLFilter::staticMetaObject,
            &TRLRichFilter::staticMetaObject,
            &TRLDraftFilter::staticMetaObject};
}

void registerReportTestClasses()
{
    // Registers by meta-object from the same list that the tests iterate over, so the registered
    // set and the checked set cannot differ.
    for (const QMetaObject* mo : reportClasses())
        RegisterClass(mo);
    // The form and data source are not report classes, but report forms hold them too, so they are
    // registered through the template overload.
    RegisterClass<TForm>();
    RegisterClass<TDataSource>();
}
