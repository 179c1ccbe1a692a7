// Global re-posting of one account to another over modules L and C: what moves, what stays,
// the figures of both accounts from the journal, and a row held by another station.

#include "DmCFixture.h"

#include "registers/Preuctovani.h"
#include "system/MasterUpdate.h"
#include "system/RightsCatalogue.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QDate>

#include <functional>

namespace {

// The helpers open a new table object for each reading, so the expectations see the stored rows
// and not the state of the module's open tables.
class RepostingTest : public DmCTest {
protected:
    // Puts account 311 into every place the re-posting has to reach, on the debit side in some
    // rows and on the credit side in others, next to rows with other accounts that must stay.
    void SetUp() override {
        DmCTest::SetUp();
        // A fatal failure in the base set-up leaves just that function, so it has to be asked for
        // here before the tables are used.
        if (HasFatalFailure())
            return;
        // The kind that marks opening balances. The first journal row below has it, so its 100
        // goes to the opening figure PSMD and not to the turnover.
        SetFirma("DruhPS", QStringLiteral("PS"));
        // The tracked period is the year 2024, which keeps the journal row of 2025 out of the
        // figures.
        SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
        SetFirma("SledovaneObdobiDo", QDate(2024, 12, 31));
        SetFirma("UcetHV", QStringLiteral("311"));
        // A settings account other than 311, there to show that the re-posting leaves it alone.
        SetFirma("UcetZalohyPrijate", QStringLiteral("324"));
        // The turnover of 900 on 311 matches no sum of the journal rows. It is a marker: gone when
        // the chart has been recalculated, still there when nothing has run.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
             {"Ucet", "TypUctu", "PocetAU", "ObratMD"},
             {{"311", "A", "1", "900"},
              {"311001", "A", "0", "0"},
              {"321", "P", "0", "0"},
              {"602", "V", "0", "0"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Ucet"},
             {{"B1", "B", "311"}, {"B2", "B", "221"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "UcetMD", "UcetD"},
             {{"TR", "311", "602"}, {"UH", "221", "311"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"), {"TypDPH", "UcetDPHz", "UcetDPHs"},
             {{"V21", "311", "343"}});
        RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "UcetMD", "UcetD"},
              {{"P", "1", "211", "311"}});
        RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic", "UcetMD", "UcetD"},
              {{"B1", "1", "1", "221", "311"}});
        RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "UcetMD", "UcetD"},
              {{"ID", "1", "311", "602"}});
        RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo", "UcetMD", "UcetD"},
              {{"FV", "1", "311", "602"}});
        RowsC(QStringLiteral("CPSSALDO.DB"), {"DoklRada", "DoklCislo", "Klic", "Ucet"},
              {{"PS", "1", "1", "311"}});
        // In the tracked period 311 has an opening 100 and a turnover of 250.5 on the debit side,
        // and 50 on the credit side. The last row, dated 2025, must change its account but add
        // nothing to the figures.
        Denik("PS", 1, "PS", {2024, 1, 1}, "311", "701", 100);
        Denik("ID", 1, "TR", {2024, 3, 15}, "311", "602", 250.5);
        Denik("B1", 1, "UH", {2024, 3, 20}, "221", "311", 50);
        Denik("ID", 2, "TR", {2025, 3, 15}, "311", "602", 7);
        // Brings the rows written above into the module's open chart before a test uses it.
        l->taRozvrh->Refresh();
        // The rights of every agenda whose records it rewrites.
        for (qint32 entita : kAgendy)
            for (qint32 right : {12, 13, 14, 15})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
    }
    // The agendas whose records hold accounts: the series, the kinds, the documents of the cash
    // desk, the bank, the internal documents, the receivables and the journal.
    static constexpr qint32 kAgendy[] = {EntitaDokladoveRady,  EntitaDruhyUctovani,  EntitaPokladna,
                                         EntitaBankovniVypisy, EntitaInterniDoklady, EntitaPohledavkyAZavazky,
                                         EntitaDenik};
    // The first letter of the name picks the folder, L for LDATA and C for CDATA. The chart and
    // the settings are not listed: the chart keeps its accounts, and the settings are read
    // separately.
    static constexpr const char *kSoubory[] = {"LDOKLADY.DB", "LDRUHY.DB",  "LSDPH.DB",
                                               "CPOKL.DB",    "CBANKAP.DB", "CINTDOKL.DB",
                                               "CPZ.DB",      "CDENIK.DB",  "CPSSALDO.DB"};
    // Runs radek on every row of those tables, the table and the file given.
    void KazdyRadek(const std::function<void(TTable &, const char *)> &radek) {
        for (const char *file : kSoubory) {
            TTable t;
            t.SetDatabaseName(unit +
                              (file[0] == 'L' ? QStringLiteral("/LDATA/S") : QStringLiteral("/CDATA/S")));
            t.SetTableName(QLatin1String(file));
            t.Open();
            // The callback may edit the current row, but it has to post the change and stay on
            // that row, since Next() goes on from there.
            for (t.First(); !t.Eof(); t.Next())
                radek(t, file);
        }
    }
    // Every record that holds accounts written by the user of the id.
    void Autor(qint32 uid) {
        // Sets the author on the rows of the listed tables, so the settings record is not touched.
        KazdyRadek([uid](TTable &t, const char *) {
            t.Edit();
            t.FieldByName(QStringLiteral("UID"))->SetAsInteger(uid);
            t.Post();
        });
    }
    // Every row of those tables and of the settings, all fields but the time stamps.
    QStringList Zaznamy() {
        QStringList out;
        KazdyRadek([&out](TTable &t, const char *file) {
            // The file name starts each line, so equal values in two tables cannot be taken for
            // each other.
            QStringList hodnoty{QLatin1String(file)};
            for (TField *pole : t.Fields())
                if (pole->DataType() != ftDateTime)
                    hodnoty << pole->AsString();
            out << hodnoty.join(u'|');
        });
        out << Hodnota("/LDATA/S", "LFIRMA.DB", "UcetHV", "311", "UcetHV");
        return out;
    }
    void Denik(const char *rada, int cislo, const char *druh, QDate datum, const char *md, const char *d,
               double celkem) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QLatin1String(rada));
        t.FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QString::number(cislo));
        // The key is 1 for every row, so series and number must tell the rows apart; this is why
        // the two ID rows have the numbers 1 and 2.
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(1);
        t.FieldByName(QStringLiteral("Druh"))->SetAsString(QLatin1String(druh));
        t.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(datum));
        t.FieldByName(QStringLiteral("UcetMD"))->SetAsString(QLatin1String(md));
        t.FieldByName(QStringLiteral("UcetD"))->SetAsString(QLatin1String(d));
        t.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
        t.Post();
    }
    // The value of a field of the first row of a table of the unit where the key field has the key.
    QString Hodnota(const char *sub, const char *file, const char *keyField, const char *key,
                    const char *field) {
        TTable t;
        t.SetDatabaseName(unit + QLatin1String(sub));
        t.SetTableName(QLatin1String(file));
        t.Open();
        // The marker keeps a missing row apart from a row whose field is empty. Searching and
        // reading the same field thus tests whether the row exists.
        if (!t.Locate(QLatin1String(keyField), QLatin1String(key)))
            return QStringLiteral("<none>");
        return t.FieldByName(QLatin1String(field))->AsString();
    }
    // Rows come in the table's own order, by series and number, not in the order they were added:
    // for the journal B1, ID 1, ID 2 and PS. The expected lists below are written in that order.
    QStringList Sloupec(const char *file, const char *field) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(file));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QLatin1String(field))->AsString();
        return out;
    }
    double Stav(const char *ucet, const char *field) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        // Names the account when the chart has no row for it.
        EXPECT_TRUE(t.Locate(QStringLiteral("Ucet"), QLatin1String(ucet))) << ucet;
        return t.FieldByName(QLatin1String(field))->AsFloat();
    }
};

} // namespace

