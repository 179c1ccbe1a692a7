// The global data module on real global tables: the accounting unit's modules connected as a
// group, the dictionaries by kind of book-keeping, views deleted with their rows, the
// municipality lookups and the system events of other modules.

#include "system/DmG.h"

#include "platform/db/TSession.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GlobalLookups.h"
#include "system/KelmDataInterface.h"
#include "system/MetaData.h"

#include "SystemAppFixture.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/SystemProviders.h"
#include "system/TableDefinitions.h"
#include "system/Users.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// A company module of the tests: records its connections in a shared log and fails when told.
class TdmZaznam : public TdmAbs {
    Q_OBJECT
public:
    // The log is taken by reference and shared by the modules of one test, so a single list shows
    // the order in which they were reached relative to each other. With `fail` set, the module
    // refuses every connection.
    TdmZaznam(QString name, QStringList &log, bool fail = false)
        : m_name(std::move(name)), m_log(log), m_fail(fail) {}
    // The attempt is logged before its outcome is decided, so a refused connection leaves an entry
    // too. The message is overwritten on success as well: a caller that passes in an old text gets
    // an empty one back.
    bool Connect(const QString &, const QString &, bool, QString &msg) override {
        m_log << QStringLiteral("connect ") + m_name;
        m_connected = !m_fail;
        msg = m_fail ? QStringLiteral("Chyba ") + m_name : QString();
        return m_connected;
    }
    // Logged whether or not the module was connected, so the log tells which modules were asked to
    // disconnect and not which had anything to close.
    void Disconnect() override {
        m_log << QStringLiteral("disconnect ") + m_name;
        m_connected = false;
    }
    bool IsConnected() const override { return m_connected; }

private:
    QString m_name;
    QStringList &m_log;
    bool m_fail;
    bool m_connected = false;
};

// A module with one table of documents, labelled through the dictionaries.
class TdmDoklady : public TdmAbs {
    Q_OBJECT
public:
    // Sets the table up without opening it, because the file at the path need not exist yet;
    // Doklady() makes the file first and opens the table afterwards. The module is the table's
    // parent and so deletes it.
    explicit TdmDoklady(const QString &path) {
        tblDoklady = new TFTable(this);
        tblDoklady->setObjectName(QStringLiteral("tblDoklady"));
        tblDoklady->SetTableName(path);
    }
    TFTable *tblDoklady;
};

// The fixture installs the global module on real tables in the test's folder and leaves the rest
// to the helpers: Unit() switches the kind of book-keeping, AddField() and AddTable() write
// dictionary rows, Doklady() and ConnectMessages() bring in further modules when a test needs
// them.
class GlobalDataModuleTest : public SystemAppTest {
protected:
    // Confirmations are switched off so that posts and deletes in the registers do not stop at a
    // question. The VAT table does not follow this setting, so the test that adds VAT rows turns
    // its confirmation off itself.
    void SetUp() override {
        SystemAppTest::SetUp();
        SystemApp().BoUser().SetID(1);
        g = InstallGlobalData(true);
        g->RegisterServices();
        g->NastavPotvrzovani(false, false);
        ASSERT_TRUE(g->IsConnected());
    }
    // The open unit's kind; empty: no unit open.
    void Unit(const QString &kind) {
        // May be called many times in one test. Each call registers the fake again, so lookups
        // made after it see the new kind, while labels already written into tables change only
        // with the next NastavPopiskyModulu().
        TFakeUnitData &unit = RegisterFakeUnitData();
        unit.open = !kind.isEmpty();
        unit.typ = kind;
    }
    void AddField(const QString &table, const QString &field, const QString &proUcto, const QString &label,
                  const QString &lkForm = QString(), bool readOnly = false) {
        // Opens the dictionary on first use, since several tests add rows without calling
        // OpenDatasets(). The new row stays current after the post, which lets a test edit it
        // straight away. An empty `proUcto` makes a general row, one not tied to a kind of
        // book-keeping.
        TTable *t = g->taFields;
        if (!t->Active())
            t->Open();
        t->Append();
        // Callers pass either a bare file name such as X.DB or the full path from TableName();
        // both have to be turned into the dictionary's own key, or the lookup would not find the
        // row.
        t->FieldByName(QStringLiteral("TableName"))->SetAsString(DictionaryTableName(table));
        t->FieldByName(QStringLiteral("FieldName"))->SetAsString(field);
        t->FieldByName(QStringLiteral("ProUcto"))->SetAsString(proUcto);
        t->FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(label);
        // The hint is made from the label, so a test can tell which of the two it was given:
        // "Částka" has the hint "Částka (nápověda)".
        t->FieldByName(QStringLiteral("ShortHint"))->SetAsString(label + QStringLiteral(" (nápověda)"));
        t->FieldByName(QStringLiteral("LKForm"))->SetAsString(lkForm);
        t->FieldByName(QStringLiteral("ReadOnly"))->SetAsBoolean(readOnly);
        t->Post();
    }
    void AddTable(const QString &table, const QString &du, const QString &ju, const QString &pu) {
        // The three labels belong to groups of kinds: `du` is used for H, `ju` for J and C, `pu`
        // for P and its relatives, and also when no unit is open.
        TTable *t = g->taTables;
        if (!t->Active())
            t->Open();
        t->Append();
        t->FieldByName(QStringLiteral("TableName"))->SetAsString(DictionaryTableName(table));
        t->FieldByName(QStringLiteral("DisplayLabelDU"))->SetAsString(du);
        t->FieldByName(QStringLiteral("DisplayLabelJU"))->SetAsString(ju);
        t->FieldByName(QStringLiteral("DisplayLabelPU"))->SetAsString(pu);
        t->Post();
    }
    static void AddRow(TTable *t, const QVariantList &values) {
        // Values go in by field position, so their order must match the table's structure. A list
        // shorter than the table leaves the remaining fields as Append() set them; it must not be
        // longer, because the index is not checked. Any guards and confirmations of the table
        // passed in still apply.
        t->Append();
        for (int i = 0; i < values.size(); ++i)
            t->Fields()[i]->SetAsVariant(values[i]);
        t->Post();
    }
    // The unit's message tables connected and the municipalities open for editing (the rights
    // guards have their own test); null when the tables do not connect.
    TdmLsys *ConnectMessages() {
        // The folders and the tables in them have to exist before the module connects to them, so
        // they are made first. The same root is passed for both data paths of Connect(), which is
        // why the L and the S tables lie under one folder.
        const QString data = Root(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/LDATA/L"));
        QDir().mkpath(data + QStringLiteral("/LDATA/S"));
        CreateLLTables(data + QStringLiteral("/LDATA/L"));
        CreateLSTables(data + QStringLiteral("/LDATA/S"));
        // The module list takes ownership and returns the base type. The cast holds because the
        // object returned is the one just handed over.
        auto *lsys = static_cast<TdmLsys *>(
            SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>()));
        QString msg;
        if (!lsys->Connect(data, data, false, msg)) {
            ADD_FAILURE() << msg.toStdString();
            return nullptr;
        }
        g->OpenDatasets();
        // Without this, Append() on the municipalities ends in EAbort for the test's user, before
        // any message could be produced.
        g->taObce->BeforeInsert = nullptr;
        g->taObce->BeforeEdit = nullptr;
        return lsys;
    }
    // Leaves the table behind its last row, so a caller that wants to read a record afterwards has
    // to call First() again. The walk goes through the table as it is set, so an active filter
    // would lower the count.
    static int Count(TTable *t) {
        int n = 0;
        for (t->First(); !t->Eof(); t->Next())
            ++n;
        return n;
    }
    // Creates the documents module on the first call and returns the same one later, so field
    // pointers taken from its table stay good for the whole test. It is installed as kind L, which
    // is how the global module finds it when it labels the tables of the modules.
    TdmDoklady &Doklady() {
        if (!doklady) {
            const QString path = Root(QStringLiteral("CDOKL.DB"));
            // The file must be there before the module's table is opened on it. The structure is
            // kept small: a key, an amount and a partner, enough for the label, read-only and
            // lookup rules.
            MakeTestTable(path, {{"Cislo", ftInteger, 0}, {"Castka", ftFloat, 0}, {"Firma", ftString, 10}},
                          QStringLiteral("Cislo"));
            doklady = static_cast<TdmDoklady *>(
                SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmDoklady>(path)));
            doklady->NastavPotvrzovani(false, false);
            doklady->tblDoklady->Open();
        }
        return *doklady;
    }

    // Neither pointer owns its module; the application's module list does. `doklady` stays null
    // until Doklady() is first called.
    TdmG *g = nullptr;
    TdmDoklady *doklady = nullptr;
};

