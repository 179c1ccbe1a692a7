// The unit's settings record: the defaults of a new unit, the home currency by its kind, the
// checks of the processed period and of the posting kinds, the right to change the settings,
// the one-row rule and the journal change stamp.

#include "DmLFixture.h"

#include "lib/StoreEvents.h"
#include "platform/db/TSession.h"
#include "system/Firmy.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"

// Changes the one settings row in l->taFirma through its fields and checks what the module does in
// return: values filled in, messages shown, or the edit refused. Pole and Text work on the table's
// current row, so a value assigned in an open edit can be read back before it is saved. Some rules
// act at the assignment and others at Edit or Post, and the tests place their expectations
// accordingly. Expected boxes are answered in advance, while refused values are looked up in the
// recorded lists.
class CompanySettingsTest : public DmLTest {
protected:
    TField *Pole(const char *name) { return l->taFirma->FieldByName(QString::fromLatin1(name)); }
    QString Text(const char *name) { return Pole(name)->AsString(); }
};

TEST_F(CompanySettingsTest, ANewUnitGetsItsDefaultsByItsBookKeeping) {
    // Two values that differ from the defaults are stored first. The run for type F must leave 999
    // and 7.0 alone, and the run for type P must replace them with 431 and 1.0.
    SetFirma("UcetHV", QStringLiteral("999"));
    SetFirma("UctNedoplatkuRozdil", 7.0);

    typ = QStringLiteral("F"); // single entry: the image's values stay
    ASSERT_TRUE(l->InicializujNastaveni());
    EXPECT_EQ(Text("UcetHV"), QStringLiteral("999"));
    EXPECT_EQ(Pole("UctNedoplatkuRozdil")->AsFloat(), 7.0);
    EXPECT_EQ(Text("DruhFAV"), QString());
    EXPECT_EQ(Text("Mena"), QStringLiteral("Kč"));
    EXPECT_EQ(Text("TypMeny"), QStringLiteral("K"));
    EXPECT_EQ(Text("ImplZpusobUctovani"), QStringLiteral("A"));
    EXPECT_EQ(Pole("MaxProcRozdilDPHPrizn")->AsFloat(), 0.5);
    EXPECT_TRUE(Pole("PridavatTextyDoSez")->AsBoolean());
    EXPECT_TRUE(Pole("DoplnovatText")->AsBoolean());
    EXPECT_FALSE(Pole("RejstrikZapsana")->AsBoolean());

    typ = QStringLiteral("P");
    ASSERT_TRUE(l->InicializujNastaveni());
    const std::pair<const char *, const char *> ucty[] = {
        {"UcetPocatecniRozvazny", "701"},
        {"UcetKonecnyRozvazny", "702"},
        {"UcetZiskuAZtrat", "710"},
        {"UcetHV", "431"},
        {"UcetNedoplatkuVynosy", "648"},
        {"UcetNedoplatkuNaklady", "548"},
        {"UcetKurzRozVynosy", "663"},
        {"UcetKurzRozNaklady", "563"},
        {"UcetZalohyPrijate", "324"},
        {"UcetZalohyPoskytnute", "314"},
        {"DruhFAP", "FAD"},
        {"DruhFAV", "FAO"},
        {"DruhZFAP", "FADZ"},
        {"DruhZFAV", "FAOZ"},
    };
    for (const auto &[name, value] : ucty)
        EXPECT_EQ(Text(name), QString::fromLatin1(value)) << name;
    EXPECT_EQ(Pole("UctNedoplatkuRozdil")->AsFloat(), 1.0);
    EXPECT_TRUE(Pole("RejstrikZapsana")->AsBoolean()) << "a double-entry unit of type P";

    // An empty table gets its one row.
    l->taFirma->Close();
    {
        // The row is deleted through a table object of its own, since the module's table refuses
        // Delete. The module's table is closed meanwhile and opened again to find the table empty.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LFIRMA.DB"));
        t.Open();
        t.Delete();
    }
    l->taFirma->Open();
    ASSERT_TRUE(l->InicializujNastaveni());
    EXPECT_EQ(l->taFirma->RecordCount(), 1);
    EXPECT_EQ(Text("DruhZFAV"), QStringLiteral("FAOZ"));
}

