/*
 * Builds the field-picker window in code. FormShow lists the column definitions of DataSource1's
 * dataset. A double click stores the chosen name in CampoEscolhido and closes the window. When the
 * caller shows Panel1, the double click is refused until an aggregate function is chosen in
 * CmbFuncao.
 */
#include "data/frmcampos.h"

#include "platform/base/stringlist.h"
#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/base/abort.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/fielddefs.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

TFrmCampo::TFrmCampo(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FrmCampo"));
    SetCaption(QStringLiteral("FrmCampo"));
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetBounds(0, 0, 240, 300);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(28);
    Panel1->SetCaption(QString());
    // Hidden by default, so the function check in LCamposDblClick is off unless the caller shows
    // the panel.
    Panel1->SetVisible(false);

    CmbFuncao = new TComboBox(this);
    CmbFuncao->SetName(QStringLiteral("CmbFuncao"));
    CmbFuncao->SetParent(Panel1);
    CmbFuncao->SetAlign(alClient);
    // Sorted, so the names appear alphabetically whatever order they are added in.
    CmbFuncao->SetSorted(true);
    for (const char* kind : {"riAverage", "riCount", "riFirst", "riFirstText", "riLast", "riLastText", "riMax", "riMin",
                             "riSimple", "riSum"})
        CmbFuncao->Items()->Add(QString::fromLatin1(kind));
    // No function until the user picks one.
    CmbFuncao->SetItemIndex(-1);
    CmbFuncao->SetText(QString());

    LCampos = new TListBox(this);
    LCampos->SetName(QStringLiteral("LCampos"));
    LCampos->SetParent(this);
    LCampos->SetAlign(alClient);
    LCampos->SetOnDblClick(TMethod{this, QStringLiteral("LCamposDblClick")});

    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("TFrmCampo"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFrmCampo::~TFrmCampo() = default;

void TFrmCampo::FormShow(QObject*)
{
    SetFormStyle(fsStayOnTop);
    LCampos->Items()->Clear();
    TDataSet* dataSet = DataSource1->DataSet();
    if (!dataSet)
        return;
    // Opening the dataset makes its field definitions available; with no dataset set, the list
    // stays empty.
    dataSet->Open();
    TFieldDefs* defs = dataSet->FieldDefs();
    for (int i = 0; i < defs->Count(); ++i)
        LCampos->Items()->Add(defs->Items(i)->Name());
}

void TFrmCampo::LCamposDblClick(QObject*)
{
    const int index = LCampos->ItemIndex();
    // The index is -1 when nothing is selected, so a double click on blank space chooses nothing.
    if (index < 0)
        return;
    // Taken before the function check, so CampoEscolhido already holds the line even when the
    // check stops the close.
    CampoEscolhido = LCampos->Items()->Strings(index);
    if (Panel1->Visible() && CmbFuncao->Text().isEmpty()) {
        ShowMessage(languageText("TFrmCampo", "MsgEscolhaFuncao", "Escolha uma Função antes"));
        // Abort leaves through a silent exception, so the Close below is not reached and the
        // window stays open for another try.
        Abort();
    }
    Close();
}
