/*
 * Prepares, opens, closes and restores the tables and queries that a form or report component owns
 * around a report run. GuardaFiltros records each dataset's name and filter in the fixed table,
 * with an overflow list after it. PreparaArquivo gives tables of user databases a default index
 * and strips quoted ":NAME" pieces from query SQL, keeping the old text. AbreArquivo pastes master
 * field values into detail filters before opening, and RestauraFiltros puts back the recorded
 * filters and, for closed queries, the kept SQL. TipoBanco is set by the run entry points and read
 * by preparation; dataset errors are caught and shown in the error box instead of being thrown.
 */
#include "data/datasethelpers.h"

#include "data/formdados.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/form.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/report/rlreport.h"
#include "platform/translations/languagemanager.h"

#include <QCursor>
#include <QPointer>
#include <QGuiApplication>

#include <algorithm>
#include <exception>

// The filter memory that GuardaFiltros fills from slot 0 and findEntry reads; the first slot with
// an empty name ends the used part.
std::array<TPropriedadesArquivo, filterTableSize> PropriedadesArquivos;
// Starts as the Paradox kind, so preparation does nothing until ExecutaQueriesMarcadas or
// AbreArquivos store another kind.
QString TipoBanco = QStringLiteral("fbdParadox");

namespace {
// The data module's texts: the dataset helpers' messages belong to it.
QString moduleText(const char* name, const char* portuguese)
{
    // Every message of this file is looked up under the "FormDados" context, with its Portuguese
    // text passed along.
    return languageText("FormDados", name, portuguese);
}
} // namespace

