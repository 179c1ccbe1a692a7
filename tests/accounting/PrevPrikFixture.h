#pragma once
// Payment orders over module C: series PP and A of orders, FP of payables and F, the unit's main
// own account, a payee, two banks and 28 October marked as a holiday; every right on payment
// orders; the choice of the paid document scripted. The headers follow the series navigator,
// the items their header, as in the window. Helpers add orders and items through the tables'
// own rules and read what was stored.

#include "AgendaWindowFixture.h"
#include "DmCFixture.h"

#include "accounting/PaidDocumentChoice.h"
#include "accounting/PrevPrikTable.h"
#include "forms/FormAbsMdi.h"
#include "platform/db/TDataSource.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/GlobalLookups.h"
#include "system/Users.h"

#include <memory>

// The choice of the paid document as a test scripts it.
class PrevPrikVyberPZ : public TVyberPZProvider {
public:
    bool NajdiPZDleVarSym(const QString &varSym, bool, bool &prevzitUdaje, QVariantList &radek) override {
        asked << QStringLiteral("VarSym %1").arg(varSym);
        return Answer(prevzitUdaje, radek, varSym);
    }
    bool NajdiPZDleDokladu(const QString &dokladS, bool nulovaCastka, bool priznak, bool &prevzitUdaje,
                           QVariantList &radek) override {
        asked << QStringLiteral("Doklad %1 %2 %3").arg(dokladS).arg(nulovaCastka).arg(priznak);
        return Answer(prevzitUdaje, radek, dokladS);
    }
    bool ok = true;       // OK or cancel
    bool takeOver = true; // "&Převzít údaje" or "&Převzít jen &označení dokladu"
    QStringList asked;

private:
    bool Answer(bool &prevzitUdaje, QVariantList &radek, const QString &hodnota) {
        prevzitUdaje = ok && takeOver;
        radek = ok ? QVariantList{hodnota} : QVariantList();
        return ok;
    }
};

// The payment-orders window as the rules look it up.
class TfmCPrevPrik : public TfmAbsMdi {
    Q_OBJECT
};

class PrevPrikTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        Prava();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"PP", "PP", "0001", "CZK"},
              {"A", "PP", "1", "CZK"},
              {"FP", "PF", "1", "CZK"},
              {"F", "PF", "1", "CZK"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LFIRMAUC.DB"),
             {"NazevUctu", "BaUcet", "KodBanky", "SpecSym", "Hlavni"},
             {{"HLAV", "19-2000145399", "0800", "77", "True"}, {"VED", "2000145399", "0100", "", "False"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "Misto", "BaUcet", "KodBanky", "SpecSym"},
             {{"DOD", "Dodavatel s.r.o.", "Brno", "35-1234567", "0100", "11"}});
        for (TTable *t : {static_cast<TTable *>(l->taDoklRady), static_cast<TTable *>(l->taFirmaUct),
                          static_cast<TTable *>(l->taAdresy)})
            if (t->Active())
                t->Refresh();
        SetFirma("ImplKonSym", QStringLiteral("0308"));
        Global(QStringLiteral("GBANKY.DB"), {{"0800", "Spořitelna"}, {"0100", "Komerční banka"}});
        TTable svatky;
        svatky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GSVATKY.DB"));
        svatky.Open();
        if (svatky.Locate(QStringLiteral("Mesic;Den"), QVariantList{10, 28})) {
            svatky.Edit();
        } else {
            svatky.Append();
            svatky.FieldByName(QStringLiteral("Mesic"))->SetAsInteger(10);
            svatky.FieldByName(QStringLiteral("Den"))->SetAsInteger(28);
        }
        svatky.FieldByName(QStringLiteral("Svatek"))->SetAsBoolean(true);
        svatky.Post();
        Navigator();
    }
    void TearDown() override {
        m_okno.Zavri();
        if (c) {
            c->UnlinkPrevPrikItems();
            c->taPrevPrik->SetMasterSource(nullptr);
        }
        DmCTest::TearDown();
    }
    void Prava() {
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1030, true, right);
        auto vyber = std::make_unique<PrevPrikVyberPZ>();
        m_vyber = vyber.get();
        RegisterVyberPZProvider(std::move(vyber));
    }
    void Global(const QString &file, std::initializer_list<std::pair<const char *, const char *>> banky) {
        TTable t;
        t.SetTableName(Param().GetGDataLDir() + QStringLiteral("/") + file);
        t.Open();
        for (const auto &[kod, nazev] : banky) {
            t.Append();
            t.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromUtf8(kod));
            t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(nazev));
            t.Post();
        }
        if (g->taBanky->Active())
            g->taBanky->Refresh();
    }
    // The series navigator of the window: the master of the headers, and the items linked.
    void Navigator() {
        m_rady = std::make_unique<TTable>();
        m_rady->SetDatabaseName(l->taDoklRady->DatabaseName());
        m_rady->SetTableName(l->taDoklRady->TableName());
        m_rady->Open();
        m_dsRady = std::make_unique<TDataSource>();
        m_dsRady->SetDataSet(m_rady.get());
        c->taPrevPrik->SetMasterSource(m_dsRady.get());
        c->taPrevPrik->SetMasterFields(QStringLiteral("Rada"));
        Rada("PP");
        c->LinkPrevPrikItems();
    }
    void Rada(const char *rada) {
        ASSERT_TRUE(m_rady->Locate(QStringLiteral("Rada"), QString::fromUtf8(rada)));
    }
    void OtevriOkno() { ASSERT_NE(m_okno.Otevri<TfmCPrevPrik>(), nullptr); }

    TField *H(const char *name) { return c->taPrevPrik->FieldByName(QLatin1String(name)); }
    TField *P(const char *name) { return c->taPrevPrikP->FieldByName(QLatin1String(name)); }

    // A new order of the series, saved, due in a month from today on a working day.
    void Prikaz(const char *doklad, const char *rada = "PP") {
        Rada(rada);
        c->taPrevPrik->Append();
        H("Doklad")->SetAsString(QString::fromUtf8(doklad));
        H("DatumSpl")->SetAsDateTime(DalsiPracovniDen(TDateTime::fromDate(QDate::currentDate().addDays(30))));
        c->taPrevPrik->Post();
        ASSERT_EQ(c->taPrevPrik->State(), dsBrowse);
    }
    bool NaPrikaz(const char *doklad, const char *rada = "PP") {
        m_rady->Locate(QStringLiteral("Rada"), QString::fromUtf8(rada));
        return c->taPrevPrik->Locate(QStringLiteral("Doklad"), QString::fromUtf8(doklad));
    }
    // A new item of the current order, saved.
    void Polozka(double castka, const char *konSym = "0308") {
        c->taPrevPrikP->Append();
        P("Firma")->SetAsString(QStringLiteral("DOD"));
        P("VarSym")->SetAsString(QStringLiteral("2024001"));
        P("KonSym")->SetAsString(QString::fromUtf8(konSym));
        P("Castka")->SetAsFloat(castka);
        c->taPrevPrikP->Post();
        ASSERT_EQ(c->taPrevPrikP->State(), dsBrowse);
    }
    QVariant Ulozeny(const char *doklad, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPREPR.DB", QStringLiteral("Doklad"),
                       QString::fromUtf8(doklad), pole);
    }
    // The designations of the stored items, in file order.
    QStringList Polozky() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPREPRP.DB"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("DoklRada"))->AsString() +
                       t.FieldByName(QStringLiteral("DoklCislo"))->AsString();
        return out;
    }
    // A receivable or payable of series FP.
    void Zavazek(const char *cislo, const char *celkem, const char *uhrazeno, const char *typ = "F",
                 const char *mena = "CZK", const char *stornovano = "False", const char *rada = "FP") {
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "Celkem", "Uhrazeno", "Mena", "Stornovano",
               "SmerPlatby", "Firma", "BaUcet", "KodBanky", "SpecSym", "VarSym", "KonSym", "Text"},
              {{rada, cislo, (QByteArray(rada) + cislo).constData(), typ, celkem, uhrazeno, mena, stornovano,
                "V", "DOD", "35-1234567", "0100", "11", "20240042", "", "Faktura za materiál"}});
    }

    PrevPrikVyberPZ *m_vyber = nullptr;
    OknoAgendyStandIn m_okno;
    std::unique_ptr<TTable> m_rady;
    std::unique_ptr<TDataSource> m_dsRady;
};
