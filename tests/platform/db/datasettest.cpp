// The dataset's cursor, editing, events, data source notices, finding records, calculated and
// lookup fields, and persistent fields in a component stream. The records come from a client
// dataset: no database is needed here.
#include "platform/base/classregistry.h"
#include "platform/base/reader.h"
#include "platform/base/stringlist.h"
#include "platform/base/writer.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/numericfield.h"
#include "platform/db/registerdb.h"
#include "platform/db/storedstates.h"
#include "platform/db/params.h"
#include "platform/db/stringfield.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zupdatesql.h"
#include "platform/base/objecttext.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>

// Records the events a dataset calls, by name, and answers the ones that decide something.
class EventLog : public QObject
{
    Q_OBJECT

public:
    // Handler names in call order, compared against expected sequences.
    QStringList calls;
    // When true, BeforePost throws, and the post must be refused while the edit is kept.
    bool refuse = false;
    // FilterRecord rejects records whose NOME equals this value.
    QString hideName;

public Q_SLOTS:
    void BeforePost(TDataSet*)
    {
        calls << QStringLiteral("BeforePost");
        if (refuse)
            throw EDatabaseError(QStringLiteral("refused"));
    }
    void AfterPost(TDataSet*) { calls << QStringLiteral("AfterPost"); }
    void AfterScroll(QObject*) { calls << QStringLiteral("AfterScroll"); }
    // OnNewRecord sets QTD to 1 on each new record. The events test checks that this default does
    // not count as a modification.
    void NewRecord(TDataSet* ds) { ds->FieldByName(QStringLiteral("QTD"))->SetAsInteger(1); }
    // OnCalcFields sets TOTAL to QTD times 2.5: QTD 3 gives 7.5, and QTD 7 gives 17.5.
    void CalcFields(TDataSet* ds)
    {
        TField* total = ds->FieldByName(QStringLiteral("TOTAL"));
        total->SetAsFloat(ds->FieldByName(QStringLiteral("QTD"))->AsInteger() * 2.5);
    }
    // The dataset passes a flag to set; a true value keeps the record.
    void FilterRecord(TDataSet* ds, bool* accept)
    {
        *accept = ds->FieldByName(QStringLiteral("NOME"))->AsString() != hideName;
    }
};

// A root that streams the components it owns, as a form does.
class TTestRoot : public TComponent
{
    Q_OBJECT

public:
    // A Q_INVOKABLE constructor taking an owner lets the reader create this class by name after
    // RegisterClass.
    Q_INVOKABLE explicit TTestRoot(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Hands over only owned components without a parent, so each is streamed once as a child of
    // the root.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override
    {
        for (TComponent* c : components()) {
            if (!c->HasParent())
                proc(c);
        }
    }
};

namespace {

// Builds the TMethod, target plus slot name, that an event property holds.
TMethod handler(QObject* target, const char* name)
{
    return TMethod{target, QString::fromLatin1(name)};
}

// ITEMS(NOME, QTD) with five records in a fixed order.
void fill(TClientDataSet& ds)
{
    // NOME is a 20-character string and QTD an integer; CreateDataSet then makes the empty table.
    ds.FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 20);
    ds.FieldDefs()->Add(QStringLiteral("QTD"), Db::ftInteger);
    ds.CreateDataSet();
    // Later tests rely on this order and these values. Sorted by QTD the order is uva 1, kiwi 2,
    // pera 3, figo 5, maçã 7.
    const std::pair<const char*, int> rows[] = {{"pera", 3}, {"uva", 1}, {"maçã", 7}, {"kiwi", 2}, {"figo", 5}};
    for (const auto& [nome, qtd] : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(nome));
        ds.FieldByName(QStringLiteral("QTD"))->SetAsInteger(qtd);
        ds.Post();
    }
    // Leaves the cursor on the first record, pera.
    ds.First();
}

// Moves the cursor: collects NOME from First to Eof and leaves the cursor at the end.
QStringList names(TDataSet& ds)
{
    QStringList out;
    ds.First();
    for (; !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("NOME"))->AsString();
    return out;
}