namespace {

// PreparaArquivo and IndicePadrao compare TipoBanco with this; a run of this kind skips all
// preparation.
const QString paradox = QStringLiteral("fbdParadox");
const QString crlf = QStringLiteral("\r\n");
// Index names are cut to the identifier length of the oldest servers the reports were written for.
constexpr int maxIndexNameLength = 31;

// Entries past the table's 51.
QList<TPropriedadesArquivo> overflowEntries;

// The text is wrapped as it is; a double quote inside is not doubled.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A component model error gives its own message; any other exception's what() is read as local
// 8-bit text.
QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const EComponentModelError*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

// The error box (MsgErroProc), which the components layer draws.
void showError(const QString& caption, const QString& message)
{
    // With no error box installed the message goes nowhere and nothing is raised.
    if (const auto& box = userServices().errorBox)
        box(caption, message, true);
}

// The connection's database name; a dataset without a connection reads as an empty one.
template <class DataSetClass> QString databaseOf(const DataSetClass* dataSet)
{
    const TZConnection* connection = dataSet->Connection();
    return connection ? connection->Database() : QString();
}

// Only the three connection-backed kinds have a database; client datasets, stored procedures and
// any other kind read as empty, which makes PreparaArquivo skip them.
QString databaseOfAny(const TDataSet* dataSet)
{
    if (const auto* t = qobject_cast<const TZTable*>(dataSet))
        return databaseOf(t);
    if (const auto* q = qobject_cast<const TZQuery*>(dataSet))
        return databaseOf(q);
    if (const auto* r = qobject_cast<const TZReadOnlyQuery*>(dataSet))
        return databaseOf(r);
    return QString();
}

// The components the walking routines visit: those a form or a report component owns, in order.
QList<TComponent*> walked(TComponent* container)
{
    // A null container, or one that is neither a form nor a report component, gives an empty list,
    // so the walking routines do nothing.
    if (!container)
        return {};
    if (!qobject_cast<TForm*>(container) && !qobject_cast<TRLReport*>(container))
        return {};
    return container->components();
}

// The kinds whose filters are recorded and restored and which preparation changes.
bool isTableOrQuery(const TComponent* c)
{
    return qobject_cast<const TZTable*>(c) || qobject_cast<const TZQuery*>(c);
}

// The kinds that AbreArquivos and FechaArquivos act on; read-only queries, client datasets and
// stored procedures are opened and closed, but their filters are never recorded.
bool isOpenCloseClass(const TComponent* c)
{
    return qobject_cast<const TZTable*>(c) || qobject_cast<const TZQuery*>(c) || qobject_cast<const TZReadOnlyQuery*>(c)
           || qobject_cast<const TClientDataSet*>(c) || qobject_cast<const TZStoredProc*>(c);
}

// Sets the screen cursor for the rest of a scope and puts the previous one back at its end.
class CursorScope
{
public:
    CursorScope() = default;
    ~CursorScope() { reset(); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

    // The first call pushes an override cursor and later calls replace it, so one reset pops
    // exactly the one level this scope added.
    void set(Qt::CursorShape shape)
    {
        // Without a GUI application nothing is pushed and m_pushed stays false, so reset pops
        // nothing either.
        if (!qGuiApp)
            return;
        if (m_pushed)
            QGuiApplication::changeOverrideCursor(QCursor(shape));
        else
            QGuiApplication::setOverrideCursor(QCursor(shape));
        m_pushed = true;
    }
    void reset()
    {
        if (m_pushed && qGuiApp)
            QGuiApplication::restoreOverrideCursor();
        m_pushed = false;
    }

private:
    bool m_pushed = false;
};

// Overflow entries are searched only once all 51 slots are used, since GuardaFiltros adds to the
// list only then; with duplicate names the first entry wins.
const TPropriedadesArquivo* findEntry(const QString& name)
{
    for (const TPropriedadesArquivo& entry : PropriedadesArquivos) {
        if (entry.NomeComponente.isEmpty())
            return nullptr; // the end of the used part; overflow only exists after a full table
        if (entry.NomeComponente == name)
            return &entry;
    }
    for (const TPropriedadesArquivo& entry : overflowEntries) {
        if (entry.NomeComponente == name)
            return &entry;
    }
    return nullptr;
}

// Puts a recorded filter back. A dataset still open (one with unsaved changes is not closed after a
// run) refuses a text it cannot apply, such as one with its ":NAME" markers; the text must come back
// all the same, or the values a run pasted in would be saved with the report. The dataset then stays
// open unfiltered until it is opened again.
void restoreFilter(TDataSet* dataSet, const QString& text)
{
    // The direct assignment is tried first; only when the dataset refuses it is filtering switched
    // off around a second assignment.
    try {
        dataSet->SetFilter(text);
        return;
    } catch (const std::exception&) {
    }
    try {
        dataSet->SetFiltered(false);
        dataSet->SetFilter(text);
        // If switching filtering back on raises, the catch below leaves it off with the text
        // already in place.
        dataSet->SetFiltered(true);
    } catch (const std::exception&) {
        // Filtered stays off; the text is back, which is what the report keeps.
    }
}

} // namespace

void GuardaFiltros(TComponent* Container)
{
    if (!Container)
        return;
    // Every slot is cleared before recording, so an entry from an earlier run cannot be restored
    // onto a dataset of this one.
    for (TPropriedadesArquivo& entry : PropriedadesArquivos)
        entry = {QString(), QString(), FormDados() ? FormDados()->VConnection() : nullptr};
    overflowEntries.clear();
    int n = 0;
    for (TComponent* c : walked(Container)) {
        if (!isTableOrQuery(c))
            continue;
        auto* dataSet = static_cast<TDataSet*>(c);
        // A dataset with neither a filter nor a database is skipped; one with a database and no
        // filter is still recorded, so restoring clears any filter the run set on it.
        if (dataSet->Filter().isEmpty() && databaseOfAny(dataSet).isEmpty())
            continue;
        TPropriedadesArquivo entry{dataSet->Name(), dataSet->Filter(),
                                   FormDados() ? FormDados()->VConnection() : nullptr};
        // The first 51 recorded datasets fill the array in order; n keeps counting, so every later
        // one goes to the overflow list.
        if (n < filterTableSize)
            PropriedadesArquivos[n] = entry;
        else
            overflowEntries.append(entry);
        ++n;
    }
}

// Prepares every dataset, then executes each query tagged -1 in component order; the first failure
// stops the walk and returns false, while queries already executed stay executed.
bool ExecutaQueriesMarcadas(TComponent* Container, const QString& Kind)
{
    if (!Container)
        return false;
    TipoBanco = Kind;
    PreparaArquivos(Container);
    for (TComponent* c : walked(Container)) {
        auto* query = qobject_cast<TZQuery*>(c);
        // ExecutaQuery also returns false for SQL holding neither "INSERT" nor "DELETE", so such a
        // marked query ends the walk as well.
        if (query && query->Tag() == -1 && !ExecutaQuery(query))
            return false;
    }
    return true;
}

// Always true for a container: opening failures are only shown, by AbreArquivoDados.
bool AbreArquivos(TComponent* Container, const QString& Kind)
{
    if (!Container)
        return false;
    TipoBanco = Kind;
    PreparaArquivos(Container);
    for (TComponent* c : walked(Container)) {
        if (isOpenCloseClass(c) && c->Tag() == 0)
            AbreArquivo(static_cast<TDataSet*>(c));
    }
    return true;
}

void FechaArquivos(TComponent* Container)
{
    for (TComponent* c : walked(Container)) {
        if (isOpenCloseClass(c) && c->Tag() == 0)
            FechaArquivo(static_cast<TDataSet*>(c));
    }
}

namespace {
// The text of each query as it was before the run's preparation changed it, put back when the
// run's filters are restored, so a save never writes what the run made of it.
QList<std::pair<QPointer<TZQuery>, QString>>& sqlBeforeRun()
{
    // Built on first use; QPointer lets the entry of a destroyed query turn null instead of
    // dangling, and RestauraFiltros removes such entries.
    static QList<std::pair<QPointer<TZQuery>, QString>> list;
    return list;
}

// A letter or underscore, then letters, digits or underscores: "A1_x" passes, "1A" and an empty
// name do not.
bool isParameterName(QStringView name)
{
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == QLatin1Char('_')))
        return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}
} // namespace

