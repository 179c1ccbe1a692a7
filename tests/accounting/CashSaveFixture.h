/*
 * Gives the cash tests a furnished unit and the means to compare a save with the rows it leaves.
 * SetUp adds series, columns and receivables and attaches the posting engine; a test then types
 * documents into c->taPokladna, through Uloz in the plain case, and reads the outcome back by key.
 * OverSouctyPokladny sums the documents and journal rows afresh and compares the sums with the
 * stored totals. The setters for stored rows go round the datasets and refresh them at the end, so
 * the next edit starts from the new row. Scans move the dataset's cursor, so a test calls Najdi
 * before it edits.
 */
#pragma once
// The cash desk of a single-entry unit with the journal's engine: series P and Q, receivables
// FP0001 (1 000) and FP0002 (2 000), a bare cash window on demand, the discrepancy dialog
// answered as the test says (m_lists.answer, mrIgnore unless set); helpers read the stored rows
// and recompute every total.

#include "AgendaWindowFixture.h"
#include "CashRecordFixture.h"

#include "accounting/CashWindow.h"
#include "forms/FormAbsMdi.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "platform/db/TDatabase.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QMap>

#include <cmath>

// The cash window as the rules see it: it exists and counts its steps after a save.
class TfmCPokladna : public TfmAbsMdi, public TPoUlozeniPokladny {
    Q_OBJECT
public:
    // Counts without resetting, so a test reads the sum of all saves since its window was created;
    // a refused save must leave the number alone.
    void PoUlozeni() override { ++poUlozeni; }
    int poUlozeni = 0;
};

