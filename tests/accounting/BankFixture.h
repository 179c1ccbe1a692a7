#pragma once
// Bank statements of a double-entry unit that pays VAT, over module C with the journal's
// engine: series in crowns, euros and marks, posting kinds with their accounts, receivables and
// payables with their work-list rows, the choice of the paid document scripted. Helpers add
// statements and items through the tables' own rules and read what was stored. The bank
// statements window is a bare form opened on demand.

#include "AgendaWindowFixture.h"
#include "JournalFixture.h"

#include "accounting/PaidDocumentChoice.h"
#include "forms/FormAbsMdi.h"
#include "platform/db/TDataSource.h"
#include "system/Users.h"

#include <memory>

// The choice of the paid document as a bank test scripts it.
class BankaVyberPZ : public TVyberPZProvider {
public:
    bool NajdiPZDleVarSym(const QString &varSym, bool, bool &prevzitUdaje, QVariantList &radek) override {
        asked << QStringLiteral("VarSym %1").arg(varSym);
        return Answer(prevzitUdaje, radek);
    }
    bool NajdiPZDleDokladu(const QString &dokladS, bool, bool bankMode, bool &prevzitUdaje,
                           QVariantList &radek) override {
        asked << QStringLiteral("Doklad %1").arg(dokladS) +
                     (bankMode ? QStringLiteral(" BankMode") : QString());
        return Answer(prevzitUdaje, radek);
    }
    QString chosen; // empty: cancelled
    bool takeOver = true;
    QStringList asked;

private:
    bool Answer(bool &prevzitUdaje, QVariantList &radek) {
        prevzitUdaje = !chosen.isEmpty() && takeOver;
        radek = chosen.isEmpty() ? QVariantList() : QVariantList{chosen};
        return !chosen.isEmpty();
    }
};

// The bank statements window as the rules look it up.
class TfmCBanka : public TfmAbsMdi {
    Q_OBJECT
};