void RestauraFiltros(TComponent* Container)
{
    for (TComponent* c : walked(Container)) {
        if (!isTableOrQuery(c))
            continue;
        auto* dataSet = static_cast<TDataSet*>(c);
        // A dataset without an entry keeps the filter it has now.
        if (const TPropriedadesArquivo* entry = findEntry(dataSet->Name()))
            restoreFilter(dataSet, entry->TextoFiltro);
        // The SQL the run prepared goes back to what the report holds, once the query is closed.
        auto& kept = sqlBeforeRun();
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // The SQL goes back only once the query is closed; an open one keeps the prepared
            // text, and its entry stays for a later call.
            if (kept.at(i).first.data() != dataSet || dataSet->Active())
                continue;
            kept.at(i).first->SQL()->SetText(kept.at(i).second);
            // PreparaArquivo keeps at most one entry per query, so the search stops at the first
            // match.
            kept.removeAt(i);
            break;
        }
    }
    // Entries of queries destroyed since preparation are dropped here, including those of
    // containers never walked.
    sqlBeforeRun().removeIf([](const auto& e) { return e.first.isNull(); });
}

// A substring test on the upper-cased name: "c:/dados/padrao2.fdb" contains "PADRAO" and reads as
// a system database; an empty name matches none and gives true.
bool BaseDoUsuario(const QString& DatabaseName)
{
    static const char* const systemNames[] = {"TEMPORARIO", "PADRAO", "FORMAS", "USUARIO", "MSACCESS", "PROGRAMAS"};
    const QString upper = DatabaseName.toUpper();
    for (const char* name : systemNames) {
        if (upper.contains(QLatin1String(name)))
            return false;
    }
    return true;
}

// Walks Container->components() directly rather than through walked, so any kind of container has
// its tables and queries prepared.
void PreparaArquivos(TComponent* Container)
{
    if (!Container)
        return;
    for (TComponent* c : Container->components()) {
        if (isTableOrQuery(c))
            PreparaArquivo(static_cast<TDataSet*>(c));
    }
}

