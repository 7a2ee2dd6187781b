// TDataSet: moving the cursor, editing records and finding records. The rest of the class (opening,
// fields, filter, notices) is in dataset.cpp.
#include "platform/db/dataset.h"

#include "platform/base/eventdispatch.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"

// ---------------------------------------------------------------------------------------------
// Moving

qint32 TDataSet::RecordCount() const
{
    // An inactive dataset counts no records. A forward-only one counts the rows it has read so
    // far, because it holds only the current record and cannot know the total.
    if (!Active())
        return 0;
    return m_readingForward ? m_fetched : qint32(m_view.size());
}

// While inserting, the number is where the new record will go, so a grid shows the row being typed
// at its place. A forward-only dataset reports the count read so far whenever its view holds
// anything.
qint32 TDataSet::RecNo() const
{
    if (m_state == Db::dsInsert)
        return m_insertViewPos + 1;
    if (m_readingForward)
        return Active() && !m_view.isEmpty() ? m_fetched : 0;
    return Active() && m_cursor >= 0 ? m_cursor + 1 : 0;
}

// An insert on a dataset with no records is not empty, because the edit buffer is a record.
bool TDataSet::IsEmpty() const
{
    return !Active() || (m_view.isEmpty() && m_state != Db::dsInsert);
}

// The position is clamped to the shown records. For example, with 3 records, scrollTo(7) lands on
// position 2. An empty view gives cursor -1 with both Bof and Eof set. Scroll events fire even
// when the position does not change.
void TDataSet::scrollTo(int viewPos, bool bof, bool eof)
{
    fire(m_beforeScroll);
    m_cursor = m_view.isEmpty() ? -1 : qBound(0, viewPos, int(m_view.size()) - 1);
    m_bof = bof || m_view.isEmpty();
    m_eof = eof || m_view.isEmpty();
    notify(Notice::RecordChange);
    fire(m_afterScroll);
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    // The statement runs again only when the dataset is past its first row or at the end. On the
    // first row nothing needs to be read again.
    if (m_readingForward && (m_fetched > 1 || m_eof)) {
        fire(m_beforeScroll);
        restartForward();
        notify(Notice::RecordChange);
        fire(m_afterScroll);
        return;
    }
    scrollTo(0, true, false);
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    // Every remaining passing row is read, and each one is swapped into m_forwardRecord. The last
    // row read stays current, and the fetch buffer's storage is reused on each pass.
    if (m_readingForward) {
        fire(m_beforeScroll);
        while (fetchPassing(m_fetchBuffer))
            std::swap(m_forwardRecord, m_fetchBuffer);
        m_bof = false;
        m_eof = true;
        notify(Notice::RecordChange);
        fire(m_afterScroll);
        return;
    }
    scrollTo(int(m_view.size()) - 1, false, true);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// Returns how many positions the cursor actually moved, signed. For example, with 5 records,
// cursor at 3 and distance 4, the last position is 4 and 3+4 goes past it. So moved is 1, the
// cursor goes to 4 and Eof is set.
int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (distance < 0)
        checkBidirectional("move back");
    // Asking to move further at an end, or by zero, returns 0 without any scroll events.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    fire(m_beforeScroll);
    if (m_readingForward) {
        int moved = 0;
        m_bof = false;
        while (moved < distance && fetchPassing(m_fetchBuffer)) {
            std::swap(m_forwardRecord, m_fetchBuffer);
            ++moved;
        }
        // Eof means fewer passing rows were left than were asked for.
        m_eof = moved < distance;
        if (moved != 0)
            notify(Notice::RecordChange);
        fire(m_afterScroll);
        return moved;
    }
    // Both flags are cleared, and the branches below set only the one at the end the move reached.
    m_bof = m_eof = false;
    int moved = 0;
    const int last = int(m_view.size()) - 1;
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
    } else if (m_cursor + distance > last) {
        moved = last - m_cursor;
        m_cursor = last;
        m_eof = true;
    } else if (m_cursor + distance < 0) {
        moved = -m_cursor;
        m_cursor = 0;
        m_bof = true;
    } else {
        moved = distance;
        m_cursor += distance;
    }
    // Followers hear of a record change only when the cursor moved, but AfterScroll always fires
    // once BeforeScroll has.
    if (moved != 0)
        notify(Notice::RecordChange);
    fire(m_afterScroll);
    return moved;
}

