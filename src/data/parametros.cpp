/*
 * Defines the two parameter datasets and builds the second from the first. The definitions dataset
 * has a fixed five-field layout; DefineCamposValores walks its records and turns each into one
 * field of the values dataset through TipoDoParametro's type-word table. PreencheValoresParametros
 * runs that step and then fills the single values record from texts by position.
 * ParameterWorkFolder gives each run its own temporary folder for both files.
 */
#include "data/parametros.h"

#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"

#include <QDir>

void DefineCamposParametros(TClientDataSet& definitions)
{
    TFieldDefs* defs = definitions.FieldDefs();
    // Cleared first so a second call on the same dataset does not add the five fields again.
    defs->Clear();
    defs->Add(QStringLiteral("Nome"), Db::ftString, 30);
    defs->Add(QStringLiteral("Descricao"), Db::ftString, 50);
    defs->Add(QStringLiteral("Tipo"), Db::ftString, 20);
    defs->Add(QStringLiteral("Tamanho"), Db::ftSmallint);
    defs->Add(QStringLiteral("Itens"), Db::ftMemo);
}

void GravaDefinicoesVazias(const QString& path)
{
    TClientDataSet definitions;
    DefineCamposParametros(definitions);
    // Creating the dataset before saving writes a file with the field layout and no records.
    definitions.CreateDataSet();
    definitions.SaveToFile(path, Db::dfXML);
}

TipoParametro TipoDoParametro(const QString& tipo, int tamanho)
{
    // " data " and "Data" both become "DATA" and match.
    const QString word = tipo.trimmed().toUpper();
    TipoParametro result;
    if (word == QLatin1String("STRING")) {
        result.fieldType = Db::ftString;
        // Text gets 20 unless a positive size given below replaces it.
        result.size = 20;
    } else if (word == QLatin1String("INTEIRO") || word == QLatin1String("INTEGER")) {
        result.fieldType = Db::ftInteger;
    } else if (word == QLatin1String("FLOAT")) {
        result.fieldType = Db::ftFloat;
    } else if (word == QLatin1String("VALOR")) {
        result.fieldType = Db::ftWord;
    } else if (word == QLatin1String("DATA") || word == QLatin1String("DATE")) {
        result.fieldType = Db::ftDate;
    } else if (word == QLatin1String("HORA")) {
        result.fieldType = Db::ftTime;
    } else if (word == QLatin1String("DATA E HORA") || word == QLatin1String("DATE TIME")) {
        result.fieldType = Db::ftDateTime;
    }
    // Only text has a size; a size given to a number or a date would make the field definition
    // invalid.
    if (tamanho > 0 && result.fieldType == Db::ftString)
        result.size = tamanho;
    return result;
}

void DefineCamposValores(TClientDataSet& definicoes, TClientDataSet& valores)
{
    // The dataset is closed before its definitions change, then left closed for the caller to
    // create or load.
    valores.Close();
    TFieldDefs* defs = valores.FieldDefs();
    defs->Clear();
    TField* nome = definicoes.FieldByName(QStringLiteral("Nome"));
    TField* tipo = definicoes.FieldByName(QStringLiteral("Tipo"));
    TField* tamanho = definicoes.FieldByName(QStringLiteral("Tamanho"));
    for (definicoes.First(); !definicoes.Eof(); definicoes.Next()) {
        const QString name = nome->AsString().trimmed();
        // A null "Tamanho" passes 0, so a text parameter gets the default size 20.
        const TipoParametro kind = TipoDoParametro(tipo->AsString(), tamanho->IsNull() ? 0 : tamanho->AsInteger());
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Parâmetro sem nome"));
        if (kind.fieldType == Db::ftUnknown)
            throw EDatabaseError(QStringLiteral("Parâmetro %1: tipo desconhecido \"%2\"").arg(name, tipo->AsString()));
        // Checked before Add, so the error names the repeated parameter.
        if (defs->IndexOf(name) >= 0)
            throw EDatabaseError(QStringLiteral("Parâmetro %1 definido duas vezes").arg(name));
        defs->Add(name, kind.fieldType, kind.size);
    }
    definicoes.First();
}

void PreencheValoresParametros(TClientDataSet& definicoes, TClientDataSet& valores, const QStringList& textos)
{
    DefineCamposValores(definicoes, valores);
    // Counted after the fields are defined, so it equals the number of definition records.
    const int count = valores.FieldDefs()->Count();
    if (textos.size() != count)
        throw EDatabaseError(
            QStringLiteral("The report has %1 parameter(s) and %2 value(s) were given").arg(count).arg(textos.size()));
    valores.CreateDataSet();
    // One record, its fields set in definition order: textos[0] goes to the first definition's
    // field.
    valores.Append();
    for (int i = 0; i < count; ++i)
        valores.Fields()->Fields(i)->SetAsString(textos[i]);
    valores.Post();
}

// QTemporaryDir replaces the trailing XXXXXX with random characters, giving each instance its own
// folder.
ParameterWorkFolder::ParameterWorkFolder() : m_dir(QDir::tempPath() + QStringLiteral("/tessary-run-XXXXXX")) {}
