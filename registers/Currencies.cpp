// The currency register (LMENY.DB) of module L: its rules and record checks, and the
// conversion of an amount into the unit's home currency.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TNumericFields.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <cmath>

namespace {

// Caption of both warnings and the text handed to ShowNesrovnalostiOkna.
const QString kMeny = QStringLiteral("Měny");

// A conversion that cannot be computed (a zero coefficient, an overflow, the register in edit).
struct ChybaPrepoctu {};

// Tests the divisor before dividing, because a floating-point division by zero throws nothing and
// would carry an infinity or NaN into the result. The exception leads to the common failure exit
// of PrepocetMeny.
long double Podil(long double a, long double b) {
    if (b == 0)
        throw ChybaPrepoctu{};
    return a / b;
}

} // namespace

// ---- rules of LMENY --------------------------------------------------------------------------

void TdmL::InstallMenyRules() {
    taMeny->BeforeOpen = [this](TDataSet *) { PrepareMenyFields(); };
    SetRightsEntity(taMeny, EntitaMeny);
    taMeny->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
    taMeny->OnNewRecord = [](TDataSet *dataSet) {
        // Starts a new record outside the EMU, the state in which ProvedKontrolyMeny accepts a
        // record without a coefficient.
        dataSet->FieldByName(QStringLiteral("EMU"))->SetAsBoolean(false);
    };
    taMeny->BeforeEdit = [this](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        // The code is kept before the user can change it; the OnChange handler in
        // PrepareMenyFields compares with it and puts it back.
        m_oldMena = dataSet->FieldByName(QStringLiteral("Mena"))->AsString();
    };
    taMeny->BeforePost = [this](TDataSet *) { MenyBeforePost(); };
    taMeny->BeforeDelete = [](TDataSet *) {
        SystemApp().BoUser().CheckDelete(EntitaMeny);
        // The question is whether to keep the record, so Yes is the answer that stops the delete.
        if (MsgWarning(
                kMeny,
                QStringLiteral("Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů. "
                               "Doporučujeme nemazat záznamy, jejichž klíč byl jinde použit. Chcete záznam "
                               "ponechat?"),
                mb::YESNO) == IDYES)
            throw EAbort();
    };
    // The rate for one unit of the currency: a Kurz of 25 for a Mnozstvi of 100 gives 0.25. A zero
    // quantity leaves the rate as entered instead of dividing by it.
    taMeny->OnCalcFields = [](TDataSet *dataSet) {
        const double kurz = dataSet->FieldByName(QStringLiteral("Kurz"))->AsFloat();
        const double mnozstvi = dataSet->FieldByName(QStringLiteral("Mnozstvi"))->AsFloat();
        dataSet->FieldByName(QStringLiteral("CaKurz1"))->SetAsFloat(mnozstvi != 0 ? kurz / mnozstvi : kurz);
    };
}

void TdmL::PrepareMenyFields() {
    // Runs before every open, so the calculated field and the handler below are added only when
    // the persistent fields have just been made.
    if (!CreatePersistentFields(taMeny))
        return;
    if (auto *kurz1 =
            qobject_cast<TNumericField *>(AddCalcField(taMeny, ftFloat, QStringLiteral("CaKurz1"), 0)))
        kurz1->SetDisplayFormat(QStringLiteral("0.0000"));
    // Guards the key of a saved record only; in a new one the code may be typed and changed
    // freely. Putting the old code back cannot ask a second time, since the value then equals
    // m_oldMena.
    taMeny->FieldByName(QStringLiteral("Mena"))->OnChange = [this](TField *field) {
        if (taMeny->State() != dsEdit || field->AsString() == m_oldMena)
            return;
        if (MsgWarning(
                kMeny,
                QStringLiteral("Změna klíčového údaje může způsobit problémy při výpočtech součtovaných "
                               "údajů. Doporučujeme jej neměnit. Chcete ponechat klíčový údaj beze změny?"),
                mb::YESNO) == IDYES)
            field->SetAsString(m_oldMena);
    };
}

