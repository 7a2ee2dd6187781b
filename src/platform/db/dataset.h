#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/db/datasetfollower.h"
#include "platform/db/dbtypes.h"
#include "platform/db/fieldhost.h"
#include "platform/db/recordstore.h"

#include <QPointer>
#include <QVariant>

#include <memory>

class TField;
class TFieldDefs;
class TFields;
class TFilterExpression;
class TStrings;

// A set of records with a current one: the common part of queries, tables and client datasets.
// It holds the records in memory once open, moves a cursor over those that pass its filter (in the
// order of its index fields), and edits the current record in a buffer that Post stores (and a
// subclass writes to its source) or Cancel drops.
//
// Data-aware controls and detail datasets follow it through TDataSource: the dataset tells its
// data sources about every state change, scroll and field change, except between DisableControls
// and EnableControls, which end with one notice of the whole change.
//
// Errors a user can cause (a missing field, a bad filter, a value that does not fit, a source that
// cannot be read) raise EDatabaseError naming the dataset; the dataset is then left as it was
// (closed when opening failed, in edit state when a post failed).
//
// ForwardOnly, set before opening, reads a statement dataset one record at a time: only the
// current record is held, Next reads the following one from the server, and First runs the
// statement again. Memory stays flat whatever the size of the result, for report runs and exports
// that pass over the records once. Filters and master ranges still apply; moving back, ordering,
// finding and editing raise. Datasets that hold their records in memory anyway (client datasets)
// ignore it.
//
// Its fields reach it as a TFieldHost and its data sources follow it as TDataSetFollowers: the
// field classes need nothing of the dataset, and the dataset nothing of the data sources.
class TDataSet : public TComponent, public TFieldHost
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/fields.h")
    // Active as the report stores it: open, or stored open and waiting for the run (below).
    Q_PROPERTY(bool Active READ ActiveAsStored WRITE SetActiveAsStored)
    Q_PROPERTY(bool AutoCalcFields MEMBER m_autoCalcFields)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(Db::TFilterOptions FilterOptions READ FilterOptions WRITE SetFilterOptions)
    Q_PROPERTY(TMethod BeforeOpen MEMBER m_beforeOpen)
    Q_PROPERTY(TMethod AfterOpen MEMBER m_afterOpen)
    Q_PROPERTY(TMethod BeforeClose MEMBER m_beforeClose)
    Q_PROPERTY(TMethod AfterClose MEMBER m_afterClose)
    Q_PROPERTY(TMethod BeforeInsert MEMBER m_beforeInsert)
    Q_PROPERTY(TMethod AfterInsert MEMBER m_afterInsert)
    Q_PROPERTY(TMethod BeforeEdit MEMBER m_beforeEdit)
    Q_PROPERTY(TMethod AfterEdit MEMBER m_afterEdit)
    Q_PROPERTY(TMethod BeforePost MEMBER m_beforePost)
    Q_PROPERTY(TMethod AfterPost MEMBER m_afterPost)
    Q_PROPERTY(TMethod BeforeCancel MEMBER m_beforeCancel)
    Q_PROPERTY(TMethod AfterCancel MEMBER m_afterCancel)
    Q_PROPERTY(TMethod BeforeDelete MEMBER m_beforeDelete)
    Q_PROPERTY(TMethod AfterDelete MEMBER m_afterDelete)
    Q_PROPERTY(TMethod BeforeScroll MEMBER m_beforeScroll)
    Q_PROPERTY(TMethod AfterScroll MEMBER m_afterScroll)
    Q_PROPERTY(TMethod BeforeRefresh MEMBER m_beforeRefresh)
    Q_PROPERTY(TMethod AfterRefresh MEMBER m_afterRefresh)
    Q_PROPERTY(TMethod OnCalcFields MEMBER m_onCalcFields)
    Q_PROPERTY(TMethod OnNewRecord MEMBER m_onNewRecord)
    // Handler (TDataSet* dataSet, bool* accept): clears *accept to hide a record.
    Q_PROPERTY(TMethod OnFilterRecord MEMBER m_onFilterRecord)
    // Run-time state, for scripts.
    Q_PROPERTY(Db::TDataSetState State READ State STORED false DESIGNABLE false)
    Q_PROPERTY(bool Eof READ Eof STORED false DESIGNABLE false)
    Q_PROPERTY(bool Bof READ Bof STORED false DESIGNABLE false)
    Q_PROPERTY(qint32 RecordCount READ RecordCount STORED false DESIGNABLE false)
    Q_PROPERTY(qint32 RecNo READ RecNo WRITE SetRecNo STORED false DESIGNABLE false)
    Q_PROPERTY(qint32 FieldCount READ FieldCount STORED false DESIGNABLE false)
    Q_PROPERTY(bool Modified READ Modified STORED false DESIGNABLE false)
    Q_PROPERTY(bool ForwardOnly READ ForwardOnly WRITE SetForwardOnly STORED false DESIGNABLE false)
    Q_PROPERTY(TFields* Fields READ Fields STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TDataSet(TComponent* AOwner = nullptr);
    ~TDataSet() override;

    bool Active() const { return m_state != Db::dsInactive && m_state != Db::dsOpening; }
    void SetActive(bool active);
    Q_INVOKABLE void Open() { SetActive(true); }
    Q_INVOKABLE void Close() { SetActive(false); }
    Db::TDataSetState State() const { return m_state; }

    // A dataset read from a stream that stored it open is not opened by the reading: reading a
    // report must never run its statements. It opens when a run starts (applyStoredStates), and
    // until the property is set anew it is written back as open, so the report keeps what it
    // stored. Open and Close leave that mark alone; setting the property replaces it.
    bool opensOnRun() const { return m_opensOnRun; }
    bool ActiveAsStored() const { return Active() || m_opensOnRun; }
    void SetActiveAsStored(bool active);

    Q_INVOKABLE void First();
    Q_INVOKABLE void Next();
    Q_INVOKABLE void Prior();
    Q_INVOKABLE void Last();
    Q_INVOKABLE int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // The records shown; for a forward-only dataset, the records read so far.
    qint32 RecordCount() const;
    // 1-based position of the current record among those shown; 0 when there is none.
    qint32 RecNo() const;
    void SetRecNo(qint32 recNo);
    Q_INVOKABLE bool IsEmpty() const;

    Q_INVOKABLE void Edit();
    Q_INVOKABLE void Insert();
    Q_INVOKABLE void Append();
    Q_INVOKABLE void Post();
    Q_INVOKABLE void Cancel();
    Q_INVOKABLE void Delete();
    // Posts a modified edit buffer, cancels an unmodified one.
    Q_INVOKABLE void CheckBrowseMode();
    // Asks data-aware controls to hand pending edits to their fields.
    Q_INVOKABLE void UpdateRecord();
    // Reads the records again from the source, keeping the position where it can.
    Q_INVOKABLE void Refresh();
    bool Modified() const { return m_modified; }
    // A change not yet written to the source: cached updates, or an edit with changes.
    Q_INVOKABLE virtual bool UpdatesPending() const;
    Q_INVOKABLE bool CanModify() const { return allowsChanges(); }

    bool ForwardOnly() const { return m_forwardOnly; }
    // Raises on an open dataset.
    void SetForwardOnly(bool on);

    TFields* Fields() const { return m_fields.get(); }
    Q_INVOKABLE TField* FieldByName(const QString& name) const;
    Q_INVOKABLE TField* FindField(const QString& name) const;
    qint32 FieldCount() const;
    Q_INVOKABLE TFieldDefs* FieldDefs() const { return m_fieldDefs; }
    Q_INVOKABLE void GetFieldNames(TStrings* list) const;
    Q_INVOKABLE QVariant FieldValue(const QString& name) const;

    // Moves to the first record whose `keyFields` ("A;B") hold `keyValues` (one value, or a list
    // with one value per field); false and no move when there is none.
    Q_INVOKABLE bool Locate(const QString& keyFields, const QVariant& keyValues, Db::TLocateOptions options = {});
    // The `resultFields` value(s) of that record without moving; null when there is none.
    Q_INVOKABLE QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    QString Filter() const { return m_filterText; }
    // Raises EFilterError (and keeps the old filter) when the text is no valid expression while
    // the dataset is open and filtered; a closed dataset checks it when it opens.
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    Db::TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(Db::TFilterOptions options);

    Q_INVOKABLE void DisableControls();
    Q_INVOKABLE void EnableControls();
    Q_INVOKABLE bool ControlsDisabled() const { return m_disableCount > 0; }

    // Reading rows other than the current one, for grids: `row` is 0-based among those shown.
    QVariant valueAt(int row, const TField* field);
    QString textAt(int row, const TField* field, bool display = true);
    // A stable mark of the current record while the dataset stays open; -1 when none.
    int bookmark() const;
    bool gotoBookmark(int mark);

    // Raise "Cannot perform this operation on a closed/open dataset" naming the dataset.
    void checkActive() const;
    void checkInactive() const final;

    // Reads FieldDefs from the source of a closed dataset (FieldDefs.Update).
    void updateFieldDefs() final;

    // Used by the fields (TFieldHost): the value a field shows in the current state and writing
    // one, and the field list.
    TDataSet* asDataSet() final { return this; }
    TComponent* asComponent() final { return this; }
    const QVariant& fieldValueRef(const TField* field) const final;
    void setFieldValue(TField* field, const QVariant& value) final;
    void attachField(TField* field) final;
    void detachField(TField* field) final;
    int fieldIndex(const TField* field) const final;
    void moveField(TField* field, int index) final;
    // Used by data sources; a follower must be a QObject as well.
    void attachDataSource(TDataSetFollower* source);
    void detachDataSource(TDataSetFollower* source);

    void Loaded() override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

protected:
    // Fills FieldDefs and the record store from the source; raises when it cannot be read.
    virtual void openCursor();
    // Called once an open has succeeded.
    virtual void afterOpenCursor() {}
    // Releases what the source holds; the records are dropped by the caller.
    virtual void closeCursor() {}
    // Work before the dataset closes while its records still exist (a client dataset writes its
    // file); raising keeps the dataset open.
    virtual void beforeCloseCursor() {}
    // Reads FieldDefs from the source without opening (FieldDefs.Update).
    virtual void initFieldDefs();
    // Whether Refresh reads the records again from the source; an in-memory dataset only
    // filters and orders them again.
    virtual bool rereadOnRefresh() const { return true; }
    // Writes a posted or deleted record to the source. Returns true when the change stays pending
    // (cached updates); raises to refuse the change, which then is not stored.
    // `after` holds the new values; the source may fill values it generates (a new key).
    virtual bool writeRecord(Db::TUpdateStatus kind, const TRecord* before, QList<QVariant>& after);
    virtual bool allowsChanges() const { return true; }
    // Whether the subclass can read forward-only: its openCursor then prepares the source without
    // reading rows when readingForward() is true, and fetchRow reads them one at a time.
    virtual bool canReadForward() const { return false; }
    // Puts the next row's column values into `values` (reusing its storage); false at the end.
    virtual bool fetchRow(QList<QVariant>& values);
    bool readingForward() const { return m_readingForward; }
    // Whether the record passes conditions of the subclass (a detail's master range), and whether
    // the subclass has any just now (after prepareAccept), so records need not be looked at.
    virtual bool acceptRecord(const TRecord& record) const { return true; }
    virtual bool hasRecordConditions() const { return false; }
    // Called before acceptRecord runs over all records, to look up what it compares with.
    virtual void prepareAccept() {}
    // Records reordered by the index field names of the subclass, "" for source order.
    virtual QString sortFieldNames() const { return QString(); }

    // Re-reads records keeping fields, state and position (detail refresh, Refresh).
    void requery(bool keepPosition);
    // Rebuilds the order and the filtered set after records or conditions changed.
    void resync();
    [[noreturn]] void databaseError(const QString& message) const;
    void notifyDataSetChanged();

    TRecordStore m_store;
    TFieldDefs* m_fieldDefs;

private:
    enum class Notice {
        DataSetChange,
        RecordChange,
        FieldChange,
        StateChange,
        UpdateRecord
    };

    void doOpen();
    void doClose();
    void bindFields();
    void unbindFields();
    void compileFilter();
    bool passes(TRecord& record);
    void rebuildView(int keepStoreRow);
    // Keeps the view in step after one record was stored at `storeRow` (inserted there when
    // `inserted`), without going over the other records; the cursor moves to it when shown.
    void placeInView(int storeRow, bool inserted);
    // Store indexes from `from` on moved by `by` after a record was inserted or removed there.
    void shiftView(int from, int by);
    QList<TField*> sortFields() const;
    bool viewLess(const QList<TField*>& keys, int a, int b);
    void rebindColumns();
    // Forward-only reading (datasetforward.cpp).
    void fetchFirst();
    bool fetchPassing(TRecord& into);
    void restartForward();
    void checkBidirectional(const char* operation) const;
    void scrollTo(int viewPos, bool bof = false, bool eof = false);
    void beginInsert(bool append);
    void computeCalc(TRecord& record);
    const TRecord* currentRecord() const;
    // The stored record at `storeRow` unpacked: the current one stays unpacked while the cursor
    // is on it (fields hand out references into it); any other goes into a scratch record.
    const TRecord& currentStored(int storeRow) const;
    TRecord& scratchRecord(int storeRow);
    QVariant valueOfRow(int storeRow, const TField* field);
    bool hasConditions() const;
    const QVariant& calcValue(const TRecord& record, const TField* field);
    QVariant lookupValue(const TRecord& record, const TField* field);
    QVariant valueOfRecord(const TRecord& record, const TField* field);
    bool matchesKeys(int storeRow, const QList<TField*>& fields, const QVariantList& keys, Db::TLocateOptions options);
    int findRecord(const QString& keyFields, const QVariant& keyValues, Db::TLocateOptions options,
                   QList<TField*>* fieldsOut = nullptr);
    void notify(Notice notice, TField* field = nullptr);
    void fire(const TMethod& event);
    QList<TField*> fieldsOf(const QString& names) const;

    Db::TDataSetState m_state = Db::dsInactive;
    std::unique_ptr<TFields> m_fields;
    // The data sources told of changes; the guard skips one deleted while others are told.
    struct Follower {
        QPointer<QObject> guard;
        TDataSetFollower* follower;
    };
    QList<Follower> m_dataSources;
    // Store indexes of the records shown, in order, and the position of the current one.
    QList<int> m_view;
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    // The record being edited or inserted, and where an insert goes.
    TRecord m_buffer;
    int m_insertViewPos = -1;
    bool m_modified = false;
    // The record calculated fields and filters read while they run.
    TRecord* m_calcRecord = nullptr;
    int m_columnCount = 0;
    int m_calcCount = 0;
    bool m_hasCalcFields = false;
    bool m_forwardOnly = false;
    // Forward-only reading is in force for this open; the records read so far.
    bool m_readingForward = false;
    int m_fetched = 0;
    TRecord m_fetchBuffer;
    TRecord m_forwardRecord;
    mutable TRecord m_current;
    mutable int m_currentRow = -1;
    mutable quint64 m_currentGeneration = 0;
    TRecord m_scratch;

    QString m_filterText;
    bool m_filtered = false;
    Db::TFilterOptions m_filterOptions;
    std::unique_ptr<TFilterExpression> m_filter;
    bool m_autoCalcFields = true;
    bool m_streamedActive = false;
    bool m_opensOnRun = false;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    Db::TDataSetState m_stateWhenDisabled = Db::dsInactive;

    TMethod m_beforeOpen, m_afterOpen, m_beforeClose, m_afterClose, m_beforeInsert, m_afterInsert;
    TMethod m_beforeEdit, m_afterEdit, m_beforePost, m_afterPost, m_beforeCancel, m_afterCancel;
    TMethod m_beforeDelete, m_afterDelete, m_beforeScroll, m_afterScroll, m_beforeRefresh, m_afterRefresh;
    TMethod m_onCalcFields, m_onNewRecord, m_onFilterRecord;
};