void TDataSet::SetRecNo(qint32 recNo)
{
    checkActive();
    CheckBrowseMode();
    // A forward-only dataset turns the number into a relative move. Going below the rows already
    // read raises, because the rows cannot be read back.
    if (m_readingForward) {
        if (recNo < m_fetched)
            checkBidirectional("move back");
        MoveBy(recNo - m_fetched);
        return;
    }
    // An out-of-range number is clamped by scrollTo, so 0 or a number past the end selects the
    // first or last record.
    if (recNo - 1 == m_cursor || m_view.isEmpty())
        return;
    scrollTo(recNo - 1);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TDataSet::UpdatesPending() const
{
    // A modified edit buffer counts as pending before it is posted, as do store changes kept as
    // cached updates.
    if ((m_state == Db::dsEdit || m_state == Db::dsInsert) && m_modified)
        return true;
    return m_store.hasPendingChanges();
}

void TDataSet::UpdateRecord()
{
    if (m_state == Db::dsEdit || m_state == Db::dsInsert)
        notify(Notice::UpdateRecord);
}

// Control edits are gathered first, so that m_modified reflects them. If Post raises, the dataset
// stays in edit state.
void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state != Db::dsEdit && m_state != Db::dsInsert)
        return;
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::Edit()
{
    checkActive();
    // Calling Edit while already editing or inserting does nothing, so the buffer is not reloaded
    // and changes are not lost.
    if (m_state == Db::dsEdit || m_state == Db::dsInsert)
        return;
    checkBidirectional("edit");
    if (!allowsChanges())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // Editing an empty dataset starts an insert instead.
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    fire(m_beforeEdit);
    m_buffer = TRecord();
    // The buffer starts as a copy of the stored current record, and the fields show it while in
    // edit state.
    m_store.read(m_view.at(m_cursor), m_buffer.values);
    m_state = Db::dsEdit;
    m_modified = false;
    notify(Notice::StateChange);
    fire(m_afterEdit);
}

void TDataSet::Insert()
{
    beginInsert(false);
}

void TDataSet::Append()
{
    beginInsert(true);
}

void TDataSet::beginInsert(bool append)
{
    checkActive();
    // A pending edit is posted or cancelled before a new record begins.
    CheckBrowseMode();
    checkBidirectional("insert");
    if (!allowsChanges())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    fire(m_beforeInsert);
    fire(m_beforeScroll);
    m_buffer = TRecord();
    m_buffer.values = QList<QVariant>(m_columnCount);
    // A new record goes at the cursor, or at the end for Append or when there is no current
    // record. For example, with 4 records and cursor 1, Insert gives 1 and Append gives 4.
    m_insertViewPos = append || m_cursor < 0 ? int(m_view.size()) : m_cursor;
    m_state = Db::dsInsert;
    // If the new-record handler raises, the dataset returns to browse state with no buffer, and
    // the error passes on.
    try {
        fire(m_onNewRecord);
    } catch (...) {
        m_buffer = TRecord();
        m_state = Db::dsBrowse;
        throw;
    }
    // Values a new-record handler sets are defaults: an untouched new record cancels silently.
    m_modified = false;
    m_eof = m_bof = false;
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(m_afterInsert);
    fire(m_afterScroll);
}

