// The VAT of a partial payment: in single-entry books the payments of a receivable or payable
// carry its VAT, the first payments first.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "platform/db/TField.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "system/FolderLayout.h"

namespace {

double Zaokrouhli(double x) {
    return double(RoundEx(-2, x));
}

// What the payment takes of the paid document, read before any field of the payment changes.
struct TDPHDokladu {
    bool dobropis = false;
    QVariant datumDPH;
    QString typDPH;
    double zaklDPHz = 0, dphz = 0, zaklDPHs = 0, dphs = 0, bezDane = 0, uhrazeno = 0, uhrazVlastni = 0;
};

} // namespace

// Works out the VAT fields of a payment from the receivable or payable it names. The amount comes
// from platba, whose dataset must be in insert for the partial branch, and the results go only
// into the fields of pole. On every early return before prevezmiDatumATyp those fields stay as
// they were.
void TdmC::DPHCastecnePlatby(const QString &doklSRada, const QString &doklSCislo, TField *platba,
                             const TPoleDPHPlatby &pole, const QString &caption) {
    if (!TdmL::JeFirmaOtevrena() || !IsJednoducheUcetnictvi(TdmL::TypOrganizace()))
        return;
    NaPZ(doklSRada, doklSCislo, [&] {
        // A document with no VAT date has nothing to pass on, so the payment is left alone.
        if (DnyPole(Pole(taPZ, "DatumDPH")) == 0)
            return;
        TDPHDokladu pz;
        pz.dobropis = Pole(taPZ, "TypDokladu")->AsString() == u"D";
        pz.datumDPH = Pole(taPZ, "DatumDPH")->Value();
        pz.typDPH = Pole(taPZ, "TypDPH")->AsString();
        pz.zaklDPHz = Pole(taPZ, "ZaklDPHz")->AsFloat();
        pz.dphz = Pole(taPZ, "DPHz")->AsFloat();
        pz.zaklDPHs = Pole(taPZ, "ZaklDPHs")->AsFloat();
        pz.dphs = Pole(taPZ, "DPHs")->AsFloat();
        pz.bezDane = Pole(taPZ, "BezDane")->AsFloat();
        pz.uhrazeno = Pole(taPZ, "Uhrazeno")->AsFloat();
        pz.uhrazVlastni = Pole(taPZ, "UhrazVlastni")->AsFloat();

        // The sign is turned for a credit note so that the comparisons below work on positive
        // amounts: VAT of -210 and -120 gives 330.
        const double dphCelkem = Zaokrouhli(pz.dobropis ? -pz.dphz - pz.dphs : pz.dphz + pz.dphs);
        const double zaplaceno = pz.dobropis ? -pz.uhrazVlastni : pz.uhrazVlastni;
        const double castka = platba->AsFloat();
        const auto prevezmiDatumATyp = [&] {
            pole.DatumDPH->SetAsVariant(pz.datumDPH);
            pole.TypDPH->SetAsString(pz.typDPH);
            pole.ZpracovatDPH->SetAsBoolean(false);
        };
        if (pz.uhrazeno == 0 && castka >= dphCelkem) {
            // The first payment covers the VAT: it carries the document's VAT whole.
            prevezmiDatumATyp();
            pole.ZaklDPHz->SetAsFloat(pz.zaklDPHz);
            pole.DPHz->SetAsFloat(pz.dphz);
            pole.ZaklDPHs->SetAsFloat(pz.zaklDPHs);
            pole.DPHs->SetAsFloat(pz.dphs);
            pole.BezDane->SetAsFloat(pz.bezDane);
            return;
        }
        // The order of the tests keeps the box from appearing needlessly: it comes only for a new
        // payment while the amount already paid is below the VAT. With VAT of 330, 100 paid before
        // asks and 400 does not.
        if (platba->DataSet()->State() != dsInsert || dphCelkem <= zaplaceno ||
            MsgQuestion(
                caption,
                QStringLiteral("Pohledávka nebo závazek byl již zcela nebo částečně uhrazen nebo jde o "
                               "částečnou platbu, u které je potřeba úhradou přednostně pokrýt DPH. "
                               "Nastavit DPH pro částečnou platbu?"),
                mb::YESNO) != IDYES)
            return;
        double uhrazenaZ = 0, uhrazenaS = 0;
        UhrazenaDPH(uhrazenaZ, uhrazenaS, SlozOznaceni(doklSRada, doklSCislo));
        // What is left is kept per rate and with the document's own sign, so it is negative for a
        // credit note.
        const double zbyvaZ = Zaokrouhli(pz.dphz - uhrazenaZ);
        const double zbyvaS = Zaokrouhli(pz.dphs - uhrazenaS);
        prevezmiDatumATyp();
        // A partial payment carries VAT alone, so the bases and the untaxed amount are cleared,
        // unlike in the full case above.
        pole.ZaklDPHz->SetAsFloat(0);
        pole.ZaklDPHs->SetAsFloat(0);
        pole.BezDane->SetAsFloat(0);
        // The standard rate first, then the reduced one; a credit note's VAT is negative.
        const double k = pz.dobropis ? -castka : castka;
        const double zbyvaCelkem = zbyvaZ + zbyvaS;
        // With 210 and 120 left, a payment of 100 goes wholly to the standard rate, 250 gives 210
        // and 40, and 400 gives 210 and 120. For a credit note with -210 and -120 left, 250 gives
        // -210 and -40.
        const bool castecna = pz.dobropis ? castka < -zbyvaCelkem : castka < zbyvaCelkem;
        const bool jenZakladni = pz.dobropis ? castka < -zbyvaZ : castka < zbyvaZ;
        if (castecna && jenZakladni) {
            pole.DPHz->SetAsFloat(Zaokrouhli(k));
        } else if (castecna) {
            pole.DPHz->SetAsFloat(zbyvaZ);
            pole.DPHs->SetAsFloat(Zaokrouhli(k - zbyvaZ));
        } else {
            // The payment reaches at least the remaining VAT, so it takes just that remainder and
            // the excess enters no VAT field.
            pole.DPHz->SetAsFloat(zbyvaZ);
            pole.DPHs->SetAsFloat(zbyvaS);
        }
    });
}
