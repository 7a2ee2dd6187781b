/*
 * Keeps a dataset's records in a store and shows them through a view: a list of store row numbers,
 * filtered and sorted, with the cursor as a position in that list. Opening runs openCursor, then
 * bindFields, then compileFilter, and then either the first forward fetch or rebuildView; closing
 * undoes these and unbinds the fields. Fields read their values through currentRecord, which picks
 * a record by the dataset state. Calculated and lookup values are filled lazily into a record's
 * calc slots by computeCalc, which switches the state for the duration. Changes reach the attached
 * followers through notify, which DisableControls and EnableControls can hold back and merge into
 * one notice.
 */
#include "platform/db/dataset.h"

#include "platform/base/eventdispatch.h"
#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fieldfactory.h"
#include "platform/db/fields.h"
#include "platform/db/filterexpression.h"

#include <algorithm>
#include <numeric>

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), m_fieldDefs(new TFieldDefs(this)), m_fields(std::make_unique<TFields>(this))
{
}

// The state goes to inactive first, so value reads made while the dataset is torn down find no
// record.
TDataSet::~TDataSet()
{
    // No events while going away; subclasses released their sources in their own destructors.
    m_state = Db::dsInactive;
    m_store.clear();
    // The list is copied before it is cleared so that each field can still be told to forget the
    // dataset. Only fields owned by the dataset are deleted; fields owned elsewhere outlive it.
    const QList<TField*> fields = m_fields->list();
    m_fields->clear();
    for (TField* f : fields) {
        f->forgetDataSet();
        if (f->Owner() == this)
            delete f;
    }
    // The list is copied and cleared before any follower is told, so a follower that detaches
    // during the call does not change the loop. Followers whose guard is gone are skipped.
    const auto sources = m_dataSources;
    m_dataSources.clear();
    for (const Follower& ds : sources) {
        if (ds.guard)
            ds.follower->dataSetDestroyed(this);
    }
}