// Module L is told to fail, so the opening has to stop there: C and K are never asked. Lsys,
// connected before the failure, is left connected, so a failed opening does not undo the steps
// already made.
TEST_F(GlobalDataModuleTest, CompanyModulesConnectInOrderAndStopAtTheFirstFailure) {
    QStringList log;
    TDataModules &modules = SystemApp().DataModules();
    modules.Install(TDataModuleKind::Lsys, std::make_unique<TdmZaznam>(QStringLiteral("Lsys"), log));
    modules.Install(TDataModuleKind::L, std::make_unique<TdmZaznam>(QStringLiteral("L"), log, true));
    modules.Install(TDataModuleKind::C, std::make_unique<TdmZaznam>(QStringLiteral("C"), log));
    modules.Install(TDataModuleKind::K, std::make_unique<TdmZaznam>(QStringLiteral("K"), log));
    // Starts with an old text to prove that the failing module's message replaces it instead of
    // being appended to it.
    QString msg = QStringLiteral("stará zpráva");
    EXPECT_FALSE(g->OtevriDataFirmy(Root(QStringLiteral("a")), Root(QStringLiteral("b")), false, msg));
    EXPECT_EQ(msg, QStringLiteral("Chyba L"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("connect Lsys"), QStringLiteral("connect L")}));
    EXPECT_TRUE(modules.dmLsys()->IsConnected());
    EXPECT_FALSE(modules.dmC()->IsConnected());

    log.clear();
    // A working module takes the place of the failing one under the same kind. The second opening
    // then reaches all four modules, although Lsys was still connected from the first.
    modules.Install(TDataModuleKind::L, std::make_unique<TdmZaznam>(QStringLiteral("L"), log));
    EXPECT_TRUE(g->OtevriDataFirmy(Root(QString()), Root(QString()), false, msg));
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(log.size(), 4);
    log.clear();
    g->ZavriDataFirmy();
    // Closing runs in the exact reverse of the order of connecting, so Lsys, which was opened
    // first, is closed last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("disconnect K"), QStringLiteral("disconnect C"),
                                QStringLiteral("disconnect L"), QStringLiteral("disconnect Lsys")}));
}

TEST_F(GlobalDataModuleTest, FieldRowsByKindGeneralFirstThenKindThenDerivedKind) {
    TField *castka = Doklady().tblDoklady->FieldByName(QStringLiteral("Castka"));
    TField *firma = Doklady().tblDoklady->FieldByName(QStringLiteral("Firma"));
    TField *cislo = Doklady().tblDoklady->FieldByName(QStringLiteral("Cislo"));
    const QString file = Doklady().tblDoklady->TableName();
    // Castka has a general row and one for H, Firma has rows for P and J but no general one. The
    // first pair shows which row wins when two apply, the second how a kind without a row of its
    // own borrows one.
    AddField(file, QStringLiteral("Castka"), QString(), QStringLiteral("Částka"));
    AddField(file, QStringLiteral("Castka"), QStringLiteral("H"), QStringLiteral("Výdaj"));
    AddField(file, QStringLiteral("Firma"), QStringLiteral("P"), QStringLiteral("Partner"), QString(), true);
    AddField(file, QStringLiteral("Firma"), QStringLiteral("J"), QStringLiteral("Dodavatel"));

    struct Case {
        const char *kind, *castka, *firma;
        bool firmaReadOnly;
    };
    // For H the general "Částka" beats the row "Výdaj" made for that very kind. N has no row and
    // takes the one for P, with its read-only mark; C takes the one for J. With H or no unit, no
    // row for Firma fits, so its name is used.
    const Case cases[] = {
        {"", "Částka", "Firma", false},      {"H", "Částka", "Firma", false},
        {"P", "Částka", "Partner", true},    {"N", "Částka", "Partner", true},
        {"C", "Částka", "Dodavatel", false}, {"J", "Částka", "Dodavatel", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Unit(QString::fromLatin1(c.kind));
        EXPECT_EQ(g->PopisPole(castka), QString::fromUtf8(c.castka));
        EXPECT_EQ(g->PopisPole(firma), QString::fromUtf8(c.firma));
        EXPECT_EQ(g->PoleJenProCteni(firma), c.firmaReadOnly);
    }
    // No row: the name, the label as hint, writable, no lookup.
    bool readOnly = true;
    // The outputs start with values that would be wrong answers, so the checks below prove that
    // they are reset even when the call reports that no row was found.
    QString hint = QStringLiteral("x"), form = QStringLiteral("x"), fields = QStringLiteral("x");
    EXPECT_EQ(g->PopisPole(cislo), QStringLiteral("Cislo"));
    EXPECT_EQ(g->NapovedaPole(cislo), QStringLiteral("Cislo"));
    // The two hint lookups differ when there is no row: NapovedaPole() falls back to the field's
    // name, this one gives an empty hint and returns false.
    EXPECT_FALSE(g->NapovedaACteniPole(cislo, readOnly, hint));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(hint, QString());
    EXPECT_FALSE(g->LookupPole(cislo, form, fields));
    EXPECT_EQ(form, QString());
    EXPECT_EQ(g->NapovedaPole(castka), QStringLiteral("Částka (nápověda)"));

    // The read-only mark reaches the base modules: such a field is not duplicated.
    Unit(QStringLiteral("P"));
    // One variable serves both calls. The second call starts from the false left by the first and
    // must come back true, which shows that the handler writes its answer in both cases and does
    // not merely forbid.
    bool can = true;
    Doklady().tblDoklady->OnAskCanDuplicate(Doklady().tblDoklady, firma, can);
    EXPECT_FALSE(can);
    Doklady().tblDoklady->OnAskCanDuplicate(Doklady().tblDoklady, castka, can);
    EXPECT_TRUE(can);
}

TEST_F(GlobalDataModuleTest, RowKindAppliesToTheUnitsKinds) {
    // One row is enough: the loop rewrites its kind in place and asks PoleProTypUcetnictvi(),
    // which judges the row the dictionary currently stands on.
    AddField(QStringLiteral("X.DB"), QStringLiteral("A"), QString(), QStringLiteral("a"));
    const struct {
        // The letters in a row are not compared literally: P covers P, R, N and V, and J covers J
        // and C, while C, R, V and H stand for themselves. A row may list several letters, so HJ
        // applies to H, J and, through J, to C.
        const char *proUcto, *applies; // the kinds of unit the row applies to
    } rows[] = {{"", "HJCPRNV"}, {"P", "PRNV"}, {"J", "JC"}, {"C", "C"},
                {"R", "R"},      {"V", "V"},    {"H", "H"},  {"HJ", "HJC"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.proUcto);
        g->taFields->Edit();
        g->taFields->FieldByName(QStringLiteral("ProUcto"))->SetAsString(QString::fromLatin1(row.proUcto));
        g->taFields->Post();
        for (QChar kind : QStringLiteral("HJCPRNV")) {
            Unit(QString(kind));
            EXPECT_EQ(g->PoleProTypUcetnictvi(), QString::fromLatin1(row.applies).contains(kind))
                << kind.toLatin1();
        }
        // With no unit open the answer is false even for a general row. The label lookup behaves
        // differently: PopisPole() uses a general row without a unit too, so one cannot stand in
        // for the other.
        Unit(QString());
        EXPECT_FALSE(g->PoleProTypUcetnictvi());
    }
}

TEST_F(GlobalDataModuleTest, TableAndFieldLabelsOfTheModulesFollowTheUnitsKind) {
    TFTable *t = Doklady().tblDoklady;
    AddTable(t->TableName(), QStringLiteral("Výdaje"), QStringLiteral("Deník"), QStringLiteral("Doklady"));
    AddField(t->TableName(), QStringLiteral("Firma"), QStringLiteral("P"), QStringLiteral("Partner"),
             QStringLiteral("TfmFirmy"));
    const struct {
        // The order of the cases matters, as each one starts from the labels the previous one left
        // on the table. J comes right after R so that the field enters it with the label "Partner"
        // and a tag of 1, and the tag must fall back to 0.
        const char *kind, *table, *firma;
        int tag;
    } cases[] = {{"", "Doklady", "Firma", 0},
                 {"H", "Výdaje", "Firma", 0},
                 {"C", "Deník", "Firma", 0},
                 {"R", "Doklady", "Partner", 1},
                 {"J", "Deník", "Partner", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Unit(QString::fromLatin1(c.kind));
        // Labels are written into the modules' tables and fields by this call. It has to be
        // repeated after each change of unit, because the components do not look into the
        // dictionary on their own.
        g->NastavPopiskyModulu();
        EXPECT_EQ(t->DisplayLabel(), QString::fromUtf8(c.table));
        // Switching to a kind without the row keeps the label last given, but drops the lookup.
        if (QByteArray(c.kind) != "J") {
            EXPECT_EQ(t->FieldByName(QStringLiteral("Firma"))->DisplayLabel(), QString::fromUtf8(c.firma));
        }
        // A tag of 1 marks a field whose valid dictionary row names a lookup window. That happens
        // here only for R, which takes the row made for P; for the other kinds the row does not
        // apply and the tag is 0.
        EXPECT_EQ(t->FieldByName(QStringLiteral("Firma"))->Tag(), c.tag);
    }
    // A table without a row is labelled by its name.
    g->taTables->Delete();
    g->NastavPopiskyModulu();
    // The fallback is the full TableName(), path included, and not just the file name, since that
    // is what the test table was given.
    EXPECT_EQ(t->DisplayLabel(), t->TableName());
}

TEST_F(GlobalDataModuleTest, InstallationRowsNameEveryTableAndFieldAndKeepHandWrittenOnes) {
    // The rows are filled straight into the files of the folder and not through the module's
    // tables. Those are closed beforehand and opened again afterwards so that they read the new
    // content.
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir());
    g->OpenDatasets();
    Unit(QStringLiteral("P"));
    EXPECT_EQ(g->PopisTabulky(g->taBanky), QStringLiteral("Banky"));
    EXPECT_EQ(g->PopisTabulky(g->taZalDanR), QStringLiteral("GZALDAN")); // one file, two spellings
    TBoMetaData meta;                                                    // every table is one of this edition
    ASSERT_TRUE(meta.Load());
    // The metadata leave out tables that do not belong to this edition, so equal counts mean that
    // the installation wrote no row that would be skipped. Count() moves the dictionary to its
    // end, which does no harm because the lookups below search for their row again.
    EXPECT_EQ(meta.Count(), Count(g->taTables));
    EXPECT_EQ(g->PopisPole(g->taObce->FieldByName(QStringLiteral("UTO"))), QStringLiteral("UTO"));
    // The registers' grids show the dictionary's labels.
    EXPECT_EQ(g->taObce->FieldByName(QStringLiteral("PSC"))->DisplayLabel(), QStringLiteral("PSČ"));
    EXPECT_EQ(g->taKalendar->FieldByName(QStringLiteral("Jmeno"))->DisplayLabel(), QStringLiteral("Jméno"));
    EXPECT_EQ(g->PopisPole(g->taObce->FieldByName(QStringLiteral("HlavniPosta"))),
              QStringLiteral("Hlavní pošta"));
    // Household book-keeping names the analytic fields its own way; the other kinds do not.
    for (const auto &[kind, label] :
         {std::pair{"P", "Zakázka"}, std::pair{"C", "Zakázka"}, std::pair{"H", "Osoba"}}) {
        Unit(QString::fromLatin1(kind));
        // A successful search leaves `taFields` on the row found, and the label is read from
        // there. The assertion stops the test when the row is missing, because the next line would
        // otherwise read some other row.
        ASSERT_TRUE(g->NajdiMetadataPole(QStringLiteral("CPOKL.DB"), QStringLiteral("Zakazka"))) << kind;
        EXPECT_EQ(g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString(),
                  QString::fromUtf8(label))
            << kind;
    }
    // The register tables of an accounting unit carry their windows' labels, household names included.
    const struct {
        // The same field appears for two kinds where its words differ: Stredisko in LSTRED.DB is
        // "Středisko" for P and "Místo" for H. LDRUHY.DB shows the opposite case, where J keeps
        // the plain word "Sloupec".
        const char *kind, *table, *field, *label;
    } registerLabels[] = {
        {"P", "LADRESY.DB", "KrestniJmeno", "Jméno"},
        {"P", "LADROS.DB", "Osloveni", "Oslovení"},
        {"P", "LADRUCT.DB", "KodBanky", "Kód banky"},
        {"P", "LDOKLADY.DB", "PristiCislo", "Příští číslo"},
        {"P", "LDRUHY.DB", "SmerPlatby", "Směr platby"},
        {"P", "LMENY.DB", "Mnozstvi", "Množství"},
        {"P", "LROZVRH.DB", "ObratMD", "Obrat MD"},
        {"P", "LALGORIT.DB", "MinulaHodnota", "Minulá hodnota"},
        {"P", "LFIRMAUC.DB", "NazevUctu", "Název účtu"},
        {"P", "LSTRED.DB", "Stredisko", "Středisko"},
        {"H", "LSTRED.DB", "Stredisko", "Místo"},
        {"H", "LVYKONY.DB", "Vykon", "Činnost"},
        {"H", "LZAKAZKY.DB", "Zakazka", "Osoba"},
        {"H", "LSLOUPCE.DB", "Sloupec", "Skupina"},
        {"J", "LDRUHY.DB", "Sloupec", "Sloupec"},
        {"H", "LTEXTY.DB", "Text", "Text"},
        {"P", "LTRIDY.DB", "TypUctu", "Typ účtu"},
        {"N", "ZAUCTP.DB", "UcetMD", "Účet MD"},
        {"P", "ZAUCTPZ.DB", "Poznamka", "Poznámka"},
    };
    for (const auto &c : registerLabels) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.table + " " + c.field);
        Unit(QString::fromLatin1(c.kind));
        ASSERT_TRUE(g->NajdiMetadataPole(QString::fromLatin1(c.table), QString::fromLatin1(c.field)));
        EXPECT_EQ(g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString(),
                  QString::fromUtf8(c.label));
    }
    Unit(QStringLiteral("P"));
    // The table name is written in mixed case on purpose: the search finds the row although other
    // places spell it GOBCE.DB. The label is then changed the way a user would do it, to see
    // whether a second installation respects it.
    ASSERT_TRUE(g->NajdiMetadataPole(QStringLiteral("Gobce.DB"), QStringLiteral("Okres")));
    g->taFields->Edit();
    g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(QStringLiteral("Okres pošty"));
    g->taFields->Post();
    // Taken before the second filling, so that the last check can show that running the
    // installation twice adds no duplicate rows.
    const int rows = Count(g->taFields);
    g->taFields->Close();
    FillDictionaryRows(Param().GetGDataLDir());
    // The dictionary is still closed at this point. The label lookup opens it by itself, and the
    // count on the next line relies on that.
    EXPECT_EQ(g->PopisPole(g->taObce->FieldByName(QStringLiteral("Okres"))), QStringLiteral("Okres pošty"));
    EXPECT_EQ(Count(g->taFields), rows);
}