TEST_F(CompanySettingsTest, TheHomeCurrencyFollowsItsKind) {
    l->taFirma->Edit();
    Pole("TypMeny")->SetAsString(QStringLiteral("S"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("Sk"));
    Pole("TypMeny")->SetAsString(QStringLiteral("K"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("Kč"));
    l->SetMistniNastaveni(QLocale(QLocale::Polish, QLocale::Poland));
    // Kinds S and K have fixed symbols, Sk and Kč. Kinds J and X take the symbol from the locale
    // set on the module, so the locale must be set before the kind is assigned.
    Pole("TypMeny")->SetAsString(QStringLiteral("J"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("zł"));
    l->SetMistniNastaveni(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Pole("TypMeny")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("zł")) << "a symbol the tables cannot hold";
    l->SetMistniNastaveni(QLocale(QLocale::Czech, QLocale::Czechia));
    Pole("TypMeny")->SetAsString(QStringLiteral("K"));
    // EUR is put in first so that the Kč expected below can only come from the Czech locale, not
    // from the earlier assignment of kind K.
    Pole("Mena")->SetAsString(QStringLiteral("EUR"));
    Pole("TypMeny")->SetAsString(QStringLiteral("J"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("Kč"));
    l->SetMistniNastaveni(QLocale::c());
    Pole("Mena")->SetAsString(QStringLiteral("EUR"));
    Pole("TypMeny")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(Text("Mena"), QStringLiteral("EUR")) << "a locale without a currency symbol";
    l->taFirma->Cancel();

    m_boxes.push(IDOK);
    l->taFirma->Edit();
    Pole("DPHSlovensko")->SetAsBoolean(true);
    l->taFirma->Post();
    // Stops here if no box was shown, as last() needs a list that is not empty.
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Změnil(a) jste způsob zpracování DPH dle slovenské legislativy. Zkontrolujte a pokud "
                       "jste změnil(a) parametr omylem, opravte jej v nastavení firmy v záložce DPH."));
}

TEST_F(CompanySettingsTest, PeriodConstantSymbolAndKindsAreChecked) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Nazev"},
         {{"PS", "Počáteční stavy"}});
    l->taDruhy->Refresh();
    l->taFirma->Edit();
    Pole("ZpracovavaneObdobiOd")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 1)));
    Pole("ZpracovavaneObdobiDo")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 2, 28)));
    // Each date was accepted by its own field; only Post compares them, and 1 March lies after 28
    // February. The record stays in its edit, so the correction below needs no new Edit.
    EXPECT_THROW(l->taFirma->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Nastavení firmy"));
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'|').contains(
        QStringLiteral("Neplatný interval pro zpracovávané období - začátek je později než konec.")));
    EXPECT_EQ(l->taFirma->State(), dsEdit);
    // An empty end is allowed: the period then starts on 1 March 2024 and stays open.
    Pole("ZpracovavaneObdobiDo")->Clear();
    l->taFirma->Post();
    EXPECT_TRUE(l->PeriodCheck()) << "the module's period follows the saved record";
    EXPECT_EQ(l->PeriodFrom(), TDateTime::fromDate(QDate(2024, 3, 1)));

    l->taFirma->Edit();
    EXPECT_THROW(Pole("DruhPS")->SetAsString(QStringLiteral("XX")), EAbort);
    // The first five characters of the line are skipped and only the message text is compared.
    // value(0) gives an empty string if there is no line, so the test fails instead of reading out
    // of range.
    EXPECT_EQ(m_lists.shown.back().lines.value(0).mid(5),
              QStringLiteral("Chybný druh účtování XX. Opravte druh nebo jej doplňte do seznamu druhů."));
    EXPECT_EQ(Text("DruhPS"), QString());
    Pole("DruhPS")->SetAsString(QStringLiteral("PS"));
    EXPECT_THROW(Pole("ImplKonSym")->SetAsString(QStringLiteral("03a8")), EAbort);
    // A constant symbol may hold digits only: the letter in 03a8 is refused at the assignment,
    // while 0308 with its leading zero is accepted.
    Pole("ImplKonSym")->SetAsString(QStringLiteral("0308"));
    l->taFirma->Post();
    EXPECT_EQ(Text("DruhPS"), QStringLiteral("PS"));
}

