// The tracked-period dialog: its buttons follow the dates and the dates the picked button, with
// today from the application's clock; storing sets the unit's period and rebuilds the turnovers
// as a full maintenance run would, all or nothing.

#include "AgendasFixture.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCSledovaneObdobi.h"
#include "lib/AskValue.h"
#include "platform/core/Application.h"
#include "platform/ui/DialogService.h"
#include "registers/AgendaServices.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"
#include "system/UdrzbaItem.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

// Every test starts from the same three postings of 2024 between accounts 311100 and 604100: 1000
// in March, 100 in May and 50 in July. With the second quarter as the period they fall before,
// inside and after it, so a wrong bound at either end changes a sum. Tests drive the dialog
// through Zadej and its buttons, then read the result back from the tables, not from the dialog.
class TrackedPeriodTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        // A fatal failure in the base SetUp returns only from that method, so it has to be asked
        // about here. Leaving early keeps m_dialog null, which TearDown allows for.
        if (HasFatalFailure())
            return;
        // The day lies in 2025 while the postings lie in 2024, so a date taken from today cannot
        // be mistaken for one taken from the data.
        SetApplicationClock(QDateTime(QDate(2025, 5, 10), QTime(9, 0)));
        RadekDeniku("P", "0001", 0, 0, 1000, "311100", "604100", QDate(2024, 3, 15));
        RadekDeniku("P", "0002", 0, 0, 100, "311100", "604100", QDate(2024, 5, 15));
        RadekDeniku("P", "0003", 0, 0, 50, "311100", "604100", QDate(2024, 7, 15));
        m_dialog = CreateForm<TfmCSledovaneObdobi>();
        m_dialog->NactiObdobi();
    }
    void TearDown() override {
        // The dialog is closed before the base takes down the fixture under it.
        if (m_dialog)
            m_dialog->CloseForm();
        // The clock belongs to the whole application; the null time keeps the fixed day from
        // reaching later tests.
        SetApplicationClock(QDateTime());
        AgendasTest::TearDown();
    }
    // The names of the checked radio buttons.
    QStringList Vybrane() const {
        QStringList out;
        for (QRadioButton *rb : m_dialog->findChildren<QRadioButton *>())
            if (rb->isChecked())
                out << rb->objectName();
        out.sort();
        return out;
    }
    // The dates as the edits show them, not as stored; two empty edits give " - ".
    QString Obdobi() const {
        return m_dialog->feSledovaneObdobiOd()->text() + QStringLiteral(" - ") +
               m_dialog->feSledovaneObdobiDo()->text();
    }
    // Replaces both dates, the start first, so the dialog passes through a state with the new
    // start and the old end before it settles. An empty text inserts nothing and leaves the edit
    // cleared by del().
    void Zadej(const char *od, const char *doDatum) {
        for (auto [edit, text] : {std::pair{m_dialog->feSledovaneObdobiOd(), od},
                                  std::pair{m_dialog->feSledovaneObdobiDo(), doDatum}}) {
            // As typed: the dialog follows its edits' changes.
            edit->selectAll();
            edit->del();
            edit->insert(QString::fromUtf8(text));
        }
    }
    // The stored period of the unit, as text.
    QString UlozeneObdobi() {
        QStringList out;
        for (const char *pole : {"SledovaneObdobiOd", "SledovaneObdobiDo"}) {
            const QVariant v = Hodnota(QStringLiteral("/LDATA/S"), "LFIRMA.DB", QStringLiteral("Mena"),
                                       QStringLiteral("CZK"), pole);
            out << (v.isNull() ? QStringLiteral("-") : v.toDate().toString(Qt::ISODate));
        }
        return out.join(u' ');
    }
    // The turnovers that depend on the period.
    QStringList Obraty() {
        QStringList out;
        for (const auto &[slozka, soubor, klic, pole] :
             {std::tuple{"/LDATA/S", "LROZVRH.DB", "Ucet",
                         std::vector<const char *>{"PSMD", "PSD", "ObratMD", "ObratD"}},
              std::tuple{"/LDATA/S", "LDRUHY.DB", "Druh", std::vector<const char *>{"Obrat"}},
              std::tuple{"/LDATA/S", "LSLOUPCE.DB", "Sloupec", std::vector<const char *>{"Obrat"}}}) {
            // Local to the loop, so each table is closed again before the next rebuild, which
            // cannot prepare its tables while another cursor holds one.
            TTable t;
            t.SetDatabaseName(unit + QLatin1String(slozka));
            t.SetTableName(QLatin1String(soubor));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                QString radek = t.FieldByName(QLatin1String(klic))->AsString();
                for (const char *p : pole) {
                    const TField *f = t.FieldByName(QLatin1String(p));
                    // Null counts as zero and amounts are rounded to two places, so two runs
                    // differ only when an amount really does.
                    radek += u'|' + QString::number(f->IsNull() ? 0.0 : f->AsFloat(), 'f', 2);
                }
                out << radek;
            }
        }
        return out;
    }
    // Closed through CloseForm in TearDown; null when SetUp ended early.
    TfmCSledovaneObdobi *m_dialog = nullptr;
};

