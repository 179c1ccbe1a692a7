// The data module of module C: opening with the item key generators, the integrity rules, the
// row before edit, the typed texts of its fields, the duplicate document number on save, the
// shared queries and services, and the refusal of the posting entries while no engine is set.

#include "DmCFixture.h"

#include "accounting/AccountingSetup.h"
#include "lib/StoreEvents.h"
#include "registers/RegistersSetup.h"
#include "system/DmG.h"
#include "system/NotifyEvents.h"
#include "system/SystemProviders.h"
#include "tests/support/LogCapture.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

// Drives the accounting data module against table files planted in a unit's folders and checks
// what it leaves in fields, generators, datasets and on disk. A test plants rows first, then works
// the module's datasets through Append or Edit, typed text and Post, and reads the result back.
// The modules c and l are shared with the fixture and work on the same unit, so a row planted for
// l can decide what a field of c accepts. Answers to message boxes are queued in m_boxes before
// the call that asks for them. The last test runs on another fixture, as it checks registration
// instead of data.
class DmCModuleTest : public DmCTest {};

// The module is disconnected first, because the generators are compared with the stored keys while
// it connects; rows and generators planted after Pripoj would not be seen by that step.
TEST_F(DmCModuleTest, OpeningRaisesOrMakesTheItemKeyGenerators) {
    c->Disconnect();
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"},
         {{"P", "1", "3"}, {"P", "1", "57"}});
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"},
         {{"B", "1", "9"}});
    SetGenerator("CPOKLSD.DB", 12);
    // A value of -1 stands for a generator that does not exist, which the assertion below confirms
    // before the connection is made.
    SetGenerator("CBANKAP.DB", -1);
    SetGenerator("CPREPRP.DB", 40);
    ASSERT_EQ(Generator("CBANKAP.DB"), -1);
    Pripoj();
    // The greatest stored key is 57 and the generator stood behind it at 12, so it is raised to 57
    // + 1 = 58. Left at 12, it would in time hand out a key already in use.
    EXPECT_EQ(Generator("CPOKLSD.DB"), 58);
    EXPECT_EQ(Generator("CBANKAP.DB"), 10) << "made when missing";
    EXPECT_EQ(Generator("CPREPRP.DB"), 40) << "a generator ahead of the keys stays";
    for (TFTable *table : {c->taPZ, c->taPZZ, c->taPokladna, c->taPokladnaSD, c->taBanka, c->taBankaP,
                           c->taPrevPrik, c->taPrevPrikP, c->taDenik})
        EXPECT_TRUE(table->Active()) << table->TableName().toStdString();
    // These tables stay closed after connecting, so code that needs them has to open them itself.
    for (TFTable *table : {c->taIntDokl, c->taUzavOp, c->taPSSaldo, c->taDenikZO})
        EXPECT_FALSE(table->Active()) << table->TableName().toStdString();
    EXPECT_TRUE(QFileInfo(unit + QStringLiteral("/CDATA/L")).isDir()) << "made for a unit made without it";
    EXPECT_EQ(c->Hub(c->dsDenikZO), nullptr);
    EXPECT_NE(c->Hub(c->dsPSSaldo), nullptr);
}

// Before a unit's tables are made the program's data connection lets go of the modules' folders:
// no database of module L or C stays connected.
TEST_F(DmCModuleTest, TheDataConnectionLetsGoOfTheUnitsModulesBeforeItsTablesAreMade) {
    ASSERT_TRUE(c->IsConnected());
    ASSERT_TRUE(l->IsConnected());
    TDataConnection().DisconnectUnitDatabases();
    EXPECT_FALSE(c->IsConnected());
    EXPECT_FALSE(l->dbS->Connected());
    EXPECT_FALSE(l->dbL->Connected());
    EXPECT_FALSE(c->taDenik->Active());
}

