#pragma once
// Receivables and payables saved and deleted through their rules on a double-entry unit with the
// journal's engine (the book-keeping kind switched by the tests): a series "F" of agenda "PZ",
// the chart and kinds of the journal tests. Helpers read the stored records, the work list and
// the raw bytes of the tables a failed save must leave alone.

#include "JournalFixture.h"
#include "PZFixture.h"

#include "system/Users.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>

class PZSaveTest : public JournalTest {
protected:
    void TearDown() override {
        m_oknoAgendy.Zavri();
        JournalTest::TearDown();
    }
    void SetUp() override {
        JournalTest::SetUp();
        if (HasFatalFailure())
            return;
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"F", "PZ", "0001", "CZK"}, {"FP", "PF", "0001", "CZK"}});
        l->taDoklRady->Refresh();
    }

    // The unit's kind: "J" single entry, "P" double entry, "H" household.
    void Ucetnictvi(const char *kind) {
        typ = QString::fromLatin1(kind);
        l->NactiTextyVarianty();
    }
    TField *Z(const char *name) { return c->taPZ->FieldByName(QString::fromUtf8(name)); }
    // A new receivable F<cislo> of the amount dated 15 March 2024, to be posted by the mode.
    void Novy(const char *cislo, double castka = 300, const char *zpusob = "A") {
        c->taPZ->Append();
        Z("DokladS")->SetAsString(QStringLiteral("F") + QString::fromUtf8(cislo));
        Z("Druh")->SetAsString(QStringLiteral("PRI"));
        Z("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
        Z("Text")->SetAsString(QStringLiteral("Prodej"));
        Z("UcetMD")->SetAsString(QStringLiteral("311100"));
        Z("UcetD")->SetAsString(QStringLiteral("604100"));
        Z("CelkemVlastni")->SetAsFloat(castka);
        Z("ZpusobUctovani")->SetAsString(QString::fromUtf8(zpusob));
    }
    void Najdi(const char *cislo) {
        c->taPZ->Refresh();
        ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DoklSRada;DoklSCislo"),
                                    QVariantList{QStringLiteral("F"), QString::fromUtf8(cislo)}));
    }
    void Uprav(const char *cislo) {
        Najdi(cislo);
        c->taPZ->Edit();
    }
    QVariant Zaznam(const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                       QVariantList{QStringLiteral("F"), QString::fromUtf8(cislo)}, pole);
    }
    // The work list: designation -> direction and currency.
    QMap<QString, QString> PracovniTabulka(const char *file = "CPZZ.DB") {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        QMap<QString, QString> radky;
        for (t.First(); !t.Eof(); t.Next()) {
            const auto s = [&](const char *n) { return t.FieldByName(QLatin1String(n))->AsString(); };
            radky[s("DoklSRada") + s("DoklSCislo")] = s("SmerPlatby") + u' ' + s("Mena");
        }
        return radky;
    }
    // Every journal total and the work list equal their recomputation from the journal's rows
    // and the records.
    void OverVse() {
        OverSoucty();
        EXPECT_EQ(PracovniTabulka(), PracovniTabulka("CPZ.DB"));
    }
    // The bytes of the tables of a save (records, work list, journal, chart of accounts).
    QMap<QString, QByteArray> Soubory() {
        QMap<QString, QByteArray> obsah;
        for (const QString &sub : {QStringLiteral("/CDATA/S"), QStringLiteral("/LDATA/S")}) {
            QDirIterator it(unit + sub, QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = it.fileName().toUpper();
                if (!name.startsWith(QLatin1String("CPZ")) && !name.startsWith(QLatin1String("CDENIK.")) &&
                    !name.startsWith(QLatin1String("LROZVRH.")))
                    continue;
                if (!name.endsWith(QLatin1String(".DB")) && !name.endsWith(QLatin1String(".MB")))
                    continue;
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
                obsah[name] = f.readAll();
            }
        }
        return obsah;
    }
    OknoAgendyStandIn m_oknoAgendy;
    // The current user with (or without) every right on receivables and payables.
    void Prava(bool ma) {
        for (qint32 right : {12, 13, 14, 15})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1050, ma, right);
    }
};