void TDataSet::Post()
{
    checkActive();
    // Edits pending in controls go into the buffer before the state check, so they are not lost.
    UpdateRecord();
    if (m_state != Db::dsEdit && m_state != Db::dsInsert)
        return;
    // Only data fields that are required, writable and null are checked. A failure raises before
    // BeforePost and leaves the edit state as it was.
    for (TField* f : m_fields->list()) {
        if (f->FieldKind() == Db::fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            databaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    fire(m_beforePost);
    int storeRow = -1;
    // The source writes into a copy. A source that raises leaves the buffer and the edit state
    // untouched, and generated values reach the store only on success.
    QList<QVariant> values = m_buffer.values;
    const bool inserted = m_state == Db::dsInsert;
    if (inserted) {
        const bool pending = writeRecord(Db::usInserted, nullptr, values);
        // The new record is stored before the record shown at its view position, or at the store's
        // end when it goes past the last shown record.
        storeRow = m_insertViewPos < m_view.size() ? m_view.at(m_insertViewPos) : m_store.size();
        m_store.insertNew(storeRow, values, pending);
    } else {
        storeRow = m_view.at(m_cursor);
        TRecord before;
        m_store.read(storeRow, before.values);
        const bool pending = writeRecord(Db::usModified, &before, values);
        m_store.modify(storeRow, values, pending);
        // The edited record leaves the view so that placeInView can put it back where its new
        // values order and filter it, even out of view.
        m_view.removeAt(m_cursor);
    }
    m_buffer = TRecord();
    m_state = Db::dsBrowse;
    m_modified = false;
    // Only the posted record moves in the view: adding records one by one costs each the same.
    placeInView(storeRow, inserted);
    if (!m_view.isEmpty())
        m_bof = m_eof = false;
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(m_afterPost);
}

void TDataSet::Cancel()
{
    checkActive();
    if (m_state != Db::dsEdit && m_state != Db::dsInsert)
        return;
    fire(m_beforeCancel);
    const bool wasInsert = m_state == Db::dsInsert;
    m_buffer = TRecord();
    m_state = Db::dsBrowse;
    m_modified = false;
    // After a cancelled insert the cursor goes to the position the insert took, clamped to the
    // records left.
    if (wasInsert) {
        m_cursor = m_view.isEmpty() ? -1 : qBound(0, m_insertViewPos, int(m_view.size()) - 1);
        m_bof = m_eof = m_view.isEmpty();
    }
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(m_afterCancel);
}

void TDataSet::Delete()
{
    checkActive();
    // Deleting in insert state just drops the unposted record.
    if (m_state == Db::dsInsert) {
        Cancel();
        return;
    }
    if (m_view.isEmpty())
        databaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkBidirectional("delete");
    if (!allowsChanges())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // A pending edit is discarded, not posted, before the record is deleted.
    if (m_state == Db::dsEdit)
        Cancel();
    fire(m_beforeDelete);
    fire(m_beforeScroll);
    const int storeRow = m_view.at(m_cursor);
    QList<QVariant> none;
    TRecord before;
    m_store.read(storeRow, before.values);
    const bool pending = writeRecord(Db::usDeleted, &before, none);
    // The store may keep a deleted record that stays pending. The store indexes after it shift
    // down only when the store actually shrank.
    const int sizeBefore = m_store.size();
    m_store.remove(storeRow, pending);
    m_view.removeAt(m_cursor);
    if (m_store.size() < sizeBefore)
        shiftView(storeRow + 1, -1);
    // The cursor keeps its position, which now shows the following record, or the last one when
    // the last was deleted. For example, with 3 records and the cursor at 2, the cursor becomes 1.
    m_cursor = m_view.isEmpty() ? -1 : std::min(m_cursor, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.isEmpty();
    notify(Notice::DataSetChange);
    fire(m_afterDelete);
    fire(m_afterScroll);
}

// The base class writes nothing and reports nothing pending, so changes live only in the record
// store.
bool TDataSet::writeRecord(Db::TUpdateStatus, const TRecord*, QList<QVariant>&)
{
    return false;
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    fire(m_beforeRefresh);
    if (rereadOnRefresh())
        requery(true);
    else
        resync();
    fire(m_afterRefresh);
}

// Each data field is matched by name to its column in FieldDefs. A source that no longer has a
// field's column raises here.
void TDataSet::rebindColumns()
{
    for (TField* f : m_fields->list()) {
        if (f->FieldKind() != Db::fkData)
            continue;
        const int column = m_fieldDefs->IndexOf(f->FieldName());
        if (column < 0)
            databaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        f->setColumnIndex(column);
    }
    m_columnCount = m_fieldDefs->Count();
}

void TDataSet::requery(bool keepPosition)
{
    checkActive();
    // Edits are discarded without posting, because the records are about to be replaced.
    if (m_state == Db::dsEdit || m_state == Db::dsInsert) {
        m_buffer = TRecord();
        m_state = Db::dsBrowse;
        m_modified = false;
        notify(Notice::StateChange);
    }
    if (m_readingForward) {
        restartForward();
        notify(Notice::DataSetChange);
        return;
    }
    const int oldCursor = m_cursor;
    // The old records are kept so that a failing read restores them and the dataset stays open.
    TRecordStore old = std::move(m_store);
    m_store = TRecordStore();
    // Setting dsOpening makes Active() false while the subclass reads the source.
    m_state = Db::dsOpening;
    try {
        openCursor();
        rebindColumns();
        m_state = Db::dsBrowse;
        m_cursor = keepPosition ? oldCursor : 0;
        m_bof = !keepPosition;
        rebuildView(-1);
    } catch (...) {
        m_store = std::move(old);
        m_state = Db::dsBrowse;
        rebuildView(-1);
        throw;
    }
    // Without a kept position the cursor is on the first record, and Eof holds only when nothing
    // passed.
    if (!keepPosition) {
        m_bof = true;
        m_eof = m_view.isEmpty();
    }
    notify(Notice::DataSetChange);
}

// ---------------------------------------------------------------------------------------------
// Finding

bool TDataSet::matchesKeys(int storeRow, const QList<TField*>& fields, const QVariantList& keys,
                           Db::TLocateOptions options)
{
    const bool ci = options.testFlag(Db::loCaseInsensitive);
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant value = valueOfRow(storeRow, fields.at(i));
        const QVariant& key = keys.at(i);
        // A null key matches only a null value, and a null value matches no other key.
        if (key.isNull()) {
            if (!value.isNull())
                return false;
            continue;
        }
        if (value.isNull())
            return false;
        // With loPartialKey a text key is a prefix, so "Sm" matches "Smith". Other key types still
        // compare whole.
        if (options.testFlag(Db::loPartialKey) && key.metaType().id() == QMetaType::QString) {
            if (!value.toString().startsWith(key.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive))
                return false;
            continue;
        }
        if (!sameValue(value, key, ci))
            return false;
    }
    return true;
}

int TDataSet::findRecord(const QString& keyFields, const QVariant& keyValues, Db::TLocateOptions options,
                         QList<TField*>* fieldsOut)
{
    checkActive();
    checkBidirectional("find records");
    const QList<TField*> fields = fieldsOf(keyFields);
    if (fields.isEmpty())
        databaseError(QStringLiteral("No key fields given"));
    QVariantList keys;
    // For a single field, a one-element list is unwrapped, so a key of [5] finds the same record
    // as 5.
    if (fields.size() == 1) {
        const bool isList = keyValues.metaType().id() == QMetaType::QVariantList;
        keys.append(isList && keyValues.toList().size() == 1 ? keyValues.toList().first() : keyValues);
    } else {
        keys = keyValues.toList();
        // Several fields need exactly one value each. For example, "A;B" with three values raises.
        if (keys.size() != fields.size())
            databaseError(QStringLiteral("%1 key values given for %2 key fields").arg(keys.size()).arg(fields.size()));
    }
    // Keys are read as the fields read typed text ("07/03/2024" for a date field).
    for (int i = 0; i < keys.size(); ++i) {
        // Partial keys are not converted, so they keep their text and work as prefixes.
        if (keys.at(i).isNull() || options.testFlag(Db::loPartialKey))
            continue;
        try {
            keys[i] = fields.at(i)->convertValue(keys.at(i));
        } catch (const EComponentModelError&) {
            // A key that the field cannot hold matches nothing; compare it as given.
        }
    }
    if (fieldsOut)
        *fieldsOut = fields;
    // The shown records are scanned in view order, and the first match wins. Hidden records are
    // never found.
    for (int pos = 0; pos < m_view.size(); ++pos) {
        if (matchesKeys(m_view.at(pos), fields, keys, options))
            return pos;
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, Db::TLocateOptions options)
{
    checkActive();
    // A pending edit is posted or cancelled before searching, as for any move.
    CheckBrowseMode();
    const int pos = findRecord(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    scrollTo(pos);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    // Lookup takes no options, so keys compare whole and with case. The cursor does not move and
    // no edit is ended.
    const int pos = findRecord(keyFields, keyValues, {});
    if (pos < 0)
        return QVariant();
    const int storeRow = m_view.at(pos);
    const QList<TField*> results = fieldsOf(resultFields);
    // A single result field returns its value. Otherwise the result is a list in the order the
    // names are given.
    if (results.size() == 1)
        return valueOfRow(storeRow, results.first());
    QVariantList out;
    for (const TField* f : results)
        out.append(valueOfRow(storeRow, f));
    return out;
}