TEST_F(RepostingTest, MovesEveryRecordButTheChartAndRebuildsBothAccounts) {
    std::vector<std::pair<int, int>> steps;
    // The progress callback collects its calls; the last one has to report the final step out of
    // the total.
    GlobalniPreuctovani(QStringLiteral("311"), QStringLiteral("311001"),
                        [&](int position, int total) { steps.emplace_back(position, total); });
    // Needed before back(), which must not be called on an empty vector.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(PocetKrokuPreuctovani(), PocetKrokuPreuctovani()));

    // The first value belongs to the bank row, whose debit account is 221 and stays; its credit
    // account moves, as the next list shows. The row of 2025 moves too, because the tracked period
    // limits the figures and not the re-posting.
    EXPECT_EQ(Sloupec("CDENIK.DB", "UcetMD"), (QStringList{"221", "311001", "311001", "311001"}));
    EXPECT_EQ(Sloupec("CDENIK.DB", "UcetD"), (QStringList{"311001", "602", "602", "701"}));
    EXPECT_EQ(Sloupec("CPOKL.DB", "UcetD"), QStringList{"311001"});
    EXPECT_EQ(Sloupec("CBANKAP.DB", "UcetD"), QStringList{"311001"});
    EXPECT_EQ(Sloupec("CINTDOKL.DB", "UcetMD"), QStringList{"311001"});
    EXPECT_EQ(Sloupec("CPZ.DB", "UcetMD"), QStringList{"311001"});
    EXPECT_EQ(Sloupec("CPSSALDO.DB", "Ucet"), QStringList{"311001"});
    EXPECT_EQ(Hodnota("/LDATA/S", "LDOKLADY.DB", "Rada", "B1", "Ucet"), QStringLiteral("311001"));
    EXPECT_EQ(Hodnota("/LDATA/S", "LDRUHY.DB", "Druh", "TR", "UcetMD"), QStringLiteral("311001"));
    EXPECT_EQ(Hodnota("/LDATA/S", "LDRUHY.DB", "Druh", "UH", "UcetD"), QStringLiteral("311001"));
    EXPECT_EQ(Hodnota("/LDATA/S", "LSDPH.DB", "TypDPH", "V21", "UcetDPHz"), QStringLiteral("311001"));
    // Finding the settings row by the new account already proves the change; the next lookup uses
    // the same row to read the account that stays.
    EXPECT_EQ(Hodnota("/LDATA/S", "LFIRMA.DB", "UcetHV", "311001", "UcetHV"), QStringLiteral("311001"));
    EXPECT_EQ(Hodnota("/LDATA/S", "LFIRMA.DB", "UcetHV", "311001", "UcetZalohyPrijate"),
              QStringLiteral("324"))
        << "another account of the settings stays";
    EXPECT_NE(Hodnota("/LDATA/S", "LROZVRH.DB", "Ucet", "311", "Ucet"), QStringLiteral("<none>"))
        << "the chart keeps its rows";

    // The analytic account takes the figures of the tracked period; its synthetic row sums it.
    EXPECT_DOUBLE_EQ(Stav("311001", "PSMD"), 100);
    // Just the row of March 2024: the opening 100 is counted in PSMD, and the 7 of 2025 lies
    // outside the tracked period.
    EXPECT_DOUBLE_EQ(Stav("311001", "ObratMD"), 250.5);
    EXPECT_DOUBLE_EQ(Stav("311001", "ObratD"), 50);
    // No journal row is left on 311 itself, so its figures come from 311001 alone.
    EXPECT_DOUBLE_EQ(Stav("311", "ObratMD"), 250.5) << "the stale 900 is gone";
    EXPECT_DOUBLE_EQ(Stav("311", "PSMD"), 100);
    // The module's open chart shows it.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001")));
    // The test does not refresh the module's chart after the re-posting, so the new figure shows
    // that the re-posting did it.
    EXPECT_DOUBLE_EQ(l->taRozvrh->FieldByName(QStringLiteral("ObratMD"))->AsFloat(), 250.5);
}