// The columns of an export are titled by the fields' labels, and an import finds a column's field
// by its title: every field of the tables the windows export and import is titled in words
// (its stored name only where that name is a word itself), and no two fields of a table alike,
// in every kind of book-keeping (a household's place "Místo" beside the partner's town).
TEST_F(GlobalDataModuleTest, TheFieldsOfTheExportedTablesAreTitledInWordsEachOnce) {
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir());
    g->OpenDatasets();
    // Field names that may double as titles because they are words or common abbreviations. A
    // field outside this list whose title equals its name fails the test, so a new field needs
    // either a proper label or a considered entry here.
    static const QStringList slova{
        "Agenda",    "Akce",      "Banka",    "Celkem", "Cesta", "DPH",    "Datum",   "Dodavatel",
        "Doklad",    "Druh",      "EMU",      "Fax",    "Firma", "Funkce", "Hodnota", "Jednotka",
        "Kam",       "Kategorie", "Kontrola", "Kurz",   "Mobil", "Obec",   "Obrat",   "Odkud",
        "Okres",     "PHM",       "Palivo",   "Rok",    "SPZ",   "Sazba",  "Sloupec", "Splatnost",
        "Telefon",   "Text",      "Tisk",     "Titul",  "Tuny",  "Typ",    "UTO",     "Ulice",
        "Upozornit", "VIN",       "Vozidlo",  "Vzorec", "WWW",   "Zkratka"};
    // Stamped by the program, never exported.
    static const QStringList razitka{"Zmeneno", "Vyber", "UID", "PoznKlic"};
    // One kind stands for each of the three label groups. The kinds derived from them share their
    // rows unless they have their own.
    for (const char *kind : {"H", "J", "P"}) {
        Unit(QString::fromLatin1(kind));
        for (const char *tabulka :
             {"CPOKL.DB",    "CPOKLSD.DB", "CBANKA.DB", "CBANKAP.DB",  "CINTDOKL.DB", "CPZ.DB",
              "CPREPR.DB",   "CPREPRP.DB", "CDENIK.DB", "LADRESY.DB",  "LADROS.DB",   "LADRUCT.DB",
              "LDOKLADY.DB", "LDRUHY.DB",  "LMENY.DB",  "LSTRED.DB",   "LVYKONY.DB",  "LZAKAZKY.DB",
              "LTEXTY.DB",   "LROZVRH.DB", "LTRIDY.DB", "LSLOUPCE.DB", "LALGORIT.DB", "LSDPH.DB",
              "LFIRMAUC.DB", "KAUTA.DB",   "KCESTY.DB", "KJIZDY.DB",   "KPOSTA.DB",   "KSPOTREB.DB",
              "KTYPYSP.DB",  "CUZAVOP.DB", "GOBCE.DB",  "GBANKY.DB",   "GPRAVFRM.DB", "GKALEND.DB"}) {
            SCOPED_TRACE(std::string(kind) + " " + tabulka);
            // The fields come from the program's table definitions and not from files on disk, so
            // tables of units that this test never creates can be checked as well.
            const TableDefinition *def = FindTableDefinition(QString::fromLatin1(tabulka));
            ASSERT_NE(def, nullptr);
            // Made anew for each table and kind, since titles must differ only within one table.
            // Keeping the field's name as the value lets a failure report both fields that share a
            // title.
            QMap<QString, QString> pole; // by label
            for (const FieldDefinition &f : def->fields) {
                const QString nazev = QString::fromLatin1(f.name);
                if (razitka.contains(nazev))
                    continue;
                ASSERT_TRUE(g->NajdiMetadataPole(QString::fromLatin1(tabulka), nazev)) << f.name;
                const QString popisek = g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString();
                EXPECT_TRUE(popisek != nazev || slova.contains(nazev)) << f.name << " titled by its name";
                // Checked before the insertion: inserting first would replace the earlier field,
                // and the clash could no longer be seen.
                EXPECT_FALSE(pole.contains(popisek)) << f.name << " and " << pole.value(popisek).toStdString()
                                                     << " titled " << popisek.toStdString();
                pole.insert(popisek, nazev);
            }
        }
    }
}