TEST(DataSet, CursorFlagsFollowTheHistoricRules)
{
    TClientDataSet ds;
    fill(ds);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Prior(); // already first: Bof stays, nothing moves
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    // Last puts the cursor on record 5 and already shows Eof.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    ds.First();
    // MoveBy counts from the current record: from 1 by 3 lands on 4.
    ds.MoveBy(3);
    EXPECT_EQ(ds.RecNo(), 4);
    // From record 4 only one step is left, so MoveBy returns 1, the steps actually taken, and sets
    // Eof.
    EXPECT_EQ(ds.MoveBy(10), 1);
    EXPECT_TRUE(ds.Eof());
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("uva"));

    // An empty dataset is at both Bof and Eof, refuses Delete, and its fields read as null.
    TClientDataSet empty;
    empty.FieldDefs()->Add(QStringLiteral("X"), Db::ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    EXPECT_TRUE(empty.FieldByName(QStringLiteral("X"))->IsNull());
}

TEST(DataSet, InsertGoesBeforeTheCurrentRecordAndCancelLeavesNoTrace)
{
    TClientDataSet ds;
    fill(ds);
    ds.SetRecNo(2);
    // Insert opens a blank buffer at record 2, so the new record takes that place and uva moves to
    // 3.
    ds.Insert();
    EXPECT_EQ(ds.State(), Db::dsInsert);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NOME"))->IsNull());
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("lima"));
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(names(ds), (QStringList{QStringLiteral("pera"), QStringLiteral("lima"), QStringLiteral("uva"),
                                      QStringLiteral("maçã"), QStringLiteral("kiwi"), QStringLiteral("figo")}));
    // Record 3 is now uva; Cancel brings back its stored name.
    ds.SetRecNo(3);
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("changed"));
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("uva"));
    // An Append that is cancelled adds nothing but leaves the cursor on the last record.
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.RecNo(), 6); // an append starts from the last record
    ds.SetRecNo(3);
    // Moving away posts a modified buffer and drops an untouched one.
    ds.Edit();
    ds.FieldByName(QStringLiteral("QTD"))->SetAsInteger(99);
    // Leaving the record posts the edited buffer, so coming back with Prior finds 99 stored.
    ds.Next();
    ds.Prior();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QTD"))->AsInteger(), 99);
    // Deleting record 3, uva, leaves the cursor on the next record: maçã, now record 3.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("maçã"));
}

TEST(DataSet, EventsRunInOrderAndARefusalKeepsTheEdit)
{
    TClientDataSet ds;
    fill(ds);
    EventLog log;
    ds.setProperty("BeforePost", QVariant::fromValue(handler(&log, "BeforePost")));
    ds.setProperty("AfterPost", QVariant::fromValue(handler(&log, "AfterPost")));
    ds.setProperty("AfterScroll", QVariant::fromValue(handler(&log, "AfterScroll")));
    ds.setProperty("OnNewRecord", QVariant::fromValue(handler(&log, "NewRecord")));
    // Next fires AfterScroll and Append fires it again, which gives the two entries before the
    // post events.
    ds.Next();
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QTD"))->AsInteger(), 1);
    EXPECT_FALSE(ds.Modified()); // defaults of a new record are no change
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("caju"));
    ds.Post();
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("AfterScroll"), QStringLiteral("AfterScroll"),
                                      QStringLiteral("BeforePost"), QStringLiteral("AfterPost")}));
    // BeforePost now throws. Post passes on the EDatabaseError, and the dataset stays in edit with
    // its change pending.
    log.refuse = true;
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("cajá"));
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), Db::dsEdit);
    EXPECT_TRUE(ds.UpdatesPending());
    ds.Cancel();

    // An AfterPost handler naming a slot the log does not have makes Post throw EDatabaseError.
    ds.setProperty("AfterPost", QVariant::fromValue(handler(&log, "NoSuchHandler")));
    log.refuse = false;
    ds.Edit();
    ds.FieldByName(QStringLiteral("QTD"))->SetAsInteger(3);
    EXPECT_THROW(ds.Post(), EDatabaseError);
}