// A link is set on the journal at run time before the file is written; if the rules were read from
// the current links, the journal would add a section of its own.
TEST_F(DmCModuleTest, TheIntegrityFileHoldsExactlyTheThreeItemRules) {
    // Master links a window sets at run time do not make rules.
    c->taDenik->SetMasterSource(c->dsPokladna);
    c->taDenik->SetMasterFields(QStringLiteral("DoklRada;DoklCislo"));
    const QString folder = Root(QStringLiteral("ocheck"));
    QDir().mkpath(folder);
    c->WriteOCHECK(folder);
    QFile file(folder + QStringLiteral("/OCHECK.INI"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    QStringList sections;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (line.startsWith(u'['))
            sections << line;
    // The whole list is compared, so an extra section, a missing one or a changed order fails
    // here.
    EXPECT_EQ(sections, (QStringList{QStringLiteral("[CPOKLSD]"), QStringLiteral("[CBANKAP]"),
                                     QStringLiteral("[CPREPRP]")}));
    EXPECT_TRUE(text.contains(QStringLiteral("MASTER1=CPOKL.DB")));
    EXPECT_TRUE(text.contains(QStringLiteral("DFIELDS1=DoklRada;DoklCislo")));
    EXPECT_FALSE(text.contains(QStringLiteral("MASTER2")));
}

TEST_F(DmCModuleTest, TheRowBeforeEditIsNullForANewRecordAndTheOldValuesOtherwise) {
    TFTable *pokl = c->taPokladna;
    pokl->Append();
    // A record being inserted has no stored state to go back to, so the answer is an invalid
    // variant and not a list of empty values.
    EXPECT_FALSE(c->RadekPredEditaci(pokl).isValid());
    pokl->FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("P"));
    pokl->FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QStringLiteral("0001"));
    pokl->FieldByName(QStringLiteral("Castka"))->SetAsFloat(100);
    pokl->Post();

    c->UhrDoklVybranDleVarSym = true;
    pokl->Edit();
    EXPECT_FALSE(c->UhrDoklVybranDleVarSym) << "a choice through the variable symbol holds for one edit";
    pokl->FieldByName(QStringLiteral("Castka"))->SetAsFloat(250);
    const QVariantList old = c->RadekPredEditaci(pokl).toList();
    // The old values are a list in field order, one for each field. The size is asserted because
    // the next line indexes the list by the field's position.
    ASSERT_EQ(old.size(), pokl->Fields().Count());
    // The field already holds 250 at this point, while the list still gives the 100 that was
    // posted.
    EXPECT_EQ(old[pokl->FieldByName(QStringLiteral("Castka"))->Index()].toDouble(), 100.0);
    pokl->Post();
    EXPECT_FALSE(c->RadekPredEditaci(c->taPZ).isValid()) << "nothing taken for another table";
}

TEST_F(DmCModuleTest, TypedDatesCodesAndAmountsAreReadAsModuleLReadsThem) {
    // The open code table is refreshed after the row is planted, so that the typed code below can
    // be matched with it.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh"}, {{"PRI"}});
    l->taDruhy->Refresh();
    TFTable *pokl = c->taPokladna;
    pokl->Append();
    TField *castka = pokl->FieldByName(QStringLiteral("Castka"));
    // The comma is the decimal separator and an amount keeps two places: 12,345 is stored as
    // 12.35. The rate further down keeps all three.
    castka->SetText(QStringLiteral("12,345"));
    EXPECT_DOUBLE_EQ(castka->AsFloat(), 12.35);
    // Blank text clears the field to null instead of storing zero, whereas text that is no number
    // is refused with an exception.
    castka->SetText(QStringLiteral("  "));
    EXPECT_TRUE(castka->IsNull());
    EXPECT_THROW(castka->SetText(QStringLiteral("x")), EDatabaseError);
    TField *kurz = pokl->FieldByName(QStringLiteral("Kurz"));
    kurz->SetText(QStringLiteral("25,345"));
    EXPECT_DOUBLE_EQ(kurz->AsFloat(), 25.345) << "a rate is no amount";
    TField *druh = pokl->FieldByName(QStringLiteral("Druh"));
    druh->SetText(QStringLiteral("pri"));
    EXPECT_EQ(druh->AsString(), QStringLiteral("PRI"));
    TField *datum = pokl->FieldByName(QStringLiteral("KdyVystaveno"));
    // Typed dates are read as day, month, year, so 5.3.2002 is the fifth of March.
    datum->SetText(QStringLiteral("5.3.2002"));
    EXPECT_EQ(datum->AsDateTime().toDate(), QDate(2002, 3, 5));
    datum->SetText(QString());
    EXPECT_TRUE(datum->IsNull());
    pokl->Cancel();
}