void TDataSet::databaseError(const QString& message) const
{
    // Always throws. The message is prefixed with the component name when it has one: for the name
    // "Orders" and the message "X", the text is "Orders: X".
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

void TDataSet::checkActive() const
{
    if (!Active())
        databaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::checkInactive() const
{
    if (Active())
        databaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::fire(const TMethod& event)
{
    fireEvent<EDatabaseError>(event, this);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool active)
{
    // While streaming in, the requested state is only remembered. Loaded turns it into
    // m_opensOnRun.
    if (isLoading()) {
        m_streamedActive = active;
        return;
    }
    if (active == Active())
        return;
    if (active)
        doOpen();
    else
        doClose();
}

// Setting the state explicitly outside loading cancels a pending open-on-run.
void TDataSet::SetActiveAsStored(bool active)
{
    if (!isLoading())
        m_opensOnRun = false;
    SetActive(active);
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // Recorded, never applied here: the run opens it (applyStoredStates).
    if (m_streamedActive)
        m_opensOnRun = true;
    m_streamedActive = false;
}

void TDataSet::doOpen()
{
    fire(m_beforeOpen);
    m_state = Db::dsOpening;
    // Forward reading is used only when it is requested and the source supports it.
    m_readingForward = m_forwardOnly && canReadForward();
    try {
        m_store.clear();
        openCursor();
        bindFields();
        compileFilter();
        // In forward mode no view is built; only the first record is fetched.
        if (m_readingForward)
            fetchFirst();
        else
            rebuildView(-1);
    } catch (...) {
        // The source goes first: it may take back records it handed over (a client dataset).
        try {
            closeCursor();
        } catch (...) {
        }
        // Everything is reset to a closed, unbound state before rethrowing, so a failed open
        // leaves an inactive dataset.
        m_store.clear();
        m_view.clear();
        m_filter.reset();
        m_readingForward = false;
        unbindFields();
        m_state = Db::dsInactive;
        throw;
    }
    m_state = Db::dsBrowse;
    m_modified = false;
    afterOpenCursor();
    // The cursor is on the first record, or -1 when there is none. BOF is always set after
    // opening; EOF is set only when the view is empty.
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(m_afterOpen);
    fire(m_afterScroll);
}

void TDataSet::doClose()
{
    fire(m_beforeClose);
    // A pending edit or insert is dropped without being posted.
    if (m_state == Db::dsEdit || m_state == Db::dsInsert) {
        m_buffer = TRecord();
        m_state = Db::dsBrowse;
        m_modified = false;
    }
    // This hook runs while the state is still the open one.
    beforeCloseCursor();
    m_state = Db::dsInactive;
    m_store.clear();
    m_view.clear();
    m_fetchBuffer = m_forwardRecord = m_current = m_scratch = TRecord();
    m_currentRow = -1;
    m_cursor = -1;
    m_bof = m_eof = true;
    m_filter.reset();
    // If closing the source fails, the fields are still unbound and the followers told, but
    // AfterClose is not fired.
    try {
        closeCursor();
    } catch (...) {
        m_readingForward = false;
        unbindFields();
        notify(Notice::StateChange);
        notify(Notice::DataSetChange);
        throw;
    }
    m_readingForward = false;
    unbindFields();
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(m_afterClose);
}

// The base dataset has no source of records, so opening it always raises.
void TDataSet::openCursor()
{
    databaseError(QStringLiteral("Missing data provider or data packet"));
}

// The base dataset yields no rows.
bool TDataSet::fetchRow(QList<QVariant>&)
{
    return false;
}

// Setting the current value is accepted even while open. Only a real change requires a closed
// dataset.
void TDataSet::SetForwardOnly(bool on)
{
    if (on == m_forwardOnly)
        return;
    checkInactive();
    m_forwardOnly = on;
}

void TDataSet::initFieldDefs() {}

// Field definitions are refreshed only while closed, since open fields are bound to their
// positions.
void TDataSet::updateFieldDefs()
{
    if (!Active())
        initFieldDefs();
}

// Column indexes of data fields are positions in the field definitions. Calculated and lookup
// fields get slots 0.. in the record's calc list, numbered in Fields order.
void TDataSet::bindFields()
{
    m_columnCount = m_fieldDefs->Count();
    m_calcCount = 0;
    // With no persistent fields, one field is made per definition, with the column index taken
    // from the definition's position. Such fields are deleted by unbindFields when the dataset
    // owns them. This branch never creates calc slots.
    if (m_fields->Count() == 0) {
        for (int i = 0; i < m_fieldDefs->Count(); ++i) {
            const TFieldDef* def = m_fieldDefs->Items(i);
            TField* f = createFieldForType(def->DataType(), this, def->Name(), def->Size());
            if (!f)
                continue; // a column of a kind no field class holds stays out of Fields
            f->SetDataSet(this);
            f->setColumnIndex(i);
            if (def->Required())
                f->SetRequired(true);
        }
    } else {
        // Persistent data fields are matched to definitions by name, and a name with no definition
        // aborts the open.
        for (TField* f : m_fields->list()) {
            if (f->FieldKind() == Db::fkData) {
                const int column = m_fieldDefs->IndexOf(f->FieldName());
                if (column < 0)
                    databaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
                f->setColumnIndex(column);
            } else {
                f->setColumnIndex(m_calcCount++);
            }
        }
    }
    m_hasCalcFields = m_calcCount > 0;
}

void TDataSet::unbindFields()
{
    // The list is copied because deleting a field may change the live list.
    const QList<TField*> fields = m_fields->list();
    for (TField* f : fields) {
        if (f->Owner() == this)
            delete f; // dynamic fields live only while the dataset is open
        else
            f->setColumnIndex(-1);
    }
    m_calcCount = 0;
    m_hasCalcFields = false;
}

void TDataSet::attachField(TField* field)
{
    m_fields->add(field);
}

void TDataSet::detachField(TField* field)
{
    m_fields->remove(field);
}

int TDataSet::fieldIndex(const TField* field) const
{
    return m_fields->IndexOf(field);
}

void TDataSet::moveField(TField* field, int index)
{
    m_fields->move(m_fields->IndexOf(field), index);
}

void TDataSet::attachDataSource(TDataSetFollower* source)
{
    const bool known = std::any_of(m_dataSources.cbegin(), m_dataSources.cend(),
                                   [source](const Follower& f) { return f.follower == source; });
    // A follower is added only once. Notices reach it only while its guard holds, and the guard
    // comes from a QObject cast, so a follower that is not a QObject is never notified.
    if (!known)
        m_dataSources.append({dynamic_cast<QObject*>(source), source});
}

void TDataSet::detachDataSource(TDataSetFollower* source)
{
    m_dataSources.removeIf([source](const Follower& f) { return f.follower == source; });
}

// Only fields owned by root are reported.
void TDataSet::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const
{
    for (TField* f : m_fields->list()) {
        if (f->Owner() == root)
            proc(f);
    }
}

// ---------------------------------------------------------------------------------------------
// Fields and values

TField* TDataSet::FieldByName(const QString& name) const
{
    return m_fields->FieldByName(name);
}

TField* TDataSet::FindField(const QString& name) const
{
    return m_fields->FindField(name);
}

qint32 TDataSet::FieldCount() const
{
    return m_fields->Count();
}

void TDataSet::GetFieldNames(TStrings* list) const
{
    list->BeginUpdate();
    list->Clear();
    // Once fields exist they supply the names. Before that, the field definitions do.
    if (m_fields->Count() > 0) {
        for (TField* f : m_fields->list())
            list->Add(f->FieldName());
    } else {
        for (int i = 0; i < m_fieldDefs->Count(); ++i)
            list->Add(m_fieldDefs->Items(i)->Name());
    }
    list->EndUpdate();
}

QVariant TDataSet::FieldValue(const QString& name) const
{
    return FieldByName(name)->Value();
}

QList<TField*> TDataSet::fieldsOf(const QString& names) const
{
    QList<TField*> out;
    for (const QString& name : splitFieldNames(names))
        out.append(FieldByName(name));
    return out;
}

// The record that fields read depends on the state. Edit and insert read the edit buffer;
// calculating and filtering read the record being worked on; a closed or opening dataset has none.
// Otherwise the record under the cursor is read, and in forward mode that is the single fetched
// record.
const TRecord* TDataSet::currentRecord() const
{
    switch (m_state) {
    case Db::dsEdit:
    case Db::dsInsert:
        return &m_buffer;
    case Db::dsCalcFields:
    case Db::dsFilter:
        return m_calcRecord;
    case Db::dsInactive:
    case Db::dsOpening:
        return nullptr;
    default:
        if (m_cursor < 0 || m_cursor >= m_view.size())
            return nullptr;
        if (m_readingForward)
            return &m_forwardRecord;
        return &currentStored(m_view.at(m_cursor));
    }
}

const TRecord& TDataSet::currentStored(int storeRow) const
{
    // The cache is keyed by store row and store generation, so any store change forces a reread.
    // Calc values are marked stale with it.
    if (m_currentRow != storeRow || m_currentGeneration != m_store.generation()) {
        m_store.read(storeRow, m_current.values);
        m_current.calcValid = false;
        m_currentRow = storeRow;
        m_currentGeneration = m_store.generation();
    }
    return m_current;
}

// One shared record is overwritten on each call, so the returned reference holds only until the
// next call.
TRecord& TDataSet::scratchRecord(int storeRow)
{
    m_store.read(storeRow, m_scratch.values);
    m_scratch.calcValid = false;
    return m_scratch;
}

QVariant TDataSet::valueOfRow(int storeRow, const TField* field)
{
    const int column = field->columnIndex();
    if (column < 0)
        return QVariant();
    // Data values come straight from the store without unpacking the row. Calculated values need
    // the whole row in the scratch record.
    if (field->FieldKind() == Db::fkData)
        return m_store.value(storeRow, column);
    return calcValue(scratchRecord(storeRow), field);
}

bool TDataSet::hasConditions() const
{
    return m_filtered || hasRecordConditions();
}

const QVariant& TDataSet::calcValue(const TRecord& record, const TField* field)
{
    static const QVariant null;
    // While calculation is already running, no new calculation starts. A calc field read inside
    // OnCalcFields returns whatever has been set so far.
    if (m_state != Db::dsCalcFields && !record.calcValid)
        computeCalc(const_cast<TRecord&>(record));
    const int column = field->columnIndex();
    // An unbound or out-of-range slot yields a shared null value, so the returned reference stays
    // valid.
    return column >= 0 && column < record.calc.size() ? record.calc.at(column) : null;
}

const QVariant& TDataSet::fieldValueRef(const TField* field) const
{
    static const QVariant null;
    const TRecord* r = currentRecord();
    const int column = field->columnIndex();
    if (!r || column < 0)
        return null;
    if (field->FieldKind() == Db::fkData)
        return column < r->values.size() ? r->values.at(column) : null;
    return const_cast<TDataSet*>(this)->calcValue(*r, field);
}

void TDataSet::setFieldValue(TField* field, const QVariant& value)
{
    const int column = field->columnIndex();
    // Calculated and lookup fields can be written only by OnCalcFields, into the record being
    // calculated.
    if (field->FieldKind() != Db::fkData) {
        if (m_state == Db::dsCalcFields && m_calcRecord && column >= 0) {
            m_calcRecord->calc[column] = value;
            return;
        }
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    }
    if (m_state != Db::dsEdit && m_state != Db::dsInsert)
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    if (column < 0 || column >= m_buffer.values.size())
        databaseError(QStringLiteral("Field '%1' is not bound to a column").arg(field->FieldName()));
    // The new value is in place before OnValidate, so the handler sees it. If the handler throws,
    // the old value is restored and the edit is not marked modified.
    const QVariant old = m_buffer.values.at(column);
    m_buffer.values[column] = value;
    try {
        fireEvent<EDatabaseError>(field->m_onValidate, field);
    } catch (...) {
        m_buffer.values[column] = old;
        throw;
    }
    // Calculated values are marked stale so they are recomputed from the changed buffer.
    m_buffer.calcValid = false;
    m_modified = true;
    field->changed();
    notify(Notice::FieldChange, field);
}

void TDataSet::computeCalc(TRecord& record)
{
    // The record is marked valid up front. It is marked invalid again on failure, so the next read
    // retries.
    record.calcValid = true;
    if (!m_hasCalcFields)
        return;
    // The record gets a fresh list of m_calcCount nulls, so slots that OnCalcFields leaves unset
    // read as null.
    record.calc = QList<QVariant>(m_calcCount);
    const Db::TDataSetState savedState = m_state;
    TRecord* savedRecord = m_calcRecord;
    m_state = Db::dsCalcFields;
    m_calcRecord = &record;
    try {
        // Lookup fields are filled before OnCalcFields runs, so the handler can read them. The
        // saved state and record are restored afterwards, which lets a calculation run inside
        // filtering.
        for (TField* f : m_fields->list()) {
            if (f->FieldKind() == Db::fkLookup && f->columnIndex() >= 0)
                record.calc[f->columnIndex()] = lookupValue(record, f);
        }
        fire(m_onCalcFields);
    } catch (...) {
        m_state = savedState;
        m_calcRecord = savedRecord;
        record.calcValid = false;
        throw;
    }
    m_state = savedState;
    m_calcRecord = savedRecord;
}

QVariant TDataSet::lookupValue(const TRecord& record, const TField* field)
{
    TDataSet* source = field->LookupDataSet();
    if (!source || !source->Active() || field->LookupKeyFields().isEmpty() || field->LookupResultField().isEmpty())
        return QVariant();
    QVariantList keys;
    for (TField* key : fieldsOf(field->KeyFields())) {
        const int column = key->columnIndex();
        // Data keys come from the record's values. Other keys come from its calc slots, and an
        // unbound key yields null.
        if (key->FieldKind() == Db::fkData && column >= 0 && column < record.values.size())
            keys.append(record.values.at(column));
        else
            keys.append(record.calc.value(column));
    }
    if (keys.isEmpty())
        return QVariant();
    // A single key is passed as a plain value, and several keys are passed as a list.
    return source->Lookup(field->LookupKeyFields(), keys.size() == 1 ? keys.first() : QVariant(keys),
                          field->LookupResultField());
}

// ---------------------------------------------------------------------------------------------
// Filter and order

void TDataSet::compileFilter()
{
    // Filtering off, or text that is empty or all whitespace, leaves no expression.
    m_filter.reset();
    if (!m_filtered || m_filterText.trimmed().isEmpty())
        return;
    try {
        // Field names resolve to positions in Fields. passes uses these positions as handles into
        // the same list.
        m_filter = TFilterExpression::parse(
            m_filterText,
            [this](const QString& name) {
                TField* f = m_fields->FindField(name);
                return f ? m_fields->IndexOf(f) : -1;
            },
            m_filterOptions);
    } catch (const EFilterError& e) {
        throw EFilterError(Name().isEmpty() ? e.message() : Name() + QStringLiteral(": ") + e.message());
    }
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == m_filterText)
        return;
    // While closed or unfiltered, the text is only stored. It is compiled on the next open or when
    // filtering is turned on.
    if (Active() && m_filtered) {
        CheckBrowseMode();
        const QString old = m_filterText;
        m_filterText = text;
        // rebuildView assigns the new view only at its end, so after a failure bookmark() still
        // names the old current record and the old filter can be restored around it.
        try {
            compileFilter();
            rebuildView(-1);
        } catch (...) {
            // The old filter stays in force, records and position as they were.
            m_filterText = old;
            compileFilter();
            rebuildView(bookmark());
            throw;
        }
        First();
        notify(Notice::DataSetChange);
        return;
    }
    m_filterText = text;
}

// When open, the view is rebuilt at once and the cursor moves to the first record. On failure the
// old setting and position are restored.
void TDataSet::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (!Active()) {
        m_filtered = on;
        return;
    }
    CheckBrowseMode();
    m_filtered = on;
    try {
        compileFilter();
        rebuildView(-1);
    } catch (...) {
        m_filtered = !on;
        compileFilter();
        rebuildView(bookmark());
        throw;
    }
    First();
    notify(Notice::DataSetChange);
}

void TDataSet::SetFilterOptions(Db::TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    // The options are stored even while closed, and take effect at the next compile.
    m_filterOptions = options;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        compileFilter();
        rebuildView(-1);
        First();
        notify(Notice::DataSetChange);
    }
}