TEST(DataSet, DataSourceTellsControlsWhatChanged)
{
    TClientDataSet ds;
    TDataSource source;
    source.SetDataSet(&ds);
    QSignalSpy data(&source, &TDataSource::DataChange);
    QSignalSpy state(&source, &TDataSource::StateChange);
    QSignalSpy update(&source, &TDataSource::UpdateData);
    // The source is attached before filling; the spies are then cleared, so only the notices that
    // follow are counted.
    fill(ds);
    EXPECT_EQ(source.State(), Db::dsBrowse);
    data.clear();
    state.clear();
    update.clear();

    ds.Next();
    ASSERT_EQ(data.size(), 1);
    // A scroll notice carries a null field, meaning the whole record changed.
    EXPECT_EQ(data.at(0).at(0).value<TField*>(), nullptr);
    // A control that starts typing asks the source; AutoEdit puts the dataset into edit state.
    EXPECT_TRUE(source.Edit());
    EXPECT_EQ(ds.State(), Db::dsEdit);
    EXPECT_EQ(state.size(), 1);
    data.clear();
    ds.FieldByName(QStringLiteral("QTD"))->SetAsInteger(8);
    ASSERT_EQ(data.size(), 1);
    // A field change carries the field that changed.
    EXPECT_EQ(data.at(0).at(0).value<TField*>(), ds.FieldByName(QStringLiteral("QTD")));
    // Before posting, controls hand over what they hold.
    QObject::connect(&source, &TDataSource::UpdateData, &source,
                     [&ds] { ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("from control")); });
    ds.Post();
    // UpdateData is emitted once before the record is written, and the value its handler wrote is
    // the one posted.
    EXPECT_EQ(update.size(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("from control"));

    // With AutoEdit off, Edit refuses and the dataset stays in browse state.
    source.SetAutoEdit(false);
    EXPECT_FALSE(source.Edit());
    EXPECT_EQ(ds.State(), Db::dsBrowse);

    // Between DisableControls and EnableControls nothing is told, then the whole change once.
    data.clear();
    state.clear();
    // Called twice, so it needs two EnableControls; after the first one no notice has gone out
    // yet.
    ds.DisableControls();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    ds.EnableControls();
    EXPECT_EQ(data.size(), 0);
    ds.EnableControls();
    // A single notice after the outer EnableControls covers every scroll in the loop. The state
    // never changed, so no StateChange was sent.
    EXPECT_EQ(data.size(), 1);
    EXPECT_EQ(state.size(), 0);
    ds.Close();
    // Close makes the source inactive and sends one StateChange.
    EXPECT_EQ(source.State(), Db::dsInactive);
    EXPECT_EQ(state.size(), 1);
}

// What follows a dataset may go while the dataset tells it, and outlives the dataset: a source
// deleted by another's handler is not told; a deleted dataset leaves its sources inactive, and its
// persistent fields and the fields that looked values up in it without it.
TEST(DataSet, SourcesAndFieldsMayGoAndOutliveTheirDataSets)
{
    // The form owns the fields and datasets, so deleting ds leaves the fields alive for the
    // checks.
    TComponent form;
    auto* ds = new TClientDataSet(&form);
    auto* nome = new TStringField(&form);
    nome->SetFieldName(QStringLiteral("NOME"));
    nome->SetDataSet(ds);
    auto* qtd = new TIntegerField(&form);
    qtd->SetFieldName(QStringLiteral("QTD"));
    qtd->SetDataSet(ds);
    auto* other = new TClientDataSet(&form);
    auto* looked = new TStringField(&form);
    looked->SetFieldName(QStringLiteral("NOME"));
    looked->SetFieldKind(Db::fkLookup);
    // looked is a lookup field on other that reads its values from ds. Deleting ds must clear its
    // LookupDataSet but keep its DataSet.
    looked->SetLookupDataSet(ds);
    looked->SetDataSet(other);
    fill(*ds);

    TDataSource first;
    auto* second = new TDataSource;
    TDataSource third;
    for (TDataSource* source : {&first, second, &third})
        source->SetDataSet(ds);
    // The first source's handler deletes the second during the same notice. The dataset must skip
    // the deleted source and still tell the third one, exactly once.
    QObject::connect(&first, &TDataSource::DataChange, &first, [&second] {
        delete second;
        second = nullptr;
    });
    QSignalSpy told(&third, &TDataSource::DataChange);
    ds->Next();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(nome->AsString(), QStringLiteral("uva"));

    // Deleting ds detaches every source and field that points at it.
    delete ds;
    EXPECT_EQ(third.DataSet(), nullptr);
    EXPECT_EQ(third.State(), Db::dsInactive);
    EXPECT_EQ(nome->DataSet(), nullptr);
    EXPECT_TRUE(nome->IsNull());
    // A field left without a dataset refuses writes.
    EXPECT_THROW(qtd->SetAsInteger(1), EDatabaseError);
    EXPECT_EQ(looked->LookupDataSet(), nullptr);
    EXPECT_EQ(looked->DataSet(), other);
}