TEST_F(RepostingTest, ARowHeldByAnotherStationNamesItsHolderAndChangesNothing) {
    // Another station holds the journal row of kind UH, which is the bank row with 311 on the
    // credit side and so one the re-posting must rewrite.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
                            QStringLiteral("Druh"), QStringLiteral("UH"));
    // Without the lock in place the rest of the test would prove nothing.
    ASSERT_TRUE(holder.Held());
    // Caught by hand rather than with a macro, because the name of the holder is read from the
    // exception.
    try {
        GlobalniPreuctovani(QStringLiteral("311"), QStringLiteral("311001"));
        ADD_FAILURE() << "re-posted while a journal row was held";
    } catch (const ERecordLockedBy &e) {
        EXPECT_EQ(e.User(), QStringLiteral("petr"));
    }
    holder.Release();
    // The journal rows that nobody held are unchanged as well: one locked row stops the whole run.
    EXPECT_EQ(Sloupec("CDENIK.DB", "UcetMD"), (QStringList{"221", "311", "311", "311"}));
    EXPECT_EQ(Sloupec("CPOKL.DB", "UcetD"), QStringList{"311"})
        << "the tables written before are rolled back";
    EXPECT_EQ(Hodnota("/LDATA/S", "LDOKLADY.DB", "Rada", "B1", "Ucet"), QStringLiteral("311"));
    EXPECT_EQ(Hodnota("/LDATA/S", "LFIRMA.DB", "UcetHV", "311", "UcetHV"), QStringLiteral("311"));
    // The marker figure is still there, so the chart was not recalculated either.
    EXPECT_DOUBLE_EQ(Stav("311", "ObratMD"), 900);
}