TEST_F(TrackedPeriodTest, TheButtonsFollowTheDates) {
    struct Pripad {
        const char *od, *doDatum;
        QStringList vybrane;
    };
    // One dialog goes through all the cases, so those that expect no button also prove that the
    // earlier choice is cleared. February 2024 needs its 29th day, and 01.04.2024 - 30.06.2025 has
    // the edges of a quarter but in two different years. One missing bound matches nothing; only
    // two mean unlimited.
    for (const Pripad &p :
         {Pripad{"01.04.2024", "30.06.2024", {"rbQ2"}}, Pripad{"01.01.2023", "31.12.2023", {"rbRok"}},
          Pripad{"01.03.2024", "31.03.2024", {"rb3"}}, Pripad{"01.02.2024", "29.02.2024", {"rb2"}},
          Pripad{"01.03.2024", "30.04.2024", {}}, Pripad{"01.04.2024", "30.06.2025", {}},
          Pripad{"", "30.06.2024", {}}, Pripad{"", "", {"rbNeomezene"}}}) {
        Zadej(p.od, p.doDatum);
        EXPECT_EQ(Vybrane(), p.vybrane) << p.od << " - " << p.doDatum;
    }
}

TEST_F(TrackedPeriodTest, PickingAButtonWritesTheDatesFromTodayOrTheFromDate) {
    struct Pripad {
        const char *od, *doDatum, *tlacitko, *obdobi;
    };
    // The quarter takes its year from the start date when there is one (05.02.2019 gives 2019) and
    // from the clock otherwise. The month and year buttons give 2025 even with a start in 2019,
    // hence a February of 28 days.
    for (const Pripad &p : {Pripad{"", "", "rbQ3", "01.07.2025 - 30.09.2025"},
                            Pripad{"05.02.2019", "10.10.2019", "rbQ2", "01.04.2019 - 30.06.2019"},
                            Pripad{"05.02.2019", "10.10.2019", "rb1", "01.01.2025 - 31.01.2025"},
                            Pripad{"05.02.2019", "", "rb2", "01.02.2025 - 28.02.2025"},
                            Pripad{"05.02.2019", "", "rbRok", "01.01.2025 - 31.12.2025"},
                            Pripad{"05.02.2019", "10.10.2019", "rbNeomezene", " - "}}) {
        Zadej(p.od, p.doDatum);
        m_dialog->findChild<QRadioButton *>(QLatin1String(p.tlacitko))->click();
        EXPECT_EQ(Obdobi(), QString::fromUtf8(p.obdobi)) << p.tlacitko;
        // Writing the dates makes the dialog match its buttons again; the clicked one must come
        // out of that as the only one checked.
        EXPECT_EQ(Vybrane(), QStringList{QString::fromUtf8(p.tlacitko)}) << p.tlacitko;
    }
}