bool TDataSet::passes(TRecord& record)
{
    // The subclass's own record conditions are checked first and can reject a record without the
    // filter running.
    if (!acceptRecord(record))
        return false;
    if (!m_filtered)
        return true;
    const Db::TDataSetState savedState = m_state;
    TRecord* savedRecord = m_calcRecord;
    m_state = Db::dsFilter;
    m_calcRecord = &record;
    bool accept = true;
    try {
        // The state is dsFilter so that calculated fields read from this record. OnFilterRecord
        // runs only for records the expression accepts, and can still reject them.
        if (m_filter) {
            accept = m_filter->matches([this, &record](int handle) {
                const TField* f = m_fields->list().at(handle);
                if (f->FieldKind() == Db::fkData)
                    return f->columnIndex() >= 0 ? record.values.value(f->columnIndex()) : QVariant();
                return calcValue(record, f);
            });
        }
        if (accept && m_onFilterRecord.isAssigned())
            fireEvent<EDatabaseError>(m_onFilterRecord, this, byRef(accept));
    } catch (...) {
        m_state = savedState;
        m_calcRecord = savedRecord;
        throw;
    }
    m_state = savedState;
    m_calcRecord = savedRecord;
    return accept;
}

QList<TField*> TDataSet::sortFields() const
{
    // Names that are no field of this dataset (an index name) leave the order alone.
    QList<TField*> keys;
    const QString sortNames = sortFieldNames();
    if (sortNames.isEmpty())
        return keys;
    // Unknown names are skipped rather than raising an error.
    for (const QString& name : splitFieldNames(sortNames)) {
        if (TField* f = m_fields->FindField(name))
            keys.append(f);
    }
    return keys;
}