// Every table of modules L, C and K is named in words for every kind of book-keeping, in the
// kind's own words where it has them; only a list a kind does not keep stays unnamed for it. An
// installation whose rows named a table by its file name gets the words too.
TEST_F(GlobalDataModuleTest, EveryTableOfTheUnitsModulesHasALabelInWords) {
    g->taFields->Close();
    g->taTables->Close();
    // Only this one table gets its row now, so that the block below can give it the labels of an
    // older installation before the full filling runs.
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("CPOKL.DB")});
    {
        TTable t;
        t.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GZTABLES.DB"));
        t.Open();
        // Edit() works on the current row, so the key has to be found first. The local table goes
        // out of scope at the end of the block and is thus closed before the files are filled
        // again.
        ASSERT_TRUE(t.FindKey({QStringLiteral("CPOKL.DB")}));
        t.Edit();
        for (const char *column : {"DisplayLabelDU", "DisplayLabelJU", "DisplayLabelPU"})
            t.FieldByName(QLatin1String(column))->SetAsString(QStringLiteral("CPOKL"));
        t.Post();
    }
    // The second filling has to replace "CPOKL", which is just the file name without its
    // extension. This is where it differs from a label written by hand, which the filling leaves
    // as it is.
    FillDictionaryRows(Param().GetGDataLDir());
    g->OpenDatasets();
    for (const char *kind : {"H", "J", "P"}) {
        Unit(QString::fromLatin1(kind));
        // Names are collected and compared once per kind, so a failure lists all tables without a
        // proper label together and not just the first.
        QStringList bezPopisu;
        // Both lists of each level are walked, the level's own tables and the installed ones,
        // because a table in either of them needs a label. A table found in both is simply checked
        // twice.
        for (TableLevel level : {TableLevel::LL, TableLevel::LS, TableLevel::CS, TableLevel::KS})
            for (auto list : {LevelTables(level), InstalledTables(level)})
                for (const TableDefinition &def : list) {
                    const QString name = DictionaryTableName(QString::fromLatin1(def.fileName));
                    TBoMetaDataTable row(name);
                    ASSERT_TRUE(row.LoadRow()) << name.toStdString();
                    const QString label = row.GetDisplayLabel(QString::fromLatin1(kind));
                    // Two different faults are caught. An empty label counts unless the table is
                    // of type S, the lists that a kind may lack. A filled label counts when it
                    // equals the file name without extension, whatever the case: "cpokl" for
                    // CPOKL.DB would be reported.
                    if (label.isEmpty()
                            ? !row.IsTypeS()
                            : label.compare(QFileInfo(name).completeBaseName(), Qt::CaseInsensitive) == 0)
                        bezPopisu << name;
                }
        EXPECT_EQ(bezPopisu, QStringList()) << kind;
    }
    const struct {
        const char *kind, *table, *label;
    } words[] = {{"H", "CPOKL.DB", "Hotovost"},
                 {"J", "CPOKL.DB", "Pokladna"},
                 {"H", "CPZ.DB", "Plánované příjmy a výdaje"},
                 {"P", "CPZ.DB", "Pohledávky a závazky"},
                 {"P", "CDENIK.DB", "Účetní deník"},
                 {"J", "CDENIK.DB", "Peněžní deník"},
                 {"H", "CBANKAP.DB", "Položky bankovních výpisů"}};
    for (const auto &w : words) {
        // The descriptor reads its row from the dictionary by the table's name, and the kind is
        // passed to GetDisplayLabel() as an argument. The labels here therefore do not depend on
        // the unit set last by the loop above.
        TBoMetaDataTable row(QString::fromLatin1(w.table));
        ASSERT_TRUE(row.LoadRow());
        EXPECT_EQ(row.GetDisplayLabel(QString::fromLatin1(w.kind)), QString::fromUtf8(w.label)) << w.table;
    }
    // The documents' fields that name a register entry choose from its window, in every kind.
    const struct {
        const char *kind, *table, *field, *form;
    } lookups[] = {
        {"H", "CPOKL.DB", "Druh", "TfmLDruhy"},        {"H", "CPOKL.DB", "Firma", "TfmLAdresy"},
        {"H", "CPOKL.DB", "Stredisko", "TfmLStred"},   {"H", "CPZ.DB", "Zakazka", "TfmLZakazky"},
        {"J", "CBANKAP.DB", "Sloupec", "TfmLSloupce"}, {"P", "CINTDOKL.DB", "UcetMD", "TfmLRozvrh"}};
    for (const auto &c : lookups) {
        Unit(QString::fromLatin1(c.kind));
        ASSERT_TRUE(g->NajdiMetadataPole(QString::fromLatin1(c.table), QString::fromLatin1(c.field)))
            << c.field;
        EXPECT_EQ(g->taFields->FieldByName(QStringLiteral("LKForm"))->AsString(), QLatin1String(c.form))
            << c.kind << " " << c.table << " " << c.field;
    }
}

// The grids, report groups and messages of the documents name their fields by the dictionary; a
// label that is the field's own name ("DoklRada", "SmerPlatby") is one the user cannot read.
// Only names that are Czech words themselves may stand as they are.
TEST_F(GlobalDataModuleTest, DocumentTablesNameEveryFieldInCzech) {
    // The filling is limited to these tables, so each row the test relies on comes from the
    // installation of the documents themselves. The list must match the loop below, or a table
    // would be reported as having no rows.
    const QStringList tabulky = {
        QStringLiteral("CPOKL.DB"),   QStringLiteral("CPOKLSD.DB"),  QStringLiteral("CBANKA.DB"),
        QStringLiteral("CBANKAP.DB"), QStringLiteral("CINTDOKL.DB"), QStringLiteral("CPZ.DB"),
        QStringLiteral("CPZZ.DB"),    QStringLiteral("CPREPR.DB"),   QStringLiteral("CPREPRP.DB"),
        QStringLiteral("CDENIK.DB"),  QStringLiteral("CUZAVOP.DB"),  QStringLiteral("CPSSALDO.DB")};
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), tabulky);
    g->OpenDatasets();
    const QStringList ceskaJmena = {
        QStringLiteral("Doklad"), QStringLiteral("Text"),   QStringLiteral("Druh"),
        QStringLiteral("Firma"),  QStringLiteral("Kurz"),   QStringLiteral("DPH"),
        QStringLiteral("Agenda"), QStringLiteral("Celkem"), QStringLiteral("Banka"),
        QStringLiteral("Strana"), QStringLiteral("Rok"),    QStringLiteral("Sloupec")};
    for (const char *kind : {"P", "J", "H"}) {
        Unit(QString::fromLatin1(kind));
        for (const QString &table : tabulky) {
            const TableDefinition *def = FindTableDefinition(table);
            ASSERT_NE(def, nullptr) << table.toStdString();
            QStringList jmena;
            for (const FieldDefinition &field : def->fields) {
                const QString name = QString::fromLatin1(field.name);
                // A missing row and a row that only repeats the field's name are both collected,
                // the first with a remark, so that the message tells the two apart. The comparison
                // with the name is case-sensitive.
                if (!g->NajdiMetadataPole(table, name))
                    jmena << name + QStringLiteral(" (bez řádku)");
                else if (g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString() == name &&
                         !ceskaJmena.contains(name))
                    jmena << name;
            }
            EXPECT_EQ(jmena.join(u' '), QString()) << kind << " " << table.toStdString();
        }
    }
}

