// Module L as a whole: its tables opened on a unit, pick lists, periods, the integrity rules,
// the guards against unsaved lists, the settings row operations, the start-up's module and the
// import's step counts.

#include "DmLFixture.h"

#include "forms/FormsHost.h"
#include "lib/IniFiles.h"
#include "platform/db/TDatabase.h"
#include "registers/OlderImport.h"
#include "registers/RegistersSetup.h"
#include "system/DmLsys.h"

#include <QtCore/QFile>

namespace {

// Cuts a pick-list entry at its first " ... " and trims the padding, so "P  ... Pokladna" gives
// "P". An entry without the separator comes back whole, which makes a badly formed line show up in
// the comparison.
QStringList Codes(const QStringList &list) {
    QStringList codes;
    for (const QString &entry : list)
        codes << entry.section(QStringLiteral(" ... "), 0, 0).trimmed();
    return codes;
}

} // namespace

TEST_F(DmLTest, ConnectingOpensTheTablesAndTheUnitTexts) {
    // The fixture's SetUp has already opened the unit's data, so these tables must be active
    // before the body does anything. A table that is to open with the unit belongs in this list.
    for (TFTable *table : {l->taAgendy, l->taMeny, l->taStred, l->taVykony, l->taZakazky, l->taRozvrh,
                           l->taDoklRady, l->taTridy, l->taSloupce, l->taDruhy, l->taAdresy, l->taAdrOs,
                           l->taAdrUct, l->taFirma, l->taFirmaUct, l->taTexty})
        EXPECT_TRUE(table->Active()) << table->objectName().toStdString();
    for (TFTable *table : {l->taSDph, l->taSkZazPv, l->taSkZPv11, l->taAlgoritmy})
        EXPECT_FALSE(table->Active()) << "opened by its users: " << table->objectName().toStdString();
    EXPECT_EQ(l->dbS->DatabaseName(), QStringLiteral("VarnelLS"));
    EXPECT_EQ(l->dbL->DatabaseName(), QStringLiteral("VarnelLL"));
    EXPECT_EQ(l->Hub(l->dsFirma), nullptr);
    EXPECT_NE(l->Hub(l->dsDoklRady), nullptr);
    EXPECT_EQ(l->Texty().Denik, QStringLiteral("Účetní deník"));
    EXPECT_EQ(l->Texty().Pokladna, QStringLiteral("Pokladna"));
    // typ is only what the fixture's unit reports. The new kind reaches the texts through
    // FirmaChanged, so the call has to stand between the switch and the comparisons.
    typ = QStringLiteral("H");
    l->FirmaChanged();
    EXPECT_EQ(l->Texty().Pokladna, QStringLiteral("Hotovost"));
    EXPECT_EQ(l->Texty().Zakazky, QStringLiteral("Osoby"));
    typ = QStringLiteral("J");
    l->FirmaChanged();
    EXPECT_EQ(l->Texty().Denik, QStringLiteral("Peněžní deník"));
    EXPECT_EQ(l->Texty().FirmyGen, QStringLiteral("firmy"));
    // Without an open unit the texts stay as they were.
    unitOpen = false;
    typ = QStringLiteral("H");
    l->FirmaChanged();
    // "Pokladna" is the text left from kind J. Had the call taken up kind H, it would read
    // "Hotovost" as it did above, so the value tells the two outcomes apart.
    EXPECT_EQ(l->Texty().Pokladna, QStringLiteral("Pokladna"));
    // The key generator of the texts exists.
    auto *lsys = static_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    int oldValue = 0, newValue = 0;
    EXPECT_TRUE(lsys->CheckKeyGen(l->taTexty, oldValue, newValue));
    EXPECT_EQ(oldValue, newValue);
}

