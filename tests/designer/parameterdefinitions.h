#pragma once

#include "data/parametros.h"
#include "platform/base/stringlist.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"

#include <QList>
#include <QString>
#include <QStringList>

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