TEST_F(DmCModuleTest, ADuplicateDocumentNumberOffersTheNextNumberAndAbandonsTheSave) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"P", "0001", "P0001"}});
    TFTable *pokl = c->taPokladna;
    for (const int answer : {IDNO, IDYES}) {
        pokl->Append();
        // Another station took the number after it was typed: the field rules found it free.
        TStoreEvents store(pokl);
        // With the change handlers detached, the taken number can be put in the fields without
        // being checked there, so the clash first shows in Post. They are attached again before
        // Post runs.
        store.DetachFields(se::OnChange);
        pokl->FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("P"));
        pokl->FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QStringLiteral("0001"));
        pokl->FieldByName(QStringLiteral("Doklad"))->SetAsString(QStringLiteral("P0001"));
        store.AttachFields();
        m_boxes.push(answer);
        // Post ends in EAbort for both answers. Agreeing to a higher number only changes the
        // fields and leaves the record in insert state, so it has to be posted again.
        EXPECT_THROW(pokl->Post(), EAbort);
        EXPECT_EQ(pokl->State(), dsInsert);
        const MessageRequest &box = m_boxes.shown().back();
        EXPECT_EQ(box.text,
                  QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
        EXPECT_EQ(box.caption, QStringLiteral("Pokladna"));
        const bool raised = answer == IDYES;
        // Raising the number keeps its leading zeros and carries over to the joined text: 0001
        // becomes 0002 and P0001 becomes P0002.
        EXPECT_EQ(pokl->FieldByName(QStringLiteral("Doklad"))->AsString(),
                  raised ? QStringLiteral("P0002") : QStringLiteral("P0001"));
        if (raised) {
            pokl->Post();
            EXPECT_TRUE(RecExists(pokl, QStringLiteral("DoklRada;DoklCislo"),
                                  QVariantList{QStringLiteral("P"), QStringLiteral("0002")}));
        } else {
            // After a refusal the record still holds the taken number and could not be saved, so
            // it is dropped before the next pass appends another.
            pokl->Cancel();
        }
    }
    // The items keep the engine's own message.
    EXPECT_FALSE(c->taPokladnaSD->OnPostError);
    EXPECT_FALSE(c->taPZZ->OnPostError);
}

TEST_F(DmCModuleTest, ReceivablesByVariableSymbolAndPaidVatAnswerThroughBoundValues) {
    RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo", "DokladS", "VarSym"},
          {{"FV", "1", "FV1", "777"}, {"FV", "2", "FV2", "777"}, {"FV", "3", "FV3", "12'4"}});
    // The apostrophe in FV'1 would end a quoted literal early if the value were pasted into the
    // query text.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "DokladS", "DPHz", "DPHs"},
          {{"P", "1", "FV'1", "21", "0"}, {"P", "2", "FV'1", "0,01", "1,5"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic", "DokladS", "DPHz"},
          {{"B", "1", "1", "FV'1", "10,5"}});
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "DokladS", "DPHs"},
          {{"ID", "1", "FV'1", "2"}});

    // The starting text shows that the argument is overwritten. It receives a document number only
    // when exactly one receivable matches; two matches give the count 2 and an empty text.
    QString doklad = QStringLiteral("x");
    EXPECT_EQ(c->PocetPZDleVarSym(QStringLiteral("777"), doklad), 2);
    EXPECT_EQ(doklad, QString());
    EXPECT_EQ(c->PocetPZDleVarSym(QStringLiteral("12'4"), doklad), 1);
    EXPECT_EQ(doklad, QStringLiteral("FV3"));
    // Pasted into the query text, this value would turn the condition into one that holds for all
    // rows; as a bound value it matches none.
    EXPECT_EQ(c->PocetPZDleVarSym(QStringLiteral("' OR ''='"), doklad), 0);

    double z = -1, s = -1;
    c->UhrazenaDPH(z, s, QStringLiteral("FV'1"));
    // The sums run over cash documents, bank items and internal documents: 21 + 0.01 + 10.5 =
    // 31.51 for the first rate and 1.5 + 2 = 3.5 for the second.
    EXPECT_DOUBLE_EQ(z, 31.51);
    EXPECT_DOUBLE_EQ(s, 3.5);
    // With no payment found both outputs are set to zero, not left at the values of the previous
    // call.
    c->UhrazenaDPH(z, s, QStringLiteral("FV2"));
    EXPECT_EQ(z, 0.0);
    EXPECT_EQ(s, 0.0);

    // A failed query answers "nothing" but leaves its trace.
    c->CloseAllDatasets();
    // Moving the table's file away makes the next query on it fail; the datasets are closed
    // beforehand so that none of them holds the file.
    ASSERT_TRUE(
        QFile::rename(unit + QStringLiteral("/CDATA/S/Cpz.DB"), unit + QStringLiteral("/CDATA/S/Cpz.old")));
    LogCapture log;
    EXPECT_EQ(c->PocetPZDleVarSym(QStringLiteral("777"), doklad), 0);
    EXPECT_TRUE(log.has(QStringLiteral("varnel.accounting"), QStringLiteral("777")))
        << log.warnings().join(u'\n').toStdString();
}