TEST(DataSet, LocateLookupAndIndexOrder)
{
    TClientDataSet ds;
    fill(ds);
    // A case-insensitive search finds kiwi at record 4. The same search without options fails and
    // leaves the cursor where it was.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOME"), QStringLiteral("KIWI"), Db::loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NOME"), QStringLiteral("KIWI"), {}));
    EXPECT_EQ(ds.RecNo(), 4);
    // A partial key matches a prefix: "ma" finds maçã at record 3.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOME"), QStringLiteral("ma"), Db::loPartialKey));
    EXPECT_EQ(ds.RecNo(), 3);
    // Field names separated by semicolons take a list of values, one per field; the string "1"
    // matches the integer QTD.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOME;QTD"), QVariantList{QStringLiteral("uva"), QStringLiteral("1")}, {}));
    // Lookup returns the result field of the first match without moving the cursor, and gives null
    // when nothing matches. The cursor stays on record 2 from the Locate above.
    EXPECT_EQ(ds.Lookup(QStringLiteral("QTD"), 5, QStringLiteral("NOME")).toString(), QStringLiteral("figo"));
    EXPECT_TRUE(ds.Lookup(QStringLiteral("QTD"), 6, QStringLiteral("NOME")).isNull());
    EXPECT_EQ(ds.RecNo(), 2);
    // An unknown field name throws instead of returning false.
    EXPECT_THROW(ds.Locate(QStringLiteral("NOPE"), 1, {}), EDatabaseError);

    // Sorts ascending by QTD.
    ds.SetIndexFieldNames(QStringLiteral("QTD"));
    EXPECT_EQ(names(ds), (QStringList{QStringLiteral("uva"), QStringLiteral("kiwi"), QStringLiteral("pera"),
                                      QStringLiteral("figo"), QStringLiteral("maçã")}));
    ds.Append();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("zero"));
    ds.FieldByName(QStringLiteral("QTD"))->SetAsInteger(0);
    ds.Post();
    // The new record with QTD 0 sorts first, and the cursor follows it to record 1.
    EXPECT_EQ(ds.RecNo(), 1); // a posted record takes its place in the order
    // An index name instead of field names leaves the source order.
    ds.SetIndexFieldNames(QStringLiteral("IS_ITEMS"));
    EXPECT_EQ(names(ds).first(), QStringLiteral("pera"));
}

