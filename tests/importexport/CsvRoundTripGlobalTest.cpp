// The common registers of the installation (municipalities, banks, legal forms) and the
// calendar, whose windows' record menus export and import: each row with every stored field
// filled and texts that hold the file's separators and delimiters, exported through the record
// menu with the fields the wizard proposes, the table's rows deleted, the file imported back
// through the wizard; every stored row is what it was. What cannot come back is named where the
// rows are read (Stav).

#include "CsvUnitFixture.h"

#include "forms/GlobalRegisters.h"
#include "system/RightsCatalogue.h"

namespace {

// A register: its window, its table in the data module, its file and the folder of the
// installation that holds it.
struct Registr {
    const char *okno;
    TFTable *TdmG::*tabulka;
    const char *soubor;
    bool sdilena; // the shared folder (GDATA\S), else the lists' one (GDATA\L)
};

using Radek = std::initializer_list<std::pair<const char *, const char *>>;

class CsvRoundTripGlobalTest : public CsvJednotkaTest {
protected:
    QString Slozka(const Registr &r) { return r.sdilena ? Param().GetGDataSDir() : Param().GetGDataLDir(); }

    // The register's rows replaced by the rows given.
    void Napln(const Registr &r, std::initializer_list<Radek> radky) {
        TTable t;
        t.SetTableName(Slozka(r) + u'/' + QLatin1String(r.soubor));
        t.Open();
        while (!t.IsEmpty()) {
            t.First();
            t.Delete();
        }
        for (const Radek &radek : radky) {
            t.Append();
            for (const auto &[pole, text] : radek)
                t.FieldByName(QLatin1String(pole))->SetAsString(QString::fromUtf8(text));
            t.Post();
        }
    }

    // The registers filled, the user given every right over them, their windows and the CSV
    // wizards at hand, the files titled by the dictionary's labels as in an installation.
    void Priprav() {
        OtevriSCsv(QStringLiteral("H"), false,
                   {EntitaImport, EntitaObce, EntitaBanky, EntitaPravniFormy, EntitaKalendar},
                   {12, 13, 14, 15, 16, 17, RightImport, RightExport});
        if (HasFatalFailure())
            return;
        g->NastavPotvrzovani(false, false);
        RegisterGFormulare(FormsHost());
        for (TFTable *t : {g->taObce, g->taBanky, g->taPravFrm, g->taKalendar})
            t->Close();
        Napln(kObce, {{{"PSC", "60200"},
                       {"Obec", "Brno \"střed\"; Veveří"},
                       {"UTO", "3702"},
                       {"Okres", "Brno-město, \"jih\""},
                       {"HlavniPosta", "True"},
                       {"CisloFU", "3701"}},
                      {{"PSC", "11000"},
                       {"Obec", "Praha 1"},
                       {"UTO", "3100"},
                       {"Okres", "Praha"},
                       {"HlavniPosta", "False"},
                       {"CisloFU", "3100"}}});
        Napln(kBanky,
              {{{"Kod", "0100"},
                {"Zkratka", "KB"},
                {"Nazev", "Komerční banka; \"KB\", a.s."},
                {"FormatHB", "KB-BEST"}},
               {{"Kod", "0800"}, {"Zkratka", "ČS"}, {"Nazev", "Česká spořitelna"}, {"FormatHB", "ABO"}}});
        Napln(kPravFrm, {{{"PravniForma", "112"}, {"Nazev", "Společnost s ručením \"omezeným\"; s.r.o."}},
                         {{"PravniForma", "101"}, {"Nazev", "Fyzická osoba, podnikatel"}}});
        Napln(kKalendar, {{{"Datum", "6.1.2025"},
                           {"Dan", "DPH \"1\"; přiznání"},
                           {"Akce", "Porada; sklad, \"A\""},
                           {"Jmeno", "Čestmír"},
                           {"Svatek", "False"},
                           {"Upozornit", "True"},
                           {"Poznamka", "Vzít \"výpisy\"; 2x"}},
                          {{"Datum", "1.5.2025"},
                           {"Dan", ""},
                           {"Akce", "Výlet"},
                           {"Jmeno", ""},
                           {"Svatek", "True"},
                           {"Upozornit", "False"},
                           {"Poznamka", "Svátek práce"}}});
    }

    // The register's window with its grid holding the focus; its record menu offers the export
    // and the import there.
    TfmAbsDb *Okno(const Registr &r) {
        TfmAbsDb *f = Zobraz(r.okno);
        TFDBGrid *grid = f ? Zamer(f, f->MainDataSource()) : nullptr;
        if (!grid)
            return nullptr;
        NabiziExportAImport(f, grid);
        return f;
    }

    // Every row of the register but what cannot come back: the time stamp of the write and the
    // user the save stamps (UID: the importing one), and the key of a calendar day's note
    // (CisPozn), which the save of the note gives.
    QStringList Stav(const Registr &r) {
        return Radky(Slozka(r), {QStringLiteral("UID"), QStringLiteral("CisPozn")})
            .value(QString::fromLatin1(r.soubor).toUpper());
    }

    static constexpr Registr kObce{"TfmGObce", &TdmG::taObce, "GOBCE.DB", false};
    static constexpr Registr kBanky{"TfmGBanky", &TdmG::taBanky, "GBANKY.DB", false};
    static constexpr Registr kPravFrm{"TfmGPravFrm", &TdmG::taPravFrm, "GPRAVFRM.DB", false};
    static constexpr Registr kKalendar{"TfmGKalendar", &TdmG::taKalendar, "GKALEND.DB", true};
};

TEST_F(CsvRoundTripGlobalTest, EveryCommonRegisterComesBackWhole) {
    Priprav();
    ASSERT_FALSE(HasFatalFailure());
    for (const Registr &r : {kObce, kBanky, kPravFrm, kKalendar}) {
        SCOPED_TRACE(r.soubor);
        const QStringList pred = Stav(r);
        ASSERT_EQ(pred.size(), 2) << "rows to export";
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(r.soubor));
        {
            TfmAbsDb *f = Okno(r);
            ASSERT_NE(f, nullptr);
            DialogDriver pruvodce = PruvodceSNavrhem(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        ASSERT_TRUE(QFileInfo::exists(path));
        Napln(r, {});
        (g->*r.tabulka)->Refresh();
        {
            TfmAbsDb *f = Okno(r);
            ASSERT_NE(f, nullptr);
            DialogDriver pruvodce = PruvodceSNavrhem(path);
            // The registers carry no sums: the maintenance the import offers is declined.
            ScriptedResponder udrzba{IDNO};
            f->RecordCommand(QStringLiteral("miDataImport"));
        }
        EXPECT_EQ(Stav(r), pred);
        ZavriOkna();
    }
}

} // namespace
