// The frame of a document's save: its own transaction or a caller's, a failure at each point of
// the save (a stage that names its table, one that does not, a refusal, the answers to the
// question, the commit), the restore step and the refresh, the related updates and the row's
// write ending together, and a frame opened by a row's write.

#include "JournalFixture.h"

#include "accounting/SaveFrame.h"
#include "lib/MessageBoxes.h"
#include "system/MasterUpdate.h"

namespace {

const QString kTitulek = QStringLiteral("Pokladna");

} // namespace

class SaveFrameTest : public JournalTest {
protected:
    // A frame whose restore step counts its runs and which refreshes taPZ.
    std::unique_ptr<TUkladaciRamec> Ramec(TPoSelhani poSelhani = TPoSelhani::Dotaz) {
        return std::make_unique<TUkladaciRamec>(
            *c, TPopisUlozeni{.titulek = kTitulek, .navrat = [this] { ++navraty; }, .poSelhani = poSelhani});
    }
    // The work of a save: a posted document (journal rows and account totals), then the failure.
    void Prace(TUkladaciRamec &ramec, const std::function<void()> &selhani) {
        ramec.Etapa(QStringLiteral("Dokladové řady"));
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 500)));
        if (selhani)
            selhani();
    }
    void NicNezapsano() {
        EXPECT_TRUE(Radky().empty());
        EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0);
        EXPECT_FALSE(c->BeziUkladaciTransakce());
    }
    int navraty = 0;
};

TEST_F(SaveFrameTest, AFailureInItsOwnTransactionRollsBackRestoresAndAsksOnceNamingTheStage) {
    const auto chyba = [] { throw EDatabaseError(QStringLiteral("Disk je plný")); };
    const auto chybaEtapy = [] {
        VEtape(QStringLiteral("Druhy účtování"), [] { throw EDatabaseError(QStringLiteral("Klíč chybí")); });
    };
    struct Pripad {
        const char *nazev;
        std::function<void()> selhani;
        int odpoved;         // 0: no question
        bool eAbort;         // the frame ends with EAbort
        const char *tabulka; // named in the question
        const char *pricina;
    } pripady[] = {
        {"a stage without a table of its own, No", chyba, IDNO, true, "Dokladové řady", "Disk je plný"},
        {"the inner stage names its table, No", chybaEtapy, IDNO, true, "Druhy účtování", "Klíč chybí"},
        {"Yes: the document goes on alone", chyba, IDYES, false, "Dokladové řady", "Disk je plný"},
        {"a key violation names no file",
         [] {
             throw EDBEngineError(dbierr::KeyViol,
                                  QStringLiteral("Porušení klíče: záznam se stejným klíčem v tabulce "
                                                 "/data/firma/CDATA/S/CPZZ.DB již existuje."));
         },
         IDNO, true, "Dokladové řady", "Porušení klíče: záznam se stejným klíčem již existuje."},
        {"a missing master row names its table by the caption, not the object",
         [this] {
             c->SouctyUlozeni().Pridej(l->taDoklRady, QStringLiteral("Rada"), {QStringLiteral("Q")},
                                       QStringLiteral("Prijem"), 100, QStringLiteral("Dokladové řady"), true);
         },
         IDNO, true, "Dokladové řady", "Neexistuje nadřízený záznam - Dokladové řady (Q)"},
        {"a refusal asks nothing", [] { throw EAbort(); }, 0, true, "", ""},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        navraty = 0;
        const std::size_t pred = m_boxes.shown().size();
        if (p.odpoved)
            m_boxes.push(p.odpoved);
        if (p.odpoved == IDYES)
            m_boxes.push(IDOK);
        bool ulozeno = true;
        auto ramec = Ramec();
        ASSERT_TRUE(ramec->Vlastni());
        const auto proved = [&] { ulozeno = ramec->Proved([&] { Prace(*ramec, p.selhani); }); };
        if (p.eAbort) {
            EXPECT_THROW(proved(), EAbort);
        } else {
            EXPECT_NO_THROW(proved());
            EXPECT_FALSE(ulozeno) << "Yes: nothing of the work stays";
        }
        EXPECT_EQ(navraty, 1);
        NicNezapsano();
        const auto &boxy = m_boxes.shown();
        if (!p.odpoved) {
            EXPECT_EQ(boxy.size(), pred);
            continue;
        }
        ASSERT_GT(boxy.size(), pred);
        EXPECT_EQ(boxy[pred].caption, kTitulek);
        EXPECT_TRUE(
            boxy[pred].text.startsWith(QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2")
                                           .arg(QString::fromUtf8(p.tabulka), QString::fromUtf8(p.pricina))))
            << boxy[pred].text.toStdString();
        EXPECT_EQ(boxy.size(), pred + (p.odpoved == IDYES ? 2 : 1))
            << "one question, and the warning after Yes";
    }
}