TEST(DataSet, CalculatedLookupAndFilterEventFields)
{
    TComponent form;
    auto* prices = new TClientDataSet(&form);
    prices->FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 20);
    prices->FieldDefs()->Add(QStringLiteral("PRECO"), Db::ftFloat);
    prices->CreateDataSet();
    for (const auto& [nome, preco] : {std::pair{"uva", 4.0}, std::pair{"pera", 6.5}}) {
        prices->Append();
        prices->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(nome));
        prices->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(preco);
        prices->Post();
    }

    // items gets persistent NOME and QTD fields, a calculated TOTAL and a lookup PRECO that
    // matches NOME in prices. OnCalcFields is set before fill, so totals exist from the first
    // record.
    auto* items = new TClientDataSet(&form);
    items->SetName(QStringLiteral("Items"));
    auto* nome = new TStringField(&form);
    nome->SetFieldName(QStringLiteral("NOME"));
    nome->SetDataSet(items);
    auto* qtd = new TIntegerField(&form);
    qtd->SetFieldName(QStringLiteral("QTD"));
    qtd->SetDataSet(items);
    auto* total = new TFloatField(&form);
    total->SetFieldName(QStringLiteral("TOTAL"));
    total->SetCalculated(true);
    total->SetDataSet(items);
    auto* preco = new TFloatField(&form);
    preco->SetFieldName(QStringLiteral("PRECO"));
    preco->SetFieldKind(Db::fkLookup);
    preco->SetLookupDataSet(prices);
    preco->SetKeyFields(QStringLiteral("NOME"));
    preco->SetLookupKeyFields(QStringLiteral("NOME"));
    preco->SetLookupResultField(QStringLiteral("PRECO"));
    preco->SetDataSet(items);
    EventLog log;
    items->setProperty("OnCalcFields", QVariant::fromValue(handler(&log, "CalcFields")));
    fill(*items);

    // Two data columns plus the calculated and lookup fields make four.
    EXPECT_EQ(items->FieldCount(), 4);
    EXPECT_DOUBLE_EQ(total->AsFloat(), 7.5); // pera: 3 * 2.5
    // In prices, pera costs 6.5 and uva 4.0. maçã has no price, so its lookup reads null.
    EXPECT_DOUBLE_EQ(preco->AsFloat(), 6.5);
    items->Next();
    EXPECT_DOUBLE_EQ(preco->AsFloat(), 4.0);
    items->Next();
    EXPECT_TRUE(preco->IsNull());
    // Setting the calculated field directly from outside the event throws.
    EXPECT_THROW(total->SetAsFloat(1), EDatabaseError);
    items->Edit();
    qtd->SetAsInteger(10);
    // 10 times 2.5 gives 25.
    EXPECT_DOUBLE_EQ(total->AsFloat(), 25.0); // recalculated from the edit buffer
    items->Cancel();
    // Back to the stored QTD 7: 7 times 2.5 is 17.5.
    EXPECT_DOUBLE_EQ(total->AsFloat(), 17.5);
    // Grids read other rows without moving.
    EXPECT_EQ(items->textAt(0, total), QStringLiteral("7,5"));
    EXPECT_EQ(items->textAt(4, nome), QStringLiteral("figo"));
    EXPECT_EQ(items->RecNo(), 3);

    // Totals above 5 are pera 7.5, maçã 17.5 and figo 12.5, so three records pass.
    items->SetFilter(QStringLiteral("TOTAL > 5"));
    items->SetFiltered(true);
    EXPECT_EQ(items->RecordCount(), 3);
    log.hideName = QStringLiteral("figo");
    items->setProperty("OnFilterRecord", QVariant::fromValue(handler(&log, "FilterRecord")));
    // After Refresh the event also rejects figo, leaving two: the filter expression and the event
    // both apply.
    items->Refresh();
    EXPECT_EQ(items->RecordCount(), 2);

    // A persistent field that has no column in the data stops the open.
    auto* ghost = new TStringField(&form);
    // GHOST has no column in the data, so Open throws and the dataset stays closed.
    items->Close();
    ghost->SetFieldName(QStringLiteral("GHOST"));
    ghost->SetDataSet(items);
    items->SetFileName(QString());
    EXPECT_THROW(items->Open(), EDatabaseError);
    EXPECT_FALSE(items->Active());
}

TEST(DataSet, RequiredFieldsMustHaveAValue)
{
    TClientDataSet ds;
    // The fourth argument marks ID as required.
    ds.FieldDefs()->Add(QStringLiteral("ID"), Db::ftInteger, 0, true);
    ds.CreateDataSet();
    ds.Append();
    try {
        ds.Post();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'ID' must have a value")));
    }
    // A failed required check leaves the record in insert state.
    EXPECT_EQ(ds.State(), Db::dsInsert);
}