TEST_F(DmLTest, PickListsFollowTheFieldNameAndTheUnitKind) {
    TField *agenda = Rada("Agenda");
    // The index returned with a list is the place of the field's current value in it, so the
    // cursor has to stand on a known row. With "ID" current and a list starting P, B, ID the index
    // is 2.
    l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("ID"));
    struct Case {
        const char *typ;
        TField *field;
        QStringList codes;
        int index;
    };
    TField *sloupecTyp = l->taSloupce->FieldByName(QStringLiteral("Typ"));
    // Expected codes are in display order, and the index is -1 where the current value is not in
    // the list. The agenda field shows both outcomes from one row: "ID" is third for the firm,
    // absent for the household. The fixture adds no rows to the other tables, so their fields have
    // no value to find.
    const Case cases[] = {
        {"P", agenda, {"P", "B", "ID", "PP", "PZ", "PF", "VF", "UO", "O", "SO"}, 2}, // current "ID"
        {"H", agenda, {"P", "B", "PZ", "PP"}, -1},                                   // no ID in a household
        {"P", sloupecTyp, {"P", "V", "OP", "OV", "X"}, -1},
        {"H", sloupecTyp, {"P", "V", "X"}, -1},
        {"P", l->taRozvrh->FieldByName(QStringLiteral("TypUctu")), {"A", "P", "R", "N", "V", "Z", "O"}, -1},
        {"P",
         l->taFirmaUct->FieldByName(QStringLiteral("FormatHB")),
         {"ABO", "ABOOL", "MBEST", "CITIBANK"},
         -1},
    };
    for (const Case &c : cases) {
        typ = QString::fromLatin1(c.typ);
        l->FirmaChanged();
        // Both outputs start with values that no case expects. A call that appended to the old
        // list or left the index alone would fail the comparison.
        QStringList list{QStringLiteral("stale")};
        int index = 99;
        EXPECT_TRUE(l->SeznamHodnot(c.field, list, index)) << c.field->FieldName().toStdString();
        EXPECT_EQ(Codes(list), c.codes) << c.typ << " " << c.field->FieldName().toStdString();
        EXPECT_EQ(index, c.index) << c.typ << " " << c.field->FieldName().toStdString();
    }
    typ = QStringLiteral("P");
    l->FirmaChanged();
    QStringList list;
    int index = 0;
    ASSERT_TRUE(l->SeznamHodnot(agenda, list, index));
    // Codes are padded to two characters before the separator: "P" gains a space, "ID" none. The
    // names are those of the fixture's LAGENDY rows, yet a code without a row there, such as PP,
    // is still offered.
    EXPECT_EQ(list[0], QStringLiteral("P  ... Pokladna"));
    EXPECT_EQ(list[index], QStringLiteral("ID ... Interní doklady"));

    // A field named Agenda of any table gets the same list; the host's F12 path reaches it.
    TTable other;
    other.SetDatabaseName(unit + QStringLiteral("/LDATA/L"));
    other.SetTableName(QStringLiteral("LAGENDY.DB"));
    other.Open();
    ASSERT_TRUE(other.Locate(QStringLiteral("Agenda"), QStringLiteral("P")));
    QStringList otherList;
    ASSERT_TRUE(l->SeznamHodnot(other.FieldByName(QStringLiteral("Agenda")), otherList, index));
    EXPECT_EQ(otherList, list);
    EXPECT_EQ(index, 0);
    QStringList hostList;
    // The series cursor still stands on "ID" while index holds 0 from the call before, so the 2
    // expected below has to be written by this call.
    EXPECT_TRUE(FormsHost().FillLookupList(agenda, hostList, index));
    EXPECT_EQ(hostList, list);
    EXPECT_EQ(index, 2);

    // An unknown field, and no unit open.
    EXPECT_FALSE(l->SeznamHodnot(Rada("Nazev"), list, index));
    // The list and the index still hold results of earlier calls. A refusal therefore has to clear
    // both itself, or a caller could show the values of another field.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(index, -1);
    unitOpen = false;
    EXPECT_FALSE(l->SeznamHodnot(agenda, list, index));
}