void PreparaArquivo(TDataSet* DataSet)
{
    try {
        // Open datasets and Paradox runs are left as they are; every exception below is swallowed
        // by the catch at the end.
        if (!DataSet || DataSet->Active() || TipoBanco == paradox)
            return;
        const QString database = databaseOfAny(DataSet);
        // Only datasets connected to a user database are prepared.
        if (database.isEmpty() || !BaseDoUsuario(database))
            return;
        if (auto* table = qobject_cast<TZTable*>(DataSet))
            IndicePadrao(table);
        else if (auto* query = qobject_cast<TZQuery*>(DataSet)) {
            // Taken before RetiraParametrosSQL changes the text, so the kept copy is the report's
            // own SQL.
            const QString before = query->SQL()->Text();
            if (RetiraParametrosSQL(query)) {
                auto& kept = sqlBeforeRun();
                // Only the first text kept for a query counts, so preparing it again in the same
                // run cannot replace the report's SQL with already prepared text.
                const bool known =
                    std::any_of(kept.begin(), kept.end(), [&](const auto& e) { return e.first == query; });
                if (!known)
                    kept.append({QPointer<TZQuery>(query), before});
            }
        }
    } catch (...) {
        // Preparation is a convenience; a dataset it cannot prepare is opened as it is.
    }
}

bool IndicePadrao(TZTable* Table)
{
    try {
        if (!Table || TipoBanco == paradox)
            return true;
        // A table "CLIENTES" without index fields gets "IS_CLIENTES"; a 40-character name gives
        // "IS_" plus its first 28 characters. Tables named "T_..." and those with index fields
        // keep theirs.
        if (Table->IndexFieldNames().isEmpty() && !Table->TableName().startsWith(QLatin1String("T_")))
            Table->SetIndexFieldNames(QString(QStringLiteral("IS_") + Table->TableName()).left(maxIndexNameLength));
        return true;
    } catch (...) {
        return false;
    }
}