TEST_F(DmCModuleTest, AnUnsavedReceivableIsNamedByTheUnsavedListsGuard) {
    EXPECT_FALSE(c->KontrolaNeulozenych());
    c->taPZ->Append();
    m_boxes.push(IDOK);
    EXPECT_TRUE(c->KontrolaNeulozenych());
    // The guard names a table by its display label, and the expected text falls back to the table
    // name when no label is set.
    const QString label = c->taPZ->DisplayLabel().isEmpty() ? c->taPZ->TableName() : c->taPZ->DisplayLabel();
    EXPECT_TRUE(m_boxes.texts().last().contains(u'[' + label + u']')) << m_boxes.texts().last().toStdString();
    c->taPZ->Cancel();
}

TEST_F(DmCModuleTest, EveryPostingEntryRefusesWhileNoEngineIsSet) {
    // Each entry pairs the operation's name, which the refusal message must contain, with a call
    // to it. The arguments hardly matter, as the refusal comes before any posting.
    const std::pair<const char *, std::function<bool()>> entries[] = {
        {"PostSingleRow", [this] { return c->PostSingleRow({}); }},
        {"Zauctuj", [this] { return c->Zauctuj({}); }},
        {"UnpostDocument",
         [this] { return c->UnpostDocument(QStringLiteral("P"), QStringLiteral("1"), 0, true, 0); }},
        {"AktualizujStavUhrady",
         [this] { return c->AktualizujStavUhrady(QStringLiteral("FV"), QStringLiteral("1")); }},
        {"NabidniDPHPoUhrade",
         [this] { return c->NabidniDPHPoUhrade(QStringLiteral("FV1"), TDateTime::today()); }},
    };
    for (const auto &[name, call] : entries) {
        m_boxes.push(IDOK);
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Operaci %1 nelze provést, účtování do deníku není k dispozici.")
                      .arg(QLatin1String(name)));
    }
}

using AccountingSetup = SystemAppTest;

TEST_F(AccountingSetup, TheStartUpMakesModuleCBesideModuleL) {
    RegisterRegisters();
    RegisterAccounting();
    TSystemProviders &providers = SystemApp().Providers();
    EXPECT_TRUE(qobject_cast<TdmC *>(providers.DataModuleC().CreateDataModule(TDataModuleKind::C).get()));
    EXPECT_TRUE(qobject_cast<TdmL *>(providers.DataModuleL().CreateDataModule(TDataModuleKind::L).get()));
    // Neither registration call above supplies a module K, so its slot must still be empty.
    EXPECT_FALSE(providers.DataModuleK.Registered());
    EXPECT_TRUE(dynamic_cast<TPouzitiKoduC *>(&PouzitiKoduProvider()));
    // The provider is registered through a free function and not through the fixture, so it is
    // taken back here to keep it from reaching tests that run later in the same process.
    RegisterPouzitiKoduProvider(nullptr);
}
