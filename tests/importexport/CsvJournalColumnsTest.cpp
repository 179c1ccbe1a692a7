// The money journal's columns from a file, through their window's record menu, as a user imports
// them: a line is written only as typing may write its column, and a run refused as a whole leaves
// the window on a column that is stored.

#include "CsvUnitFixture.h"

#include "registers/FormLRegistr.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"
#include "tests/support/OtherStationEdit.h"

namespace {

class CsvJournalColumnsTest : public CsvJednotkaTest {
protected:
    // The unit of the kind with the columns 01 and 02, and a user with every right of the columns
    // and of the import.
    void Jednotka(const char *kind) {
        OtevriSCsv(QLatin1String(kind), false, {EntitaImport, EntitaSloupcePeneznihoDeniku},
                   {12, 13, 14, 15, 16, 17, RightImport, RightExport});
        if (HasFatalFailure())
            return;
        RegisterLRegistrForms(FormsHost());
        Zapis("LSLOUPCE.DB", {{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}});
        Zapis("LSLOUPCE.DB", {{"Sloupec", "02"}, {"Nazev", "Výdaje"}, {"Typ", "V"}});
        l->taSloupce->Refresh();
    }
    TfmAbsDb *Okno() const { return OknoSMrizkou(kOknoLSloupce, l->dsSloupce); }
    // The window's export with the column 01 renamed and a new column 03 put first, saved by a
    // spreadsheet.
    QString ZmenenyExport() {
        const QString path = unit + QStringLiteral("/sloupce.csv");
        TfmAbsDb *f = Okno();
        if (!f)
            return path;
        QStringList radky = Export(f, path);
        EXPECT_EQ(radky.mid(1),
                  (QStringList{QStringLiteral("01;Příjmy;P;"), QStringLiteral("02;Výdaje;V;")}));
        radky.replaceInStrings(QStringLiteral("01;Příjmy;"), QStringLiteral("01;Tržby;"));
        radky.insert(1, QStringLiteral("03;Ostatní příjmy;OP;"));
        ZapisRadky(path, radky);
        EXPECT_TRUE(UlozJakoTabulka(path));
        return path;
    }
    QStringList Sloupce() const {
        return Radky(unit + QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Sloupec", "Nazev", "Typ"});
    }
};

struct Jednotky {
    const char *kind;
    bool pevna; // the money journal's structure is fixed
};

class CsvJournalColumnsStructureTest : public CsvJournalColumnsTest,
                                       public testing::WithParamInterface<Jednotky> {};

// A single-entry firm's (J) money journal has a fixed structure: "přepsat" with a new column and a
// renamed one refuses each of the two lines alone with the text that refuses typing them, shows no
// box and stores nothing, while the unchanged line passes unnoted; where the columns are the
// user's (C), both lines are stored.
TEST_P(CsvJournalColumnsStructureTest, ALineWritingAColumnIsRefusedAsTypingIt) {
    const Jednotky &p = GetParam();
    Jednotka(p.kind);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList pred = Sloupce();
    const QString path = ZmenenyExport();
    TfmAbsDb *f = Okno();
    ASSERT_NE(f, nullptr);
    QStringList chyby, texty;
    ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
    ZavriOkna();
    const QString pevna = QStringLiteral("- Změny do seznamu sloupců peněžního deníku nejsou povoleny. "
                                         "Struktura peněžního deníku je pevně daná.");
    if (p.pevna) {
        EXPECT_EQ(chyby,
                  (QStringList{QStringLiteral("Řádek nebyl importován \"3;Ostatní příjmy;OP;\""), pevna,
                               QStringLiteral("Řádek nebyl importován \"1;Tržby;P;\""), pevna}));
        EXPECT_EQ(Sloupce(), pred);
    } else {
        EXPECT_EQ(chyby, QStringList());
        EXPECT_EQ(Sloupce(), (QStringList{QStringLiteral("01|Tržby|P"), QStringLiteral("02|Výdaje|V"),
                                          QStringLiteral("03|Ostatní příjmy|OP")}));
    }
    // No box but the import's own: neither the refusal's nor the run's stop.
    for (const QString &text : texty) {
        EXPECT_FALSE(text.contains(QStringLiteral("pevně daná"))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("Import dat nebyl proveden"))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CsvJournalColumnsStructureTest,
                         testing::Values(Jednotky{"J", true}, Jednotky{"C", false}),
                         [](const testing::TestParamInfo<Jednotky> &p) { return std::string(p.param.kind); });

// A run that stops on a changed column another station holds in edit, after it inserted a new
// column, is taken back whole; the window stays on a column that is stored and shows it, and the
// program goes on.
TEST_F(CsvJournalColumnsTest, ARunStoppedAfterANewColumnLeavesTheWindowOnAStoredColumn) {
    Jednotka("C");
    ASSERT_FALSE(HasFatalFailure());
    const QStringList pred = Sloupce();
    const QString path = ZmenenyExport();
    TfmAbsDb *f = Okno();
    ASSERT_NE(f, nullptr);
    OtherStationEdit drzi(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                          unit + QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"),
                          QStringLiteral("Sloupec"), QStringLiteral("01"));
    ASSERT_TRUE(drzi.Held());
    const int cekani = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(200);
    QStringList texty;
    {
        DialogDriver driver([&](QWidget &w) -> int {
            if (auto *dialog = qobject_cast<QFileDialog *>(&w)) {
                dialog->selectFile(path);
                return QDialog::Accepted;
            }
            if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
                wizard->Controls().rbKVOverwrite->setChecked(true);
                TOdpovedi boxy(IDNO);
                wizard->bibDalsiClick();
                texty = boxy.texty;
                return mrCancel;
            }
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return mrCancel;
        });
        f->RecordCommand(QStringLiteral("miDataImport"));
    }
    Session().SetLockWaitMilliseconds(cekani);
    EXPECT_EQ(drzi.Release(), 0);
    ASSERT_EQ(texty.size(), 1) << texty.join(u'\n').toStdString();
    EXPECT_TRUE(texty.front().startsWith(
        QStringLiteral("Import dat nebyl proveden, tabulka Sloupce peněžního deníku zůstala beze změny.")))
        << texty.front().toStdString();
    EXPECT_TRUE(texty.front().endsWith(QStringLiteral("Důvod: Záznam uzamčen uživatelem petr.")))
        << texty.front().toStdString();
    EXPECT_EQ(Sloupce(), pred);
    ASSERT_EQ(l->taSloupce->State(), dsBrowse);
    EXPECT_TRUE(pred.contains(QStringLiteral("%1|%2|%3")
                                  .arg(l->taSloupce->FieldByName(QStringLiteral("Sloupec"))->AsString(),
                                       l->taSloupce->FieldByName(QStringLiteral("Nazev"))->AsString(),
                                       l->taSloupce->FieldByName(QStringLiteral("Typ"))->AsString())));
    ZavriOkna();
}

} // namespace