TEST_F(GlobalDataModuleTest, DamagedDictionaryGivesNamesNotACrash) {
    g->taFields->Close();
    g->taTables->Close();
    const QString gl = Param().GetGDataLDir();
    // Opening for writing cuts each dictionary file to nothing and puts a few bytes of text in its
    // place, so it can no longer be opened as a table. The module's tables were closed above, so
    // the next lookup has to open the damaged file.
    for (const QString &name : QDir(gl).entryList({QStringLiteral("GZ*")}, QDir::Files)) {
        QFile f(gl + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("zničeno");
    }
    TField *firma = Doklady().tblDoklady->FieldByName(QStringLiteral("Firma"));
    // The lookups have to handle the failed opening themselves: an exception passing out of them
    // would end the test. The answers are the same as for a field without a row, its name and
    // writable.
    EXPECT_EQ(g->PopisPole(firma), QStringLiteral("Firma"));
    EXPECT_FALSE(g->PoleJenProCteni(firma));
    g->NastavPopiskyModulu();
    EXPECT_EQ(Doklady().tblDoklady->DisplayLabel(), Doklady().tblDoklady->TableName());
}

TEST_F(GlobalDataModuleTest, DeletingAViewRemovesItsDataSourcesAndColumns) {
    g->OpenDatasets();
    // Numbering starts at 1 in an empty table. After views 1 and 2 are added the next number is 3,
    // and asking for it does not reserve it.
    EXPECT_EQ(g->NovePohledID(), 1);
    // Two views with two data sources of three columns each make 4 data rows and 12 column rows.
    // After one view is deleted, 2 and 6 have to remain.
    for (int view : {1, 2}) {
        AddRow(g->taPohledy, {view, 1, QStringLiteral("fmX"), QStringLiteral("Pohled %1").arg(view), false});
        for (int data : {1, 2}) {
            AddRow(g->taPohlData, {view, data, QStringLiteral("d")});
            for (int col : {1, 2, 3})
                AddRow(g->taPohlSloupce, {view, data, col, QStringLiteral("F%1").arg(col)});
        }
    }
    EXPECT_EQ(g->NovePohledID(), 3);
    // The table stands on the view added last, so the one to delete has to be located first;
    // otherwise view 2 would go and the final check would fail.
    ASSERT_TRUE(g->taPohledy->Locate(QStringLiteral("PohledID"), 1));
    g->taPohledy->Delete();

    // Fresh tables are opened on the files, so the counts show what is stored and do not depend on
    // the position or any restriction of the module's own tables.
    TTable data, columns;
    data.SetTableName(Param().GetGDataSDir() + QStringLiteral("/GZWPDATA.DB"));
    columns.SetTableName(Param().GetGDataSDir() + QStringLiteral("/GZWPSLPC.DB"));
    data.Open();
    columns.Open();
    EXPECT_EQ(Count(&data), 2);
    EXPECT_EQ(Count(&columns), 6);
    for (columns.First(); !columns.Eof(); columns.Next())
        EXPECT_EQ(columns.FieldByName(QStringLiteral("PohledID"))->AsInteger(), 2);
}

TEST_F(GlobalDataModuleTest, MunicipalityLookupsByMainPostOffice) {
    g->OpenDatasets();
    // The register is guarded by the user's rights; this user may not add municipalities.
    {
        // Answers the message box that accompanies the refusal, so the test does not wait for a
        // user. The refusal itself reaches the caller as EAbort.
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(g->taObce->Append(), EAbort);
    }
    // A plain table on the same file has none of the module's handlers, so rows can be added
    // despite the guard. The module's table does not learn of them by itself, hence the refresh
    // below.
    TTable obce;
    obce.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GOBCE.DB"));
    obce.Open();
    AddRow(&obce, {QStringLiteral("11000"), QStringLiteral("Praha 1"), QStringLiteral("3100"),
                   QStringLiteral("Praha"), true});
    AddRow(&obce, {QStringLiteral("11001"), QStringLiteral("Praha 011"), QStringLiteral("3100"),
                   QStringLiteral("Praha"), false});
    g->taObce->Refresh();
    QString value;
    g->UdajObce(QStringLiteral("11000"), QStringLiteral("Obec"), value);
    EXPECT_EQ(value, QStringLiteral("Praha 1"));
    // The variable still holds "Praha 1" from the previous call, so this also shows that an
    // unsuccessful lookup clears its output.
    g->UdajObce(QStringLiteral("11001"), QStringLiteral("Obec"), value);
    EXPECT_EQ(value, QString()); // not a main post office
    // While a municipality is being edited, the lookup leaves the edit alone.
    g->taObce->BeforeEdit = nullptr; // the rights guard is shown above
    g->taObce->First();
    g->taObce->Edit();
    g->taObce->FieldByName(QStringLiteral("Okres"))->SetAsString(QStringLiteral("Nový"));
    // The lookup returns the stored "Praha" and not the unsaved "Nový". It must neither move the
    // edited table nor post it, or the user's half-finished change would be lost or saved without
    // being asked for.
    g->UdajObce(QStringLiteral("11000"), QStringLiteral("Okres"), value);
    EXPECT_EQ(value, QStringLiteral("Praha"));
    EXPECT_EQ(g->taObce->State(), dsEdit);
    EXPECT_EQ(g->taObce->FieldByName(QStringLiteral("Okres"))->AsString(), QStringLiteral("Nový"));
    g->taObce->Cancel();

    const struct {
        const char *in, *out;
        // The code is trimmed in place, so " 11000 " comes back as "11000". An empty code is
        // accepted, while a space inside is not removed: "110 00" is refused and returned as it
        // was.
        bool valid;
    } pscs[] = {{" 11000 ", "11000", true}, {"", "", true}, {"110 00", "110 00", false}};
    for (const auto &p : pscs) {
        QString psc = QString::fromLatin1(p.in);
        EXPECT_EQ(TdmG::PlatnePSC(psc), p.valid) << p.in;
        EXPECT_EQ(psc, QString::fromLatin1(p.out));
    }
}

TEST_F(GlobalDataModuleTest, OtherModulesTablesAnswerToTheGlobalModule) {
    TFTable *t = Doklady().tblDoklady;
    // The date check asks the module whether the record lies in the permitted period. This handler
    // always says no, so the refusal comes from the global module's check and not from the data.
    t->OnIsInDTInterval = [](TFTable *, bool &isIn) { isIn = false; };
    t->Append();
    t->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(1);
    {
        ScriptedResponder boxes{IDOK};
        // A refused post leaves the record in its insert state. The same record can therefore be
        // posted below once the period check is off, without being filled in again.
        EXPECT_THROW(t->Post(), EAbort);
    }
    g->SetPeriodCheck(false);
    t->Post();
    EXPECT_EQ(TdmG::NajdiTabulkuModulu(doklady, t->TableName()), t);
    // The name is compared with regard to case, so the caller has to pass it exactly as the table
    // holds it.
    EXPECT_EQ(TdmG::NajdiTabulkuModulu(doklady, t->TableName().toLower()), nullptr);
}

TEST_F(GlobalDataModuleTest, ConfirmationsAndIntegrityRulesOfTheGlobalTables) {
    // Set up with both off: the registers follow, the other tables keep their own setting.
    EXPECT_FALSE(g->taObce->ConfirmUsrPost());
    EXPECT_FALSE(g->taFinUrad->ConfirmUsrDelete());
    EXPECT_TRUE(g->taDph->ConfirmUsrPost());
    // The rules go into a file in the folder given and are read back from there. Columns belong to
    // a data source through two fields, joined by a semicolon, while data sources belong to a view
    // through PohledID alone.
    g->WriteOCHECK(Param().GetGDataSDir());
    TExIniFile ini(Param().GetGDataSDir() + QStringLiteral("/OCHECK.INI"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GZWPSLPC"), QStringLiteral("MFIELDS1"), QString()),
              QStringLiteral("PohledID;DataID"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GZWPDATA"), QStringLiteral("DFIELDS1"), QString()),
              QStringLiteral("PohledID"));
}

TEST_F(GlobalDataModuleTest, MunicipalityTipIsStoredWithTheRecordAndRemovedWhenFixed) {
    // The message tables have to be connected before the record is posted, because that is where
    // the tip goes.
    TdmLsys *lsys = ConnectMessages();
    ASSERT_NE(lsys, nullptr);
    g->taObce->Append();
    g->taObce->FieldByName(QStringLiteral("PSC"))->SetAsString(QStringLiteral("35201"));
    g->taObce->FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Aš"));
    g->taObce->Post();
    TTable *messages = lsys->taMsg;
    // The message was not written through this table's current view of the data, so it is
    // refreshed before each count.
    messages->Refresh();
    ASSERT_EQ(Count(messages), 1);
    messages->First();
    EXPECT_EQ(messages->FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("G004"));
    EXPECT_EQ(messages->FieldByName(QStringLiteral("Text"))->AsString(),
              QStringLiteral("Neni to kratky nazev obce? Aš"));
    EXPECT_EQ(messages->FieldByName(QStringLiteral("FormClass"))->AsString(), QStringLiteral("TfmGObce"));
    EXPECT_EQ(messages->FieldByName(QStringLiteral("FieldName"))->AsString(), QStringLiteral("Obec"));
    // The tip no longer waits in the shared list once it is in the table, so a later post does not
    // store it a second time.
    EXPECT_TRUE(SystemApp().DataModules().Tips.empty());

    // Cancelling an edit checks the stored record again: the tip stays, once.
    g->taObce->Edit();
    // The cancelled name would have removed the tip had it been posted. As the stored name is
    // still "Aš", the check has to find the same tip again and leave one message, neither none nor
    // two.
    g->taObce->FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Cheb"));
    g->taObce->Cancel();
    messages->Refresh();
    EXPECT_EQ(Count(messages), 1);

    g->taObce->Edit();
    // "Aš" has two letters and draws the tip, "Ašsko" has five and does not. Posting the corrected
    // name has to delete the message that the earlier one left behind.
    g->taObce->FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Ašsko"));
    g->taObce->Post();
    messages->Refresh();
    EXPECT_EQ(Count(messages), 0);
}

// The open register window names the messages it is shown with: the module asks the windows'
// provider for it (no window of its own), and the message keeps the window's caption.
TEST_F(GlobalDataModuleTest, MunicipalityMessagesTakeTheCaptionOfTheOpenRegisterWindow) {
    // Stands in for the application's windows: it notes each class name it is asked for and knows
    // just one window. The window is a plain QObject, since no more than its title property is
    // needed.
    struct Windows : TNullStartUpWindows {
        QObject window;
        QStringList asked;
        QObject *FindOpenWindow(const QString &className) override {
            asked << className;
            return className == QLatin1String("TfmGObce") ? &window : nullptr;
        }
    };
    auto windows = std::make_unique<Windows>();
    windows->window.setProperty("windowTitle", QStringLiteral("Obce a pošty"));
    // Taken before the pointer is moved away. The move hands over ownership but leaves the object
    // where it is, so the reference stays good for as long as the provider is in place.
    Windows &seen = *windows;
    // Put in place before any municipality is posted, because the caption is looked up at the time
    // the message is made.
    ScopedProvider provider(SystemApp().Providers().StartUpWindows, std::move(windows));
    TdmLsys *lsys = ConnectMessages();
    ASSERT_NE(lsys, nullptr);
    g->taObce->Append();
    g->taObce->FieldByName(QStringLiteral("PSC"))->SetAsString(QStringLiteral("35201"));
    g->taObce->FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Aš"));
    g->taObce->Post();
    // One post leads to exactly one question, and connecting the messages or opening the tables
    // asks for no window at all.
    EXPECT_EQ(seen.asked, QStringList{QStringLiteral("TfmGObce")});
    TTable *messages = lsys->taMsg;
    messages->Refresh();
    ASSERT_EQ(Count(messages), 1);
    messages->First();
    EXPECT_EQ(messages->FieldByName(QStringLiteral("FormCaption"))->AsString(),
              QStringLiteral("Obce a pošty"));
}

TEST_F(GlobalDataModuleTest, VatRatesValidOnADate) {
    g->OpenDatasets();
    // This table keeps its confirmation when the fixture switches the others off, so the posts
    // below would otherwise stop at a question.
    g->taDph->SetConfirmUsrPost(false);
    const auto day = [](int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)); };
    AddRow(g->taDph, {QDate(2013, 1, 1), 21.0, 15.0, QStringLiteral("Z21"), QStringLiteral("S15"),
                      QStringLiteral("N0"), QStringLiteral("zd"), QStringLiteral("sn"), QStringLiteral("0")});
    AddRow(g->taDph, {QDate(2024, 1, 1), 21.0, 12.0, QStringLiteral("Z21"), QStringLiteral("S12"),
                      QStringLiteral("N0"), QStringLiteral("zd"), QStringLiteral("sn"), QStringLiteral("0")});
    // A window shows the rates filtered to one row, on a row of its own.
    g->taDph->SetFilter(QStringLiteral("SazbaDPHs = 15"));
    g->taDph->SetFiltered(true);
    g->taDph->First();
    const TBookmark before = g->taDph->GetBookmark();

    const struct {
        TDateTime date;
        bool valid;
        double snizena;
        const char *znacka;
    } cases[] = {
        {day(2024, 1, 1), true, 12, "S12"}, {day(2023, 12, 31), true, 15, "S15"},
        {day(2030, 6, 1), true, 12, "S12"}, {day(2013, 1, 1), true, 15, "S15"},
        {day(2012, 12, 31), false, 0, ""},
    };
    for (const auto &c : cases) {
        // Impossible starting values make sure that the zeros and empty texts expected for a date
        // without rates were really written by the call.
        double z = -1, s = -1;
        QString oz = QStringLiteral("x"), os = QStringLiteral("x"), o0 = QStringLiteral("x");
        EXPECT_EQ(GetSazbyDPH(c.date, z, s, oz, os, o0), c.valid) << c.date.toDate().toString().toStdString();
        EXPECT_EQ(s, c.snizena);
        EXPECT_EQ(z, c.valid ? 21.0 : 0.0);
        EXPECT_EQ(os, QString::fromLatin1(c.znacka));
        EXPECT_EQ(o0, c.valid ? QStringLiteral("N0") : QString());
    }
    EXPECT_TRUE(g->taDph->Filtered());
    EXPECT_EQ(g->taDph->IndexName(), QStringLiteral("ixRokD"));
    EXPECT_EQ(g->taDph->CompareBookmarks(g->taDph->GetBookmark(), before), 0);

    // A changed row in a window: the stored rates are read and the change stays.
    g->taDph->SetFiltered(false);
    g->taDph->First();
    g->taDph->Edit();
    g->taDph->FieldByName(QStringLiteral("SazbaDPHs"))->SetAsFloat(10);
    double z = 0, s = 0;
    // The stored reduced rate of 12 is returned while the edit buffer holds 10. The lookup has to
    // read past the open edit without ending it, just as the municipality lookup does.
    EXPECT_TRUE(GetHodnotySazebDPH(day(2025, 1, 1), z, s));
    EXPECT_EQ(s, 12.0);
    EXPECT_EQ(g->taDph->State(), dsEdit);
    EXPECT_EQ(g->taDph->FieldByName(QStringLiteral("SazbaDPHs"))->AsFloat(), 10.0);
    g->taDph->Cancel();
}

TEST_F(GlobalDataModuleTest, WorkingDaysAroundEasterAndHolidays) {
    TTable svatky; // the global module opens its holidays table itself
    svatky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GSVATKY.DB"));
    svatky.Open();
    // The last value marks a day off. The 28th has it, whereas the 29th is merely a row with a
    // name, so it counts as a working day and ends the search that starts on the 28th.
    AddRow(&svatky, {10, 28, QStringLiteral("Alfréd"), true});
    AddRow(&svatky, {10, 29, QStringLiteral("Silvie"), false});
    const auto day = [](int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)); };
    const struct {
        // A starting day that is itself a working day is returned unchanged, as with Friday 30
        // October 2026. From Good Friday 2025 the search passes the 18th, the weekend of the 19th
        // and 20th and Easter Monday the 21st, and stops on the 22nd.
        QDate from, next;
    } cases[] = {
        {{2025, 4, 19}, {2025, 4, 22}},   // Saturday before Easter Monday: Tuesday
        {{2025, 4, 18}, {2025, 4, 22}},   // Good Friday moves with Easter too, without a row
        {{2026, 10, 28}, {2026, 10, 29}}, // a Wednesday holiday
        {{2026, 10, 30}, {2026, 10, 30}}, // a day without a row works
        {{2026, 10, 31}, {2026, 11, 2}},  // weekend
    };
    for (const auto &c : cases)
        EXPECT_EQ(DalsiPracovniDen(day(c.from.year(), c.from.month(), c.from.day())).toDate(), c.next)
            << c.from.toString().toStdString();
}

