// A register's line of a user's own file is checked as a typed row of the register is: a line
// whose row the register's save refuses (a kind of an unknown group, a column without its type,
// a bank account failing the modulo 11 check, an account of a wrong form...) is refused alone
// with the save's reason in the error list, and the other lines are imported. A key field of
// what a user enters that the file lacks stays empty, as typing leaves it.

#include "CsvUnitFixture.h"

#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include <vector>

namespace {

// The lines of a register's file: the unit's kind, the register's window, the data source of its
// grid and the address book's tab that shows it (-1: the window's only grid), its file, the
// fields the file's columns hold and its lines; the reason of each refused line by its first
// value, the other lines stored.
struct RadkyRegistru {
    const char *nazev;
    const char *druh;
    const char *okno;
    TDataSource *TdmL::*zdroj;
    int zalozka;
    const char *soubor;
    std::vector<const char *> pole;
    std::vector<std::vector<const char *>> radky;
    std::vector<std::pair<const char *, const char *>> odmitnute;
};

void PrintTo(const RadkyRegistru &p, std::ostream *os) {
    *os << p.nazev;
}

class CsvRegisterCheckTest : public CsvJednotkaTest, public testing::WithParamInterface<RadkyRegistru> {};

TEST_P(CsvRegisterCheckTest, ALineATypedSaveRefusesIsRefusedAlone) {
    const RadkyRegistru &p = GetParam();
    OtevriSCsv(QLatin1String(p.druh), false,
               {EntitaImport, EntitaAdresar, EntitaDokladoveRady, EntitaDruhyUctovani, EntitaMeny,
                EntitaUctovyRozvrh, EntitaSloupcePeneznihoDeniku, EntitaAlgoritmyVykazu, EntitaUctoveTridy},
               {12, 13, 14, 15, 16, 17, RightImport, RightExport});
    ASSERT_FALSE(HasFatalFailure());
    for (auto registruj : {&RegisterLAdresyForm, &RegisterLDoklRadyForm, &RegisterLDruhyForm,
                           &RegisterLRozvrhForm, &RegisterLAlgoritmyForm, &RegisterLRegistrForms})
        registruj(FormsHost());
    // A partner whose accounts the address book shows, in a bank of the bank register.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"ZETA", "Zeta"}});
    Banka("0800");
    l->taAdresy->Refresh();

    TfmAbsDb *f = Zobraz(p.okno);
    ASSERT_NE(f, nullptr);
    if (p.zalozka >= 0)
        static_cast<TfmLAdresy *>(f)->TabSet1Change(p.zalozka);
    ASSERT_NE(Zamer(f, l->*p.zdroj), nullptr);

    const QString path = Soubor((l->*p.zdroj)->DataSet(), p.pole, p.radky);
    QStringList chyby, texty;
    ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, {}, chyby, texty);
    ZavriOkna();
    QMap<QString, QString> odmitnute;
    const QString uvod = QStringLiteral("Řádek nebyl importován \"");
    for (int i = 0; i + 1 < chyby.size(); ++i)
        if (chyby[i].startsWith(uvod))
            odmitnute.insert(chyby[i].mid(uvod.size()).section(u';', 0, 0), chyby[i + 1]);
    QMap<QString, QString> ocekavane;
    for (const auto &[klic, duvod] : p.odmitnute)
        ocekavane.insert(QString::fromUtf8(klic), QStringLiteral("- ") + QString::fromUtf8(duvod));
    EXPECT_EQ(odmitnute, ocekavane) << chyby.join(u'\n').toStdString();

    const QStringList ulozene = Radky(unit + QStringLiteral("/LDATA/S"), p.soubor, {p.pole.front()});
    for (const auto &radek : p.radky) {
        const QString klic = QString::fromUtf8(radek.front());
        EXPECT_EQ(ulozene.contains(klic), !ocekavane.contains(klic)) << klic.toStdString();
    }
}

const char *const kChybnyTypUctu = "Chybný typ účtu (seznam možných hodnot zobrazíte klávesou F12).";

