// The global data module on real global tables: the accounting unit's modules connected as a
// group, the dictionaries by kind of book-keeping, views deleted with their rows, the
// municipality lookups and the system events of other modules.

#include "system/DmG.h"

#include "SystemAppFixture.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/Users.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

namespace {

// A company module of the tests: records its connections in a shared log and fails when told.
class TdmZaznam : public TdmAbs {
    Q_OBJECT
public:
    TdmZaznam(QString name, QStringList &log, bool fail = false)
        : m_name(std::move(name)), m_log(log), m_fail(fail) {}
    bool Connect(const QString &, const QString &, bool, QString &msg) override {
        m_log << QStringLiteral("connect ") + m_name;
        m_connected = !m_fail;
        msg = m_fail ? QStringLiteral("Chyba ") + m_name : QString();
        return m_connected;
    }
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
    explicit TdmDoklady(const QString &path) {
        tblDoklady = new TFTable(this);
        tblDoklady->setObjectName(QStringLiteral("tblDoklady"));
        tblDoklady->SetTableName(path);
    }
    TFTable *tblDoklady;
};

class GlobalDataModuleTest : public SystemAppTest {
protected:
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
        TFormsServices &forms = SystemApp().Forms;
        forms.IsFirmaOpen = [kind] { return !kind.isEmpty(); };
        forms.CurrentFirmaTypOrganizace = [kind] { return kind; };
    }
    void AddField(const QString &table, const QString &field, const QString &proUcto, const QString &label,
                  const QString &lkForm = QString(), bool readOnly = false) {
        TTable *t = g->taFields;
        if (!t->Active())
            t->Open();
        t->Append();
        t->FieldByName(QStringLiteral("TableName"))->SetAsString(DictionaryTableName(table));
        t->FieldByName(QStringLiteral("FieldName"))->SetAsString(field);
        t->FieldByName(QStringLiteral("ProUcto"))->SetAsString(proUcto);
        t->FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(label);
        t->FieldByName(QStringLiteral("ShortHint"))->SetAsString(label + QStringLiteral(" (nápověda)"));
        t->FieldByName(QStringLiteral("LKForm"))->SetAsString(lkForm);
        t->FieldByName(QStringLiteral("ReadOnly"))->SetAsBoolean(readOnly);
        t->Post();
    }
    void AddTable(const QString &table, const QString &du, const QString &ju, const QString &pu) {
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
        t->Append();
        for (int i = 0; i < values.size(); ++i)
            t->Fields()[i]->SetAsVariant(values[i]);
        t->Post();
    }
    static int Count(TTable *t) {
        int n = 0;
        for (t->First(); !t->Eof(); t->Next())
            ++n;
        return n;
    }
    TdmDoklady &Doklady() {
        if (!doklady) {
            const QString path = Root(QStringLiteral("CDOKL.DB"));
            MakeTestTable(path, {{"Cislo", ftInteger, 0}, {"Castka", ftFloat, 0}, {"Firma", ftString, 10}},
                          QStringLiteral("Cislo"));
            doklady = static_cast<TdmDoklady *>(
                SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmDoklady>(path)));
            doklady->NastavPotvrzovani(false, false);
            doklady->tblDoklady->Open();
        }
        return *doklady;
    }

    TdmG *g = nullptr;
    TdmDoklady *doklady = nullptr;
};

TEST_F(GlobalDataModuleTest, CompanyModulesConnectInOrderAndStopAtTheFirstFailure) {
    QStringList log;
    TDataModules &modules = SystemApp().DataModules();
    modules.Install(TDataModuleKind::Lsys, std::make_unique<TdmZaznam>(QStringLiteral("Lsys"), log));
    modules.Install(TDataModuleKind::L, std::make_unique<TdmZaznam>(QStringLiteral("L"), log, true));
    modules.Install(TDataModuleKind::C, std::make_unique<TdmZaznam>(QStringLiteral("C"), log));
    modules.Install(TDataModuleKind::K, std::make_unique<TdmZaznam>(QStringLiteral("K"), log));
    QString msg = QStringLiteral("stará zpráva");
    EXPECT_FALSE(g->OtevriDataFirmy(Root(QStringLiteral("a")), Root(QStringLiteral("b")), false, msg));
    EXPECT_EQ(msg, QStringLiteral("Chyba L"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("connect Lsys"), QStringLiteral("connect L")}));
    EXPECT_TRUE(modules.dmLsys()->IsConnected());
    EXPECT_FALSE(modules.dmC()->IsConnected());

    log.clear();
    modules.Install(TDataModuleKind::L, std::make_unique<TdmZaznam>(QStringLiteral("L"), log));
    EXPECT_TRUE(g->OtevriDataFirmy(Root(QString()), Root(QString()), false, msg));
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(log.size(), 4);
    log.clear();
    g->ZavriDataFirmy();
    EXPECT_EQ(log, (QStringList{QStringLiteral("disconnect K"), QStringLiteral("disconnect C"),
                                QStringLiteral("disconnect L"), QStringLiteral("disconnect Lsys")}));
}