TEST(DataSet, PersistentFieldsStreamInsideTheirDataSet)
{
    // Registration lets TReader create the db classes and the root by class name.
    registerDbClasses();
    RegisterClass(&TTestRoot::staticMetaObject);
    TTestRoot form;
    form.SetName(QStringLiteral("Form1"));
    auto* ds = new TClientDataSet(&form);
    ds->SetName(QStringLiteral("Cds"));
    ds->SetFilter(QStringLiteral("QTD > 1"));
    // A negative tag checks that a non-default value makes the round trip.
    ds->SetTag(-1);
    auto* f = new TStringField(&form);
    f->SetName(QStringLiteral("CdsNOME"));
    f->SetFieldName(QStringLiteral("NOME"));
    f->SetSize(30);
    f->SetDisplayLabel(QStringLiteral("Nome do item"));
    f->SetDataSet(ds);
    auto* q = new TIntegerField(&form);
    q->SetName(QStringLiteral("CdsQTD"));
    q->SetFieldName(QStringLiteral("QTD"));
    q->SetDataSet(ds);
    auto* source = new TDataSource(&form);
    source->SetName(QStringLiteral("Ds"));
    source->SetDataSet(ds);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TWriter writer(out);
    writer.WriteRootComponent(&form);

    TTestRoot copy;
    QBuffer in;
    in.setData(out.data());
    in.open(QIODevice::ReadOnly);
    TReader reader(in);
    reader.ReadRootComponent(&copy);

    // The copied root, not the dataset, owns the fields read back, yet they come back as the
    // dataset's fields in their original order.
    auto* ds2 = qobject_cast<TClientDataSet*>(copy.FindComponent(QStringLiteral("Cds")));
    ASSERT_NE(ds2, nullptr);
    EXPECT_EQ(ds2->Filter(), QStringLiteral("QTD > 1"));
    EXPECT_EQ(ds2->Tag(), -1);
    ASSERT_EQ(ds2->FieldCount(), 2);
    auto* f2 = qobject_cast<TStringField*>(ds2->Fields()->Fields(0));
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->Name(), QStringLiteral("CdsNOME"));
    EXPECT_EQ(f2->Owner(), &copy);
    EXPECT_EQ(f2->Size(), 30);
    EXPECT_EQ(f2->DisplayLabel(), QStringLiteral("Nome do item"));
    // QTD had no DisplayLabel set, so it reads as the field name.
    EXPECT_EQ(ds2->Fields()->Fields(1)->DisplayLabel(), QStringLiteral("QTD"));
    auto* source2 = qobject_cast<TDataSource*>(copy.FindComponent(QStringLiteral("Ds")));
    ASSERT_NE(source2, nullptr);
    EXPECT_EQ(source2->DataSet(), ds2);

    // The persistent fields shape what CreateDataSet makes.
    ds2->CreateDataSet();
    // The two persistent fields become two FieldDefs, and NOME takes its size of 30 from its
    // field.
    EXPECT_EQ(ds2->FieldDefs()->Count(), 2);
    EXPECT_EQ(ds2->FieldDefs()->Items(0)->Size(), 30);
}

// Writes the root and its components as a binary stream and returns the bytes.
QByteArray streamOf(TComponent* root)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TWriter writer(out);
    writer.WriteRootComponent(root);
    return out.data();
}

// Reads a stream made by streamOf into an existing root.
void readInto(const QByteArray& data, TComponent* root)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    TReader reader(in);
    reader.ReadRootComponent(root);
}