TEST_F(RepostingTest, RefusesAnEmptyOrTheSameAccount) {
    // An empty source and a source equal to the target. The pairs deduce to pointers to characters
    // despite the different lengths of the literals, which lets them share one list.
    for (const auto &[z, na] : {std::pair{"", "311"}, std::pair{"311", "311"}})
        EXPECT_THROW(GlobalniPreuctovani(QLatin1String(z), QLatin1String(na)), EDatabaseError);
    // The refusal comes without a single journal row being moved.
    EXPECT_EQ(Sloupec("CDENIK.DB", "UcetD"), (QStringList{"311", "602", "602", "701"}));
}

// The re-posting rewrites only records the user may change as typed, each by its author: another
// user's need "zápis a změna všech" in their agenda, his own "zápis a změna vlastních", the
// settings the right to change them. The first record he may not change refuses the whole run,
// naming the right and the agenda, and nothing is rewritten; a user with the rights re-posts.
TEST_F(RepostingTest, EveryRewrittenRecordNeedsTheRightOfItsTypedChange) {
    // The next id up stands for another author when the rows are given to somebody else.
    const qint32 ja = SystemApp().BoUser().ID();
    // The caption is taken from the entity tree, so the expected message follows the name of the
    // agenda. Both placeholders are filled in a single call.
    const auto odmitnuti = [](const char *pravo, qint32 entita) {
        return QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro %2.")
            .arg(QString::fromUtf8(pravo), EntityTree().FindById(entita)->GetCaption());
    };
    // Each refused case fails at one place. The series are the first agenda to refuse when the
    // level is too low everywhere; the journal is named when it alone is too low, and the settings
    // when every agenda has full rights.
    const struct Pripad {
        const char *nazev;
        qint32 pravo;       // on every agenda
        qint32 pravoDeniku; // on the journal
        bool vlastni;       // the records are the user's own
        bool nastaveni;     // the right to change the settings
        QString odmitnuto;  // empty: re-posted
    } pripady[] = {
        {"read only, own records", RightRead, RightRead, true, true,
         odmitnuti("zápis a změna vlastních", EntitaDokladoveRady)},
        {"change own, another user's records", RightEditOwn, RightEditOwn, false, true,
         odmitnuti("zápis a změna všech", EntitaDokladoveRady)},
        {"change all but another user's journal rows", RightEditAll, RightEditOwn, false, true,
         odmitnuti("zápis a změna všech", EntitaDenik)},
        {"no right to change the settings", RightFull, RightFull, false, false,
         odmitnuti("změnit", EntitaNastaveniFirmy)},
        {"change own, own records", RightEditOwn, RightEditOwn, true, true, {}},
        {"change all, another user's records", RightEditAll, RightEditAll, false, true, {}},
    };
    for (const Pripad &k : pripady) {
        SCOPED_TRACE(k.nazev);
        // The author is set anew for each case, because the tables are shared by all of them.
        Autor(k.vlastni ? ja : ja + 1);
        // Exactly one level is granted per agenda and the others are withdrawn, so nothing carries
        // over from the previous case or from the set-up. The journal takes its own level.
        for (qint32 entita : kAgendy)
            for (qint32 pravo : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita,
                                              pravo == (entita == EntitaDenik ? k.pravoDeniku : k.pravo),
                                              pravo);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaNastaveniFirmy, k.nastaveni, RightZmenit);
        // Taken after the authors are set, so that a difference can come only from the re-posting.
        const QStringList pred = Zaznamy();
        if (!k.odmitnuto.isEmpty()) {
            try {
                GlobalniPreuctovani(QStringLiteral("311"), QStringLiteral("311001"));
                ADD_FAILURE() << "re-posted";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), k.odmitnuto);
            }
            // Covers all the listed tables and the settings account, including those whose records
            // the user was allowed to change.
            EXPECT_EQ(Zaznamy(), pred);
            continue;
        }
        GlobalniPreuctovani(QStringLiteral("311"), QStringLiteral("311001"));
        EXPECT_EQ(Sloupec("CDENIK.DB", "UcetMD"), (QStringList{"221", "311001", "311001", "311001"}));
        EXPECT_EQ(Hodnota("/LDATA/S", "LDOKLADY.DB", "Rada", "B1", "Ucet"), QStringLiteral("311001"));
        EXPECT_EQ(Hodnota("/LDATA/S", "LFIRMA.DB", "UcetHV", "311001", "UcetHV"), QStringLiteral("311001"));
        // Back for the next case.
        GlobalniPreuctovani(QStringLiteral("311001"), QStringLiteral("311"));
    }
}

