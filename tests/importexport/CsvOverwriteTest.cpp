// A user's own file imported with "overwrite" starts from the stored record: a column the file
// lacks keeps its stored value, and a field the line changes brings what typing it brings (a kind
// its direction, group and, in double entry, its accounts; an amount of the unit's own currency
// the other amount). Each overwritten record, its journal rows and the series' totals end as the
// same change typed into a twin record leaves them. A line that cannot be saved is refused with
// the reason of what its user did.

#include "CsvUnitFixture.h"

#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "system/RightsCatalogue.h"

#include <QtCore/QFile>

namespace {

class CsvOverwriteTest : public CsvJednotkaTest {
protected:
    // The unit of the kind with cash documents in twins (the odd one is overwritten from a file,
    // the even one changed by typing), each saved and posted by its save; in a household also
    // planned payments in twins and an expense kind of a group of its own.
    void Jednotka(const QString &kind) {
        OtevriSCsv(kind, false, {EntitaImport, EntitaPokladna, EntitaPohledavkyAZavazky, EntitaDenik});
        if (HasFatalFailure())
            return;
        RegisterCPokladnaForm(FormsHost());
        RegisterCPZForm(FormsHost());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
             {{"03", "Bydlení"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
             {{"NAJ", "Nájem", "V", "03", "311000", "211000"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"PZ", "PZ", "0003", "CZK"}});
        struct TDoklad {
            const char *rada, *cislo, *oznaceni, *castka, *kurz, *vlastni;
        };
        static const TDoklad doklady[] = {
            {"PK", "0001", "PK0001", "2150", "1", "2150"}, {"PK", "0002", "PK0002", "2150", "1", "2150"},
            {"PK", "0003", "PK0003", "800", "1", "800"},   {"PK", "0004", "PK0004", "800", "1", "800"},
            {"PK", "0005", "PK0005", "500", "1", "500"},   {"PK", "0006", "PK0006", "500", "1", "500"},
            {"PK", "0007", "PK0007", "300", "1", "300"},   {"PK", "0008", "PK0008", "300", "1", "300"},
            {"PE", "0001", "PE0001", "100", "25", "2500"}, {"PE", "0002", "PE0002", "100", "25", "2500"}};
        for (const TDoklad &d : doklady)
            RowsC(QStringLiteral("CPOKL.DB"),
                  {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
                   "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani",
                   "Uctovano", "ZpracovatDPH", "SlozenyDokl", "UcetMD", "UcetD"},
                  {{d.rada, d.cislo, d.oznaceni, "6.1.2025", "6.1.2025", "VYD", "V", "02", d.castka, d.kurz,
                    "1", d.vlastni, "Nákup", "A", "N", "False", "False", "311000", "211000"}});
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
               "VarSym", "Druh", "SmerPlatby", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni", "Text",
               "ZpusobUctovani"},
              {{"PZ", "0001", "PZ0001", "PZ", "10.1.2025", "10.1.2025", "24.1.2025", "1", "VYD", "V", "CZK",
                "1", "1", "1000", "1000", "Elektřina", "P"},
               {"PZ", "0002", "PZ0002", "PZ", "10.1.2025", "10.1.2025", "24.1.2025", "1", "VYD", "V", "CZK",
                "1", "1", "1000", "1000", "Elektřina", "P"}});
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        SetFirma("PouzitCiziMeny", true);
        c->taPokladna->Open();
        UlozVse(c->taPokladna);
        c->taPZ->Open();
        UlozVse(c->taPZ);
        ASSERT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Uctovano"}),
                  QStringList(std::size(doklady), QStringLiteral("A")));
    }

    // The file imported with "overwrite" through the window of the class on the series, its grid
    // holding the focus; the error list (none: the import's closing box was shown).
    QStringList Prepis(const char *trida, TDataSource *zdroj, const char *rada, const QString &path,
                       bool odmitne = false) {
        TfmAbsDb *f = OknoSMrizkou(trida, zdroj, rada);
        if (!f)
            return {QStringLiteral("no window")};
        QStringList chyby, texty;
        if (odmitne)
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
        else
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
        EXPECT_EQ(zdroj->DataSet()->State(), dsBrowse);
        ZavriOkna();
        return chyby;
    }

    // The change typed into the stored record of the window's table, as a user types it: the
    // fields' texts in turn, then the save.
    void Napis(const char *trida, TDataSource *zdroj, const char *rada, const char *klic, const char *hodnota,
               const std::vector<std::pair<const char *, const char *>> &zmeny) {
        TfmAbsDb *f = OknoSMrizkou(trida, zdroj, rada);
        ASSERT_NE(f, nullptr);
        TDataSet *t = zdroj->DataSet();
        ASSERT_TRUE(t->Locate(QLatin1String(klic), QString::fromUtf8(hodnota))) << hodnota;
        {
            ScriptedResponder zadnyDotaz;
            t->Edit();
            for (const auto &[pole, text] : zmeny)
                t->FieldByName(QLatin1String(pole))->SetText(QString::fromUtf8(text));
            t->Post();
        }
        ZavriOkna();
    }

    // The rows of a table of module C that belong to the document, every field but those that
    // tell the twins apart (their designation, number, key of a note and when they were written).
    QStringList Doklad(const char *soubor, const char *pole, const char *doklad) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        static const QStringList rozlisuji{"Doklad", "DoklCislo", "DokladS", "DoklSCislo",
                                           "UID",    "Zmeneno",   "ParZnak", "PoznKlic"};
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.FieldByName(QLatin1String(pole))->AsString() != QLatin1String(doklad))
                continue;
            QStringList hodnoty;
            for (TField *field : t.Fields())
                if (!rozlisuji.contains(field->FieldName()))
                    hodnoty << field->FieldName() + u'=' + field->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }

    // The series' totals and the chart's turnovers, each figure by its row and field.
    QMap<QString, double> Souhrny() {
        QMap<QString, double> souhrny;
        const auto pridej = [&](const char *soubor, const char *klic,
                                std::initializer_list<const char *> pole) {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            t.SetTableName(QLatin1String(soubor));
            t.Open();
            for (t.First(); !t.Eof(); t.Next())
                for (const char *name : pole)
                    souhrny.insert(t.FieldByName(QLatin1String(klic))->AsString() + u'.' +
                                       QLatin1String(name),
                                   t.FieldByName(QLatin1String(name))->AsFloat());
        };
        pridej("LDOKLADY.DB", "Rada", {"Prijem", "Vydej"});
        pridej("LROZVRH.DB", "Ucet", {"ObratMD", "ObratD"});
        return souhrny;
    }
    // How each figure moved from one state to the next (figures that did not move left out).
    static QMap<QString, double> Posun(const QMap<QString, double> &pred, const QMap<QString, double> &po) {
        QMap<QString, double> posun;
        for (auto it = po.cbegin(); it != po.cend(); ++it)
            if (const double d = it.value() - pred.value(it.key()); d != 0)
                posun.insert(it.key(), d);
        return posun;
    }

    // One change made twice: the file's lines over the odd twin with "overwrite", then the same
    // change typed into the even twin. Both records and their journal rows end alike, and the
    // import moved the totals as the typing did.
    struct TZmena {
        const char *nazev;
        std::vector<const char *> sloupce;
        std::vector<const char *> radek;
        const char *dvojce;
        std::vector<std::pair<const char *, const char *>> psani;
    };
    void Porovnej(const TZmena &zmena, const char *trida, TDataSource *zdroj, const char *rada,
                  const char *soubor, const char *poleDokladu, const char *doklad, const QString &path) {
        SCOPED_TRACE(zmena.nazev);
        const QMap<QString, double> pred = Souhrny();
        EXPECT_EQ(Prepis(trida, zdroj, rada, path), QStringList());
        const QMap<QString, double> poImportu = Souhrny();
        Napis(trida, zdroj, rada, poleDokladu, zmena.dvojce, zmena.psani);
        EXPECT_EQ(Doklad(soubor, poleDokladu, doklad), Doklad(soubor, poleDokladu, zmena.dvojce));
        EXPECT_EQ(Doklad("CDENIK.DB", "Doklad", doklad), Doklad("CDENIK.DB", "Doklad", zmena.dvojce));
        EXPECT_FALSE(Doklad("CDENIK.DB", "Doklad", doklad).isEmpty());
        EXPECT_EQ(Posun(pred, poImportu), Posun(poImportu, Souhrny()));
    }
};