TEST_F(SaveFrameTest, InsideACallersTransactionAFailureGoesUpNamingItsStageWithoutAQuestion) {
    TUkladaciTransakce vnejsi(*c);
    {
        auto ramec = Ramec();
        EXPECT_FALSE(ramec->Vlastni());
        try {
            ramec->Proved(
                [&] { Prace(*ramec, [] { throw EDatabaseError(QStringLiteral("Disk je plný")); }); });
            ADD_FAILURE() << "the failure stayed in the inner frame";
        } catch (const EChybaUlozeni &e) {
            EXPECT_EQ(e.Etapa(), QStringLiteral("Dokladové řady"));
            EXPECT_EQ(e.Message(), QStringLiteral("Disk je plný"));
        }
        EXPECT_EQ(navraty, 1) << "the document's own values come back at once";
    }
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_TRUE(c->BeziUkladaciTransakce()) << "the caller ends its transaction";
    vnejsi.Rollback();
    NicNezapsano();
}

TEST_F(SaveFrameTest, TheReportOrNothingInsteadOfTheQuestion) {
    auto ramec = Ramec();
    ramec->Popis().poSelhani = TPoSelhani::Hlaseni;
    m_boxes.push(IDOK);
    EXPECT_FALSE(
        ramec->Proved([&] { Prace(*ramec, [] { throw EDatabaseError(QStringLiteral("Disk je plný")); }); }));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.shown()[0].text.contains(QStringLiteral("spusťte údržbu dat")));
    NicNezapsano();

    // Nothing shown: the document asks its own question from the stage and the cause kept.
    auto druhy = Ramec();
    druhy->Popis().poSelhani = TPoSelhani::Nic;
    EXPECT_FALSE(druhy->Proved([&] {
        Prace(*druhy, {});
        druhy->Etapa(QStringLiteral("Deník"));
        throw EDatabaseError(QStringLiteral("Zápis selhal"));
    }));
    EXPECT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(druhy->Selhani().etapa, QStringLiteral("Deník"));
    EXPECT_EQ(druhy->Selhani().pricina, QStringLiteral("Zápis selhal"));
    EXPECT_EQ(navraty, 2);
    NicNezapsano();
}

// The shape of an item's write: the frame opened as the write begins (its own transaction, no
// work before the row), the row written in it, then the related updates end it: committed once
// with the row; a row whose write fails drops the frame, which rolls back and restores once
// without a question.
TEST_F(SaveFrameTest, AFrameOpenedByTheRowsWriteEndsWithIt) {
    {
        auto ramec = Ramec();
        ASSERT_TRUE(ramec->Vlastni());
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 500)));
        EXPECT_TRUE(c->BeziUkladaciTransakce());
        ramec->Popis().poSelhani = TPoSelhani::Vyhodit;
        EXPECT_TRUE(ramec->Proved([] {}));
    }
    EXPECT_FALSE(c->BeziUkladaciTransakce());
    EXPECT_EQ(Radky().size(), 1u);
    EXPECT_EQ(navraty, 0);

    try {
        auto ramec = Ramec();
        ASSERT_TRUE(c->Zauctuj(Doklad("2", 100)));
        throw EDatabaseError(QStringLiteral("Zápis selhal"));
    } catch (const EDatabaseError &) {
    }
    EXPECT_EQ(navraty, 1);
    EXPECT_EQ(Radky().size(), 1u);
    EXPECT_FALSE(c->BeziUkladaciTransakce());
    EXPECT_TRUE(m_boxes.shown().empty());
    OverSoucty();
}

