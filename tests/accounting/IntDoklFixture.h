#pragma once
// Internal documents over module C with the journal's engine: a double-entry unit that pays VAT
// (the book-keeping kind switched by the tests), a series "ID", receivables and payables of the
// series "FV", posting kinds with their accounts, VAT supply types of every supply letter and a
// foreign one, VAT rates that change on 1 May 2004, the choice of the paid document scripted
// and the user's rights on internal documents and receivables.

#include "CashRecordFixture.h"
#include "JournalFixture.h"

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "system/AccessRights.h"
#include "system/Users.h"

// The internal documents window as the rules look for it.
class TfmCIntDokl : public TfmAbs {
    Q_OBJECT
};

class IntDoklTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        if (HasFatalFailure())
            return;
        auto vyber = std::make_unique<ScriptedVyberPZ>();
        vyberPZ = vyber.get();
        RegisterVyberPZProvider(std::move(vyber));
        Prava(true);
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"321", "Dodavatelé"},
               {"321100", "Dodavatelé tuzemsko"},
               {"518", "Služby"},
               {"518100", "Opravy"}});
        RowsL("LSDPH.DB", {"TypDPH", "Plneni", "UcetDPHz", "UcetDPHs", "Zahranicni"},
              {{"V", "V", "343100", "343200", "False"},
               {"Z", "U", "343100", "343200", "True"},
               {"CHYBI", "P", "343900", "343900", "False"}});
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD", "TypDPH"},
              {{"ZAP", "Zápočet", "V", "02", "321100", "311100", ""},
               {"OPR", "Opravy", "V", "02", "518100", "321100", "P"},
               {"TRZ", "Tržby", "P", "01", "311100", "604100", "U"}});
        RowsL("LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Příjmy"}, {"02", "Výdaje"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"FV", "PZ", "1", "CZK"}});
        l->taDoklRady->Refresh();
        SetFirma("DruhPS", QStringLiteral("PS"));
        SazbaDPH(QDate(1995, 1, 1), 22, 5, "22 %", "5 %");
        SazbaDPH(QDate(2004, 5, 1), 19, 5, "19 %", "5 %");
        c->taIntDokl->Open();
    }
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        JournalTest::TearDown();
    }

    // Another station's user has the same rights.
    void PripojStanici() override {
        JournalTest::PripojStanici();
        Prava(true);
    }
    // The current user with (or without) every right on internal documents and receivables.
    void Prava(bool ma) {
        // The common rights hold in every unit, the open one too.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        for (qint32 entita : {1040, 1050})
            for (qint32 right : {12, 13, 14, 15})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, ma, right);
    }
    // The unit's kind: "J" single entry, "P" double entry, "H" household.
    void Ucetnictvi(const char *kind) {
        typ = QString::fromLatin1(kind);
        l->NactiTextyVarianty();
    }
    void SazbaDPH(QDate od, double z, double s, const char *oznZ, const char *oznS) {
        ZapisSazbuDPH(g->taDph, TDateTime::fromDate(od), z, s, oznZ, oznS);
    }

    TField *I(const char *name) { return c->taIntDokl->FieldByName(QString::fromUtf8(name)); }
    // A new document of the amount with the kind (its accounts and direction), posted
    // automatically, dated 15 March 2024.
    void Novy(const char *doklad, double castka, const char *druh = "ZAP", const char *dokladS = nullptr) {
        c->taIntDokl->Append();
        I("Doklad")->SetAsString(QString::fromUtf8(doklad));
        I("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
        if (dokladS)
            I("DokladS")->SetAsString(QString::fromUtf8(dokladS));
        I("Druh")->SetAsString(QString::fromUtf8(druh));
        I("Castka")->SetAsFloat(castka);
        I("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    }
    void Najdi(const char *cislo) {
        c->taIntDokl->Refresh();
        ASSERT_TRUE(c->taIntDokl->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                         QVariantList{QStringLiteral("ID"), QString::fromUtf8(cislo)}));
    }
    QVariant Doklad(const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("DoklRada;DoklCislo"),
                       QVariantList{QStringLiteral("ID"), QString::fromUtf8(cislo)}, pole);
    }
    // A payable FV<cislo> of the total in the work list.
    // Its kind is the one the documents paying it take.
    void Zavazek(const char *cislo, const char *celkem, const char *mena = "CZK") {
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "Druh"},
              {{"FV", cislo, (QByteArray("FV") + cislo).constData(), celkem, "V", mena, "ZAP"}});
        ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QString::fromUtf8(cislo), QString::fromUtf8(mena),
                                 QStringLiteral("V")));
    }

    // What the internal documents pay, recomputed from the documents by the paid number: the
    // amount (home currency only) and the amount in own currency, signed by the directions.
    QMap<QString, QPair<double, double>> UhradyZDokladu() {
        QMap<QString, QPair<double, double>> uhrady;
        TTable doklady, pzz;
        doklady.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        doklady.SetTableName(QStringLiteral("CINTDOKL.DB"));
        doklady.Open();
        pzz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pzz.SetTableName(QStringLiteral("CPZZ.DB"));
        pzz.Open();
        for (doklady.First(); !doklady.Eof(); doklady.Next()) {
            const auto s = [&](const char *n) { return doklady.FieldByName(QLatin1String(n))->AsString(); };
            if (!pzz.Locate(QStringLiteral("DoklSRada;DoklSCislo"),
                            QVariantList{s("DoklSRada"), s("DoklSCislo")}))
                continue;
            const double znamenko =
                pzz.FieldByName(QStringLiteral("SmerPlatby"))->AsString() == s("SmerPlatby") ? 1 : -1;
            const double castka = doklady.FieldByName(QStringLiteral("Castka"))->AsFloat() * znamenko;
            const bool domaci = pzz.FieldByName(QStringLiteral("Mena"))->AsString() == u"CZK";
            uhrady[s("DoklSCislo")].first += domaci ? castka : 0;
            uhrady[s("DoklSCislo")].second += castka;
        }
        return uhrady;
    }
    // Every journal total and paid amount equals its recomputation from the rows and documents.
    void OverVse() { OverSoucty(UhradyZDokladu()); }

    ScriptedVyberPZ *vyberPZ = nullptr;
};