TEST_F(GlobalDataModuleTest, TaxOfficeAndMunicipalityLookups) {
    g->OpenDatasets();
    // OpenDatasets() does not open the tax offices, so the table is opened here before the row is
    // added.
    g->taFinUrad->Open();
    AddRow(g->taFinUrad,
           {451, QStringLiteral("FÚ Cheb"), QStringLiteral("Obrněné brigády 1"), QStringLiteral("35002"),
            QStringLiteral("Cheb"), QStringLiteral("354"), QStringLiteral("355"), QStringLiteral("M1"), 7});
    QString nazev, ulice, psc, misto, telefon, fax, matrika;
    int uid = -1;
    EXPECT_TRUE(GetFinancniUrad(451, nazev, ulice, psc, misto, telefon, fax, matrika, uid));
    EXPECT_EQ(misto, QStringLiteral("Cheb"));
    EXPECT_EQ(uid, 7);
    // The outputs still hold the office found above. An unknown number has to clear them, so that
    // the data of another office cannot be taken for an answer.
    EXPECT_FALSE(GetFinancniUrad(452, nazev, ulice, psc, misto, telefon, fax, matrika, uid));
    EXPECT_EQ(nazev, QString());
    EXPECT_EQ(uid, 0);
    EXPECT_EQ(GetNazevFU(451, nazev), QStringLiteral("FÚ Cheb"));

    TTable obce;
    obce.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GOBCE.DB"));
    obce.Open();
    // This row has a sixth value, the number of the tax office, which the rows in the other
    // municipality test leave out. It ties the municipality to office 451 added above.
    AddRow(&obce, {QStringLiteral("35002"), QStringLiteral("Cheb"), QStringLiteral("3402"),
                   QStringLiteral("Cheb"), true, 451});
    g->taObce->Refresh();
    const struct {
        // The code is trimmed but otherwise has to match in full: "350020" begins with an existing
        // code and still finds nothing. Failed lookups replace the starting "x" with an empty
        // text.
        const char *psc, *obec, *cisloFU;
    } cases[] = {{" 35002 ", "Cheb", "451"}, {"350020", "", ""}, {"35003", "", ""}};
    for (const auto &c : cases) {
        QString value = QStringLiteral("x");
        GetObecNazev(QString::fromLatin1(c.psc), value);
        EXPECT_EQ(value, QString::fromUtf8(c.obec)) << c.psc;
        GetObecCisloFU(QString::fromLatin1(c.psc), value);
        EXPECT_EQ(value, QString::fromLatin1(c.cisloFU)) << c.psc;
    }
}