TEST_F(DmLTest, PeriodTests) {
    const auto d = [](int day) { return TDateTime::encodeDate(2024, 3, day); };
    const QVariant none;
    struct Case {
        QVariant od, doo;
        int day;
        bool in;
    } tracked[] = {
        {none, none, 1, true},
        {QDate(2024, 3, 10), none, 9, false},
        {QDate(2024, 3, 10), none, 31, true},
        {none, QDate(2024, 3, 10), 10, true},
        {none, QDate(2024, 3, 10), 11, false},
        {QDate(2024, 3, 5), QDate(2024, 3, 10), 7, true},
        {QDate(2024, 3, 5), QDate(2024, 3, 10), 4, false},
    };
    for (const Case &c : tracked) {
        // The bounds are rewritten before each query and no reconnect follows, so the tracked
        // period has to be taken from the settings row as it stands. A missing bound leaves its
        // side open, and the end day counts: with an end of 10 March, day 10 is inside and day 11
        // outside.
        SetFirma("SledovaneObdobiOd", c.od);
        SetFirma("SledovaneObdobiDo", c.doo);
        EXPECT_EQ(l->VeSledovanemObdobi(d(c.day)), c.in)
            << c.od.toString().toStdString() << " " << c.doo.toString().toStdString() << " " << c.day;
    }

    // The opening-state kind: an empty DruhPS matches nothing, not even an empty kind.
    SetFirma("DruhPS", QString());
    EXPECT_FALSE(l->JeDruhPS(QString()));
    EXPECT_FALSE(l->JeDruhPS(QStringLiteral("PS")));
    SetFirma("DruhPS", QStringLiteral("PS"));
    EXPECT_TRUE(l->JeDruhPS(QStringLiteral("PS")));
    EXPECT_FALSE(l->JeDruhPS(QString()));
    EXPECT_FALSE(l->JeDruhPS(QStringLiteral("PP")));

    SetFirma("ObdobiDPHOd", QDate(2024, 3, 1));
    SetFirma("ObdobiDPHDo", QDate(2024, 3, 31));
    // The result is true as soon as one given date lies outside. With March 2024 as the period, 5
    // and 6 March give false, while 5 March with 1 April gives true through the second date alone.
    // Two zero dates leave nothing to test and give false.
    EXPECT_FALSE(l->MimoObdobiDPH(d(5), d(6)));
    EXPECT_TRUE(l->MimoObdobiDPH(d(5), TDateTime::encodeDate(2024, 4, 1))) << "the second date counts";
    EXPECT_TRUE(l->MimoObdobiDPH(TDateTime::encodeDate(2024, 2, 1), TDateTime(0)))
        << "a zero date is ignored";
    EXPECT_FALSE(l->MimoObdobiDPH(TDateTime(0), TDateTime(0)));

    // The processed period is read when the unit connects.
    TField *datum = l->taFirma->FieldByName(QStringLiteral("DatumZahajeni"));
    // Both bounds are stored before OpenDatasets, because that call reads them into the module.
    // Without it the checks would go on using the previous period.
    const auto processed = [&](const QVariant &od, const QVariant &doo) {
        SetFirma("ZpracovavaneObdobiOd", od);
        SetFirma("ZpracovavaneObdobiDo", doo);
        l->OpenDatasets();
    };
    // The check takes a field, not a date, so a date field of the settings row serves as the
    // carrier. SetFirma refreshes the module's table, which makes the stored value visible through
    // datum before the check reads it.
    const auto inPeriod = [&](const QVariant &value) {
        SetFirma("DatumZahajeni", value);
        return l->VZpracovavanemObdobi(datum);
    };
    processed(none, none);
    EXPECT_FALSE(l->PeriodCheck());
    EXPECT_TRUE(inPeriod(QDate(1990, 1, 1))) << "the check is off";
    processed(QDate(2024, 3, 1), none);
    EXPECT_TRUE(l->PeriodCheck()) << "a start alone switches the check on";
    // An empty date passes even with the check on, whereas 29 February, the day before the start,
    // does not.
    EXPECT_TRUE(inPeriod(none));
    EXPECT_FALSE(inPeriod(QDate(2024, 2, 29)));
    EXPECT_TRUE(inPeriod(QDate(2030, 1, 1))) << "an open end";
    processed(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(inPeriod(QDate(2024, 4, 1)));
    EXPECT_TRUE(inPeriod(QDate(2024, 3, 31)));
}

TEST_F(DmLTest, IntegrityFileHoldsTheTwoAddressRules) {
    const QString folder = unit + QStringLiteral("/LDATA/S");
    l->WriteOCHECK(folder);
    TExIniFile ini(folder + QStringLiteral("/OCHECK.INI"));
    QStringList sections = ini.ReadSections();
    // The order of the sections carries no meaning, so they are sorted before the comparison. Each
    // is named after the dependent table, and its numbered keys give the master and the joined
    // fields.
    sections.sort();
    EXPECT_EQ(sections, (QStringList{QStringLiteral("LADROS"), QStringLiteral("LADRUCT")}));
    for (const QString &section : sections) {
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("MASTER1"), {}), QStringLiteral("LADRESY.DB"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("MFIELDS1"), {}), QStringLiteral("Firma"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("DFIELDS1"), {}), QStringLiteral("Firma"));
        // An absent key returns the default, and "-" cannot be mistaken for a key that is present
        // but blank. It shows that a section ends after its first master.
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("MASTER2"), QStringLiteral("-")),
                  QStringLiteral("-"));
    }
}

