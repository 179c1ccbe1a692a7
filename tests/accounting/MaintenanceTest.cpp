// The accounting maintenance run: after saves through the rules, every total it rebuilds equals
// what the saves kept, whatever the totals held before the run; a stop or a table held
// elsewhere leaves every table as it was.

#include "CashSaveFixture.h"

#include "system/UdrzbaItem.h"

namespace {

// A work item that keeps its protocol and stops at the step the test asks for.
struct ProtokolUdrzby : TUdrzbaItem {
    QStringList sekce, varovani, chyby, kriticke;
    QString zastavitV; // caption of the section in which the user stops
    bool zastaveno = false, otevrena = false;
    void BeginDataCheck(const QString &titulek, QStringList *&l1, QStringList *&l2,
                        QStringList *&l3) override {
        if (otevrena) {
            l1 = l2 = l3 = nullptr;
            return;
        }
        otevrena = true;
        sekce << titulek;
        l1 = &varovani;
        l2 = &chyby;
        l3 = &kriticke;
    }
    bool SetProgressTotal(const QString &, const QString &, int) override { return zastaveno; }
    bool StepProgress(const QString &titulek, const QString &) override {
        if (!zastavitV.isEmpty() && titulek == zastavitV)
            zastaveno = true;
        return zastaveno;
    }
    void EndDataCheck() override { otevrena = false; }
    bool CanContinue() const override { return !zastaveno; }
};

class MaintenanceTest : public CashSaveTest {
protected:
    // The rows of a table as text, the named fields in order.
    QStringList Obsah(const QString &slozka, const char *tabulka, std::initializer_list<const char *> pole) {
        QStringList out;
        TTable t;
        t.SetDatabaseName(unit + slozka);
        t.SetTableName(QString::fromLatin1(tabulka));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList radek;
            for (const char *p : pole) {
                TField *f = t.FieldByName(QLatin1String(p));
                // Amounts to the hundredth, an empty one as 0.
                radek << (f->DataType() == ftFloat ? QString::number(f->IsNull() ? 0.0 : f->AsFloat(), 'f', 2)
                          : f->IsNull()            ? QStringLiteral("-")
                                                   : f->AsString());
            }
            out << radek.join(u'|');
        }
        return out;
    }
    QStringList Soucty() {
        return Obsah(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"}) +
               Obsah(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Sloupec", "Obrat"}) +
               Obsah(QStringLiteral("/LDATA/S"), "LDRUHY.DB", {"Druh", "Obrat"}) +
               Obsah(
                   QStringLiteral("/CDATA/S"), "CPZ.DB",
                   {"DoklSRada", "DoklSCislo", "Uhrazeno", "UhrazVlastni", "StavUhrad", "DatumPoslUhrady"}) +
               Obsah(QStringLiteral("/CDATA/S"), "CPZZ.DB",
                     {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"}) +
               Obsah(QStringLiteral("/CDATA/S"), "CPOKL.DB",
                     {"Doklad", "Castka", "CastkaVlastni", "SlozenyDokl"});
    }
    // Every rebuilt total overwritten with rubbish, the work list emptied.
    void Poskod() {
        const auto prepis = [this](const QString &slozka, const char *tabulka,
                                   std::initializer_list<const char *> pole) {
            TTable t;
            t.SetDatabaseName(unit + slozka);
            t.SetTableName(QString::fromLatin1(tabulka));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                t.Edit();
                for (const char *p : pole)
                    t.FieldByName(QLatin1String(p))->SetAsFloat(12345.67);
                t.Post();
            }
        };
        prepis(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"PS", "Prijem", "Vydej"});
        prepis(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Obrat"});
        prepis(QStringLiteral("/LDATA/S"), "LDRUHY.DB", {"Obrat"});
        prepis(QStringLiteral("/CDATA/S"), "CPZ.DB", {"Uhrazeno", "UhrazVlastni"});
        TTable zz;
        zz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        zz.SetTableName(QStringLiteral("CPZZ.DB"));
        zz.Open();
        zz.First();
        while (!zz.Eof())
            zz.Delete();
        for (TTable *t :
             std::initializer_list<TTable *>{l->taDoklRady, l->taSloupce, l->taDruhy, c->taPZ, c->taPZZ})
            t->Refresh();
    }
    // A mix of saves: payments, a renamed and moved payment, a changed mode, a delete.
    void Ulozeni() {
        Uloz("P0001", "PRI", 1000, "FP0001", "A");
        Uloz("P0002", "VYD", 250.25, "", "A");
        Uloz("P0003", "PRI", 99.99, "FP0002", "A");
        Najdi("P", "0003");
        c->taPokladna->Edit();
        m_boxes.push(IDYES);
        P("Doklad")->SetAsString(QStringLiteral("Q0003"));
        P("DokladS")->SetAsString(QStringLiteral("FP0001"));
        c->taPokladna->Post();
        Najdi("P", "0002");
        c->taPokladna->Edit();
        P("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
        c->taPokladna->Post();
        Uloz("P0004", "VYD", 0.01, "FP0002", "A");
        Uloz("P0005", "PRI", 300, "FP0002", "A");
        Najdi("P", "0001");
        c->taPokladna->Delete();
    }
};

TEST_F(MaintenanceTest, EveryTotalEqualsWhatTheSavesKeptWhateverItHeldBefore) {
    Ulozeni();
    const QStringList ulozene = Soucty();
    Poskod();
    ASSERT_NE(Soucty(), ulozene);
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    EXPECT_EQ(Soucty(), ulozene);
    EXPECT_EQ(item.sekce.first(), QStringLiteral("Inicializace údržby účetnictví"));
    EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
    // A second run finds nothing to change.
    ProtokolUdrzby znovu;
    c->RunMaintenance(&znovu);
    EXPECT_EQ(Soucty(), ulozene);
    // The tables are back in their normal state: a save goes through the rules again.
    Uloz("P0006", "PRI", 1, "FP0002", "A");
    OverSouctyPokladny();
}

TEST_F(MaintenanceTest, AStopOrAFailingStepLeavesEveryTableAsItWas) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    for (const QString &zastavit : {dmL()->Texty().Pokladna, QStringLiteral("Inicializace seznamů")}) {
        ProtokolUdrzby item;
        item.zastavitV = zastavit;
        c->RunMaintenance(&item);
        ASSERT_EQ(item.kriticke.size(), 1) << item.kriticke.join(u'\n').toStdString();
        EXPECT_EQ(Soucty(), pred) << zastavit.toStdString();
        EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
        EXPECT_FALSE(item.sekce.contains(dmL()->Texty().Denik)) << "no later section";
        EXPECT_TRUE(item.kriticke.contains(QStringLiteral("Data účetnictví zůstala beze změny.")));
    }
}

TEST_F(MaintenanceTest, ATableHeldElsewhereStopsTheRunBeforeAnyChange) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    TTable drzena;
    drzena.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    drzena.SetTableName(QStringLiteral("CBANKAP.DB"));
    drzena.Open();
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    drzena.Close();
    EXPECT_EQ(Soucty(), pred);
    ASSERT_FALSE(item.kriticke.isEmpty());
    EXPECT_TRUE(item.kriticke.first().contains(QStringLiteral("CBANKAP")))
        << item.kriticke.first().toStdString();
    EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
}

TEST_F(MaintenanceTest, ASectionRefusedByTheItemRunsNothing) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    ProtokolUdrzby item;
    QStringList *a, *b, *k;
    item.BeginDataCheck(QStringLiteral("Jiná část"), a, b, k);
    c->RunMaintenance(&item);
    EXPECT_EQ(item.sekce, QStringList{QStringLiteral("Jiná část")});
    EXPECT_EQ(Soucty(), pred);
}

} // namespace