TEST_F(GlobalDataModuleTest, TableMetadataListsThisEditionsTables) {
    g->OpenDatasets();
    // The label for J and C is left empty. The `du` flag decides whether the metadata list the
    // table at all.
    const auto add = [this](const char *name, bool du, const char *type) {
        g->taTables->Append();
        g->taTables->FieldByName(QStringLiteral("TableName"))->SetAsString(QLatin1String(name));
        g->taTables->FieldByName(QStringLiteral("DU"))->SetAsBoolean(du);
        g->taTables->FieldByName(QStringLiteral("DisplayLabelDU"))->SetAsString(QStringLiteral("Domácnost"));
        g->taTables->FieldByName(QStringLiteral("DisplayLabelPU"))->SetAsString(QStringLiteral("Podvojné"));
        g->taTables->FieldByName(QStringLiteral("Type"))->SetAsString(QLatin1String(type));
        g->taTables->Post();
    };
    // Four rows are added and two are listed: KOBJ.DB has the flag off and AADR.DB has it empty,
    // which counts as off. The list is ordered by name, so CDOKL.DB is at 0 and LUCTY.DB at 1
    // although they were added the other way round.
    add("LUCTY.DB", true, "S");
    add("CDOKL.DB", true, "D");
    add("KOBJ.DB", false, "S");
    g->taTables->Append();
    g->taTables->FieldByName(QStringLiteral("TableName"))->SetAsString(QStringLiteral("AADR.DB"));
    g->taTables->Post(); // DU empty

    TBoMetaData meta;
    ASSERT_TRUE(meta.Load());
    ASSERT_EQ(meta.Count(), 2);
    EXPECT_EQ(meta.Name(0), QStringLiteral("CDOKL.DB"));
    TBoMetaDataTable *ucty = meta.GetTable(1);
    ASSERT_NE(ucty, nullptr);
    EXPECT_TRUE(ucty->IsTypeS());
    EXPECT_EQ(ucty->GetFileNameUpper(), QStringLiteral("LUCTY"));
    // V uses the label of the P group and H its own. X is not a known kind, so the table's name is
    // returned instead of a label.
    EXPECT_EQ(ucty->GetDisplayLabel(QStringLiteral("V")), QStringLiteral("Podvojné"));
    EXPECT_EQ(ucty->GetDisplayLabel(QStringLiteral("H")), QStringLiteral("Domácnost"));
    EXPECT_EQ(ucty->GetDisplayLabel(QStringLiteral("X")), QStringLiteral("LUCTY.DB"));
    // The descriptor is made at the first request and the same object is returned later, so a
    // pointer to it can be kept while the list exists.
    EXPECT_EQ(meta.GetTable(1), ucty); // kept

    // The row goes after the list was read: no descriptor, nothing kept.
    ASSERT_TRUE(g->taTables->FindKey({QStringLiteral("CDOKL.DB")}));
    g->taTables->Delete();
    // The name is still in the list, but its row can no longer be loaded. The failure is not
    // remembered: after the row is added back, the same index gives a descriptor.
    EXPECT_EQ(meta.GetTable(0), nullptr);
    add("CDOKL.DB", true, "D");
    ASSERT_NE(meta.GetTable(0), nullptr);
    EXPECT_FALSE(meta.GetTable(0)->IsTypeS());

    bool ko = true, dk = true, du = false;
    // The name is found in lower case too. `ko` starts as true and comes back false because the
    // row never set it, and for an unknown table `du`, true from the call before, is cleared.
    EXPECT_TRUE(GetTabulkaVerze(QStringLiteral("lucty.db"), ko, dk, du));
    EXPECT_TRUE(du);
    EXPECT_FALSE(ko);
    EXPECT_FALSE(GetTabulkaVerze(QStringLiteral("NIC.DB"), ko, dk, du));
    EXPECT_FALSE(du);
}

// The reader of an old table as the import makes it: records the fields it is given.
struct FakeKelmData : TKelmDataInterface {
    QStringList fields;
    bool failOpen = false;
    bool open = false;
    void AddField(const TKelmFieldDef &f) override {
        fields << QStringLiteral("%1:%2@%3 %4/%5/%6/%7")
                      .arg(int(f.Kind))
                      .arg(f.Field)
                      .arg(f.Offset)
                      .arg(f.Size)
                      .arg(f.L1)
                      .arg(f.L2)
                      .arg(f.Coded ? f.Mask + QStringLiteral("*") : f.Mask);
    }
    void Open() override {
        // Thrown before the reader is marked as open, so a failed reader reports itself as
        // inactive.
        if (failOpen)
            throw EKelmDataError(QStringLiteral("Soubor nelze číst."));
        open = true;
    }
    bool Active() const override { return open; }
};

struct FakeKelmCatalog : TKelmCatalogInterface {
    QString made; // "folder|indexed|file" of the last reader
    QString entry;
    bool failOpen = false;
    bool HasEntry(const QString &t) override {
        // The name is remembered because EntryFile() takes no argument and answers for the entry
        // asked about last; HasEntry() has to come first.
        entry = t;
        return t != u"CHYBI";
    }
    QString EntryFile() const override { return QStringLiteral("C:\\KELM\\DATA\\") + entry + ".DAT"; }
    QString DataFolder(const QString &a, const QString &b, const QString &c) const override {
        return a + b + c;
    }
    std::unique_ptr<TKelmDataInterface> CreateData(const QString &folder, bool indexed,
                                                   const QString &file) override {
        // Notes the arguments instead of opening anything, so the test can check the folder, the
        // index flag and the file name that the module worked out.
        made = QStringLiteral("%1|%2|%3").arg(folder).arg(indexed).arg(file);
        auto data = std::make_unique<FakeKelmData>();
        data->failOpen = failOpen;
        return data;
    }
};