// The shape of every document's save now: the related updates (Krok, the document's question on
// their failure), then the row's own write (Proved raising): committed once with the write; a
// failed write rolls the updates back, restores once, reads the named tables anew and goes on to
// the caller without a question; a frame dropped after its updates ends as failed.
TEST_F(SaveFrameTest, TheRelatedUpdatesAndTheRowsWriteEndTogether) {
    std::unique_ptr<TTable> rady = CreateTableLike(l->taDoklRady);
    rady->Open();
    int precteno = 0;
    rady->AfterRefresh = [&precteno](TDataSet *) { ++precteno; };
    const auto ramec = [&] {
        return std::make_unique<TUkladaciRamec>(
            *c, TPopisUlozeni{.titulek = kTitulek, .navrat = [this] { ++navraty; }, .obnovit = {rady.get()}});
    };
    struct Pripad {
        const char *nazev;
        std::function<void(TUkladaciRamec &)> konec; // after the related updates
        std::size_t radky;
        int navraty, precteno;
    } pripady[] = {
        {"the write succeeds",
         [](TUkladaciRamec &r) {
             r.Popis().poSelhani = TPoSelhani::Vyhodit;
             EXPECT_TRUE(r.Proved([] {}));
         },
         1, 0, 0},
        {"the write fails",
         [](TUkladaciRamec &r) {
             r.Popis().poSelhani = TPoSelhani::Vyhodit;
             EXPECT_THROW(r.Proved([] { throw EDatabaseError(QStringLiteral("Zápis selhal")); }),
                          EDatabaseError);
         },
         0, 1, 1},
        {"no write ends it", [](TUkladaciRamec &) {}, 0, 1, 1},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        navraty = precteno = 0;
        {
            auto r = ramec();
            ASSERT_TRUE(r->Krok([&] { ASSERT_TRUE(c->Zauctuj(Doklad("1", 500))); }));
            EXPECT_TRUE(c->BeziUkladaciTransakce()) << "open for the write";
            p.konec(*r);
        }
        EXPECT_FALSE(c->BeziUkladaciTransakce());
        EXPECT_EQ(Radky().size(), p.radky);
        EXPECT_EQ(navraty, p.navraty);
        EXPECT_EQ(precteno, p.precteno);
        EXPECT_TRUE(m_boxes.shown().empty());
        if (p.radky) {
            ASSERT_TRUE(c->UnpostDocument(QStringLiteral("FV"), QStringLiteral("1"), 0, true, 0));
        }
    }
    OverSoucty();
}

TEST_F(SaveFrameTest, ChangeNoticesWaitForTheCommitAndARollbackDropsThem) {
    QStringList zmeny;
    QObject prijemce;
    QObject::connect(l, &TdmL::ZmenaTabulky, &prijemce,
                     [&zmeny](const QString &tabulka) { zmeny << tabulka; });
    const QStringList ocekavane{l->taRozvrh->TableName(), l->taDruhy->TableName(), c->taPZ->TableName()};
    {
        TUkladaciTransakce transakce(*c);
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 500)));
        ASSERT_TRUE(c->Zauctuj(Doklad("2", 300)));
        EXPECT_TRUE(zmeny.isEmpty()) << "nothing before the commit";
        transakce.Commit();
    }
    EXPECT_EQ(zmeny, ocekavane) << "each table once, after the commit";
    zmeny.clear();
    {
        TUkladaciTransakce transakce(*c);
        ASSERT_TRUE(c->Zauctuj(Doklad("3", 500)));
        transakce.Rollback();
    }
    EXPECT_TRUE(zmeny.isEmpty()) << "a rollback drops them";
    ASSERT_TRUE(c->Zauctuj(Doklad("4", 100)));
    EXPECT_EQ(zmeny, ocekavane) << "a posting of its own commits and sends them";
}