TEST_F(GlobalDataModuleTest, FieldRowsByKindGeneralFirstThenKindThenDerivedKind) {
    TField *castka = Doklady().tblDoklady->FieldByName(QStringLiteral("Castka"));
    TField *firma = Doklady().tblDoklady->FieldByName(QStringLiteral("Firma"));
    TField *cislo = Doklady().tblDoklady->FieldByName(QStringLiteral("Cislo"));
    const QString file = Doklady().tblDoklady->TableName();
    AddField(file, QStringLiteral("Castka"), QString(), QStringLiteral("Částka"));
    AddField(file, QStringLiteral("Castka"), QStringLiteral("H"), QStringLiteral("Výdaj"));
    AddField(file, QStringLiteral("Firma"), QStringLiteral("P"), QStringLiteral("Partner"), QString(), true);
    AddField(file, QStringLiteral("Firma"), QStringLiteral("J"), QStringLiteral("Dodavatel"));

    struct Case {
        const char *kind, *castka, *firma;
        bool firmaReadOnly;
    };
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
    QString hint = QStringLiteral("x"), form = QStringLiteral("x"), fields = QStringLiteral("x");
    EXPECT_EQ(g->PopisPole(cislo), QStringLiteral("Cislo"));
    EXPECT_EQ(g->NapovedaPole(cislo), QStringLiteral("Cislo"));
    EXPECT_FALSE(g->NapovedaACteniPole(cislo, readOnly, hint));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(hint, QString());
    EXPECT_FALSE(g->LookupPole(cislo, form, fields));
    EXPECT_EQ(form, QString());
    EXPECT_EQ(g->NapovedaPole(castka), QStringLiteral("Částka (nápověda)"));

    // The read-only mark reaches the base modules: such a field is not duplicated.
    Unit(QStringLiteral("P"));
    bool can = true;
    Doklady().tblDoklady->OnAskCanDuplicate(Doklady().tblDoklady, firma, can);
    EXPECT_FALSE(can);
    Doklady().tblDoklady->OnAskCanDuplicate(Doklady().tblDoklady, castka, can);
    EXPECT_TRUE(can);
}

TEST_F(GlobalDataModuleTest, RowKindAppliesToTheUnitsKinds) {
    AddField(QStringLiteral("X.DB"), QStringLiteral("A"), QString(), QStringLiteral("a"));
    const struct {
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
        g->NastavPopiskyModulu();
        EXPECT_EQ(t->DisplayLabel(), QString::fromUtf8(c.table));
        // Switching to a kind without the row keeps the label last given, but drops the lookup.
        if (QByteArray(c.kind) != "J") {
            EXPECT_EQ(t->FieldByName(QStringLiteral("Firma"))->DisplayLabel(), QString::fromUtf8(c.firma));
        }
        EXPECT_EQ(t->FieldByName(QStringLiteral("Firma"))->Tag(), c.tag);
    }
    // A table without a row is labelled by its name.
    g->taTables->Delete();
    g->NastavPopiskyModulu();
    EXPECT_EQ(t->DisplayLabel(), t->TableName());
}

TEST_F(GlobalDataModuleTest, InstallationRowsNameEveryTableAndFieldAndKeepHandWrittenOnes) {
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir());
    g->OpenDatasets();
    Unit(QStringLiteral("P"));
    EXPECT_EQ(g->PopisTabulky(g->taBanky), QStringLiteral("GBANKY"));
    EXPECT_EQ(g->PopisTabulky(g->taZalDanR), QStringLiteral("GZALDAN")); // one file, two spellings
    EXPECT_EQ(g->PopisPole(g->taObce->FieldByName(QStringLiteral("HlavniPosta"))),
              QStringLiteral("HlavniPosta"));
    ASSERT_TRUE(g->NajdiMetadataPole(QStringLiteral("Gobce.DB"), QStringLiteral("Okres")));
    g->taFields->Edit();
    g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(QStringLiteral("Okres pošty"));
    g->taFields->Post();
    const int rows = Count(g->taFields);
    g->taFields->Close();
    FillDictionaryRows(Param().GetGDataLDir());
    EXPECT_EQ(g->PopisPole(g->taObce->FieldByName(QStringLiteral("Okres"))), QStringLiteral("Okres pošty"));
    EXPECT_EQ(Count(g->taFields), rows);
}