// The view's order: by the sort fields, then by place in the store, so records that sort alike
// keep their source order.
bool TDataSet::viewLess(const QList<TField*>& keys, int a, int b)
{
    // The first sort field that differs decides the order.
    for (const TField* f : keys) {
        const int c = compareValues(valueOfRow(a, f), valueOfRow(b, f));
        if (c != 0)
            return c < 0;
    }
    // Ties fall back to the store row, which keeps the order strict and stable: for equal keys,
    // row 3 sorts before row 7.
    return a < b;
}

void TDataSet::rebuildView(int keepStoreRow)
{
    // Forward reading holds no view, so the fetch is restarted instead.
    if (m_readingForward) {
        restartForward();
        return;
    }
    const int oldCursor = m_cursor;
    QList<int> view;
    view.reserve(m_store.size());
    prepareAccept();
    // Without a filter or range every stored record shows: none is unpacked.
    const bool conditions = hasConditions();
    for (int i = 0; i < m_store.size(); ++i) {
        // Deleted rows never show. Without conditions, no row is unpacked.
        if (m_store.status(i) != Db::usDeleted && (!conditions || passes(scratchRecord(i))))
            view.append(i);
    }
    const QList<TField*> keys = sortFields();
    if (!keys.isEmpty())
        std::sort(view.begin(), view.end(), [this, &keys](int a, int b) { return viewLess(keys, a, b); });
    m_view = std::move(view);
    // The cursor stays on keepStoreRow if that row is still visible. Otherwise it keeps its old
    // position, clamped: for an old cursor of 5 and a new view of 3 rows, the cursor goes to 2,
    // and an old -1 becomes 0.
    int pos = keepStoreRow >= 0 ? int(m_view.indexOf(keepStoreRow)) : -1;
    if (pos < 0)
        pos = std::min(std::max(oldCursor, 0), int(m_view.size()) - 1);
    m_cursor = m_view.isEmpty() ? -1 : pos;
    // BOF survives only when the cursor is still on the first row and BOF was already set.
    if (m_view.isEmpty())
        m_bof = m_eof = true;
    else if (m_cursor == 0 && m_bof) {
        m_eof = false;
    } else {
        m_bof = m_eof = false;
    }
}