// An account that only a subledger's opening balance holds: that row is part of the settings, so
// rewriting it needs the right to change them whatever the agendas' levels, as typing it does.
TEST_F(RepostingTest, AnOpeningBalanceRowNeedsTheRightToChangeTheSettings) {
    // In the test data 321 is otherwise found only in the chart, which is not rewritten. This row
    // is therefore the single record to move, and no other agenda can decide the result.
    RowsC(QStringLiteral("CPSSALDO.DB"), {"DoklRada", "DoklCislo", "Klic", "Ucet"},
          {{"PS", "2", "2", "321"}});
    const QString odmitnuto = QStringLiteral("Nemáte přístupové oprávnění\n'změnit' pro %1.")
                                  .arg(EntityTree().FindById(EntitaNastaveniFirmy)->GetCaption());
    // Six levels with and without the settings right make twelve rounds; the outcome has to depend
    // on the second value alone.
    for (qint32 uroven : {RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
        for (bool nastaveni : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << uroven << ", settings " << nastaveni);
            for (qint32 entita : kAgendy)
                for (qint32 pravo :
                     {RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
                    SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, pravo == uroven, pravo);
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaNastaveniFirmy, nastaveni, RightZmenit);
            const QStringList pred = Zaznamy();
            // Refused even with full rights on every agenda.
            if (!nastaveni) {
                try {
                    GlobalniPreuctovani(QStringLiteral("321"), QStringLiteral("321001"));
                    ADD_FAILURE() << "re-posted";
                } catch (const Exception &e) {
                    EXPECT_EQ(e.Message(), odmitnuto);
                }
                EXPECT_EQ(Zaznamy(), pred);
                continue;
            }
            // Allowed even at the lowest level. The opening balance row of 311 from the set-up
            // stays as it was.
            GlobalniPreuctovani(QStringLiteral("321"), QStringLiteral("321001"));
            EXPECT_EQ(Sloupec("CPSSALDO.DB", "Ucet"), (QStringList{"311", "321001"}));
            // Puts 321 back, so that the next round again has a row to move and its snapshot
            // starts from the same data.
            GlobalniPreuctovani(QStringLiteral("321001"), QStringLiteral("321"));
        }
}