TEST_F(DmLTest, GuardsNameTheUnsavedListsOfTheUnitKind) {
    UserWithRights({7110, 1110, 1120, 1170, 7130});
    l->taRozvrh->SetDisplayLabel(QStringLiteral("Účtový rozvrh"));
    l->taTridy->SetDisplayLabel(QStringLiteral("Účtové třídy"));
    l->taSloupce->SetDisplayLabel(QStringLiteral("Sloupce"));
    l->taMeny->SetDisplayLabel(QStringLiteral("Měny"));
    // The labels of the open unit's kind come from the dictionary service.
    SystemApp().DataModules().Services.PopisTabulky = [](TFTable *table) { return table->DisplayLabel(); };
    EXPECT_FALSE(l->NeulozeneRozvrhAMeny());
    // Three lists are left unsaved at once, so the names reported depend on the unit's kind alone:
    // P brings up the first two, J just Sloupce.
    for (TFTable *table : {l->taRozvrh, l->taTridy, l->taSloupce})
        table->Append();
    const QString text = QStringLiteral(
        "Požadovanou operaci nelze provést, protože potřebné seznamy nebo agendy [%1] obsahují rozpracované "
        "a "
        "neuložené záznamy. Uložte rozpracované záznamy a pak zopakujte požadovanou operaci znovu.");
    // The answer has to be queued before the call that shows the box. The guard returns true,
    // meaning unsaved records were found, even though the box was answered with OK.
    m_boxes.push(IDOK);
    EXPECT_TRUE(l->NeulozeneRozvrhAMeny());
    EXPECT_EQ(m_boxes.texts().last(), text.arg(QStringLiteral("Účtový rozvrh, Účtové třídy")));
    // FirmaChanged is not called here, yet the guard reports the other list, so it goes by the
    // kind at the time of the call.
    typ = QStringLiteral("J");
    m_boxes.push(IDOK);
    EXPECT_TRUE(l->NeulozeneRozvrhAMeny());
    EXPECT_EQ(m_boxes.texts().last(), text.arg(QStringLiteral("Sloupce")));
    QString names;
    EXPECT_TRUE(l->NeulozeneSeznamy(names));
    EXPECT_EQ(names, QStringLiteral("Sloupce"));
    // The edits are dropped before the wider guard runs, as a list still in edit would make it
    // report.
    for (TFTable *table : {l->taRozvrh, l->taTridy, l->taSloupce})
        table->Cancel();
    EXPECT_FALSE(l->KontrolaNeulozenych());
    // A refused insert of a series: the guard's message, then the silent abort.
    l->taMeny->Append();
    m_boxes.push(IDOK);
    EXPECT_THROW(l->taDoklRady->Append(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), text.arg(QStringLiteral("Měny")));
    l->taMeny->Cancel();
}

TEST_F(DmLTest, SettingsRowOperationsKeepTheirEvents) {
    int posts = 0;
    // The counter takes the handler's place on the module's table. SetFirma posts through a table
    // of its own, so its writes do not count, and the resets to zero mark where each measured
    // operation begins.
    l->taFirma->BeforePost = [&](TDataSet *) { ++posts; };
    SetFirma("ObdobiDPHLocked", true);
    SetFirma("ObdobiDPHLockInfo", QStringLiteral("zamkl jan"));
    SetFirma("ObdobiDPHOdOld", QDate(2024, 1, 1));
    SetFirma("ObdobiDPHDoOld", QDate(2024, 3, 31));
    posts = 0;
    QString note;
    EXPECT_TRUE(l->InfoZamceniObdobiDPH(note));
    EXPECT_EQ(note, QStringLiteral("zamkl jan"));
    // Unlocking replaces the note and brings back the old bounds. This test never sets
    // ObdobiDPHOd, so the 1 January found below can only come from ObdobiDPHOdOld.
    l->OdemkniObdobiDPH();
    EXPECT_EQ(posts, 0) << "written with the events detached";
    EXPECT_FALSE(l->InfoZamceniObdobiDPH(note));
    EXPECT_TRUE(note.contains(QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))));
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("ObdobiDPHOd"))->AsDateTime(),
              TDateTime::encodeDate(2024, 1, 1));
    SetFirma("TextNadKlic", 42);
    posts = 0;
    l->OverKlicTextuFaktur();
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(l->taFirma->FieldByName(QStringLiteral("TextNadKlic"))->IsNull()) << "a key without its text";
    // An ordinary edit through the module's table. If either operation above had left the handlers
    // detached, the count would stay at 0.
    l->taFirma->Edit();
    l->taFirma->FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("EUR"));
    l->taFirma->Post();
    EXPECT_EQ(posts, 1) << "the events are back";
    EXPECT_FALSE(l->JeNapojenoNaDos());
}