TEST_F(GlobalDataModuleTest, DamagedDictionaryGivesNamesNotACrash) {
    g->taFields->Close();
    g->taTables->Close();
    const QString gl = Param().GetGDataLDir();
    for (const QString &name : QDir(gl).entryList({QStringLiteral("GZ*")}, QDir::Files)) {
        QFile f(gl + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("zničeno");
    }
    TField *firma = Doklady().tblDoklady->FieldByName(QStringLiteral("Firma"));
    EXPECT_EQ(g->PopisPole(firma), QStringLiteral("Firma"));
    EXPECT_FALSE(g->PoleJenProCteni(firma));
    g->NastavPopiskyModulu();
    EXPECT_EQ(Doklady().tblDoklady->DisplayLabel(), Doklady().tblDoklady->TableName());
}

TEST_F(GlobalDataModuleTest, DeletingAViewRemovesItsDataSourcesAndColumns) {
    g->OpenDatasets();
    EXPECT_EQ(g->NovePohledID(), 1);
    for (int view : {1, 2}) {
        AddRow(g->taPohledy, {view, 1, QStringLiteral("fmX"), QStringLiteral("Pohled %1").arg(view), false});
        for (int data : {1, 2}) {
            AddRow(g->taPohlData, {view, data, QStringLiteral("d")});
            for (int col : {1, 2, 3})
                AddRow(g->taPohlSloupce, {view, data, col, QStringLiteral("F%1").arg(col)});
        }
    }
    EXPECT_EQ(g->NovePohledID(), 3);
    ASSERT_TRUE(g->taPohledy->Locate(QStringLiteral("PohledID"), 1));
    g->taPohledy->Delete();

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
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(g->taObce->Append(), EAbort);
    }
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
    g->UdajObce(QStringLiteral("11001"), QStringLiteral("Obec"), value);
    EXPECT_EQ(value, QString()); // not a main post office
    // While a municipality is being edited, the lookup leaves the edit alone.
    g->taObce->BeforeEdit = nullptr; // the rights guard is shown above
    g->taObce->First();
    g->taObce->Edit();
    g->taObce->FieldByName(QStringLiteral("Okres"))->SetAsString(QStringLiteral("Nový"));
    g->UdajObce(QStringLiteral("11000"), QStringLiteral("Okres"), value);
    EXPECT_EQ(value, QStringLiteral("Praha"));
    EXPECT_EQ(g->taObce->State(), dsEdit);
    EXPECT_EQ(g->taObce->FieldByName(QStringLiteral("Okres"))->AsString(), QStringLiteral("Nový"));
    g->taObce->Cancel();

    const struct {
        const char *in, *out;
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
    t->OnIsInDTInterval = [](TFTable *, bool &isIn) { isIn = false; };
    t->Append();
    t->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(1);
    {
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(t->Post(), EAbort);
    }
    g->SetPeriodCheck(false);
    t->Post();
    EXPECT_EQ(TdmG::NajdiTabulkuModulu(doklady, t->TableName()), t);
    EXPECT_EQ(TdmG::NajdiTabulkuModulu(doklady, t->TableName().toLower()), nullptr);
}

TEST_F(GlobalDataModuleTest, ConfirmationsAndIntegrityRulesOfTheGlobalTables) {
    // Set up with both off: the registers follow, the other tables keep their own setting.
    EXPECT_FALSE(g->taObce->ConfirmUsrPost());
    EXPECT_FALSE(g->taFinUrad->ConfirmUsrDelete());
    EXPECT_TRUE(g->taDph->ConfirmUsrPost());
    g->WriteOCHECK(Param().GetGDataSDir());
    TExIniFile ini(Param().GetGDataSDir() + QStringLiteral("/OCHECK.INI"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GZWPSLPC"), QStringLiteral("MFIELDS1"), QString()),
              QStringLiteral("PohledID;DataID"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GZWPDATA"), QStringLiteral("DFIELDS1"), QString()),
              QStringLiteral("PohledID"));
}

} // namespace

#include "GlobalDataModuleTest.moc"
