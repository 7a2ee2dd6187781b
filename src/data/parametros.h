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

// The field definitions of the values dataset: one field per record of the open `definicoes`,
// named by "Nome" and typed by "Tipo" and "Tamanho", in record order. Raises EDatabaseError for a
// definition without a name, a type word outside the list or a name given twice. Leaves
// `definicoes` on its first record.
void DefineCamposValores(TClientDataSet& definicoes, TClientDataSet& valores);

// Makes `valores` the one record of the values a program without a person is given as text (the
// agent's command line): a field per definition, each set from the text at the same position as
// the designer's own editors set it. Raises EDatabaseError when there are more or fewer texts than
// definitions, and the field's conversion error for a text its type cannot read.
void PreencheValoresParametros(TClientDataSet& definicoes, TClientDataSet& valores, const QStringList& textos);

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