// Store rows at or after from move by `by`, so the view follows an insert into the store.
void TDataSet::shiftView(int from, int by)
{
    for (int& row : m_view) {
        if (row >= from)
            row += by;
    }
}

void TDataSet::placeInView(int storeRow, bool inserted)
{
    // A row appended at the end of the store displaces nothing.
    if (inserted && storeRow < m_store.size() - 1)
        shiftView(storeRow, 1);
    prepareAccept();
    int pos = -1;
    if (!hasConditions() || passes(scratchRecord(storeRow))) {
        const QList<TField*> keys = sortFields();
        // m_view must already be sorted by viewLess. With no sort keys that means store order,
        // which viewLess also gives. Because ties break on store row, upper_bound finds the row's
        // exact place.
        const auto at = std::upper_bound(m_view.begin(), m_view.end(), storeRow,
                                         [this, &keys](int a, int b) { return viewLess(keys, a, b); });
        pos = int(at - m_view.begin());
        m_view.insert(pos, storeRow);
    }
    // A row that fails the conditions stays out of the view, and the cursor keeps its clamped
    // position.
    if (pos < 0)
        pos = std::min(std::max(m_cursor, 0), int(m_view.size()) - 1);
    m_cursor = m_view.isEmpty() ? -1 : pos;
    m_bof = m_eof = m_view.isEmpty();
}