TEST_F(TrackedPeriodTest, StoringSetsThePeriodAndTheTurnoversOfAFullRun) {
    struct Pripad {
        const char *od, *doDatum, *ulozene;
        double psMD, obratMD; // of account 311100
    };
    // For the second quarter the March 1000 becomes the opening balance, the May 100 the turnover,
    // and the July 50 counts in neither. Without bounds there is no opening balance and the
    // turnover is 1000 + 100 + 50 = 1150; running this second also proves that the old opening
    // balance is cleared.
    for (const Pripad &p : {Pripad{"01.04.2024", "30.06.2024", "2024-04-01 2024-06-30", 1000, 100},
                            Pripad{"", "", "- -", 0, 1150}}) {
        Zadej(p.od, p.doDatum);
        // The answer is queued before the click, because the message box opens inside it.
        m_boxes.push(IDOK);
        m_dialog->btNastavit()->click();
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Sledované období bylo nastaveno"));
        EXPECT_EQ(m_dialog->ModalResult(), mrOk);
        EXPECT_EQ(UlozeneObdobi(), QString::fromUtf8(p.ulozene));
        EXPECT_DOUBLE_EQ(Ucet("311100", "PSMD"), p.psMD) << p.ulozene;
        EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), p.obratMD) << p.ulozene;
        EXPECT_DOUBLE_EQ(Ucet("311", "ObratMD"), p.obratMD) << "the synthetic account sums its analytics";
        const QStringList poDialogu = Obraty();
        // The maintenance run recomputes the same amounts from the journal; an unchanged snapshot
        // means that the dialog left nothing for it to correct.
        c->RunMaintenance(nullptr);
        EXPECT_EQ(Obraty(), poDialogu) << p.ulozene;
        // The dialog is used again, so the next round's mrOk must come from its own storing.
        m_dialog->SetModalResult(0);
    }
}

// A single-entry unit: the columns' turnovers follow the period and their budgets come from the
// kinds again.
TEST_F(TrackedPeriodTest, ASingleEntryUnitsColumnsFollowThePeriodAndTakeTheirKindsBudgets) {
    // The unit's kind is changed after SetUp has created the dialog, so storing has to go by the
    // kind valid at that moment.
    typ = QStringLiteral("J");
    // The columns are given no budget here, so the 5000 found later can only come from the kind
    // TRZ.
    RowsL("LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Příjmy"}, {"02", "Výdaje"}});
    RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "Rozpocet"},
          {{"TRZ", "Tržby", "P", "01", "5000"}, {"MAT", "Materiál", "V", "02", "300"}});
    RowsC("CDENIK.DB",
          {"DoklRada", "DoklCislo", "Klic", "Poradi", "Doklad", "KdyUcPripad", "Agenda", "Druh", "Sloupec",
           "SmerPlatby", "Celkem"},
          {{"Q", "0001", "0", "0", "Q0001", "15.3.2024", "P", "TRZ", "01", "P", "700"},
           {"Q", "0002", "0", "0", "Q0002", "15.5.2024", "P", "TRZ", "01", "P", "80"},
           {"Q", "0003", "0", "0", "Q0003", "16.5.2024", "P", "MAT", "02", "V", "30"}});
    Zadej("01.04.2024", "30.06.2024");
    m_boxes.push(IDOK);
    m_dialog->btNastavit()->click();
    ASSERT_EQ(m_boxes.texts().last(), QStringLiteral("Sledované období bylo nastaveno"));
    // A missing row or a null reads as 0, which is why the expected values below are all nonzero.
    const auto hodnota = [this](const char *soubor, const char *klic, const char *kod, const char *pole) {
        return Hodnota(QStringLiteral("/LDATA/S"), soubor, QString::fromUtf8(klic), QString::fromUtf8(kod),
                       pole)
            .toDouble();
    };
    // Of the two TRZ receipts only the May 80 lies in the period; the March 700 stays out.
    EXPECT_DOUBLE_EQ(hodnota("LSLOUPCE.DB", "Sloupec", "01", "Obrat"), 80);
    EXPECT_DOUBLE_EQ(hodnota("LSLOUPCE.DB", "Sloupec", "02", "Obrat"), 30);
    EXPECT_DOUBLE_EQ(hodnota("LSLOUPCE.DB", "Sloupec", "01", "Rozpocet"), 5000);
    EXPECT_DOUBLE_EQ(hodnota("LDRUHY.DB", "Druh", "TRZ", "Obrat"), 80);
    const QStringList poDialogu = Obraty();
    c->RunMaintenance(nullptr);
    EXPECT_EQ(Obraty(), poDialogu);
}