// A household's own files, each with the key and what it changes: a new amount without the amount
// in the currency, a new amount in euros without the own amount, a new kind without the group and
// direction, a kind of income, the window's own export with only the kind edited, and a planned
// payment's text and amount.
TEST_F(CsvOverwriteTest, AHouseholdsOverwriteEndsAsTheSameChangeTyped) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    // The window's own export: every field it proposes, the kind of PK0007 edited.
    const QString export_ = unit + QStringLiteral("/pokladna.csv");
    {
        TfmAbsDb *f = OknoSMrizkou("TfmCPokladna", c->dsPokladna, "PK");
        ASSERT_NE(f, nullptr);
        DialogDriver driver = PruvodceSNavrhem(export_);
        f->RecordCommand(QStringLiteral("miDataExport"));
        ZavriOkna();
    }
    {
        QFile soubor(export_);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QStringList radky = cp1250::decode(soubor.readAll()).split(QStringLiteral("\r\n"));
        soubor.close();
        const int druh = radky.first().split(u';').indexOf(QStringLiteral("Druh"));
        ASSERT_GE(druh, 0) << radky.first().toStdString();
        QStringList vysledek{radky.first()};
        for (const QString &radek : radky)
            if (radek.contains(QStringLiteral("PK0007"))) {
                QStringList hodnoty = radek.split(u';');
                ASSERT_EQ(hodnoty.value(druh), QStringLiteral("VYD")) << radek.toStdString();
                hodnoty[druh] = QStringLiteral("PRI");
                vysledek << hodnoty.join(u';');
            }
        ASSERT_EQ(vysledek.size(), 2);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(cp1250::encode(vysledek.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    Porovnej({"the window's export, its kind edited", {}, {}, "PK0008", {{"Druh", "PRI"}}}, "TfmCPokladna",
             c->dsPokladna, "PK", "CPOKL.DB", "Doklad", "PK0007", export_);

    const TZmena zmeny[] = {
        {"an amount",
         {"DoklRada", "DoklCislo", "CastkaVlastni"},
         {"PK", "0001", "2300"},
         "PK0002",
         {{"CastkaVlastni", "2300"}}},
        {"an amount in euros",
         {"DoklRada", "DoklCislo", "Castka"},
         {"PE", "0001", "120"},
         "PE0002",
         {{"Castka", "120"}}},
        {"a kind of another group",
         {"DoklRada", "DoklCislo", "Druh"},
         {"PK", "0003", "NAJ"},
         "PK0004",
         {{"Druh", "NAJ"}}},
        {"a kind of income",
         {"DoklRada", "DoklCislo", "Druh"},
         {"PK", "0005", "PRI"},
         "PK0006",
         {{"Druh", "PRI"}}},
    };
    const char *const doklady[] = {"PK0001", "PE0001", "PK0003", "PK0005"};
    for (std::size_t i = 0; i < std::size(zmeny); ++i)
        Porovnej(zmeny[i], "TfmCPokladna", c->dsPokladna, zmeny[i].radek[0], "CPOKL.DB", "Doklad", doklady[i],
                 Soubor(c->taPokladna, zmeny[i].sloupce, {zmeny[i].radek}));

    const TZmena platba{"a planned payment's text and amount",
                        {"DoklSRada", "DoklSCislo", "Text", "CelkemVlastni"},
                        {"PZ", "0001", "Plyn", "1200"},
                        "PZ0002",
                        {{"Text", "Plyn"}, {"CelkemVlastni", "1200"}}};
    {
        SCOPED_TRACE(platba.nazev);
        EXPECT_EQ(Prepis("TfmCPZ", c->dsPZ, "PZ", Soubor(c->taPZ, platba.sloupce, {platba.radek})),
                  QStringList());
        Napis("TfmCPZ", c->dsPZ, "PZ", "DokladS", platba.dvojce, platba.psani);
        EXPECT_EQ(Doklad("CPZ.DB", "DokladS", "PZ0001"), Doklad("CPZ.DB", "DokladS", "PZ0002"));
    }
}

// A double-entry unit: a new kind of a cash document brings its accounts and the document is
// posted on them, as typing the kind does; a new document of a file that names its kind and no
// accounts takes the kind's accounts as a typed one does.
TEST_F(CsvOverwriteTest, ADoubleEntryKindBringsItsAccounts) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    Porovnej({"a kind of income", {}, {}, "PK0002", {{"Druh", "PRI"}}}, "TfmCPokladna", c->dsPokladna, "PK",
             "CPOKL.DB", "Doklad", "PK0001",
             Soubor(c->taPokladna, {"DoklRada", "DoklCislo", "Druh"}, {{"PK", "0001", "PRI"}}));
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "UcetMD", "UcetD"})
                  .filter(QStringLiteral("PK0001")),
              QStringList{"PK0001|211000|602000"});

    EXPECT_EQ(Prepis("TfmCPokladna", c->dsPokladna, "PK",
                     Soubor(c->taPokladna,
                            {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Druh", "CastkaVlastni",
                             "Text", "ZpusobUctovani"},
                            {{"PK", "0009", "PK0009", "7.1.2025", "PRI", "700", "Tržba", "A"}})),
              QStringList());
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "UcetMD", "UcetD", "Uctovano"})
                  .filter(QStringLiteral("PK0009")),
              QStringList{"PK0009|211000|602000|A"});
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB", {"Doklad", "UcetMD", "UcetD", "Celkem"})
                  .filter(QStringLiteral("PK0009")),
              QStringList{"PK0009|211000|602000|700"});
}