class BankTest : public JournalTest {
public:
    struct PolozkaBanky {
        const char *druh;
        double castka;
        const char *dokladS = "";
        const char *zpusob = "";
    };

protected:
    void SetUp() override {
        JournalTest::SetUp();
        if (HasFatalFailure())
            return;
        PravaBanky();
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"321", "Dodavatelé"}, {"321100", "Dodavatelé tuzemsko"}});
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD", "TypDPH"},
              {{"UHR", "Úhrada odběratele", "P", "01", "", "311100", ""},
               {"PLA", "Platba dodavateli", "V", "02", "321100", "", "P"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "1", "CZK", "221100"},
              {"BE", "B", "1", "EUR", "221100"},
              {"BD", "B", "1", "DEM", "221100"},
              {"FV", "VF", "1", "CZK", ""},
              {"FP", "PF", "1", "CZK", ""}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LMENY.DB"),
             {"Mena", "Nazev", "Kurz", "Mnozstvi", "EMU"}, {{"DEM", "Marka", "13", "1", "True"}});
        SetRate("EUR", 25);
        SetRate("CZK", 1);
        for (TFTable *table : {l->taDoklRady, l->taMeny, l->taDruhy})
            table->Refresh();
        SetFirma("DruhPS", QStringLiteral("PS"));
        NavigatorRad();
    }
    // Every right on the bank statements, the cash desk and the journal of the open unit, and
    // the choice of the paid document.
    void PravaBanky() {
        TBoUser &user = SystemApp().BoUser();
        user.AddRights(std::make_unique<TOpravneni>(firmaId));
        user.SetFirma(firmaId, true);
        for (qint32 entita : {1010, 1020, 1070})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                user.SetRight(firmaId, entita, true, right);
        auto vyber = std::make_unique<BankaVyberPZ>();
        m_vyber = vyber.get();
        RegisterVyberPZProvider(std::move(vyber));
    }
    // The statements' series navigator of the window: the master of the headers, on series B,
    // and the items linked to their header.
    void NavigatorRad() {
        m_rady = std::make_unique<TTable>();
        m_rady->SetDatabaseName(l->taDoklRady->DatabaseName());
        m_rady->SetTableName(l->taDoklRady->TableName());
        m_rady->Open();
        m_dsRady = std::make_unique<TDataSource>();
        m_dsRady->SetDataSet(m_rady.get());
        c->taBanka->SetMasterSource(m_dsRady.get());
        c->taBanka->SetMasterFields(QStringLiteral("Rada"));
        Rada("B");
        c->LinkBankaP();
    }
    void PripojStanici() override {
        JournalTest::PripojStanici();
        PravaBanky();
        // The navigator of this process stays as it is in the child.
        static_cast<void>(m_dsRady.release());
        static_cast<void>(m_rady.release());
        NavigatorRad();
    }
    void TearDown() override {
        m_oknoAgendy.Zavri();
        if (c) {
            c->UnlinkBankaP();
            c->taBanka->SetMasterSource(nullptr);
        }
        JournalTest::TearDown();
    }

    // The bare bank statements window, open.
    void OtevriOknoBanky() { ASSERT_NE(m_oknoAgendy.Otevri<TfmCBanka>(), nullptr); }

    void SetRate(const char *mena, double kurz) {
        TTable t;
        t.SetDatabaseName(l->taMeny->DatabaseName());
        t.SetTableName(l->taMeny->TableName());
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Mena"), QString::fromUtf8(mena)));
        t.Edit();
        t.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(kurz);
        t.FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(1);
        t.Post();
        l->taMeny->Refresh();
    }
    // The series chosen in the navigator.
    void Rada(const char *rada) {
        ASSERT_TRUE(m_rady->Locate(QStringLiteral("Rada"), QString::fromUtf8(rada)));
    }

    TField *H(const char *name) { return c->taBanka->FieldByName(QLatin1String(name)); }
    TField *P(const char *name) { return c->taBankaP->FieldByName(QLatin1String(name)); }

    // A new statement of the navigator's series, saved.
    void Vypis(const char *doklad, QDate datum = QDate(2024, 3, 1)) {
        c->taBanka->Append();
        H("Doklad")->SetAsString(QString::fromUtf8(doklad));
        H("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(datum));
        c->taBanka->Post();
        ASSERT_EQ(c->taBanka->State(), dsBrowse);
    }
    bool NaVypis(const QString &doklad) {
        m_rady->Locate(QStringLiteral("Rada"),
                       doklad.left(doklad.startsWith(u"BE") || doklad.startsWith(u"BD") ? 2 : 1));
        return c->taBanka->Locate(QStringLiteral("Doklad"), doklad);
    }
    // The edits of the statements scenario: on B1 the first item's amount changed, the second
    // moved to the receivable FV1, the third deleted; B1 renamed B9, BE1 converted at 24.5, the
    // given statement deleted.
    void ZmenVypisy(const QString &smazat) {
        ASSERT_TRUE(NaVypis(QStringLiteral("B1")));
        c->taBankaP->First();
        c->taBankaP->Edit();
        P("CastkaVlastni")->SetAsFloat(450.25);
        c->taBankaP->Post();
        c->taBankaP->Next();
        c->taBankaP->Edit();
        c->UpozorneniUhrad = false;
        P("DokladS")->SetAsString(QStringLiteral("FV1"));
        c->UpozorneniUhrad = true;
        c->taBankaP->Post();
        c->taBankaP->Next();
        c->taBankaP->Delete();
        c->taBanka->Edit();
        m_boxes.push(IDOK);
        H("Doklad")->SetAsString(QStringLiteral("B9"));
        c->taBanka->Post();
        ASSERT_TRUE(NaVypis(QStringLiteral("BE1")));
        c->taBanka->Edit();
        H("Kurz")->SetAsFloat(24.5);
        c->taBanka->Post();
        ASSERT_TRUE(NaVypis(smazat));
        c->taBanka->Delete();
    }
    // A new item of the current statement, saved; the amount in the series' currency.
    void Polozka(const PolozkaBanky &p) {
        c->taBankaP->Append();
        if (*p.dokladS) {
            c->UpozorneniUhrad = false;
            P("DokladS")->SetAsString(QString::fromUtf8(p.dokladS));
            c->UpozorneniUhrad = true;
        }
        P("Druh")->SetAsString(QString::fromUtf8(p.druh));
        P("ZpusobUctovani")->SetAsString(QString::fromUtf8(p.zpusob));
        P("Castka")->SetAsFloat(p.castka);
        if (P("CastkaVlastni")->IsNull() || P("CastkaVlastni")->AsFloat() == 0)
            P("CastkaVlastni")->SetAsFloat(p.castka);
        c->taBankaP->Post();
    }
    // A stored value of a statement, an item (by its key) or a series.
    QVariant Vypis(const char *doklad, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKA.DB", QStringLiteral("Doklad"),
                       QString::fromUtf8(doklad), pole);
    }
    QVariant Serie(const char *rada, const char *pole) {
        return Hodnota(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"),
                       QString::fromUtf8(rada), pole);
    }
    // Designations of the stored items and of the journal rows, in file order.
    QStringList Polozky(const char *file) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("DoklRada"))->AsString() +
                       t.FieldByName(QStringLiteral("DoklCislo"))->AsString();
        return out;
    }

    // Every statement's sums equal its items, every series its statements, every paid amount
    // its items, to the hundredth; and the journal's totals their rows.
    void OverBanku() {
        QMap<QString, double> kredit, debet, prijem, vydej, ps, uhrazeno, vlastni;
        QMap<QString, int> pocet;
        QMap<QString, bool> zaznamPS;
        TTable p;
        p.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        p.SetTableName(QStringLiteral("CBANKAP.DB"));
        p.Open();
        for (p.First(); !p.Eof(); p.Next()) {
            const auto s = [&p](const char *n) { return p.FieldByName(QLatin1String(n))->AsString(); };
            const auto f = [&p](const char *n) { return FieldAsFloat(p.FieldByName(QLatin1String(n))); };
            const QString doklad = s("DoklRada") + s("DoklCislo");
            ++pocet[doklad];
            const double castka = f("Castka");
            if ((s("SmerPlatby") == u"P" && castka >= 0) || (s("SmerPlatby") == u"V" && castka < 0))
                kredit[doklad] += std::abs(castka);
            else
                debet[doklad] += std::abs(castka);
            zaznamPS[doklad] = zaznamPS.value(doklad) || s("Druh") == u"PS";
            if (!s("DoklSCislo").isEmpty()) {
                const double u =
                    PZ(s("DoklSCislo").toUtf8().constData(), "SmerPlatby").toString() == s("SmerPlatby") ? 1
                                                                                                         : -1;
                uhrazeno[s("DoklSCislo")] += u * castka;
                vlastni[s("DoklSCislo")] += u * f("CastkaVlastni");
            }
        }
        TTable h;
        h.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        h.SetTableName(QStringLiteral("CBANKA.DB"));
        h.Open();
        for (h.First(); !h.Eof(); h.Next()) {
            const QString doklad = h.FieldByName(QStringLiteral("Doklad"))->AsString();
            const QString rada = h.FieldByName(QStringLiteral("DoklRada"))->AsString();
            const double k = FieldAsFloat(h.FieldByName(QStringLiteral("CelkemKredit")));
            const double d = FieldAsFloat(h.FieldByName(QStringLiteral("CelkemDebet")));
            EXPECT_NEAR(k, kredit.value(doklad), 0.005) << doklad.toStdString();
            EXPECT_NEAR(d, debet.value(doklad), 0.005) << doklad.toStdString();
            EXPECT_EQ(h.FieldByName(QStringLiteral("PocetPolozek"))->AsInteger(), pocet.value(doklad))
                << doklad.toStdString();
            const bool jePS = h.FieldByName(QStringLiteral("ZaznamPS"))->AsBoolean();
            EXPECT_EQ(jePS, zaznamPS.value(doklad)) << doklad.toStdString();
            (jePS ? ps[rada] : prijem[rada]) += jePS ? k - d : k;
            if (!jePS)
                vydej[rada] += d;
        }
        for (const char *rada : {"B", "BE", "BD"}) {
            const QString r = QString::fromUtf8(rada);
            EXPECT_NEAR(Serie(rada, "Prijem").toDouble(), prijem.value(r), 0.005) << rada;
            EXPECT_NEAR(Serie(rada, "Vydej").toDouble(), vydej.value(r), 0.005) << rada;
            EXPECT_NEAR(Serie(rada, "PS").toDouble(), ps.value(r), 0.005) << rada;
        }
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        for (pz.First(); !pz.Eof(); pz.Next()) {
            const QString cislo = pz.FieldByName(QStringLiteral("DoklSCislo"))->AsString();
            EXPECT_NEAR(FieldAsFloat(pz.FieldByName(QStringLiteral("Uhrazeno"))), uhrazeno.value(cislo),
                        0.005);
            EXPECT_NEAR(FieldAsFloat(pz.FieldByName(QStringLiteral("UhrazVlastni"))), vlastni.value(cislo),
                        0.005);
        }
        // The accounts' turnovers follow the journal's rows.
        QMap<QString, double> md, dal;
        TFTable *d = c->taDenik;
        d->Refresh();
        for (d->First(); !d->Eof(); d->Next()) {
            const double obrat = FieldAsFloat(d->FieldByName(QStringLiteral("CaCastkaObrat")));
            md[d->FieldByName(QStringLiteral("UcetMD"))->AsString()] += obrat;
            dal[d->FieldByName(QStringLiteral("UcetD"))->AsString()] += obrat;
        }
        for (const char *ucet : {"221100", "311100", "321100"}) {
            EXPECT_NEAR(Ucet(ucet, "ObratMD"), md.value(QString::fromUtf8(ucet)), 0.005) << ucet;
            EXPECT_NEAR(Ucet(ucet, "ObratD"), dal.value(QString::fromUtf8(ucet)), 0.005) << ucet;
        }
    }

    BankaVyberPZ *m_vyber = nullptr;
    OknoAgendyStandIn m_oknoAgendy;
    std::unique_ptr<TTable> m_rady;
    std::unique_ptr<TDataSource> m_dsRady;
};