// The settings name posting kinds, which the rebuild holds alone while it saves the settings
// row: their check reads them through the rebuild's cursor, still refuses a kind that does not
// exist and then keeps the old period and turnovers.
TEST_F(TrackedPeriodTest, AUnitNamingItsOpeningStateKindSetsItsPeriod) {
    struct Pripad {
        const char *typ, *druhPS;
        bool nastaveno;
    };
    // Each kind of posting is tried with both kinds of books, double-entry and household.
    for (const Pripad &p : {Pripad{"P", "PS", true}, Pripad{"H", "PS", true}, Pripad{"P", "XX", false},
                            Pripad{"H", "XX", false}}) {
        SCOPED_TRACE(std::string(p.typ) + " " + p.druhPS);
        typ = QString::fromLatin1(p.typ);
        SetFirma("DruhPS", QString::fromLatin1(p.druhPS));
        // Both bounds are cleared and the turnovers rebuilt, so every round starts without a
        // period and a refused one has a known state to be compared with.
        SetFirma("SledovaneObdobiOd", QVariant());
        SetFirma("SledovaneObdobiDo", QVariant());
        c->RunMaintenance(nullptr);
        const QStringList pred = Obraty();
        // The error list and the message texts outlive a round. The list is emptied and the count
        // of messages remembered, so that an earlier success is not taken for this one's.
        SystemApp().DataModules().Errors.clear();
        const qsizetype hlaseni = m_boxes.texts().size();
        Zadej("01.04.2024", "30.06.2024");
        // An answer is queued only where a box is expected; the refusal is looked for in the error
        // list instead.
        if (p.nastaveno)
            m_boxes.push(IDOK);
        m_dialog->btNastavit()->click();
        if (p.nastaveno) {
            EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Sledované období bylo nastaveno"));
            EXPECT_EQ(UlozeneObdobi(), QStringLiteral("2024-04-01 2024-06-30"));
            const QStringList poDialogu = Obraty();
            c->RunMaintenance(nullptr);
            EXPECT_EQ(Obraty(), poDialogu);
        } else {
            EXPECT_FALSE(
                m_boxes.texts().mid(hlaseni).contains(QStringLiteral("Sledované období bylo nastaveno")));
            const TCheckList &chyby = SystemApp().DataModules().Errors;
            // Exactly one entry: the wrong kind is reported once, not again for each step of the
            // rebuild.
            ASSERT_EQ(chyby.size(), 1u);
            EXPECT_TRUE(chyby.front().Text.startsWith(QStringLiteral("LF03 Chybný druh účtování XX.")))
                << chyby.front().Text.toStdString();
            EXPECT_EQ(UlozeneObdobi(), QStringLiteral("- -"));
            EXPECT_EQ(Obraty(), pred);
        }
        m_dialog->SetModalResult(0);
    }
}

TEST_F(TrackedPeriodTest, ATableHeldElsewhereOrAStartAfterTheEndKeepsTheOldPeriod) {
    const QString pred = UlozeneObdobi();
    const QStringList obraty = Obraty();
    {
        // An open cursor on the journal is enough to stop the run while it prepares its tables.
        // The block's end closes it, so the next obstacle is met alone.
        TTable drzena;
        drzena.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        drzena.SetTableName(QStringLiteral("CDENIK.DB"));
        drzena.Open();
        Zadej("01.04.2024", "30.06.2024");
        m_boxes.push(IDOK);
        m_dialog->btNastavit()->click();
        ASSERT_EQ(m_boxes.shown().size(), 1u);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nelze připravit tabulky pro údržbu")));
        EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Sledované období"));
    }
    // The settings record held in edit elsewhere: the rebuild's transaction ends as a whole.
    {
        TTable drzena;
        drzena.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        drzena.SetTableName(QStringLiteral("LFIRMA.DB"));
        drzena.Open();
        drzena.Edit();
        Zadej("01.04.2024", "30.06.2024");
        m_boxes.push(IDOK);
        m_dialog->btNastavit()->click();
        ASSERT_EQ(m_boxes.shown().size(), 2u);
        // Only the absence of success is required; the wording of this failure is left open.
        EXPECT_NE(m_boxes.texts().last(), QStringLiteral("Sledované období bylo nastaveno"));
        drzena.Cancel();
    }
    EXPECT_EQ(Obraty(), obraty);
    // A start after the end, a text that is no date.
    for (const auto &[od, doDatum, zprava] :
         {std::tuple{"01.07.2024", "30.06.2024", "Začátek sledovaného období nesmí být po jeho konci."},
          std::tuple{"32.13.2024", "", "Chybně zadané datum \"32.13.2024\"."}}) {
        Zadej(od, doDatum);
        m_boxes.push(IDOK);
        m_dialog->btNastavit()->click();
        EXPECT_EQ(m_boxes.texts().last(), QString::fromUtf8(zprava));
    }
    // None of the four refusals above has set a result, so the user can correct the dates and try
    // again in the same dialog.
    EXPECT_EQ(m_dialog->ModalResult(), 0) << "the dialog stays open";
    EXPECT_EQ(UlozeneObdobi(), pred);
    EXPECT_EQ(Obraty(), obraty);
    // The tables are back: the period is set once nothing holds them.
    Zadej("01.04.2024", "30.06.2024");
    m_boxes.push(IDOK);
    m_dialog->btNastavit()->click();
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Sledované období bylo nastaveno"));
    EXPECT_EQ(UlozeneObdobi(), QStringLiteral("2024-04-01 2024-06-30"));
}