void TdmL::MenyBeforePost() {
    ProvedKontrolyMeny(nullptr);
    // The window depends on NoVazbyUpdateRunning(), but errors in the shared list stop the save
    // whether it was shown or not.
    if (NoVazbyUpdateRunning())
        ShowNesrovnalostiOkna(kOknoLMeny, kMeny);
    if (!SystemApp().DataModules().Errors.empty())
        throw EAbort();
}

// Also run by KontrolaImportovaneho for imported rows. With a field it only starts the shared
// lists afresh, because the rules below weigh several fields of the whole record against each
// other.
void TdmL::ProvedKontrolyMeny(TField *field) {
    TDataModules &modules = ZacniKontroly();
    if (field)
        return;
    TField *mena = taMeny->FieldByName(QStringLiteral("Mena"));
    TField *koef = taMeny->FieldByName(QStringLiteral("PrepKoef"));
    const bool emu = taMeny->FieldByName(QStringLiteral("EMU"))->AsBoolean();
    // Together with the next test this keeps one rule: a coefficient is non-zero exactly when EMU
    // is set. EMU with 0 gives LM01, no EMU with 40 gives LM02. The codes have four characters
    // because the import cuts code and blank off as five.
    if (emu && koef->AsFloat() == 0)
        modules.Errors.push_back(
            CheckLine("LM01",
                      QStringLiteral("U měny %1 státu EMU (evropské měnové unie) chybí přepočítací "
                                     "koeficient. Doplňte přepočítací koeficient u měny státu EMU.")
                          .arg(mena->AsString()),
                      koef));
    if (!emu && koef->AsFloat() != 0)
        modules.Errors.push_back(
            CheckLine("LM02",
                      QStringLiteral("Zadaný koeficient u měny %1 státu který není v EMU (evropské "
                                     "měnové unii). U měny státu EMU nezadávejte přepočítací "
                                     "koeficient.")
                          .arg(mena->AsString()),
                      koef));
    int count = 0;
    KontrolaVyplneni(mena, modules.Errors, count);
}

void TdmL::VychoziHodnotaMeny(TField *field, QVariant &value) {
    // A quantity of 1 makes the entered rate hold for one unit; other fields keep the value they
    // have.
    value = field->FieldName() == u"Mnozstvi" ? QVariant(1.0) : field->AsVariant();
}

// ---- conversion ------------------------------------------------------------------------------