// This matches valueOfRow, but for a record already in hand, such as the forward record.
QVariant TDataSet::valueOfRecord(const TRecord& record, const TField* field)
{
    const int column = field->columnIndex();
    if (column < 0)
        return QVariant();
    if (field->FieldKind() == Db::fkData)
        return record.values.value(column);
    return calcValue(record, field);
}

// Rebuilds the view and keeps the current record if it is still visible.
void TDataSet::resync()
{
    const int storeRow = bookmark();
    rebuildView(storeRow);
    notify(Notice::DataSetChange);
}

// ---------------------------------------------------------------------------------------------
// Notices to data sources

void TDataSet::notify(Notice notice, TField* field)
{
    // While controls are disabled, only UpdateRecord passes through. Every other notice is folded
    // into one flag.
    if (m_disableCount > 0 && notice != Notice::UpdateRecord) {
        m_changedWhileDisabled = true;
        return;
    }
    // The list is copied so that followers can attach or detach during a notice.
    const auto sources = m_dataSources;
    for (const Follower& f : sources) {
        if (!f.guard)
            continue;
        TDataSetFollower* ds = f.follower;
        switch (notice) {
        case Notice::DataSetChange:
        case Notice::RecordChange:
            ds->notifyDataChange(nullptr);
            break;
        case Notice::FieldChange:
            ds->notifyDataChange(field);
            break;
        case Notice::StateChange:
            ds->notifyStateChange();
            break;
        case Notice::UpdateRecord:
            ds->notifyUpdateData();
            break;
        }
    }
}