TEST_F(CompanySettingsTest, OneRowChangedOnlyWithTheRight) {
    EXPECT_THROW(l->taFirma->Append(), EAbort) << "a second row, without a word";
    EXPECT_THROW(l->taFirma->Delete(), EAbort);
    EXPECT_EQ(l->taFirma->RecordCount(), 1);

    // The right stays withdrawn to the end of the test, so the journal stamp below is written
    // without it.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, false, RightZmenit);
    m_boxes.push(IDOK);
    EXPECT_THROW(l->taFirma->Edit(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nemáte přístupové oprávnění pro změnu nastavení firmy."));
    EXPECT_EQ(l->taFirma->State(), dsBrowse);
    m_boxes.push(IDOK);
    EXPECT_THROW(l->OdemkniObdobiDPH(), EAbort) << "a user's action checks the right itself";

    // The journal stamp is the program's own write.
    l->ZapisZmenuDeniku();
    const double stamp = Pole("DatumCasZmenyDeniku")->AsDateTime();
    // Date values count in days, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(stamp, double(TDateTime::now()), 1.0 / 24);
}

TEST_F(CompanySettingsTest, ARecordLockedByAnotherStationIsNotEdited) {
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LFIRMA.DB"),
                            QStringLiteral("Mena"), QStringLiteral("CZK"));
    ASSERT_TRUE(holder.Held());
    const int savedWait = Session().LockWaitMilliseconds();
    // The shorter wait must cover both attempts below, the Edit and the journal stamp, since each
    // meets the same locked row. The earlier value is put back afterwards.
    Session().SetLockWaitMilliseconds(200);
    try {
        l->taFirma->Edit();
        ADD_FAILURE() << "edited a locked record";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("petr"))) << e.Message().toStdString();
    }
    // The stamp needs no right, but it does write the settings row, so a lock held elsewhere stops
    // it too.
    EXPECT_THROW(l->ZapisZmenuDeniku(), EDatabaseError);
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(l->taFirma->State(), dsBrowse);
}

TEST_F(CompanySettingsTest, TheTaxOfficeIsProposedFromTheUnitsMunicipality) {
    SetFirma("TskpOsszVS", QStringLiteral("123"));
    QVariant navrh;
    l->VychoziHodnotaNastaveni(Pole("TskpOsszVS"), navrh);
    EXPECT_EQ(navrh.toString(), QStringLiteral("123")) << "other fields keep their value";
    TBoFirma firma(&SystemApp().DbFirma());
    firma.Oznaceni = firma.Nazev = QStringLiteral("Test");
    firma.Adresar = QStringLiteral("test");
    firma.PSC = QStringLiteral("60200");
    firma.Stanice << Param().IdStanice();
    const qint32 id = firma.Save();
    ASSERT_GT(id, 0);
    // Makes the saved company the fixture's current one, so that the proposal can start from its
    // postal code.
    firmaId = id;
    // Rows takes a folder below the unit's own, so the shared data folder is given as a path
    // relative to the unit.
    const QString gl = u'/' + QDir(unit).relativeFilePath(Param().GetGDataLDir());
    // Two municipalities share the postal code 60200, and the one marked True in HlavniPosta
    // decides. The way is 60200, Brno, office 290, "FÚ Brno I"; taking Brno-sever would lead to
    // 291 and "FÚ Brno II".
    Rows(gl, QStringLiteral("GOBCE.DB"), {"PSC", "Obec", "HlavniPosta", "CisloFU"},
         {{"60200", "Brno", "True", "290"}, {"60200", "Brno-sever", "False", "291"}});
    Rows(gl, QStringLiteral("GFINURAD.DB"), {"CisloFU", "Nazev"},
         {{"290", "FÚ Brno I"}, {"291", "FÚ Brno II"}});
    l->VychoziHodnotaNastaveni(Pole("TskpFU"), navrh);
    EXPECT_EQ(navrh.toString(), QStringLiteral("FÚ Brno I"));
}