class CashSaveTest : public CashRecordTest {
protected:
    // The base builds the unit first, since the rows below go into its tables. A fatal assertion
    // in the base returns from the base's function alone, hence the explicit check before going
    // on.
    void SetUp() override {
        CashRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        // PripojStanici repeats this line and the next after the base has run; a change to either
        // belongs in both places.
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        c->UpozorneniUhrad = false;
        SetFirma("ImplZpusobUctovani", QStringLiteral("P"));
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"Q", "P", "0001", "CZK"}});
        l->taDoklRady->Refresh();
        // The VAT columns of single-entry books.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
             {{"18", "DPH na výstupu"}, {"25", "DPH na vstupu"}});
        l->taSloupce->Refresh();
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "CelkemVlastni", "SmerPlatby", "Mena", "Druh",
               "StavUhrad"},
              {{"FP", "0001", "FP0001", "1000", "1000", "P", "CZK", "PRI", "N"},
               {"FP", "0002", "FP0002", "2000", "2000", "P", "CZK", "PRI", "N"}});
        // Each receivable also goes through UpdatePZZ before the first payment; the assertion
        // stops the set-up here, not in a later test about payments.
        for (const char *cislo : {"0001", "0002"})
            ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FP"), QString::fromLatin1(cislo), QStringLiteral("CZK"),
                                     QStringLiteral("P")));
        // With mrIgnore a save that meets warnings alone goes through, so tests about totals need
        // not fill in every field. Errors still stop it.
        m_lists.answer = mrIgnore;
    }
    // The windows are closed before the base takes down what they were opened on.
    void TearDown() override {
        m_oknoAgendy.Zavri();
        CashRecordTest::TearDown();
    }
    void PripojStanici() override {
        CashRecordTest::PripojStanici();
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        c->UpozorneniUhrad = false;
    }

    // The bare cash window, open.
    void OtevriOkno() {
        // A fatal assertion in a helper ends the helper, not the test, so a caller that needs the
        // window must not count on stopping here.
        m_okno = m_oknoAgendy.Otevri<TfmCPokladna>();
        ASSERT_NE(m_okno, nullptr);
    }

    // A new cash document dated 15 March 2024 saved: its kind, amount, paid document and mode.
    void Uloz(const char *doklad, const char *druh, double castka, const char *dokladS = "",
              const char *zpusob = "") {
        // An empty dokladS or zpusob leaves that field as Novy set it. The paid document goes in
        // before the kind and the amount, so the caller's values have the last word over whatever
        // that assignment fills in.
        Novy(doklad);
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        if (*dokladS)
            P("DokladS")->SetAsString(QString::fromLatin1(dokladS));
        P("Druh")->SetAsString(QString::fromLatin1(druh));
        P("CastkaVlastni")->SetAsFloat(castka);
        if (*zpusob)
            P("ZpusobUctovani")->SetAsString(QString::fromLatin1(zpusob));
        // An exception from the save is passed on to the caller, with the record possibly still in
        // its edit; tests that expect a refusal cancel it themselves.
        c->taPokladna->Post();
    }

    // A value that is missing or null reads as 0 here, so a comparison with 0 does not prove that
    // the series row exists.
    double Soucet(const char *rada, const char *pole) {
        return Hodnota(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"),
                       QString::fromLatin1(rada), pole)
            .toDouble();
    }
    // The series is fixed at FP and the raw variant is returned, which lets a caller tell a
    // cleared date (not valid) from a set one.
    QVariant PZ(const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                       QVariantList{QStringLiteral("FP"), QString::fromLatin1(cislo)}, pole);
    }
    QVariant Ulozeny(const char *rada, const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("DoklRada;DoklCislo"),
                       QVariantList{QString::fromLatin1(rada), QString::fromLatin1(cislo)}, pole);
    }
    // The journal rows of the document of that number ("order|debit|credit|amount"), their
    // count, and the amount of the first.
    QStringList RadkyDeniku(const char *cislo) {
        // Rows are matched by number alone, without the series: P0003 and Q0003 would be counted
        // together. Keep the numbers of posted documents distinct within a test that counts them.
        QStringList out;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("DoklCislo"))->AsString() == QLatin1String(cislo))
                out << QStringList{t.FieldByName(QStringLiteral("Poradi"))->AsString(),
                                   t.FieldByName(QStringLiteral("UcetMD"))->AsString(),
                                   t.FieldByName(QStringLiteral("UcetD"))->AsString(),
                                   QString::number(t.FieldByName(QStringLiteral("Celkem"))->AsFloat())}
                           .join(u'|');
        return out;
    }
    int Radky(const char *cislo) { return int(RadkyDeniku(cislo).size()); }
    // Without a journal row the result is 0, the same as for a zero amount; Radky tells the two
    // apart.
    double Celkem(const char *cislo) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("DoklCislo"),
                       QString::fromLatin1(cislo), "Celkem")
            .toDouble();
    }
    // The posting state of a stored document, set as by a hand change in the journal.
    void SetUctovano(const char *cislo, const char *stav) {
        // Works on series P. The change goes through a plain table of its own, so it is not
        // handled as a save of the document and posts nothing; the refresh then shows the new
        // state to the next edit.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKL.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("DoklRada;DoklCislo"),
                             QVariantList{QStringLiteral("P"), QString::fromLatin1(cislo)}));
        t.Edit();
        t.FieldByName(QStringLiteral("Uctovano"))->SetAsString(QString::fromLatin1(stav));
        t.Post();
        c->taPokladna->Refresh();
    }
    // Every row of the tables a save writes, as text.
    QStringList Snimek() {
        // Two snapshots compare equal when the same rows stand in the same order in all seven
        // tables. That is how a test shows that a refused save or delete left nothing behind.
        QStringList rows;
        for (const auto &[sub, file] :
             {std::pair{"/LDATA/S", "LDOKLADY.DB"}, std::pair{"/LDATA/S", "LSLOUPCE.DB"},
              std::pair{"/LDATA/S", "LDRUHY.DB"}, std::pair{"/CDATA/S", "CPZ.DB"},
              std::pair{"/CDATA/S", "CDENIK.DB"}, std::pair{"/CDATA/S", "CPOKL.DB"},
              std::pair{"/CDATA/S", "CPOKLSD.DB"}}) {
            TTable t;
            t.SetDatabaseName(unit + QLatin1String(sub));
            t.SetTableName(QLatin1String(file));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList values{QLatin1String(file)};
                // Zmeneno is left out, so a row written and then put back to its old values still
                // compares equal, as after the posting state goes from A to R and back.
                for (TField *field : t.Fields())
                    if (field->FieldName() != u"Zmeneno")
                        values << field->AsString();
                rows << values.join(u'|');
            }
        }
        return rows;
    }

    // Every total of the series, the paid documents and the journal equals its recomputation
    // from the documents and the journal's rows, to the hundredth.
    void OverSouctyPokladny() {
        // Both datasets are refreshed and read to their end, so the current document is lost: find
        // it again before an edit. A key without rows reads as 0 from the maps, which makes the
        // stored total of an unused series have to be 0 as well.
        QMap<QString, double> prijem, vydej, ps, uhrazeno, sloupce, druhy;
        TFTable *p = c->taPokladna;
        p->Refresh();
        for (p->First(); !p->Eof(); p->Next()) {
            const QString rada = P("DoklRada")->AsString();
            prijem[rada] += FieldAsFloat(P("CaCastkaPrijem"));
            vydej[rada] += FieldAsFloat(P("CaCastkaVydej"));
            ps[rada] += FieldAsFloat(P("CaCastkaPS"));
            // Keyed by the number of the paid document alone, which suffices while payments go to
            // series FP. Documents that pay nothing gather under the empty key, and that is not
            // looked at.
            uhrazeno[P("DoklSCislo")->AsString()] += FieldAsFloat(P("CaCastkaZn"));
        }
        TFTable *d = c->taDenik;
        d->Refresh();
        for (d->First(); !d->Eof(); d->Next()) {
            const auto f = [d](const char *n) { return FieldAsFloat(d->FieldByName(QLatin1String(n))); };
            // The two journal totals rest on different amounts: columns add up the amount without
            // VAT, kinds the turnover.
            sloupce[d->FieldByName(QStringLiteral("Sloupec"))->AsString()] += f("CaCastkaMinusDPH");
            druhy[d->FieldByName(QStringLiteral("Druh"))->AsString()] += f("CaCastkaObrat");
        }
        for (const char *rada : {"P", "Q"}) {
            const QString r = QString::fromLatin1(rada);
            EXPECT_NEAR(Soucet(rada, "Prijem"), prijem.value(r), 0.005) << rada;
            EXPECT_NEAR(Soucet(rada, "Vydej"), vydej.value(r), 0.005) << rada;
            EXPECT_NEAR(Soucet(rada, "PS"), ps.value(r), 0.005) << rada;
        }
        for (const char *cislo : {"0001", "0002"}) {
            const double zbyva = uhrazeno.value(QString::fromLatin1(cislo));
            EXPECT_NEAR(PZ(cislo, "Uhrazeno").toDouble(), zbyva, 0.005) << cislo;
            EXPECT_NEAR(PZ(cislo, "UhrazVlastni").toDouble(), zbyva, 0.005) << cislo;
            const double celkem = PZ(cislo, "Celkem").toDouble();
            // The letter follows from the paid sum held in zbyva. With a total of 1000, 1000 paid
            // gives U, 0 gives N and 400 gives C; even 0.01 is already C, being above the
            // half-hundredth tolerance. Full payment is tested first, so a zero total with nothing
            // paid counts as U.
            const QString stav = std::abs(celkem - zbyva) < 0.005 ? QStringLiteral("U")
                                 : std::abs(zbyva) < 0.005        ? QStringLiteral("N")
                                                                  : QStringLiteral("C");
            EXPECT_EQ(PZ(cislo, "StavUhrad").toString(), stav) << cislo;
        }
        for (const char *sloupec : {"01", "02"})
            EXPECT_NEAR(Hodnota(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", QStringLiteral("Sloupec"),
                                QString::fromLatin1(sloupec), "Obrat")
                            .toDouble(),
                        sloupce.value(QString::fromLatin1(sloupec)), 0.005)
                << sloupec;
        for (const char *druh : {"PRI", "VYD"})
            EXPECT_NEAR(Hodnota(QStringLiteral("/LDATA/S"), "LDRUHY.DB", QStringLiteral("Druh"),
                                QString::fromLatin1(druh), "Obrat")
                            .toDouble(),
                        druhy.value(QString::fromLatin1(druh)), 0.005)
                << druh;
    }
    // The series totals written as their recomputation (after a save left them out on purpose).
    void RepairTotals() {
        QMap<QString, double> prijem;
        TFTable *p = c->taPokladna;
        p->Refresh();
        for (p->First(); !p->Eof(); p->Next())
            prijem[P("DoklRada")->AsString()] += FieldAsFloat(P("CaCastkaPrijem"));
        SetSeries("P", "Prijem", prijem.value(QStringLiteral("P")));
    }
    // Takes the column out of the register and refreshes the dataset, so a posting that needs it
    // meets the gap. The row is not put back, so later steps of the same test run without it.
    void SmazSloupec(const char *sloupec) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LSLOUPCE.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Sloupec"), QString::fromLatin1(sloupec)));
        t.Delete();
        l->taSloupce->Refresh();
    }
    // Sets a text field of series P, such as its next number, past the checks of a normal edit.
    void SetSeriesText(const char *pole, const char *value) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LDOKLADY.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Rada"), QStringLiteral("P")));
        t.Edit();
        t.FieldByName(QString::fromLatin1(pole))->SetAsString(QString::fromLatin1(value));
        t.Post();
        l->taDoklRady->Refresh();
    }
    void SetSeries(const char *rada, const char *pole, double value) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LDOKLADY.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Rada"), QString::fromLatin1(rada)));
        t.Edit();
        t.FieldByName(QString::fromLatin1(pole))->SetAsFloat(value);
        t.Post();
        l->taDoklRady->Refresh();
    }

    OknoAgendyStandIn m_oknoAgendy;
    // Null until OtevriOkno has run, and not to be used once TearDown has closed the windows.
    TfmCPokladna *m_okno = nullptr;
};