namespace {

// Imports nothing: it writes the catalogue, version, table and routine number of a request to the
// log and reports success. The log is held by reference, so the provider has to be unregistered
// before the list goes out of scope.
class RecordingImport : public TImportTabulekProvider {
public:
    explicit RecordingImport(QStringList &log) : m_log(log) {}
    bool Dostupny() const override { return true; }
    bool ImportTabulky(const QString &catalog, int version, const TImportSlozky &, const QString &table,
                       TImportRutina rutina, const TImportProgress &) override {
        m_log << QStringLiteral("%1 %2 %3 %4").arg(catalog).arg(version).arg(table).arg(int(rutina));
        return true;
    }

private:
    QStringList &m_log;
};

} // namespace

TEST_F(DmLTest, ImportAnnouncesItsStepsAndSaysWhenItIsNotAvailable) {
    QList<int> steps;
    const auto record = [&](int n) { steps << n; };
    // Each call reports its count once through the callback, so the list keeps the order of the
    // calls: 1, then 16 for version 8, 17 for version 7, and 0 from the system module.
    l->PocetKrokuImportuZorv(0, record);
    l->PocetKrokuImportuDos(8, record);
    l->PocetKrokuImportuDos(7, record);
    SystemApp().DataModules().dmLsys()->PocetKrokuImportuDos(9, record);
    EXPECT_EQ(steps, (QList<int>{1, 16, 17, 0}));

    m_boxes.push(IDOK);
    l->ImportDAVDR(QStringLiteral("v.rdb"), 8, {});
    EXPECT_EQ(m_boxes.texts().last(), ImportNedostupnyText());

    QStringList log;
    RegisterImportTabulekProvider(std::make_unique<RecordingImport>(log));
    l->ImportGROZVRH(QStringLiteral("v.rdb"), 6, {});
    l->ImportDAVDR(QStringLiteral("v.rdb"), 9, {});
    // The one GROZVRH call makes two requests, the second for GDOKLADY with a different routine
    // number. The version is passed on as given.
    EXPECT_EQ(log, (QStringList{"v.rdb 6 GROZVRH 1", "v.rdb 6 GDOKLADY 0", "v.rdb 9 DAVDR 0"}));
    // Ends the provider's use of the local log and returns to the state without an import, where
    // the next call shows its message again and needs a scripted answer.
    RegisterImportTabulekProvider(nullptr);
    m_boxes.push(IDOK);
    l->ImportGROZVRH(QStringLiteral("v.rdb"), 6, {});
}

TEST_F(DmLTest, TheStartUpMakesModuleLOnly) {
    RegisterRegisters();
    TSystemProviders &providers = SystemApp().Providers();
    ASSERT_TRUE(providers.DataModuleL.Registered());
    // The factory hands over a new module owned by this pointer, separate from the one the fixture
    // installed.
    const std::unique_ptr<TdmAbs> module = providers.DataModuleL().CreateDataModule(TDataModuleKind::L);
    EXPECT_NE(qobject_cast<TdmL *>(module.get()), nullptr);
    EXPECT_EQ(module->GetModuleDirName(), QStringLiteral("LDATA"));
    // For these two kinds the result is null, not an exception, so a caller has to test it.
    EXPECT_EQ(CreateRegistersDataModule(TDataModuleKind::C), nullptr);
    EXPECT_EQ(CreateRegistersDataModule(TDataModuleKind::K), nullptr);
    EXPECT_FALSE(providers.DataModuleC.Registered());
}