TEST(DataSet, QueriesStreamTheirStatementParametersAndLinks)
{
    registerDbClasses();
    RegisterClass(&TTestRoot::staticMetaObject);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rotinas.db"));
    {
        TZConnection make;
        make.SetProtocol(QStringLiteral("sqlite-3"));
        make.SetDatabase(file);
        make.Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        make.ExecuteDirect(QStringLiteral("CREATE TABLE C_ROTINAS (NOME VARCHAR(60), CODIGO INTEGER)"));
        make.ExecuteDirect(QStringLiteral("INSERT INTO C_ROTINAS VALUES ('A', 1)"));
        make.ExecuteDirect(QStringLiteral("INSERT INTO C_ROTINAS VALUES ('B', 2)"));
    }

    TTestRoot form;
    form.SetName(QStringLiteral("FormDados"));
    auto* connection = new TZConnection(&form);
    connection->SetName(QStringLiteral("VConnection"));
    connection->SetProtocol(QStringLiteral("sqlite-3"));
    connection->SetDatabase(file);
    // setStringList replaces the whole property list.
    connection->Properties()->setStringList({QStringLiteral("controls_cp=GET_ACP"), QStringLiteral("codepage=UTF8")});
    auto* update = new TZUpdateSQL(&form);
    update->SetName(QStringLiteral("ZUpQ_Rotinas"));
    update->DeleteSQL()->setStringList(
        {QStringLiteral("DELETE FROM C_ROTINAS"), QStringLiteral("WHERE NOME = :OLD_NOME")});
    auto* query = new TZQuery(&form);
    query->SetName(QStringLiteral("Q_Rotinas"));
    query->SetConnection(connection);
    query->SQL()->setStringList({QStringLiteral("SELECT * FROM "), QStringLiteral("C_ROTINAS"),
                                 QStringLiteral("WHERE NOME=:VMODULO AND CODIGO < :LIMITE OR :NADA IS NOT NULL")});
    query->ParamByName(QStringLiteral("VMODULO"))->SetDataType(Db::ftString);
    query->ParamByName(QStringLiteral("VMODULO"))->SetValue(QStringLiteral("A"));
    query->ParamByName(QStringLiteral("LIMITE"))->SetAsInteger(5);
    query->SetCachedUpdates(true);
    query->SetUpdateObject(update);
    query->Open(); // an open dataset is stored active and opens again when a run starts

    const QByteArray data = streamOf(&form);
    QBuffer binary;
    binary.setData(data);
    binary.open(QIODevice::ReadOnly);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    // Converts the binary stream to its text form for the substring checks.
    ObjectBinaryToText(binary, text);
    const QString form1 = QString::fromUtf8(text.data());
    EXPECT_TRUE(form1.contains(QStringLiteral("Connection = VConnection"))) << form1.toStdString();
    EXPECT_TRUE(form1.contains(QStringLiteral("'WHERE NOME=:VMODULO AND CODIGO < :LIMITE OR :NADA IS NOT NULL')")));
    EXPECT_TRUE(form1.contains(QStringLiteral("Value = 'A'"))) << form1.toStdString();
    EXPECT_TRUE(form1.contains(QStringLiteral("DataType = ftString")));
    EXPECT_TRUE(form1.contains(QStringLiteral("UpdateObject = ZUpQ_Rotinas")));

    TTestRoot copy;
    readInto(data, &copy);
    auto* q = qobject_cast<TZQuery*>(copy.FindComponent(QStringLiteral("Q_Rotinas")));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->Params()->Count(), 3);
    EXPECT_EQ(q->ParamByName(QStringLiteral("VMODULO"))->Value(), QVariant(QStringLiteral("A")));
    EXPECT_EQ(q->ParamByName(QStringLiteral("LIMITE"))->Value(), QVariant(5));
    EXPECT_TRUE(q->ParamByName(QStringLiteral("NADA"))->IsNull());
    EXPECT_TRUE(q->CachedUpdates());
    EXPECT_EQ(q->UpdateObject(), copy.FindComponent(QStringLiteral("ZUpQ_Rotinas")));
    ASSERT_EQ(q->Connection(), copy.FindComponent(QStringLiteral("VConnection")));
    EXPECT_EQ(q->Connection()->Properties()->Values(QStringLiteral("codepage")), QStringLiteral("UTF8"));
    // Reading leaves the query closed; applyStoredStates opens it again.
    EXPECT_FALSE(q->Active());
    applyStoredStates(&copy);
    EXPECT_TRUE(q->Active());
    // Only A passes: its NOME matches and 1 is below 5. B fails on NOME, and the OR part is false
    // because NADA is null.
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("A"));

    // A form reads without its database; the run that needs the database reports it.
    QFile::remove(file);
    TTestRoot offline;
    readInto(data, &offline);
    EXPECT_THROW(applyStoredStates(&offline), EDatabaseError);
}

} // namespace

#include "datasettest.moc"
