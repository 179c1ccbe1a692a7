#pragma once
// The posting page over the double-entry journal fixture: the field dictionary with the page
// tables' rows, the run's private folder, a cash document P0001 of 1 000 (accounts 221100 and
// 604100, cost centre S1, text "Tržba"), the synthetic account 311 with two analytic accounts,
// and a host window made on demand over a table of dmC. Posting questions are off; the delete
// question stays (the grid's confirmation).

#include "PostingHost.h"

#include "AgendasFixture.h"
#include "agendas/ZapisZauctovani.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "system/DictionaryRows.h"

#include <QtWidgets/QLabel>

class PostingPageTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        if (HasFatalFailure())
            return;
        g->taFields->Close();
        g->taTables->Close();
        // The installation's rows of the page tables (the other tables' rows are not needed).
        FillDictionaryRows(Param().GetGDataLDir(),
                           {QStringLiteral("ZAUCTP.DB"), QStringLiteral("ZAUCTB.DB"),
                            QStringLiteral("ZAUCTID.DB"), QStringLiteral("ZAUCTPZ.DB")});
        QDir().mkpath(Param().GetPriDir());
        FormsHost().Settings().SetConfPost(false);
        SetUcet("311", "PocetAU", 2);
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka",
               "CastkaVlastni", "Druh", "UcetMD", "UcetD", "Stredisko", "Text", "VarSym", "ZpusobUctovani",
               "Uctovano"},
              {{"P", "0001", "P0001", "15.3.2024", "15.3.2024", "P", "1000", "1000", "PRI", "221100",
                "604100", "S1", "Tržba", "2024", "A", "A"}});
    }
    void TearDown() override {
        if (m_host)
            m_host->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AgendasTest::TearDown();
    }

    void SetUcet(const char *ucet, const char *pole, const QVariant &value) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Ucet"), QString::fromUtf8(ucet)));
        t.Edit();
        t.FieldByName(QString::fromUtf8(pole))->SetAsVariant(value);
        t.Post();
        l->taRozvrh->Refresh();
    }

    // The cash host over dmC's cash table, its current document the one of the designation.
    TfmPostingHost *Pokladna(const char *doklad = "P0001") {
        c->taPokladna->Refresh();
        EXPECT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QString::fromUtf8(doklad)));
        return Otevri({c->dsPokladna, QStringLiteral("P"), QStringLiteral("ZauctP.DB")});
    }
    TfmPostingHost *Otevri(const TPostingHostSetup &setup) {
        m_host = CreateForm<TfmPostingHost>(setup);
        return m_host;
    }
    TfmZauctovani *Stranka() { return m_host ? m_host->Stranka() : nullptr; }
    TFTable *Radky() { return Stranka()->taZauctovani(); }

    // A new row on the page with the accounts and the amount.
    void PridejRadek(const char *md, const char *d, double castka) {
        Radky()->Append();
        Radky()->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QString::fromUtf8(md));
        Radky()->FieldByName(QStringLiteral("UcetD"))->SetAsString(QString::fromUtf8(d));
        Radky()->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(castka);
        Radky()->Post();
    }
    // A table of the page's shape in the run's private folder, open, with one row of the cash
    // document P0001 (accounts 311100 and 604100): the input of the row's save without a page.
    void RadekMimoStranku(TTable &radky, const QString &name, int poradi, double celkem) {
        const QString folder = Param().GetPriDir();
        VytvorTabulkuZauctovani(folder, name);
        radky.SetDatabaseName(folder);
        radky.SetTableName(name);
        radky.Open();
        radky.Append();
        for (const auto &[pole, value] :
             {std::pair{"DoklRada", QVariant(QStringLiteral("P"))},
              std::pair{"DoklCislo", QVariant(QStringLiteral("0001"))}, std::pair{"Klic", QVariant(0)},
              std::pair{"Poradi", QVariant(poradi)}, std::pair{"Agenda", QVariant(QStringLiteral("P"))},
              std::pair{"Doklad", QVariant(QStringLiteral("P0001"))},
              std::pair{"KdyUcPripad", QVariant(QDate(2024, 3, 15))},
              std::pair{"UcetMD", QVariant(QStringLiteral("311100"))},
              std::pair{"UcetD", QVariant(QStringLiteral("604100"))}, std::pair{"Celkem", QVariant(celkem)}})
            radky.FieldByName(QLatin1String(pole))->SetAsVariant(value);
        radky.Post();
    }
    QString Uctovano(const char *file, const QString &keys, const QVariant &key) {
        return Hodnota(QStringLiteral("/CDATA/S"), file, keys, key, "Uctovano").toString();
    }
    QString UctovanoPokladny(const char *doklad = "P0001") {
        return Uctovano("CPOKL.DB", QStringLiteral("Doklad"), QString::fromUtf8(doklad));
    }

    QPointer<TfmPostingHost> m_host;
};