TEST_F(GlobalDataModuleTest, OldDataTablesOpenWithTheirLayoutOrGiveTheConversionError) {
    ASSERT_TRUE(g->OtevriIETabulky());
    AddRow(g->taIeTables, {QStringLiteral("Varnel7"), QStringLiteral("ADRESY"), true});
    AddRow(g->taIeTables, {QStringLiteral("Varnel7"), QStringLiteral("PRAZDNA"), false});
    // Six rows, of which four are usable: the type X is not known and the fifth row has none, so
    // both are left out while the fields after them are still read, at their own offsets.
    const QVariantList rows[] = {
        {"Varnel7", "ADRESY", 0, "A", "Nazev", 30, 0, 0, "", true},
        {"Varnel7", "ADRESY", 30, "D", "Datum", 0, 0, 0, "DDMMYY", false},
        {"Varnel7", "ADRESY", 33, "F", "Castka", 0, 10, 2, "", false},
        {"Varnel7", "ADRESY", 40, "X", "Neznamy", 0, 0, 0, "", false},
        {"Varnel7", "ADRESY", 41, "", "Prazdny", 0, 0, 0, "", false},
        {"Varnel7", "ADRESY", 42, "N", "Cislo", 0, 5, 0, "", false},
    };
    for (const QVariantList &row : rows)
        AddRow(g->taIeFields, row);
    EXPECT_TRUE(g->JeKelmIndexovana(QStringLiteral("Varnel7"), QStringLiteral("ADRESY")));
    // A program without a row in the table counts as not indexed; it is not an error.
    EXPECT_FALSE(g->JeKelmIndexovana(QStringLiteral("Varnel8"), QStringLiteral("ADRESY")));

    FakeKelmCatalog catalog;
    // No file name is given, so it comes from the catalog entry: C:\KELM\DATA\ADRESY.DAT is cut
    // down to ADRESY.DAT. The number 7 selects the rows stored under "Varnel7", and the three
    // folder parts are joined by the catalog.
    std::unique_ptr<TKelmDataInterface> data =
        g->OtevriKelmTabulku(catalog, 7, QString(), QStringLiteral("ADRESY"), QStringLiteral("/a"),
                             QStringLiteral("/b"), QStringLiteral("/c"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(catalog.made, QStringLiteral("/a/b/c|1|ADRESY.DAT"));
    // The letters of the rows turn into the reader's kinds: A into 1, D into 0, F into 3 and N
    // into 5. The size is filled for A, and the two lengths for F and N.
    EXPECT_EQ(static_cast<FakeKelmData &>(*data).fields,
              QStringList({"1:Nazev@0 30/0/0/*", "0:Datum@30 0/0/0/DDMMYY", "3:Castka@33 0/10/2/",
                           "5:Cislo@42 0/5/0/"}));

    const struct {
        int kind;
        const char *table, *file;
        bool failOpen;
        const char *box;
    } failures[] = {
        {12, "ADRESY", "adr.dat", false,
         "Chyba při převodu dat z adr.dat.\nChybí popis struktury v metadatech."},
        {3, "ADRESY", "", false, "Chyba při převodu dat z ADRESY.DAT.\nChybí popis struktury v metadatech."},
        {7, "CHYBI", "x.dat", false, "Chyba při převodu dat z .\nChybí záznam o CHYBI v katalogu."},
        {7, "ADRESY", "", true, "Chyba při převodu dat z ADRESY.DAT.\nSoubor nelze číst."},
    };
    for (const auto &f : failures) {
        // A new responder for each case, so the comparison below proves that exactly one message
        // was shown. The failure is reported to the user in that box and to the caller as null,
        // not as an exception.
        ScriptedResponder boxes{IDOK};
        catalog.failOpen = f.failOpen;
        EXPECT_EQ(g->OtevriKelmTabulku(catalog, f.kind, QString::fromLatin1(f.file), QLatin1String(f.table),
                                       QString(), QString(), QString()),
                  nullptr);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(f.box)});
    }
    EXPECT_EQ(TdmG::KelmProgramKey(14), QStringLiteral("Zorv2002"));
    EXPECT_EQ(TdmG::KelmProgramKey(15), QString());
    g->ZavriIETabulky();
    EXPECT_FALSE(g->taIeTables->Active());
}

TEST_F(GlobalDataModuleTest, CalendarShowsTheDayNameAndCompletesTypedDates) {
    g->OpenDatasets();
    // The calendar is guarded like the municipalities, so the handler is taken off before a row is
    // added, and the one for editing further down.
    g->taKalendar->BeforeInsert = nullptr;
    g->taKalendar->Append();
    // The pointer is used again after the table has been closed and reopened, so the field objects
    // have to outlive the closing.
    TField *datum = g->taKalendar->FieldByName(QStringLiteral("Datum"));
    datum->SetText(QStringLiteral("14.12.2026"));
    g->taKalendar->Post();
    // 14 December 2026 is a Monday, hence "po". The name is calculated from the date, and an empty
    // date gives an empty name and not some default day.
    EXPECT_EQ(g->taKalendar->FieldByName(QStringLiteral("CaNazevDne"))->AsString(), QStringLiteral("po"));
    EXPECT_EQ(NazevDne(TDateTime()), QString());
    g->taKalendar->Close();
    g->taKalendar->Open(); // the calculated field stays with the table
    EXPECT_EQ(g->taKalendar->FieldByName(QStringLiteral("CaNazevDne"))->AsString(), QStringLiteral("po"));
    g->taKalendar->BeforeEdit = nullptr;
    g->taKalendar->Edit();
    // Blank text clears the date instead of being refused as invalid. A day and month without a
    // year are completed with the current year, as the next lines show.
    datum->SetText(QStringLiteral("  "));
    EXPECT_TRUE(datum->IsNull());
    datum->SetText(QStringLiteral("1.1."));
    EXPECT_EQ(datum->AsDateTime().toDate(), QDate(QDate::currentDate().year(), 1, 1));
    g->taKalendar->Cancel();
}

TEST_F(GlobalDataModuleTest, OpenTablesAreClosedAroundABackupAndReopenedQuietly) {
    g->OpenDatasets();
    int opened = 0;
    // Set after the tables were opened, so it counts later openings only. It should stay at zero.
    g->taBanky->AfterOpen = [&opened](TDataSet *) { ++opened; };
    // Closes the open tables and remembers which they were. ObnovTabulky() goes by that record, so
    // the tax offices, closed from the start, stay closed.
    g->UlozOtevreneTabulky();
    EXPECT_FALSE(g->taObce->Active());
    EXPECT_FALSE(g->taKalendar->Active());
    EXPECT_FALSE(g->taFinUrad->Active()); // was never open
    g->ObnovTabulky();
    for (TTable *t :
         {static_cast<TTable *>(g->taObce), static_cast<TTable *>(g->taKalendar), g->taPohlSloupce})
        EXPECT_TRUE(t->Active()) << t->objectName().toStdString();
    EXPECT_FALSE(g->taFinUrad->Active());
    EXPECT_FALSE(g->taObce->ControlsDisabled());
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(g->taBanky->AfterOpen);
}

TEST_F(GlobalDataModuleTest, WorkAliasPointsAtTheRunsWorkFolder) {
    // The alias has to lead to the folder of this run, as returned by GetWrkDir(), so that work
    // tables opened through it land there.
    ASSERT_TRUE(Session().IsAlias(QStringLiteral("VarnelWork")));
    EXPECT_TRUE(Session()
                    .GetAliasParams(QStringLiteral("VarnelWork"))
                    .contains(QStringLiteral("PATH=") + GetWrkDir()));
}

TEST_F(GlobalDataModuleTest, UnitsOfThisStationAreCountedAndLoaded) {
    const QString here = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    // The station's identity is set before units are saved and counted, because the count compares
    // it with the stations stored in each unit.
    Param().SetIdStanice(here);
    // Saves a unit that belongs to one station and returns the number it was given, by which it
    // can be loaded again.
    const auto unit = [this](const char *name, bool sitova, const QString &station) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = firma.Nazev = QString::fromUtf8(name);
        firma.Adresar = Root(QString::fromUtf8(name));
        firma.SitovaData = sitova;
        firma.TypOrganizace = QStringLiteral("H");
        firma.Stanice << station;
        return firma.Save();
    };
    unit("Domácnost", false, here);
    const qint32 sit = unit("Síť", true, here);
    unit("Cizí", true, QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
    // Three units are stored and two counted. What decides is the station, not whether the data
    // are shared: the local and the network unit of this station count, the network unit of
    // another one does not.
    EXPECT_EQ(g->PocetFirem(), 2);
    const std::unique_ptr<TBoFirma> firma = g->NactiFirmu(sit);
    ASSERT_NE(firma, nullptr);
    EXPECT_EQ(firma->Nazev, QStringLiteral("Síť"));
    EXPECT_TRUE(firma->SitovaData);
    // Zero is not the number of any unit, so the result is null and a caller has to check for it
    // before using the unit.
    EXPECT_EQ(g->NactiFirmu(0), nullptr);
}

} // namespace

#include "GlobalDataModuleTest.moc"