bool RetiraParametrosSQL(TZQuery* Query)
{
    if (!Query)
        return false;
    // Reads the whole text as SQL: string literals, comments, "::" casts and ":=" are never
    // touched; only a double-quoted ":NAME" (a parameter written as a quoted name) is removed,
    // the first of each line.
    const QString text = Query->SQL()->Text();
    QString out;
    // lineStart is the index where the current line begins; lineDone is the lineStart of the last
    // line that lost a piece, -1 while none has.
    qsizetype i = 0, lineStart = 0, lineDone = -1;
    const qsizetype n = text.size();
    bool changed = false;
    while (i < n) {
        const QChar c = text.at(i);
        // A newline outside any literal or comment starts a new line, so that line may lose a
        // piece of its own.
        if (c == QLatin1Char('\n')) {
            lineStart = i + 1;
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Moves past doubled quotes two at a time and stops at a quote that is not followed by
            // another one.
            while (end < n && !(text.at(end) == c && !(end + 1 < n && text.at(end + 1) == c)))
                end += text.at(end) == c ? 2 : 1;
            // end lands after the closing quote, or on n for a literal left open.
            end = qMin(end + 1, n);
            const QStringView inner = QStringView(text).mid(i + 1, end - i - 2);
            // A lone quote at the very end of the text is not a closed literal.
            const bool closed = end - i >= 2 && text.at(end - 1) == c;
            // For the line WHERE A = ":COD" AND B = ":X" only ":COD" (with its quotes) is removed;
            // the second piece stays because lineDone already equals lineStart.
            if (c == QLatin1Char('"') && closed && inner.startsWith(QLatin1Char(':')) && isParameterName(inner.mid(1))
                && lineDone != lineStart) {
                lineDone = lineStart;
                changed = true;
                i = end;
                continue;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        }
        // A literal or comment that spans lines moves the line on with it.
        const QStringView piece = QStringView(text).mid(i, end - i);
        // When a copied piece holds newlines, the line restarts after the last one, as a newline
        // outside it would.
        const qsizetype lastBreak = piece.lastIndexOf(QLatin1Char('\n'));
        if (lastBreak >= 0)
            lineStart = i + lastBreak + 1;
        out += piece;
        i = end;
    }
    // The query's text is replaced only when something was removed.
    if (changed)
        Query->SQL()->SetText(out);
    return changed;
}

namespace {
// Where the quoted literal ('...' or "...", the quote doubled inside) that starts at `at` ends:
// the index after its closing quote, or the end of the text.
qsizetype skipLiteral(const QString& text, qsizetype at)
{
    // For 'it''s' x read from index 0, the doubled quote at 3 and 4 is skipped and the result is
    // 7, just past the closing quote.
    const QChar quote = text.at(at);
    qsizetype i = at + 1;
    while (i < text.size()) {
        if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The first `marker` (":NAME") outside quoted literals, so a value pasted before, or a literal of
// the filter, holding the same text is never taken for it; -1 when there is none.
qsizetype findMarker(const QString& filter, const QString& marker)
{
    // Literals are skipped whole, so a marker inside a pasted value or a quoted literal of the
    // filter is never found.
    for (qsizetype i = 0; i < filter.size();) {
        if (isQuote(filter.at(i))) {
            i = skipLiteral(filter, i);
            continue;
        }
        if (filter.at(i) == QLatin1Char(':') && QStringView(filter).mid(i).startsWith(marker))
            return i;
        ++i;
    }
    return -1;
}
} // namespace

int ParametrosDoFiltro(const QString& Filter, QStringList& Names, int Last)
{
    // Names always ends up with Last + 1 slots; the slots past the result stay empty.
    Names = QStringList(Last + 1, QString());
    int stored = -1;
    // The loop stops before the last character, so a ':' at the very end of the filter gives no
    // name.
    for (qsizetype i = 0; i + 1 < Filter.size(); ++i) {
        if (isQuote(Filter.at(i))) {
            // One less than the index after the literal, since the loop's ++i moves past it.
            i = skipLiteral(Filter, i) - 1;
            continue;
        }
        if (Filter.at(i) != QLatin1Char(':'))
            continue;
        const qsizetype blank = Filter.indexOf(QLatin1Char(' '), i + 1);
        // For "CODIGO = :COD AND X = :Y" the names are "COD" and "Y": each runs from after ':' to
        // the next blank, and trimming drops that blank.
        const QString name = (blank < 0 ? Filter.mid(i + 1) : Filter.mid(i + 1, blank - i)).trimmed();
        if (stored < Last)
            Names[++stored] = name;
    }
    return stored;
}

QString filterLiteral(const TField* field)
{
    // Quoted types are tested before null, so a null text or date field becomes '' rather than
    // NULL.
    if (Db::isQuotedType(field->DataType())) {
        QString text = field->AsString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
    if (field->IsNull())
        return QStringLiteral("NULL");
    switch (field->DataType()) {
    case Db::ftFloat:
    case Db::ftCurrency:
    case Db::ftBCD:
    case Db::ftFMTBcd:
    case Db::ftExtended:
    case Db::ftSingle:
        // The filter reads numbers with a decimal point whatever the display separator is.
        return QString::number(field->Value().toDouble(), 'g', 15);
    default:
        return field->AsString();
    }
}

bool AplicaFiltroMestre(TDataSet* DataSet)
{
    if (!DataSet)
        return true;
    TDataSet* master = nullptr;
    if (auto* table = qobject_cast<TZTable*>(DataSet)) {
        // Only a filtered table with a master source, or a filtered query with a data source,
        // takes master values; anything else passes untouched with true.
        if (table->Filtered() && table->MasterSource())
            master = table->MasterSource()->DataSet();
        else
            return true;
    } else if (auto* query = qobject_cast<TZQuery*>(DataSet)) {
        if (query->Filtered() && query->DataSource())
            master = query->DataSource()->DataSet();
        else
            return true;
    } else {
        return true;
    }
    try {
        QStringList names;
        const int last = ParametrosDoFiltro(DataSet->Filter(), names);
        // A filter without any ":NAME" marker is left as it is.
        if (last < 0)
            return true;
        if (!AbreArquivoDados(master)) {
            // When the master cannot be opened, the filter is assigned again unchanged and the
            // result is still true, so its markers stay in place.
            DataSet->SetFilter(DataSet->Filter());
            return true;
        }
        QString filter = DataSet->Filter();
        // Each name replaces the first marker outside literals; every pasted value is thereby
        // passed over by later searches.
        for (int i = 0; i <= last; ++i) {
            const TField* field = master->FieldByName(names.at(i));
            const QString marker = QLatin1Char(':') + names.at(i);
            const qsizetype at = findMarker(filter, marker);
            // A marker that cannot be found ends with false before any assignment, so the dataset
            // keeps its old filter.
            if (at < 0)
                return false;
            filter.replace(at, marker.size(), filterLiteral(field));
        }
        DataSet->SetFilter(filter);
        return true;
    } catch (const std::exception& e) {
        showError(moduleText("TituloErro", "ERRO"),
                  moduleText("MsgErroFiltro", "Ocorreu o Seguinte Erro na Configuração do Filtro, para o Objeto ")
                      + quoted(DataSet->Name()) + QStringLiteral(" !") + crlf + quoted(messageOf(e)));
        return false;
    }
}

bool AbreArquivoDados(TDataSet* DataSet)
{
    auto* table = qobject_cast<TZTable*>(DataSet);
    auto* readOnly = qobject_cast<TZReadOnlyQuery*>(DataSet);
    auto* query = qobject_cast<TZQuery*>(DataSet);
    // Kinds other than tables and queries count as opened without being touched.
    if (!table && !readOnly && !query)
        return true;
    try {
        // Preparation comes right before opening, so a dataset opened on its own gets its index
        // and SQL changes as well.
        PreparaArquivo(DataSet);
        DataSet->Open();
        // The result is whether the dataset is active after Open returns.
        return DataSet->Active();
    } catch (const std::exception& e) {
        const QString database = databaseOfAny(DataSet);
        const QString error = QStringLiteral("Error ") + quoted(messageOf(e));
        if (table) {
            const QString tableName = table->TableName();
            QString text;
            if (!database.isEmpty())
                text += moduleText("Base", "Base ") + database;
            if (!tableName.isEmpty())
                text += (database.isEmpty() ? QString() : QStringLiteral(", ")) + tableName;
            if (!text.isEmpty())
                text += QLatin1Char('.') + crlf;
            // The error detail is shown only for tables whose name begins with "T_" in any case;
            // for others only the database and table name appear.
            if (tableName.startsWith(QLatin1String("T_"), Qt::CaseInsensitive))
                text += error;
            showError(moduleText("TituloErro", "ERRO"), text);
        } else if (readOnly && !query) {
            // A read-only query without a database shows only its name, without the error detail.
            showError(QStringLiteral("ERROR"), QStringLiteral("Obj.: ") + quoted(DataSet->Name()) + crlf
                                                   + (database.isEmpty() ? QString() : error));
        } else {
            showError(moduleText("TituloErro", "ERRO"),
                      QStringLiteral("Obj.:  ") + quoted(DataSet->Name()) + crlf + error);
        }
        return false;
    }
}

void AbreArquivo(TDataSet* DataSet)
{
    if (!DataSet || DataSet->Active())
        return;
    // Restores the previous cursor when this function returns, whichever branch ran.
    CursorScope cursor;
    if (qobject_cast<TZTable*>(DataSet)) {
        cursor.set(Qt::WaitCursor);
        // The master values go into the filter before opening, so the dataset opens already
        // filtered on them.
        AplicaFiltroMestre(DataSet);
        AbreArquivoDados(DataSet);
    } else if (qobject_cast<TZQuery*>(DataSet) || qobject_cast<TZReadOnlyQuery*>(DataSet)) {
        cursor.set(Qt::BusyCursor);
        AplicaFiltroMestre(DataSet);
        AbreArquivoDados(DataSet);
    } else if (auto* client = qobject_cast<TClientDataSet*>(DataSet)) {
        cursor.set(Qt::BusyCursor);
        // A client dataset without a file name is not opened.
        if (!client->FileName().isEmpty()) {
            try {
                client->Open();
            } catch (const std::exception& e) {
                // A client dataset has no error box of its own; report it like a query.
                showError(moduleText("TituloErro", "ERRO"), QStringLiteral("Obj.:  ") + quoted(client->Name()) + crlf
                                                                + QStringLiteral("Error ") + quoted(messageOf(e)));
            }
        }
    }
}

bool ExecutaQuery(TDataSet* Query)
{
    auto* query = qobject_cast<TZQuery*>(Query);
    if (!query)
        return false;
    const QString sql = query->SQL()->Text();
    // A case-sensitive substring test on the whole text: lower-case "insert" is not found, and
    // nothing is executed then.
    if (!sql.contains(QLatin1String("INSERT")) && !sql.contains(QLatin1String("DELETE")))
        return false;
    try {
        query->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        const QString database = databaseOf(query);
        QString text = moduleText("MsgNaExecucao", "Na Execução do Query ") + quoted(query->Name()) + crlf;
        if (!database.isEmpty())
            text += moduleText("Base", "Base ") + database + QLatin1Char('.') + crlf;
        text += moduleText("MsgSqlOuDisco", "Ou Comando de SQL Errado ou Disco Cheio!") + crlf
                + moduleText("MsgErroFoi", "O Erro ocorrido foi o seguinte:") + crlf + quoted(messageOf(e));
        showError(moduleText("TituloErro", "ERRO"), text);
        return false;
    }
}

void FechaArquivo(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    auto* table = qobject_cast<TZTable*>(DataSet);
    auto* readOnly = qobject_cast<TZReadOnlyQuery*>(DataSet);
    auto* query = qobject_cast<TZQuery*>(DataSet);
    auto* client = qobject_cast<TClientDataSet*>(DataSet);
    // A table or query with pending updates is neither closed nor cancelled, and the cursor is not
    // reset.
    if ((table || query) && DataSet->UpdatesPending())
        return;
    try {
        if (table) {
            if (table->Active()) {
                // Cancel drops an edit or insert that was not posted before the table closes.
                table->Cancel();
                table->Close();
            }
        } else if (query || readOnly) {
            if (DataSet->Active())
                DataSet->Close();
        } else if (client) {
            if (client->Active()) {
                // This busy cursor is popped by the loop at the end of the function.
                if (qGuiApp)
                    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
                // A client dataset without a file name stays open.
                if (!client->FileName().isEmpty())
                    client->Close();
            }
        } else {
            // Other kinds return before the cursor loop, so the cursor is left alone.
            return;
        }
    } catch (const std::exception& e) {
        const QString database = databaseOfAny(DataSet);
        QString text;
        if (table) {
            const QString tableName = table->TableName();
            text = moduleText("MsgFechamentoArquivo", "No Fechamento do Arquivo de Dados") + crlf;
            if (!database.isEmpty() || !tableName.isEmpty()) {
                if (!database.isEmpty())
                    text += moduleText("Base", "Base ") + database;
                if (!database.isEmpty() && !tableName.isEmpty())
                    text += QStringLiteral(", ");
                if (!tableName.isEmpty())
                    text += moduleText("Tabela", "Tabela ") + tableName;
                text += QLatin1Char('.') + crlf;
            }
            text += moduleText("MsgDiscoOuProtegido", "Ou Disco Cheio ou Arquivo Protegido Contra Gravação!") + crlf;
        } else {
            text = moduleText("MsgFechamentoQuery", "No Fechamento do Query") + crlf;
            if (!database.isEmpty())
                text += moduleText("Base", "Base ") + database + QLatin1Char('.') + crlf;
            text += moduleText("MsgFalhaSistema", "Ocorreu Falha no Sistema!") + crlf;
        }
        text += moduleText("MsgErroFoi", "O Erro ocorrido foi o seguinte:") + crlf + quoted(messageOf(e));
        showError(moduleText("TituloErro", "ERRO"), text);
        // The error path returns early, so the cursors pushed so far are not popped.
        return;
    }
    // Back to the default cursor: drop every cursor the run set.
    if (qGuiApp) {
        // Pops every override cursor, including any pushed before this call.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}