// The lists subscribe to the notices: a browsing table of module L shows a row written through a
// cursor of its own once the save that announced it commits, not before, and a rollback leaves
// it as it was.
TEST_F(SaveFrameTest, TheListsReadAnewWhatACommittedSaveWroteThroughAnotherCursor) {
    TTable *rady = l->taDoklRady;
    ASSERT_TRUE(rady->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
    const QString puvodni = rady->FieldByName(QStringLiteral("Nazev"))->AsString();
    const auto zapis = [this](const QString &nazev) {
        std::unique_ptr<TTable> jiny = CreateTableLike(l->taDoklRady);
        jiny->Open();
        ASSERT_TRUE(jiny->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
        jiny->Edit();
        jiny->FieldByName(QStringLiteral("Nazev"))->SetAsString(nazev);
        jiny->Post();
        c->OznamZmenu(l->taDoklRady);
    };
    const auto nazev = [rady] { return rady->FieldByName(QStringLiteral("Nazev"))->AsString(); };
    {
        TUkladaciTransakce transakce(*c);
        zapis(QStringLiteral("Zahozená"));
        transakce.Rollback();
    }
    EXPECT_EQ(nazev(), puvodni);
    {
        TUkladaciTransakce transakce(*c);
        zapis(QStringLiteral("Přejmenovaná"));
        EXPECT_EQ(nazev(), puvodni) << "nothing read before the commit";
        transakce.Commit();
    }
    EXPECT_EQ(nazev(), QStringLiteral("Přejmenovaná"));
}

// Work that reports its own failure (a batch, an import, a renumbering) ends in the frame too: the
// rollback, the refresh and the restore step run, and the failure goes on as it came, whatever
// its kind; work that answers false keeps nothing and raises nothing.
TEST_F(SaveFrameTest, WorkWithoutAQuestionEndsInTheFrameAndRaisesItsFailureAsItCame) {
    struct Pripad {
        const char *nazev;
        std::function<bool()> konec; // after the work's posting
        std::function<void(const std::function<void()> &)> ocekavej;
    } pripady[] = {
        {"an engine's failure", []() -> bool { throw EDatabaseError(QStringLiteral("Disk je plný")); },
         [](const std::function<void()> &f) {
             try {
                 f();
                 ADD_FAILURE() << "nothing raised";
             } catch (const EChybaUlozeni &) {
                 ADD_FAILURE() << "the frame's own transaction names no stage";
             } catch (const EDatabaseError &e) {
                 EXPECT_EQ(e.Message(), QStringLiteral("Disk je plný"));
             }
         }},
        {"a refusal", []() -> bool { throw EAbort(); },
         [](const std::function<void()> &f) { EXPECT_THROW(f(), EAbort); }},
        {"something that is no std::exception", []() -> bool { throw 7; },
         [](const std::function<void()> &f) { EXPECT_THROW(f(), int); }},
        {"the work answers false", [] { return false; },
         [](const std::function<void()> &f) { EXPECT_NO_THROW(f()); }},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        navraty = 0;
        bool ulozeno = false;
        auto ramec = Ramec(TPoSelhani::Vyhodit);
        p.ocekavej([&] {
            ulozeno = ramec->Proved([&] {
                EXPECT_TRUE(c->Zauctuj(Doklad("1", 500)));
                return p.konec();
            });
        });
        EXPECT_FALSE(ulozeno);
        EXPECT_EQ(navraty, 1);
        NicNezapsano();
        EXPECT_TRUE(m_boxes.shown().empty());
    }
    navraty = 0;
    auto ramec = Ramec(TPoSelhani::Vyhodit);
    EXPECT_TRUE(ramec->Proved([&] { ASSERT_TRUE(c->Zauctuj(Doklad("2", 300))); }));
    EXPECT_EQ(navraty, 0);
    EXPECT_EQ(Radky().size(), 1u);
    EXPECT_FALSE(c->BeziUkladaciTransakce());
    OverSoucty();

    // Inside a caller's transaction the failure goes up naming the frame's stage.
    TUkladaciTransakce vnejsi(*c);
    {
        auto vnitrni = Ramec(TPoSelhani::Vyhodit);
        vnitrni->Etapa(QStringLiteral("Deník"));
        try {
            vnitrni->Proved([] { throw EDatabaseError(QStringLiteral("Zápis selhal")); });
            ADD_FAILURE() << "the failure stayed in the inner frame";
        } catch (const EChybaUlozeni &e) {
            EXPECT_EQ(e.Etapa(), QStringLiteral("Deník"));
        }
    }
    EXPECT_TRUE(c->BeziUkladaciTransakce());
    vnejsi.Rollback();
}

// A record the failed work left in insert or edit is cancelled before the tables are read anew
// (a table still editing is not refreshed), unless its state is one the frame was told to keep.
TEST_F(SaveFrameTest, AnEditTheWorkLeftIsCancelledBeforeTheTablesAreReadAnew) {
    std::unique_ptr<TTable> rady = CreateTableLike(l->taDoklRady);
    rady->Open();
    QStringList udalosti;
    rady->AfterCancel = [&udalosti](TDataSet *) { udalosti << QStringLiteral("zrušení"); };
    rady->AfterRefresh = [&udalosti](TDataSet *) { udalosti << QStringLiteral("čtení"); };
    struct Pripad {
        const char *nazev;
        std::function<void()> zmena;
        bool jenNovy; // the frame cancels only a new record
        QStringList udalosti;
        TDataSetState stav; // after the frame
    } pripady[] = {
        {"a new record goes", [&] { rady->Append(); }, false, {"zrušení", "čtení", "návrat"}, dsBrowse},
        {"an edit goes", [&] { rady->Edit(); }, false, {"zrušení", "čtení", "návrat"}, dsBrowse},
        {"an edit stays when only a new record goes", [&] { rady->Edit(); }, true, {"návrat"}, dsEdit},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        udalosti.clear();
        TPopisUlozeni::TZruseni zruseni{rady.get()};
        if (p.jenNovy)
            zruseni.stavy = {dsInsert};
        TUkladaciRamec ramec(*c, {.titulek = kTitulek,
                                  .navrat = [&udalosti] { udalosti << QStringLiteral("návrat"); },
                                  .obnovit = {rady.get()},
                                  .zrusit = {zruseni},
                                  .poSelhani = TPoSelhani::Nic});
        EXPECT_FALSE(ramec.Proved([&] {
            p.zmena();
            throw EDatabaseError(QStringLiteral("Zápis selhal"));
        }));
        EXPECT_EQ(udalosti, p.udalosti);
        EXPECT_EQ(rady->State(), p.stav);
        if (rady->State() != dsBrowse)
            rady->Cancel();
    }
}

// What the frame keeps of a failure in its own transaction for the work's own message: another
// user's lock names its holder however it came, a key violation is known as one.
TEST_F(SaveFrameTest, TheCauseKeptNamesTheLockHolderAndKnowsAKeyViolation) {
    const QString zamcenoPetrem = ERecordLockedBy(QStringLiteral("petr")).Message();
    struct Pripad {
        const char *nazev;
        std::function<void()> selhani;
        bool zamek;
        const char *drzitel;
        bool duplicita;
        QString duvod;
    } pripady[] = {
        {"a lock of another station", [] { throw ERecordLockedBy(QStringLiteral("petr")); }, true, "petr",
         false, zamcenoPetrem},
        {"that lock in a named stage",
         [] { VEtape(QStringLiteral("Deník"), [] { throw ERecordLockedBy(QStringLiteral("petr")); }); }, true,
         "petr", false, zamcenoPetrem},
        {"the engine's lock entry",
         [] {
             throw EDBEngineError(
                 {DBErrorEntry{dbierr::Locked, QStringLiteral("Record locked by user: jana")}});
         },
         true, "jana", false, ERecordLockedBy(QStringLiteral("jana")).Message()},
        {"a key violation",
         [] {
             throw EDBEngineError({DBErrorEntry{dbierr::KeyViol, QStringLiteral("Key violation")}});
         },
         false, "", true, QStringLiteral("Porušení klíče: záznam se stejným klíčem již existuje.")},
        {"anything else", [] { throw EDatabaseError(QStringLiteral("Disk je plný")); }, false, "", false,
         QStringLiteral("Disk je plný")},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        TUkladaciRamec ramec(*c, {.titulek = kTitulek, .poSelhani = TPoSelhani::Nic});
        EXPECT_FALSE(ramec.Proved(p.selhani));
        EXPECT_EQ(ramec.Selhani().zamek, p.zamek);
        EXPECT_EQ(ramec.Selhani().drzitel, QString::fromUtf8(p.drzitel));
        EXPECT_EQ(ramec.Selhani().duplicita, p.duplicita);
        EXPECT_EQ(ramec.Selhani().Duvod(), p.duvod);
        // The same reading of the failure itself, for work that meets it raised on.
        try {
            p.selhani();
        } catch (const std::exception &e) {
            EXPECT_EQ(DuvodSelhani(e), p.duvod);
        }
    }
    EXPECT_TRUE(m_boxes.shown().empty());
}
