/*
 * Finds a report's parameter list box, opens a definitions dataset on its lines, lists the
 * parameter names in order and writes the lines to a file.
 */
#include "document/reportparameters.h"

#include "data/parametros.h"
#include "platform/base/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"

TListBox* ListaParametros(TComponent* root)
{
    return qobject_cast<TListBox*>(root ? root->FindComponent(kListaParametros) : nullptr);
}

void loadParameterDefinitions(const TListBox& list, TClientDataSet& definitions)
{
    if (list.Items()->Count() > 0) {
        definitions.LoadFromData(list.Items()->Text().toUtf8(), kListaParametros);
        return;
    }
    // With no lines, an empty dataset with the definition fields supplies the packet, so the
    // definitions open with their fields and no record.
    TClientDataSet empty;
    DefineCamposParametros(empty);
    empty.CreateDataSet();
    definitions.LoadFromData(empty.XMLData().toUtf8(), kListaParametros);
}

QStringList parameterNames(TClientDataSet& definitions)
{
    QStringList names;
    TField* nome = definitions.FieldByName(QStringLiteral("Nome"));
    for (definitions.First(); !definitions.Eof(); definitions.Next())
        names << nome->AsString();
    // Back on the first record, as callers expect; with no record the loop never runs and the list
    // stays empty.
    definitions.First();
    return names;
}

void writeParameterDefinitions(const TListBox& list, const QString& path)
{
    if (list.Items()->Count() == 0)
        GravaDefinicoesVazias(path);
    else
        list.Items()->SaveToFile(path);
}
