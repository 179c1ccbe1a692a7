/*
 * Sets up the data the journal tests share and lets a test compare stored totals with what the
 * rows say. SetUp seeds the lists only after the base fixture is ready and the engine is set,
 * because posting needs both. A test builds a record with Doklad or Platba, posts it through the
 * module, then reads the result back with Radky, Ucet or PZ, which look at stored tables rather
 * than at the module's datasets. OverSoucty closes most checks by adding the journal up again and
 * comparing. Several helpers assert, and a failed assertion leaves only the helper, so callers
 * that go on must check HasFatalFailure.
 */
#pragma once
// Module C with the journal's engine set, on a double-entry unit that pays VAT, with a small
// chart of accounts, VAT supply types and kinds; helpers read the stored rows and totals and
// check every total against the rows.

#include "DmCFixture.h"

#include "lib/DataSetUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDatabase.h"
#include "system/Firmy.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <cmath>

namespace {

// One journal row cut down to the columns the tests compare, filled from CDENIK.DB by Radky.
struct Radek {
    int Poradi;
    QString UcetMD, UcetD;
    double Celkem;
    QString Text;
    // Amounts count as equal when they differ by less than half a hundredth, so binary rounding
    // does not matter: 99.999 equals 100.00, while 100.01 does not.
    bool operator==(const Radek &o) const {
        return Poradi == o.Poradi && UcetMD == o.UcetMD && UcetD == o.UcetD &&
               std::abs(Celkem - o.Celkem) < 0.005 && Text == o.Text;
    }
};

// GoogleTest prints a row through this operator when a comparison fails. It has internal linkage
// in a header, so a test file that prints no row would otherwise warn about an unused function.
[[maybe_unused]] std::ostream &operator<<(std::ostream &os, const Radek &r) {
    return os << r.Poradi << " " << r.UcetMD.toStdString() << "/" << r.UcetD.toStdString() << " " << r.Celkem
              << " '" << r.Text.toStdString() << "'";
}

} // namespace

class JournalTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call. Without this check the
        // seeding would go on with a module that may not be ready.
        if (HasFatalFailure())
            return;
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        // 311, 343 and 604 are synthetic accounts that have analytic ones below them. Rows post to
        // the six-digit accounts; a test uses the bare 311 to provoke a refusal.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"311", "Odběratelé"},
               {"311100", "Odběratelé tuzemsko"},
               {"343", "DPH"},
               {"343100", "DPH základní"},
               {"343200", "DPH snížená"},
               {"604", "Tržby"},
               {"604100", "Tržby za zboží"},
               {"221100", "Banka"}});
        // U, P and X send the two VAT rates to different accounts, 343100 and 343200, while R
        // sends both to 343100. X has an empty Plneni.
        RowsL("LSDPH.DB", {"TypDPH", "Plneni", "UcetDPHz", "UcetDPHs"},
              {{"U", "U", "343100", "343200"},
               {"P", "P", "343100", "343200"},
               {"X", "", "343100", "343200"},
               {"R", "U", "343100", "343100"}});
        // Both kinds point to column 01. They are also the two kinds whose turnover OverSoucty
        // compares, so a kind added elsewhere is not covered there.
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
              {{"PRI", "Příjem", "P", "01"}, {"PS", "Počáteční stav", "P", "01"}});
        PlatceDPH(true);
    }

    void PripojStanici() override {
        DmCTest::PripojStanici();
        // The engine is built from the module that c refers to once the base call is done, so it
        // has to be set after that call.
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
    }

    void RowsL(const char *file, std::initializer_list<const char *> fields,
               std::initializer_list<std::initializer_list<const char *>> rows) {
        Rows(QStringLiteral("/LDATA/S"), QString::fromUtf8(file), fields, rows);
        // The rows are written past the list module, so those of its datasets that are open must
        // be read again to see them. Only these four are refreshed: a test that adds rows to
        // another list, such as the document series, has to refresh that dataset itself.
        for (TTable *t : {static_cast<TTable *>(l->taRozvrh), static_cast<TTable *>(l->taSDph),
                          static_cast<TTable *>(l->taDruhy), static_cast<TTable *>(l->taSloupce)})
            if (t->Active())
                t->Refresh();
    }

    // Fills a posting record in memory and stores nothing. Doklad("1", 1000) gives document FV1 of
    // 15 March 2024 for 1000 from 311100 to 604100, without VAT amounts. Callers overwrite what
    // they need before posting.
    static TPodvojnyRadekUctovani Doklad(const char *cislo, double celkem, double dphZ = 0, double dphS = 0,
                                         const char *typDPH = "U") {
        TPodvojnyRadekUctovani r;
        // The old and the new designation are set alike, so the record describes a document that
        // keeps its number. Whoever changes the series must change both, and Doklad with them.
        r.StaraRada = r.DoklRada = QStringLiteral("FV");
        r.StareCislo = r.DoklCislo = QString::fromUtf8(cislo);
        r.Doklad = r.DoklRada + r.DoklCislo;
        r.KdyUcPripad = TDateTime::fromDate(QDate(2024, 3, 15));
        r.Agenda = QStringLiteral("PZ");
        r.Text = QStringLiteral("Prodej");
        r.SmerPlatby = QStringLiteral("P");
        r.Celkem = celkem;
        r.ZpracovatDPH = true;
        r.UcetMD = QStringLiteral("311100");
        r.UcetD = QStringLiteral("604100");
        r.TypDPH = QString::fromUtf8(typDPH);
        r.DPHz = dphZ;
        r.DPHs = dphS;
        return r;
    }

    // Reads the journal through a table of its own, in that table's order, and leaves the position
    // of c->taDenik alone. An empty number returns the rows of all documents.
    std::vector<Radek> Radky(const QString &cislo = QString()) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        std::vector<Radek> radky;
        for (t.First(); !t.Eof(); t.Next()) {
            // Only the number is compared, not the series, so documents A1 and P1 would both come
            // back for "1".
            if (!cislo.isEmpty() && t.FieldByName(QStringLiteral("DoklCislo"))->AsString() != cislo)
                continue;
            radky.push_back({t.FieldByName(QStringLiteral("Poradi"))->AsInteger(),
                             t.FieldByName(QStringLiteral("UcetMD"))->AsString(),
                             t.FieldByName(QStringLiteral("UcetD"))->AsString(),
                             t.FieldByName(QStringLiteral("Celkem"))->AsFloat(),
                             t.FieldByName(QStringLiteral("Text"))->AsString()});
        }
        return radky;
    }

    double Ucet(const char *ucet, const char *pole) {
        return Hodnota(QStringLiteral("/LDATA/S"), "LROZVRH.DB", QStringLiteral("Ucet"),
                       QString::fromUtf8(ucet), pole)
            .toDouble();
    }
    // The series is fixed to FV, the one Pohledavka writes.
    QVariant PZ(const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                       QVariantList{QStringLiteral("FV"), QString::fromUtf8(cislo)}, pole);
    }
    // The rows this process has written to the receivables' file (while a dataset holds it
    // open): the version of its engine table moves by one with each insert, change or delete.
    static quint64 ZapisyPZ() {
        // Only the file name is compared, without regard to case, because the key of a shared
        // table holds more than the name.
        for (const auto &shared : SharedTable::openTables())
            if (QFileInfo(shared->key()).fileName().compare(QStringLiteral("CPZ.DB"), Qt::CaseInsensitive) ==
                0)
                return shared->table().version();
        // The failure is not fatal, so the caller goes on with 0 and the test still ends as
        // failed.
        ADD_FAILURE() << "the receivables' file is not open";
        return 0;
    }

    // Every total equals the sum recomputed from the journal's rows, to the hundredth; paid
    // amounts also with what documents outside the journal paid (by the paid number: the
    // amount and the amount in own currency).
    void OverSoucty(const QMap<QString, QPair<double, double>> &uhradyMimoDenik = {}) {
        // Sums are keyed by kind and by the number of the paid document, without its series. A key
        // that no row mentions reads as 0, so a receivable nobody paid must hold zero.
        QMap<QString, double> druhy, uhrazeno, vlastni;
        for (auto it = uhradyMimoDenik.begin(); it != uhradyMimoDenik.end(); ++it) {
            uhrazeno[it.key()] += it.value().first;
            vlastni[it.key()] += it.value().second;
        }
        TFTable *d = c->taDenik;
        // Rows may have been written past this dataset, hence the refresh. The loop leaves
        // c->taDenik at its end, so a test must locate its row again before it edits or deletes.
        d->Refresh();
        for (d->First(); !d->Eof(); d->Next()) {
            const auto s = [d](const char *n) { return d->FieldByName(QLatin1String(n))->AsString(); };
            const auto f = [d](const char *n) { return FieldAsFloat(d->FieldByName(QLatin1String(n))); };
            druhy[s("Druh")] += f("CaCastkaObrat");
            uhrazeno[s("DoklSCislo")] += f("CaCastkaZn");
            vlastni[s("DoklSCislo")] += f("CaCastkaVlastniZn");
        }
        OverObratyRozvrhu();
        for (const char *druh : {"PRI", "PS"})
            EXPECT_NEAR(Hodnota(QStringLiteral("/LDATA/S"), "LDRUHY.DB", QStringLiteral("Druh"),
                                QString::fromUtf8(druh), "Obrat")
                            .toDouble(),
                        druhy.value(QString::fromUtf8(druh)), 0.005)
                << druh;
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        // The comparison runs over the receivables, so a payment whose number has no receivable is
        // summed but compared with nothing.
        for (pz.First(); !pz.Eof(); pz.Next()) {
            const QString cislo = pz.FieldByName(QStringLiteral("DoklSCislo"))->AsString();
            EXPECT_NEAR(FieldAsFloat(pz.FieldByName(QStringLiteral("Uhrazeno"))), uhrazeno.value(cislo),
                        0.005);
            EXPECT_NEAR(FieldAsFloat(pz.FieldByName(QStringLiteral("UhrazVlastni"))), vlastni.value(cislo),
                        0.005);
        }
    }

    // A receivable FV<cislo> of the given total in the work list with its currency.
    void Pohledavka(const char *cislo, const char *celkem, const char *mena = "CZK", const char *smer = "P") {
        // The row goes straight into the table, past the rules of c->taPZ, so the work list does
        // not learn of it by itself and is updated by the call that follows.
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena"},
              {{"FV", cislo, (QByteArray("FV") + cislo).constData(), celkem, smer, mena}});
        ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QString::fromUtf8(cislo), QString::fromUtf8(mena),
                                 QString::fromUtf8(smer)));
    }
    // Starts from Doklad and turns it into a bank payment of receivable FV<klicUhrady>: series B,
    // no VAT, 221100 against 311100. Platba("5", "1", 400, ...) gives document B5 paying FV1.
    TPodvojnyRadekUctovani Platba(const char *cislo, const char *klicUhrady, double castka, const char *smer,
                                  QDate datum) {
        TPodvojnyRadekUctovani r = Doklad(cislo, castka);
        r.StaraRada = r.DoklRada = QStringLiteral("B");
        // Doklad() has already composed the designation with FV, so it must be put together again
        // once the series is B.
        r.Doklad = QStringLiteral("B") + r.DoklCislo;
        r.Agenda = QStringLiteral("B");
        r.ZpracovatDPH = false;
        r.UcetMD = QStringLiteral("221100");
        r.UcetD = QStringLiteral("311100");
        r.DoklSRada = QStringLiteral("FV");
        r.DoklSCislo = QString::fromUtf8(klicUhrady);
        r.DokladS = r.DoklSRada + r.DoklSCislo;
        r.SmerPlatby = QString::fromUtf8(smer);
        r.KdyUcPripad = TDateTime::fromDate(datum);
        r.Uhrada = true; // a row of the posting page that pays the document
        return r;
    }
};