// The rebuild stopped or failed in its middle, once the settings are written and the first
// journal rows counted: nothing of the run stays; a stop answers false, a failure goes on to the
// caller as it came.
TEST_F(TrackedPeriodTest, AStopOrAFailureMidwayLeavesThePeriodAndTheTurnoversAsTheyWere) {
    // A progress listener that interferes at the second step. With three journal rows in the
    // fixture, one is still uncounted then.
    struct TPrubeh : TUdrzbaItem {
        std::function<bool()> poDruhemRadku;
        QStringList seznamy[3];
        int radky = 0;
        // The caller receives pointers to lists owned by this object, so it has to outlive the
        // run.
        void BeginDataCheck(const QString &, QStringList *&w, QStringList *&e, QStringList *&k) override {
            w = &seznamy[0];
            e = &seznamy[1];
            k = &seznamy[2];
        }
        bool SetProgressTotal(const QString &, const QString &, int) override { return false; }
        bool StepProgress(const QString &, const QString &) override {
            // The callback is reached only when the count is exactly 2; the first step answers
            // false and lets the run go on. It must be set beforehand, since calling an empty
            // std::function throws.
            return ++radky == 2 && poDruhemRadku();
        }
        void EndDataCheck() override {}
    };
    const QString pred = UlozeneObdobi();
    const QStringList obraty = Obraty();
    const QVariant od = QDate(2024, 4, 1), doDatum = QDate(2024, 6, 30);
    {
        SCOPED_TRACE("stopped");
        TPrubeh prubeh;
        prubeh.poDruhemRadku = [] { return true; };
        EXPECT_FALSE(c->NastavSledovaneObdobi(od, doDatum, &prubeh));
        // Still 2, so the run asked for no further step after the stop.
        EXPECT_EQ(prubeh.radky, 2);
    }
    {
        SCOPED_TRACE("failed");
        TPrubeh prubeh;
        // The return type has to be written out: a lambda that only throws would return void and
        // would not fit the bool callback.
        prubeh.poDruhemRadku = []() -> bool { throw EDatabaseError(QStringLiteral("Zápis selhal")); };
        try {
            c->NastavSledovaneObdobi(od, doDatum, &prubeh);
            ADD_FAILURE() << "the failure was swallowed";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Zápis selhal"));
        }
    }
    // An open transaction would make later saves part of the abandoned run.
    EXPECT_FALSE(c->BeziUkladaciTransakce());
    EXPECT_EQ(UlozeneObdobi(), pred);
    EXPECT_EQ(Obraty(), obraty);
    // The tables are the module's again: a run to its end sets the period.
    EXPECT_TRUE(c->NastavSledovaneObdobi(od, doDatum, nullptr));
    EXPECT_EQ(UlozeneObdobi(), QStringLiteral("2024-04-01 2024-06-30"));
}

// The registers open the dialog through the agendas' provider, modally.
TEST_F(TrackedPeriodTest, TheRegistersOpenTheDialogThroughTheProvider) {
    RegisterAgendas();
    // The handler stands in for the user in the modal dialog: it presses Storno and hands back the
    // result, which the provider turns into false.
    const auto predchozi = DialogService::setHandler([](QWidget &w) {
        auto &d = static_cast<TfmCSledovaneObdobi &>(w);
        EXPECT_EQ(d.objectName(), QStringLiteral("fmCSledovaneObdobi"));
        EXPECT_TRUE(d.rbNeomezene()->isChecked()) << "the unit's period has no bounds";
        d.btStorno()->click();
        return d.ModalResult();
    });
    EXPECT_FALSE(AgendyProvider().ShowSledovaneObdobi());
    // The handler is shared by the application, so the previous one is put back. The checks above
    // are EXPECTs, which do not leave the test early, so a failed one still gets here.
    DialogService::setHandler(predchozi);
}

} // namespace