INSTANTIATE_TEST_SUITE_P(
    Registers, CsvRegisterCheckTest,
    testing::Values(
        RadkyRegistru{
            "KindOfAnUnknownGroup",
            "H",
            kOknoLDruhy,
            &TdmL::dsDruhy,
            -1,
            "LDRUHY.DB",
            {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
            {{"DAR", "Dar", "P", "01"}, {"ZLY", "Neznámá skupina", "P", "Q9"}},
            {{"ZLY", "Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji doplňte "
                     "do seznamu skupin."}}},
        RadkyRegistru{"SeriesOfAnUnknownAgenda",
                      "H",
                      kOknoLDoklRady,
                      &TdmL::dsDoklRady,
                      -1,
                      "LDOKLADY.DB",
                      {"Rada", "Nazev", "Agenda"},
                      {{"PX", "Pokladna 2", "P"}, {"QX", "Neznámá agenda", "XX"}},
                      {{"QX", "Chybný typ agendy XX (seznam možných hodnot zobrazíte klávesou F12)."}}},
        RadkyRegistru{"ColumnWithoutItsType",
                      "C",
                      kOknoLSloupce,
                      &TdmL::dsSloupce,
                      -1,
                      "LSLOUPCE.DB",
                      {"Sloupec", "Nazev", "Typ"},
                      {{"03", "Ostatní příjmy", "OP"}, {"04", "Bez typu", ""}, {"05", "Neznámý typ", "Q"}},
                      {{"04", "Nezadaná hodnota údaje Typ. Údaj musí obsahovat nějakou hodnotu, zadejte ji."},
                       {"05", "Chybný typ Q (seznam možných hodnot zobrazíte klávesou F12)."}}},
        RadkyRegistru{"PartnersBankAccountFailingModulo11",
                      "J",
                      kOknoLAdresy,
                      &TdmL::dsAdrUct,
                      2,
                      "LADRUCT.DB",
                      {"BaUcet", "KodBanky", "SpecSym"},
                      {{"2000145399", "0800", "1"}, {"123456789", "0800", "2"}, {"123456788", "0999", "3"}},
                      {{"123456789", "Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte "
                                     "bankovní účet."},
                       {"123456788", "Neznámý kód banky 0999. Opravte kód banky, nebo jej doplňte do seznamu "
                                     "bank."}}},
        RadkyRegistru{
            "ChartAccountOfAWrongForm",
            "P",
            kOknoLRozvrh,
            &TdmL::dsRozvrh,
            -1,
            "LROZVRH.DB",
            {"Ucet", "Nazev", "TypUctu"},
            {{"604", "Tržby za zboží", "V"},
             {"6A4", "Nečíselný", "V"},
             {"999001", "Bez syntetického", "A"},
             {"605", "Neznámý typ", "Q"}},
            {{"6A4", "Chybný syntetický účet - nenumerický znak. Použijte účet v rozsahu 000 - 999."},
             {"999001", "V účtovém rozvrhu není odpovídající syntetický účet 999. Opravte účet nebo "
                        "jej doplňte do účtového rozvrhu."},
             {"605", kChybnyTypUctu}}},
        RadkyRegistru{"AccountClassOfAWrongType",
                      "P",
                      kOknoLTridy,
                      &TdmL::dsTridy,
                      -1,
                      "LTRIDY.DB",
                      {"Trida", "Nazev", "TypUctu"},
                      {{"5", "Náklady", "N"}, {"6", "Výnosy", "A"}},
                      {{"6", kChybnyTypUctu}}},
        RadkyRegistru{"StatementRowOfADigitPart",
                      "P",
                      kOknoLAlgoritmy,
                      &TdmL::dsAlgoritmy,
                      -1,
                      "LALGORIT.DB",
                      {"Radek", "VykazId", "Spec", "Text"},
                      {{"3", "R", "S", "Řádek"}, {"4", "R", "1", "Číslice"}},
                      {{"4", "Část řádku musí být písmeno."}}}),
    [](const testing::TestParamInfo<RadkyRegistru> &p) { return std::string(p.param.nazev); });

class CsvPersonsTest : public CsvJednotkaTest {};

// Persons of two partners from a file without the birth number, which is part of the persons'
// key: each person is stored without one, as a person typed in the address book is, and the
// wizard asks about no generated values. A second line of the same partner's person of the same
// name takes the collision choice as any colliding line does: kept, the line is listed; overwritten,
// the person takes its values.
TEST_F(CsvPersonsTest, PersonsOfAFileWithoutBirthNumbersStayWithoutThem) {
    OtevriSCsv(QStringLiteral("H"), false, {EntitaImport, EntitaAdresar},
               {12, 13, 14, 15, 16, 17, RightImport, RightExport});
    ASSERT_FALSE(HasFatalFailure());
    RegisterLAdresyForm(FormsHost());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"},
         {{"ALFA", "Alfa"}, {"ZETA", "Zeta"}});
    l->taAdresy->Refresh();
    struct Pripad {
        const char *nazev;
        QRadioButton *Ui::fmImportCSVPruv::*volba;
        std::initializer_list<int> odpovedi; // the wizard's boxes
        QStringList chyby;
        QStringList osoby;
    };
    const QString radek = QStringLiteral("ALFA;Malá;Eva;333");
    const Pripad pripady[] = {
        {"keep the old record",
         &Ui::fmImportCSVPruv::rbKVKeepOld,
         {},
         {QStringLiteral("Řádek nebyl importován \"%1\"").arg(radek),
          QStringLiteral("- v tabulce již existuje odpovídající záznam.")},
         {QStringLiteral("ALFA|Malá|Eva||222"), QStringLiteral("ZETA|Dvořák|Petr||111")}},
        {"overwrite",
         &Ui::fmImportCSVPruv::rbKVOverwrite,
         {IDOK},
         {},
         {QStringLiteral("ALFA|Malá|Eva||333"), QStringLiteral("ZETA|Dvořák|Petr||111")}},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            t.SetTableName(QStringLiteral("LADROS.DB"));
            t.Open();
            while (!t.IsEmpty()) {
                t.First();
                t.Delete();
            }
        }
        if (l->taAdrOs->Active())
            l->taAdrOs->Refresh();
        TfmAbsDb *f = Zobraz(kOknoLAdresy);
        ASSERT_NE(f, nullptr);
        static_cast<TfmLAdresy *>(f)->TabSet1Change(1);
        ASSERT_NE(Zamer(f, l->dsAdrOs), nullptr);
        const QString path = Soubor(l->taAdrOs, {"Firma", "Prijmeni", "KrestniJmeno", "Telefon"},
                                    {{"ZETA", "Dvořák", "Petr", "111"},
                                     {"ALFA", "Malá", "Eva", "222"},
                                     {"ALFA", "Malá", "Eva", "333"}});
        QStringList chyby, texty;
        ImportujSoubor(f, path, p.volba, p.odpovedi, chyby, texty);
        ZavriOkna();
        EXPECT_EQ(chyby, p.chyby);
        EXPECT_EQ(Radky(unit + QStringLiteral("/LDATA/S"), "LADROS.DB",
                        {"Firma", "Prijmeni", "KrestniJmeno", "RodneCislo", "Telefon"}),
                  p.osoby);
    }
}

} // namespace
