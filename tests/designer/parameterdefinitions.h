#pragma once

#include "data/parametros.h"
#include "data/parametrosaceita.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/base/stringlist.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct Definition {
    const char* nome;
    const char* tipo;
};

// The definitions a report's "_Parametros" list holds: the lines of a definitions data packet,
// written through `folder`.
inline QStringList definitionLines(const QList<Definition>& definitions, const QString& folder)
{
    TClientDataSet cds;
    DefineCamposParametros(cds);
    cds.CreateDataSet();
    for (const Definition& d : definitions) {
        cds.Append();
        cds.FieldByName(QStringLiteral("Nome"))->SetAsString(QString::fromLatin1(d.nome));
        cds.FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(d.nome).toLower());
        cds.FieldByName(QStringLiteral("Tipo"))->SetAsString(QString::fromLatin1(d.tipo));
        cds.Post();
    }
    const QString path = folder + QStringLiteral("/definicoes.xml");
    cds.SaveToFile(path, Db::dfXML);
    TStringList lines;
    lines.LoadFromFile(path);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// Acts as the user in the values dialog: types each answer into the editor of its parameter, then
// confirms. Answers the dialog's modal result.
inline int answerValuesDialog(TBoxParametros& box, const QMap<QString, QString>& answers)
{
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        auto* edit = qobject_cast<TCustomEdit*>(box.editor(it.key()));
        if (!edit)
            ADD_FAILURE() << "no editor for " << it.key().toStdString();
        else
            edit->SetText(it.value());
    }
    box.BOk->Click();
    return box.ModalResult();
}
