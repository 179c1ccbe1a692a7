#pragma once
// A cash desk of a single-entry unit over module C: posting kinds, columns, currencies with
// rates, a series in euros, VAT rates that change on 1 May 2004, and the choice of the paid
// document scripted (what it was asked, what it answers).

#include "DmCFixture.h"

#include "accounting/AccountingProviders.h"
#include "lib/StoreEvents.h"
#include "system/Firmy.h"

// An amount field's value; invalid when Null.
inline QVariant Castka(TField *field) {
    return field->IsNull() ? QVariant() : QVariant(field->AsFloat());
}

// Adds the VAT rates in force from the date to the rates table and refreshes its open view.
inline void ZapisSazbuDPH(TFTable *taDph, TDateTime od, double z, double s, const char *oznZ,
                          const char *oznS) {
    TTable dph;
    dph.SetDatabaseName(taDph->DatabaseName());
    dph.SetTableName(taDph->TableName());
    dph.Open();
    dph.Append();
    dph.FieldByName(QStringLiteral("DatumOd"))->SetAsDateTime(od);
    dph.FieldByName(QStringLiteral("SazbaDPHz"))->SetAsFloat(z);
    dph.FieldByName(QStringLiteral("SazbaDPHs"))->SetAsFloat(s);
    dph.FieldByName(QStringLiteral("OznDPHz"))->SetAsString(QString::fromUtf8(oznZ));
    dph.FieldByName(QStringLiteral("OznDPHs"))->SetAsString(QString::fromUtf8(oznS));
    dph.Post();
    if (taDph->Active())
        taDph->Refresh();
}

// The choice of the paid document as a test scripts it.
class ScriptedVyberPZ : public TVyberPZProvider {
public:
    bool NajdiPZDleVarSym(const QString &varSym, bool nulovaCastka, bool &prevzitUdaje,
                          QVariantList &radek) override {
        asked << QStringLiteral("VarSym %1 %2").arg(varSym).arg(nulovaCastka);
        return Answer(prevzitUdaje, radek);
    }
    bool NajdiPZDleDokladu(const QString &dokladS, bool nulovaCastka, bool, bool &prevzitUdaje,
                           QVariantList &radek) override {
        asked << QStringLiteral("Doklad %1 %2").arg(dokladS).arg(nulovaCastka);
        return Answer(prevzitUdaje, radek);
    }
    // The row chosen (empty: cancelled) and whether all data are taken over.
    QString chosen;
    bool takeOver = true;
    QStringList asked;

private:
    bool Answer(bool &prevzitUdaje, QVariantList &radek) {
        prevzitUdaje = !chosen.isEmpty() && takeOver;
        radek = chosen.isEmpty() ? QVariantList() : QVariantList{chosen};
        return !chosen.isEmpty();
    }
};

class CashRecordTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        Jednoduche(QStringLiteral("J"));
        auto vyber = std::make_unique<ScriptedVyberPZ>();
        m_vyber = vyber.get();
        RegisterVyberPZProvider(std::move(vyber));
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec", "TypDPH", "UcetMD", "UcetD"},
             {{"PRI", "Tržby", "P", "01", "U", "211000", "602000"},
              {"VYD", "Nákup", "V", "02", "", "501000", "211000"},
              {"PS", "Počáteční stav", "P", "01", "", "", ""}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
             {{"01", "Příjmy"}, {"02", "Výdaje"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"),
             {"TypDPH", "Nazev", "RadekV11ZakladZ", "RadekV11DanZ"},
             {{"U", "Uskutečněné zdanitelné plnění", "1", "2"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LMENY.DB"),
             {"Mena", "Nazev", "Kurz", "Mnozstvi", "EMU"},
             {{"DEM", "Marka", "13", "1", "True"}, {"HUF", "Forint", "12,5", "100", "False"}});
        SetRates("CZK", 1, 1);
        SetRates("EUR", 25, 1);
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"PE", "P", "0001", "EUR"}, {"PD", "P", "0001", "DEM"}, {"FP", "PF", "1", "CZK"}});
        for (TFTable *table : {l->taDruhy, l->taSloupce, l->taSDph, l->taMeny, l->taDoklRady})
            if (table->Active())
                table->Refresh();
        VatRate(TDateTime::encodeDate(1995, 1, 1), 22, 5, "22 %", "5 %");
        VatRate(TDateTime::encodeDate(2004, 5, 1), 19, 5, "19 %", "5 %");
    }

    void PripojStanici() override {
        DmCTest::PripojStanici();
        l->NactiTextyVarianty();
        auto vyber = std::make_unique<ScriptedVyberPZ>();
        m_vyber = vyber.get();
        RegisterVyberPZProvider(std::move(vyber));
    }

    // The unit's kind: "J" single entry, "P" double entry, "H" household.
    void Jednoduche(const QString &kind) {
        typ = kind;
        l->NactiTextyVarianty();
    }
    // Registers the open unit as a VAT payer (or not).
    void PlatceDPH(bool platce) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = firma.Nazev = firma.Adresar = QStringLiteral("FIRMA");
        firma.TypOrganizace = typ;
        firma.PlatDPH = platce;
        firmaId = firma.Save();
        ASSERT_GT(firmaId, 0);
    }
    void SetRates(const char *mena, double kurz, double mnozstvi) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LMENY.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Mena"), QString::fromLatin1(mena)));
        t.Edit();
        t.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(kurz);
        t.FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(mnozstvi);
        t.Post();
        l->taMeny->Refresh();
    }
    void VatRate(TDateTime od, double z, double s, const char *oznZ, const char *oznS) {
        ZapisSazbuDPH(g->taDph, od, z, s, oznZ, oznS);
    }

    TField *P(const char *name) { return c->taPokladna->FieldByName(QString::fromUtf8(name)); }
    // A new cash document of the series.
    void Novy(const char *doklad = "P0001") {
        c->taPokladna->Append();
        P("Doklad")->SetAsString(QString::fromUtf8(doklad));
    }
    // Moves to the stored document.
    void Najdi(const char *rada, const char *cislo) {
        c->taPokladna->Refresh();
        ASSERT_TRUE(
            c->taPokladna->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                  QVariantList{QString::fromLatin1(rada), QString::fromLatin1(cislo)}));
    }
    // The items of a cash document in CPOKLSD.
    int Polozky(const char *rada, const char *cislo) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKLSD.DB"));
        t.Open();
        int n = 0;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("DoklRada"))->AsString() == QLatin1String(rada) &&
                t.FieldByName(QStringLiteral("DoklCislo"))->AsString() == QLatin1String(cislo))
                ++n;
        return n;
    }

    ScriptedVyberPZ *m_vyber = nullptr;
};