bool TdmL::PrepocetMeny(const QString &mena, int mnozstvi, QString &zprava, double &vysledek, double castka,
                        double kurz) {
    zprava.clear();
    // Without a currency the amount is already in home money and goes back as it came, unrounded.
    // On true the result is valid and the message empty; on false the result is 0 and the message
    // says why.
    vysledek = castka;
    if (mena.isEmpty())
        return true;
    // Set before the attempts below, so that their early returns of false leave 0 and not the
    // unconverted amount.
    vysledek = 0;
    if (!FirmaValue("PouzitCiziMeny").toBool()) {
        vysledek = castka;
        return true;
    }
    // The same reading of a missing quantity as in CaKurz1: the rate is for one unit.
    if (mnozstvi == 0)
        mnozstvi = 1;
    try {
        long double r = 0;
        if (FirmaValue("PrepMenyPomerem").toBool()) {
            // 1000 units at 17.20 per 100 give 1000 * 17.20 / 100 = 172. The cast comes before the
            // multiplication so that the product is already formed in long double.
            r = Podil((long double)castka * kurz, mnozstvi);
        } else {
            // The register's own record is never moved: the search runs beside it, and a
            // register in the middle of an edit holds no trustworthy rates.
            if (taMeny->State() == dsEdit || taMeny->State() == dsInsert)
                throw ChybaPrepoctu{};
            if (!taMeny->Active())
                taMeny->Open();
            // Asked before the lookup, so that an unknown currency gets its own message and is not
            // taken for one without a coefficient.
            if (!RecExists(taMeny, QStringLiteral("Mena"), mena)) {
                zprava = QStringLiteral(
                             "Nelze provést přepočet měny %1 (zadaná měna chybí v seznamu měn, neuložený "
                             "záznam v seznamu měn apod.). Opravte označení měny nebo zkontrolujte, "
                             "případně doplňte seznam měn.")
                             .arg(mena);
                return false;
            }
            const QVariantList meny = LookupEx(taMeny, QStringLiteral("Mena"), mena,
                                               QStringLiteral("EMU;PrepKoef"), QVariant(), true, true)
                                          .toList();
            // The values come in the order of the field list, EMU first. A missing one reads as
            // false or 0.
            const long double koef = meny.value(1).toDouble();
            const QString typMeny = FirmaValue("TypMeny").toString().left(1);
            if (!meny.value(0).toBool()) {
                r = Podil((long double)castka * kurz, mnozstvi);
            } else if (typMeny == u"K") {
                // Through the common currency: the coefficient divides, then its rate multiplies.
                // 200 at a coefficient of 40 and a rate of 30 give 200 / 40 * 30 = 150; the
                // quantity plays no part.
                r = Podil(castka, koef) * kurz;
            } else if (typMeny == u"D") {
                const QString vlastni = FirmaValue("Mena").toString();
                if (!RecExists(taMeny, QStringLiteral("Mena"), vlastni)) {
                    zprava = QStringLiteral(
                                 "Nelze provést přepočet měny %1, v seznamu měn chybí vlastní měna (%2). "
                                 "Doplňte do seznamu měn vlastní (tuzemskou) měnu.")
                                 .arg(mena, vlastni);
                    return false;
                }
                const long double koefVlastni = LookupEx(taMeny, QStringLiteral("Mena"), vlastni,
                                                         QStringLiteral("PrepKoef"), 0.0, true, true)
                                                    .toDouble();
                // Two coefficients and no rate: 200 at 40, with 8 for the own currency, give 200 /
                // 40 * 8 = 40.
                r = Podil(castka, koef) * koefVlastni;
            } else {
                r = Podil((long double)castka * kurz, mnozstvi);
            }
        }
        // Tested after narrowing to double, because a value still finite in long double can
        // overflow in the type that is returned.
        if (!std::isfinite(double(r)))
            throw ChybaPrepoctu{};
        vysledek = double(RoundEx(-2, r));
        return true;
    } catch (const ChybaPrepoctu &) {
    } catch (const std::exception &e) {
        // ChybaPrepoctu is an expected outcome and is not logged; other exceptions are. Both then
        // fall through to the same message.
        qCWarning(lcSystem).noquote() << "conversion of currency" << mena << ":" << MessageOf(e);
    }
    vysledek = 0;
    zprava =
        QStringLiteral("Nelze provést přepočet měny %1, došlo k chybě při přepočtu, zkontrolujte seznam měn.")
            .arg(mena);
    return false;
}

QString TdmL::NazevKurzuMeny(const QString &mena) {
    bool emu = false;
    // A plain ratio uses the currency's own rate, so the register is not asked. Otherwise an EMU
    // currency is converted with the euro rate and the label has to say so. A failed lookup is
    // logged and leaves the plain label.
    if (!FirmaValue("PrepMenyPomerem").toBool()) {
        try {
            if (!taMeny->Active())
                taMeny->Open();
            emu = LookupEx(taMeny, QStringLiteral("Mena"), mena, QStringLiteral("EMU"), false, true, true)
                      .toBool();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "EMU flag of currency" << mena << ":" << MessageOf(e);
        }
    }
    return emu ? QStringLiteral("Kurz Eura") : QStringLiteral("Kurz");
}
