#pragma once
// The books of a unit of the kind given, kept through the rules as a user keeps them: the cash
// desk (series P, account 211000), statements of series B (account 221100, own account
// 19-2000145399 read as ABO files) made by imports and by hand, and receivables and payables of
// series R whose variable symbols the imports find; kinds PRI, VYD and ZAV with columns and
// accounts, automatic posting. Every total the documents move is compared with plain sums of the
// stored rows (SouctyOdpovidajiRadkum), not with the maintenance that rebuilds them.

#include "AgendasFixture.h"
#include "HomebankingSoubory.h"

#include "accounting/DmC.h"
#include "agendas/Homebanking.h"
#include "agendas/HomebankingImport.h"
#include "lib/FTable.h"
#include "registers/DmL.h"
#include "system/DmLsys.h"
#include "system/Users.h"

#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

#include <cmath>

class BooksTest : public AgendasTest {
protected:
    // The unit's kind: "H" household, "J" single entry, "P" double entry.
    void Knihy(const char *druh) {
        ASSERT_TRUE(m_dir.isValid());
        typ = QString::fromLatin1(druh);
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        SetFirma("ImplZpusobUctovani", QStringLiteral("A"));
        RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
              {{"19-2000145399", "B", "T", "ABO"}});
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"211", "Pokladna"},
               {"211000", "Pokladna"},
               {"321", "Dodavatelé"},
               {"321000", "Dodavatelé tuzemsko"},
               {"501", "Spotřeba"},
               {"501000", "Spotřeba materiálu"}});
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
              {{"ZAV", "Závazek", "V", "02", "321000", ""}, {"VYD", "Výdaj", "V", "02", "501000", ""}});
        Nastav("LDRUHY.DB", "Druh", QStringLiteral("PRI"), "UcetD", QStringLiteral("604100"));
        Nastav("LDOKLADY.DB", "Rada", QStringLiteral("P"), "Ucet", QStringLiteral("211000"));
        RowsL("LSLOUPCE.DB", {"Sloupec", "Nazev"},
              {{"01", "Příjmy"}, {"02", "Výdaje"}, {"18", "DPH na výstupu"}, {"25", "DPH na vstupu"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "Účet v korunách", "0011", "CZK", "221100"},
              {"R", "PZ", "Závazky", "0010", "CZK", ""}});
        for (TFTable *t : {l->taFirmaUct, l->taDoklRady, l->taDruhy})
            t->Refresh();
        c->taBanka->Refresh();
        c->taBankaP->Refresh();
        int stary = 0, novy = 0;
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())->CheckKeyGen(c->taBankaP, stary, novy);
    }

    // A receivable ("P", kind PRI) or payable ("V", kind ZAV) R<cislo> of the total, its variable
    // symbol 7700<cislo>, in the work list.
    void Zaznam(const char *cislo, const char *smer, const char *celkem) {
        const QByteArray doklad = QByteArray("R") + cislo, varSym = QByteArray("7700") + cislo;
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "Druh", "Celkem", "CelkemVlastni",
               "SmerPlatby", "Mena", "VarSym", "KdyVystaveno", "KdyUcPripad", "ZpusobUctovani", "Uctovano",
               "StavUhrad"},
              {{"R", cislo, doklad.constData(), "PZ", *smer == 'P' ? "PRI" : "ZAV", celkem, celkem, smer,
                "CZK", varSym.constData(), "1.3.2024", "1.3.2024", "N", "N", "N"}});
        ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("R"), QString::fromLatin1(cislo), QStringLiteral("CZK"),
                                 QString::fromLatin1(smer)));
    }

    // A field of a register row written past its rules.
    void Nastav(const char *file, const char *klic, const QVariant &hodnota, const char *pole,
                const QVariant &nova) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QString::fromLatin1(file));
        t.Open();
        ASSERT_TRUE(t.Locate(QString::fromLatin1(klic), hodnota));
        t.Edit();
        t.FieldByName(QString::fromLatin1(pole))->SetAsVariant(nova);
        t.Post();
    }

    QString Soubor(const QString &jmeno, const QStringList &radky) {
        const QString cesta = m_dir.filePath(jmeno);
        QFile f(cesta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KodovaniHomebankingu().encode(radky.join(QStringLiteral("\r\n")) + "\r\n"));
        return cesta;
    }
    TImportSouboruHB Importuj(const char *jmeno, const QStringList &radky) {
        return ImportujVypisHB(Soubor(QString::fromLatin1(jmeno), radky), QStringLiteral("B"),
                               UcetRadyHB(QStringLiteral("B")));
    }

    // An item of the kind saved by hand in the statement, as the items' page saves it.
    void RucniPolozka(const QString &doklad, const char *druh, double castka) {
        c->taBanka->Refresh();
        ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), doklad));
        const bool odpojene = c->LinkBankaP();
        c->taBankaP->Append();
        c->taBankaP->FieldByName(QStringLiteral("Druh"))->SetAsString(QString::fromLatin1(druh));
        c->taBankaP->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka);
        c->taBankaP->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka);
        c->taBankaP->Post();
        if (odpojene)
            c->UnlinkBankaP();
        ASSERT_EQ(m_boxes.texts(), QStringList());
    }

    // Every total the documents move against plain sums of the stored rows: the statements from
    // their items, the series from the statements and the cash documents, the paid amounts of
    // the receivables and payables from the payments naming them, the kinds, columns and
    // accounts from the journal, and a journal row for every document posted, none for one not.
    void SouctyOdpovidajiRadkum() {
        const auto tabulka = [this](const char *sub, const char *file, TTable &t) {
            t.SetDatabaseName(unit + QLatin1String(sub));
            t.SetTableName(QLatin1String(file));
            t.Open();
        };
        const auto f = [](TTable &t, const char *n) { return FieldAsFloat(t.FieldByName(QLatin1String(n))); };
        const auto txt = [](TTable &t, const char *n) { return t.FieldByName(QLatin1String(n))->AsString(); };
        QMap<QString, double> kredit, debet, prijem, vydej, ps, uhrazeno;
        QMap<QString, int> pocet;
        QSet<QString> vypisyPS;
        // Opening states (the unit's opening kind) go to the series' opening state.
        const QString druhPS = l->taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString();
        QMap<QString, QString> smerZaznamu;
        TTable pz;
        tabulka("/CDATA/S", "CPZ.DB", pz);
        for (pz.First(); !pz.Eof(); pz.Next())
            smerZaznamu[txt(pz, "DokladS")] = txt(pz, "SmerPlatby");
        QStringList zauctovane, nezauctovane;
        const auto platba = [&](TTable &t) {
            const QString dokladS = txt(t, "DokladS");
            if (!dokladS.isEmpty())
                uhrazeno[dokladS] += txt(t, "SmerPlatby") == smerZaznamu.value(dokladS)
                                         ? f(t, "CastkaVlastni")
                                         : -f(t, "CastkaVlastni");
        };
        TTable polozky;
        tabulka("/CDATA/S", "CBANKAP.DB", polozky);
        for (polozky.First(); !polozky.Eof(); polozky.Next()) {
            const QString vypis = txt(polozky, "DoklCislo");
            // A negative amount counts on the other side.
            const double castka = f(polozky, "Castka");
            const bool prijem = txt(polozky, "SmerPlatby") == u"P";
            ((prijem && castka >= 0) || (!prijem && castka < 0) ? kredit : debet)[vypis] += std::abs(castka);
            ++pocet[vypis];
            if (!druhPS.isEmpty() && txt(polozky, "Druh") == druhPS)
                vypisyPS << vypis;
            platba(polozky);
            (txt(polozky, "Uctovano") == u"A" ? zauctovane : nezauctovane)
                << QStringLiteral("B|%1|%2").arg(vypis, txt(polozky, "Klic"));
        }
        TTable vypisy;
        tabulka("/CDATA/S", "CBANKA.DB", vypisy);
        for (vypisy.First(); !vypisy.Eof(); vypisy.Next()) {
            const QString cislo = txt(vypisy, "DoklCislo");
            EXPECT_NEAR(f(vypisy, "CelkemKredit"), kredit.value(cislo), 0.005)
                << "statement " << cislo.toStdString();
            EXPECT_NEAR(f(vypisy, "CelkemDebet"), debet.value(cislo), 0.005)
                << "statement " << cislo.toStdString();
            EXPECT_EQ(vypisy.FieldByName(QStringLiteral("PocetPolozek"))->AsInteger(), pocet.value(cislo))
                << "statement " << cislo.toStdString();
            if (vypisyPS.contains(cislo)) {
                ps[QStringLiteral("B")] += f(vypisy, "CelkemKredit") - f(vypisy, "CelkemDebet");
            } else {
                prijem[QStringLiteral("B")] += f(vypisy, "CelkemKredit");
                vydej[QStringLiteral("B")] += f(vypisy, "CelkemDebet");
            }
        }
        TTable pokladna;
        tabulka("/CDATA/S", "CPOKL.DB", pokladna);
        for (pokladna.First(); !pokladna.Eof(); pokladna.Next()) {
            if (!druhPS.isEmpty() && txt(pokladna, "Druh") == druhPS)
                ps[txt(pokladna, "DoklRada")] +=
                    txt(pokladna, "SmerPlatby") == u"P" ? f(pokladna, "Castka") : -f(pokladna, "Castka");
            else
                (txt(pokladna, "SmerPlatby") == u"P" ? prijem : vydej)[txt(pokladna, "DoklRada")] +=
                    f(pokladna, "Castka");
            platba(pokladna);
            (txt(pokladna, "Uctovano") == u"A" ? zauctovane : nezauctovane)
                << QStringLiteral("P|%1|0").arg(txt(pokladna, "DoklCislo"));
        }
        TTable rady;
        tabulka("/LDATA/S", "LDOKLADY.DB", rady);
        for (rady.First(); !rady.Eof(); rady.Next()) {
            const QString rada = txt(rady, "Rada");
            EXPECT_NEAR(f(rady, "Prijem"), prijem.value(rada), 0.005) << "series " << rada.toStdString();
            EXPECT_NEAR(f(rady, "Vydej"), vydej.value(rada), 0.005) << "series " << rada.toStdString();
            EXPECT_NEAR(f(rady, "PS"), ps.value(rada), 0.005) << "series " << rada.toStdString();
        }
        // Internal documents pay in the unit's currency.
        TTable interni;
        tabulka("/CDATA/S", "CINTDOKL.DB", interni);
        for (interni.First(); !interni.Eof(); interni.Next()) {
            const QString dokladS = txt(interni, "DokladS");
            if (!dokladS.isEmpty())
                uhrazeno[dokladS] += txt(interni, "SmerPlatby") == smerZaznamu.value(dokladS)
                                         ? f(interni, "Castka")
                                         : -f(interni, "Castka");
        }
        for (pz.First(); !pz.Eof(); pz.Next()) {
            const QString doklad = txt(pz, "DokladS");
            EXPECT_NEAR(f(pz, "Uhrazeno"), uhrazeno.value(doklad), 0.005) << doklad.toStdString();
            EXPECT_NEAR(f(pz, "UhrazVlastni"), uhrazeno.value(doklad), 0.005) << doklad.toStdString();
            EXPECT_EQ(txt(pz, "StavUhrad"), TdmC::PismenoStavuUhrad(&pz)) << doklad.toStdString();
        }

        // Turnovers count the rows of the tracked period; the accounts open with the opening
        // kind's rows and those before the period.
        QMap<QString, double> druhy, sloupce, md, dal, psMD, psD;
        TField *od = l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"));
        const double sledovaneOd = od->IsNull() ? 0 : double(od->AsDateTime());
        QSet<QString> radkyDokladu;
        TTable denik;
        tabulka("/CDATA/S", "CDENIK.DB", denik);
        for (denik.First(); !denik.Eof(); denik.Next()) {
            const double celkem = f(denik, "Celkem");
            const TDateTime datum = denik.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime();
            const bool sledovane = l->VeSledovanemObdobi(datum);
            const bool druhuPS = !druhPS.isEmpty() && txt(denik, "Druh") == druhPS;
            // A kind turns over without the opening states; a column with them.
            if (sledovane && !druhuPS)
                druhy[txt(denik, "Druh")] += celkem;
            if (sledovane)
                sloupce[txt(denik, "Sloupec")] += celkem;
            const bool pocatecni = druhuPS || (sledovaneOd > 0 && sledovaneOd > double(datum));
            if (pocatecni) {
                psMD[txt(denik, "UcetMD")] += celkem;
                psD[txt(denik, "UcetD")] += celkem;
            }
            if (sledovane && !druhuPS) {
                md[txt(denik, "UcetMD")] += celkem;
                dal[txt(denik, "UcetD")] += celkem;
            }
            radkyDokladu << QStringLiteral("%1|%2|%3")
                                .arg(txt(denik, "DoklRada"), txt(denik, "DoklCislo"), txt(denik, "Klic"));
        }
        for (const QString &doklad : zauctovane)
            EXPECT_TRUE(radkyDokladu.contains(doklad)) << "posted without rows: " << doklad.toStdString();
        for (const QString &doklad : nezauctovane)
            EXPECT_FALSE(radkyDokladu.contains(doklad)) << "rows of one not posted: " << doklad.toStdString();
        TTable tDruhy;
        tabulka("/LDATA/S", "LDRUHY.DB", tDruhy);
        for (tDruhy.First(); !tDruhy.Eof(); tDruhy.Next())
            EXPECT_NEAR(f(tDruhy, "Obrat"), druhy.value(txt(tDruhy, "Druh")), 0.005)
                << "kind " << txt(tDruhy, "Druh").toStdString();
        if (TdmL::JePodvojne()) {
            TTable rozvrh;
            tabulka("/LDATA/S", "LROZVRH.DB", rozvrh);
            for (rozvrh.First(); !rozvrh.Eof(); rozvrh.Next()) {
                const QString ucet = txt(rozvrh, "Ucet");
                if (ucet.size() < 6)
                    continue;
                EXPECT_NEAR(f(rozvrh, "ObratMD"), md.value(ucet), 0.005) << "account " << ucet.toStdString();
                EXPECT_NEAR(f(rozvrh, "ObratD"), dal.value(ucet), 0.005) << "account " << ucet.toStdString();
                EXPECT_NEAR(f(rozvrh, "PSMD"), psMD.value(ucet), 0.005) << "account " << ucet.toStdString();
                EXPECT_NEAR(f(rozvrh, "PSD"), psD.value(ucet), 0.005) << "account " << ucet.toStdString();
            }
        } else {
            TTable tSloupce;
            tabulka("/LDATA/S", "LSLOUPCE.DB", tSloupce);
            for (tSloupce.First(); !tSloupce.Eof(); tSloupce.Next())
                EXPECT_NEAR(f(tSloupce, "Obrat"), sloupce.value(txt(tSloupce, "Sloupec")), 0.005)
                    << "column " << txt(tSloupce, "Sloupec").toStdString();
        }
    }

    QTemporaryDir m_dir;
};