// The reason of a refused line says what its user did: a kind the list lacks or no kind at all,
// by the kind's own check; a line without the document's number, by the column that has no
// value. The stored documents stay as they were.
TEST_F(CsvOverwriteTest, ARefusedLineSaysWhatItsUserDid) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QStringList> pred = Radky(unit + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")});
    const QStringList chyby =
        Prepis("TfmCPokladna", c->dsPokladna, "PK",
               Soubor(c->taPokladna, {"DoklRada", "DoklCislo", "Druh", "CastkaVlastni"},
                      {{"PK", "0001", "NEZN", "100"}, {"PK", "0003", "", "100"}, {"PK", "", "VYD", "100"}}),
               true);
    EXPECT_EQ(
        chyby,
        (QStringList{
            QStringLiteral("Řádek nebyl importován \"PK;0001;NEZN;100\""),
            QStringLiteral("- Chybný druh účtování NEZN. Opravte druh nebo jej doplňte do seznamu druhů."),
            QStringLiteral("Řádek nebyl importován \"PK;0003;;100\""),
            QStringLiteral("- Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte ji."),
            QStringLiteral("Řádek nebyl importován \"PK;;VYD;100\""),
            QStringLiteral("- údaj Číslo nemá v souboru hodnotu."),
        }));
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")}), pred);
}

} // namespace