void TDataSet::notifyDataSetChanged()
{
    notify(Notice::DataSetChange);
}

// The calls nest, and the state is recorded only at the outermost call.
void TDataSet::DisableControls()
{
    if (m_disableCount++ == 0) {
        m_changedWhileDisabled = false;
        m_stateWhenDisabled = m_state;
    }
}

// Extra calls at zero are ignored. Only the last call notifies, and only if something was held
// back.
void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (!m_changedWhileDisabled)
        return;
    m_changedWhileDisabled = false;
    // A state notice is sent only when the state differs from the one recorded at disabling.
    if (m_state != m_stateWhenDisabled)
        notify(Notice::StateChange);
    notify(Notice::DataSetChange);
}

// ---------------------------------------------------------------------------------------------
// Grids

QVariant TDataSet::valueAt(int row, const TField* field)
{
    if (!Active() || !field)
        return QVariant();
    // During an insert, the pending record shows at m_insertViewPos and later grid rows map one
    // lower. For an insert at 2, grid row 3 reads view row 2. During an edit, the cursor row shows
    // the edit buffer.
    if (m_state == Db::dsInsert) {
        if (row == m_insertViewPos)
            return fieldValueRef(field);
        if (row > m_insertViewPos)
            --row;
    } else if (m_state == Db::dsEdit && row == m_cursor) {
        return fieldValueRef(field);
    }
    if (row < 0 || row >= m_view.size())
        return QVariant();
    // Forward reading holds only one record, so every valid row shows it.
    if (m_readingForward)
        return valueOfRecord(m_forwardRecord, field);
    return valueOfRow(m_view.at(row), field);
}

QString TDataSet::textAt(int row, const TField* field, bool display)
{
    return field ? field->textOf(valueAt(row, field), display) : QString();
}

// A bookmark is a store row, not a view position, so it survives re-sorting and refiltering. It is
// -1 when there is no current record.
int TDataSet::bookmark() const
{
    return m_cursor >= 0 && m_cursor < m_view.size() ? m_view.at(m_cursor) : -1;
}

bool TDataSet::gotoBookmark(int mark)
{
    checkActive();
    const int pos = int(m_view.indexOf(mark));
    // A record hidden by the filter or deleted cannot be reached.
    if (pos < 0)
        return false;
    // Record numbers are 1-based, so view position 0 is record 1.
    SetRecNo(pos + 1);
    return true;
}
