#pragma once

#include "platform/db/dbtypes.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TClientDataSet;

// Report parameters: their definitions are records of a small client dataset (name, prompt, type
// word, size and the allowed values), written to the definitions file "tessary.xml"; the values
// the user gives for them are one record of a second dataset, one field per definition, written
// to the values file "dados.xml". Both files live in a work folder of their own.

inline const QString kArquivoDefinicoes = QStringLiteral("tessary.xml");
// The one values file. Older versions wrote it under two spellings ("DADOS.xml" and "dados.xml")
// that were one file on their file system; here every writer and reader uses this name.
inline const QString kArquivoValores = QStringLiteral("dados.xml");

// The definition fields, in their order: "Nome" (string 30), "Descricao" (string 50), "Tipo"
// (string 20), "Tamanho" (smallint) and "Itens" (memo).
void DefineCamposParametros(TClientDataSet& definitions);
// Writes an empty definitions dataset (the five fields, no record) to `path` as XML.
void GravaDefinicoesVazias(const QString& path);

// The field a type word gives to the values dataset (upper-cased and matched without regard to
// case); ftUnknown for a word outside the list. `size` is the field size: the definition's
// "Tamanho" when above 0, else 20 for text and 0 for the rest.
struct TipoParametro {
    Db::TFieldType fieldType = Db::ftUnknown;
    int size = 0;
};
TipoParametro TipoDoParametro(const QString& tipo, int tamanho);

// A private folder for the parameter files of one run or one edit: made empty on creation and
// removed with everything in it when destroyed, so no run ever reads a values file an earlier
// run left behind, and none is left after it.
class ParameterWorkFolder
{
public:
    ParameterWorkFolder();
    bool isValid() const { return m_dir.isValid(); }
    // The folder, ending in '/'.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString definitions() const { return path() + kArquivoDefinicoes; }
    QString values() const { return path() + kArquivoValores; }
    // Why the folder could not be made (when !isValid()).
    QString errorString() const { return m_dir.errorString(); }

private:
    QTemporaryDir m_dir;
};
