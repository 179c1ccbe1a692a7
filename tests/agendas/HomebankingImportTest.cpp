// The import of a homebanking statement file into series B of a double-entry unit whose own
// account 19-2000145399 reads ABO files: statements and items created with their totals, the
// series' next number raised, and a file imported twice leaving every table as the first import
// left it.

#include "AgendasFixture.h"
#include "HomebankingSoubory.h"

#include "accounting/DmC.h"
#include "agendas/Homebanking.h"
#include "agendas/HomebankingImport.h"
#include "lib/FTable.h"
#include "system/DmLsys.h"
#include "system/Users.h"

#include <QtCore/QTemporaryDir>

namespace {

using namespace hbtest;

class HomebankingImportTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
              {{"19-2000145399", "B", "T", "ABO"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "Účet v korunách", "0011", "CZK", "221100"}});
        l->taFirmaUct->Refresh();
        l->taDoklRady->Refresh();
        c->taBanka->Refresh();
        c->taBankaP->Refresh();
        int stary = 0, novy = 0;
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())->CheckKeyGen(c->taBankaP, stary, novy);
    }

    QString Soubor(const char *jmeno, const QStringList &radky) {
        const QString cesta = dir.filePath(QString::fromLatin1(jmeno));
        QFile f(cesta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KodovaniHomebankingu().encode(radky.join(QStringLiteral("\r\n")) + "\r\n"));
        return cesta;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HomebankingImportTest, AFileBecomesStatementsWithTheirTotals) {
    const QString soubor = Soubor("vypis.gpc", {HlavickaABO(kUcet, "012", "150324"),
                                                PolozkaABO("2", "000000012345", "0000012345"),
                                                PolozkaABO("7", "000000001000", "0000000000")});
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    EXPECT_EQ(
        r.Zprava,
        QStringLiteral(
            "Při importu se vyskytla nezadaná částka nebo směr platby. Zkontrolujte vytvořené výpisy."));
    const QString cdata = QStringLiteral("/CDATA/S");
    EXPECT_EQ(Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "PocetPolozek")
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(
        Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "CelkemKredit")
            .toDouble(),
        123.45);
    EXPECT_EQ(
        Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "Poznamka").toString(),
        QStringLiteral("vypis.gpc"));
    EXPECT_EQ(
        Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("12345"), "ZpusobUctovani")
            .toString(),
        QStringLiteral("P"));
    // Next number 0011 and statement 012 give B0012; the next number is raised past it.
    EXPECT_EQ(Hodnota(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"),
                      "PristiCislo")
                  .toString(),
              QStringLiteral("0013"));

    // The same file again: refused at its first statement, nothing of it written.
    const QByteArray banka = AgendasTest::Soubor(cdata, "CBANKA.DB"),
                     polozky = AgendasTest::Soubor(cdata, "CBANKAP.DB"),
                     rady = AgendasTest::Soubor(QStringLiteral("/LDATA/S"), "LDOKLADY.DB"),
                     denik = AgendasTest::Soubor(cdata, "CDENIK.DB");
    const TImportSouboruHB znovu =
        ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    EXPECT_FALSE(znovu.Ok);
    EXPECT_EQ(znovu.Zprava,
              QStringLiteral("Chyba při zpracování importovaného výpisu. Doklad B0012 již existuje, "
                             "zkontrolujte nebo jej nejprve smažte"));
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKA.DB"), banka);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKAP.DB"), polozky);
    EXPECT_EQ(AgendasTest::Soubor(QStringLiteral("/LDATA/S"), "LDOKLADY.DB"), rady);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CDENIK.DB"), denik);
}

TEST_F(HomebankingImportTest, AnotherAccountOrAnEmptyFileFails) {
    const TUcetRadyHB ucet = UcetRadyHB(QStringLiteral("B"));
    const TImportSouboruHB cizi = ImportujVypisHB(
        Soubor("cizi.gpc", {HlavickaABO(QStringLiteral("0000000000123457"), "001", "150324")}),
        QStringLiteral("B"), ucet);
    EXPECT_FALSE(cizi.Ok);
    EXPECT_EQ(cizi.Zprava,
              QStringLiteral("Bankovní účet 19-2000145399, přiřazený vybrané dokladové řadě, neodpovídá "
                             "číslu účtu 0000000000123457 v importovaném výpisu."));
    const TImportSouboruHB prazdny = ImportujVypisHB(Soubor("prazdny.gpc", {}), QStringLiteral("B"), ucet);
    EXPECT_FALSE(prazdny.Ok);
}
