// The consumption book's record rules: consumption types and meter readings, the reading check,
// the defaults of a new reading, the change of a reading's type and the sums and last meter
// states a reading keeps in its type, written with the reading in one save frame.

#include "office/DmK.h"

#include "accounting/AgendaWindows.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/GenUtils.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <utility>

using namespace kancelar;

namespace {

const QString kSpotreby = QStringLiteral("Spotřeby");
const QString kTypySpotreb = QStringLiteral("Typy spotřeb");

// Amounts with two decimals, quantities and meter states with four: the sums keep as many.
void NastavFormaty(TDataSet *d, std::initializer_list<const char *> castky,
                   std::initializer_list<const char *> mnozstvi) {
    // A name whose field is not numeric is passed over by the cast, so no display format is set
    // there.
    for (const char *name : castky)
        if (auto *f = qobject_cast<TNumericField *>(Pole(d, name)))
            f->SetDisplayFormat(QStringLiteral("0.00"));
    for (const char *name : mnozstvi)
        if (auto *f = qobject_cast<TNumericField *>(Pole(d, name)))
            f->SetDisplayFormat(QStringLiteral("0.0000"));
}

// The type's field; def when the type is missing.
QVariant UdajTypu(TTable *typy, const QString &typ, const char *field, const QVariant &def) {
    return Udaj(typy, "Spotreba", typ, field, def);
}

} // namespace

// ---- consumption types -----------------------------------------------------------------------

void TdmK::InstallTypySPRules() {
    // The order matters: the calculated fields are added first, because the formats find them by
    // name, and PrepareFields comes last. When CreatePersistentFields answers false, all of it is
    // skipped.
    taTypySP->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taTypySP))
            return;
        AddCalcField(taTypySP, ftFloat, QStringLiteral("caCelkemVse"), 0);
        AddCalcField(taTypySP, ftFloat, QStringLiteral("caCelkemOdebranoVse"), 0);
        AddCalcField(taTypySP, ftFloat, QStringLiteral("caCelkemRozdil"), 0);
        NastavFormaty(
            taTypySP, {"CelkemZalohy", "Celkem", "CelkemSnizena", "caCelkemVse", "caCelkemRozdil"},
            {"CelkemOdebrano", "CelkemOdebranoSniz", "PoslStav", "PoslStavSniz", "caCelkemOdebranoVse"});
        PrepareFields(taTypySP);
    };
    SetRightsEntity(taTypySP, EntitaTypySpotreb);
    taTypySP->BeforeInsert = [this](TDataSet *d) { CheckRights(d, true); };
    taTypySP->BeforeEdit = [this](TDataSet *d) { CheckRights(d, false); };
    // Empty numbers are stored as zeros, so the sums kept in the row start from a number.
    taTypySP->BeforePost = [](TDataSet *d) { ZeroNullNumbers(d); };
    taTypySP->BeforeDelete = [this](TDataSet *d) {
        SystemApp().BoUser().CheckDelete(EntitaTypySpotreb);
        ZakazSmazani(taSpotreby, "Spotreba", Txt(d, "Spotreba"), kSpotreby, kTypySpotreb);
    };
    taTypySP->OnCalcFields = [](TDataSet *d) { TypySPCalcFields(d); };
}

// Adds the normal and the reduced rate together. The difference is above zero when the consumption
// cost more than the advances: Celkem 800, CelkemSnizena 300 and CelkemZalohy 1000 give 1100 and a
// difference of 100. A reading's caRozdil counts the other way round and includes the flat fee,
// which these sums leave out.
void TdmK::TypySPCalcFields(TDataSet *d) {
    const double vse = Num(d, "Celkem") + Num(d, "CelkemSnizena");
    Pole(d, "caCelkemVse")->SetAsFloat(vse);
    Pole(d, "caCelkemOdebranoVse")->SetAsFloat(Num(d, "CelkemOdebrano") + Num(d, "CelkemOdebranoSniz"));
    Pole(d, "caCelkemRozdil")->SetAsFloat(vse - Num(d, "CelkemZalohy"));
}

// ---- readings --------------------------------------------------------------------------------

void TdmK::InstallSpotrebyRules() {
    taSpotreby->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taSpotreby))
            return;
        AddCalcField(taSpotreby, ftString, QStringLiteral("caJednotka"), 5)
            ->SetDisplayLabel(QStringLiteral("Jednotka"));
        for (const auto &[name, label] :
             {std::pair{"caSpotrebovano", "Odebráno"}, std::pair{"caSpotrebovanoSnizena", "Odebráno sníž."},
              std::pair{"caCelkemSpotrebovano", "Odebráno celkem"}, std::pair{"caCastka", "Částka"},
              std::pair{"caCastkaSnizena", "Částka sníž."}, std::pair{"caCelkovaCastka", "Celkem"},
              std::pair{"caRozdil", "Rozdíl"}})
            AddCalcField(taSpotreby, ftFloat, QLatin1String(name), 0)
                ->SetDisplayLabel(QString::fromUtf8(label));
        NastavFormaty(taSpotreby,
                      {"Pausal", "Zaloha", "caCastka", "caCastkaSnizena", "caCelkovaCastka", "caRozdil"},
                      {"PocStav", "PocStavSnizena", "KonStav", "KonStavSnizena", "caSpotrebovano",
                       "caSpotrebovanoSnizena", "caCelkemSpotrebovano"});
        PrepareFields(taSpotreby);
        // The handlers are attached to the field objects, so this has to follow their creation
        // above.
        Pole(taSpotreby, "Spotreba")->OnChange = [this](TField *f) { SpotrebyTypChange(f); };
        // Only these three fields are checked as they are typed. A changed opening state is
        // compared with the closing one by the whole check in BeforePost.
        for (const char *name : {"Spotreba", "KonStav", "KonStavSnizena"})
            Pole(taSpotreby, name)->OnValidate = [this](TField *f) { OverPole(f, kSpotreby, true); };
    };
    // Without the registers' data module isIn keeps the value the caller gave it.
    taSpotreby->OnIsInDTInterval = [](TFTable *t, bool &isIn) {
        if (TdmL *l = dmL())
            isIn = l->VZpracovavanemObdobi(Pole(t, "Datum"));
    };
    SetRightsEntity(taSpotreby, EntitaSpotreby);
    taSpotreby->BeforeInsert = [this](TDataSet *d) {
        CheckRights(d, true);
        // Saving a reading also writes to its type's row, so a reading is not begun while the
        // types' table is being edited. EAbort stops the insert without a further message.
        if (RefuseIfTableInEdit(taTypySP))
            throw EAbort();
    };
    taSpotreby->OnNewRecord = [this](TDataSet *d) {
        TField *klic = Pole(d, "Klic");
        // A key already filled in is kept; only an empty one is drawn from the generator.
        if (klic->IsNull())
            if (auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()))
                klic->SetAsInteger(lsys->KeyGenNext(taSpotreby->TableName()));
        // A new reading has no earlier values. Clearing them keeps those of the reading edited or
        // deleted before from being taken for its own.
        m_spotrebaStare = QVariant();
        Pole(d, "Datum")->SetAsDateTime(TDateTime::now());
    };
    taSpotreby->BeforeEdit = [this](TDataSet *d) {
        CheckRights(d, false);
        if (RefuseIfTableInEdit(taTypySP))
            throw EAbort();
        // Both are taken before the user changes anything. The whole row tells UpdateTypSpotreby
        // what the reading had put into its type's sums, and the code of the type is what
        // SpotrebyTypChange compares with and puts back.
        m_spotrebaStare = RecordToVariant(d);
        m_spotrebaTyp = Txt(d, "Spotreba");
    };
    // The checks and their questions come before any transaction; the type's update goes with
    // the row in its write.
    taSpotreby->BeforePost = [this](TDataSet *d) {
        // The flag is lowered first and raised only as the last step, so an exception from the
        // checks or from their questions leaves it false and ZapisSpotrebu does not pass on a true
        // value from an earlier save.
        m_spotrebaSVazbami = false;
        KontrolaSpotreby(m_chyby, m_varovani, m_dalsi, nullptr);
        Nesrovnalosti(kSpotreby, m_chyby, m_varovani);
        ZeroNullNumbers(d);
        m_spotrebaSVazbami = true;
    };
    taSpotreby->AfterPost = [this](TDataSet *) {
        // The type's row was changed through a cursor of its own (see UpdateTypSpotreby), so the
        // table on show has to be read again.
        RefreshBrowsing(taTypySP);
        // Fills the kept lists again for the row as it now stands; they still hold the result from
        // before the save.
        KontrolaSpotreby(m_chyby, m_varovani, m_dalsi, nullptr);
    };
    taSpotreby->AfterCancel = [this](TDataSet *d) {
        m_spotrebaSVazbami = false;
        // With no row left after the cancel there is nothing to check, and the lists stay as they
        // were.
        if (!d->IsEmpty())
            KontrolaSpotreby(m_chyby, m_varovani, m_dalsi, nullptr);
    };
    taSpotreby->BeforeDelete = [this](TDataSet *d) {
        m_spotrebaSVazbami = false;
        SystemApp().BoUser().CheckDelete(EntitaSpotreby);
        // The code is kept because the row is gone by the time PoSmazaniSpotreby needs it.
        m_spotrebaMazana = Txt(d, "Spotreba");
        // In browse state the row holds its stored values, which are the ones to take out of the
        // sums. In any other state the buffer may hold typed values, so the copy made earlier is
        // left in place.
        if (d->State() == dsBrowse)
            m_spotrebaStare = RecordToVariant(d);
        m_spotrebaSVazbami = true;
    };
    taSpotreby->AfterDelete = [this](TDataSet *) {
        RefreshBrowsing(taTypySP);
        PoSmazaniSpotreby();
    };
    taSpotreby->OnCalcFields = [this](TDataSet *d) { SpotrebyCalcFields(d); };
}

double TdmK::Spotrebovano(double pocStav, double konStav) {
    return double(RoundEx(-4, (long double)konStav - pocStav));
}

// Rounds to two decimals: a rate of 3.456 times 62.25 gives 215.136, kept as 215.14. Each rate's
// amount is rounded before the two are added, so a total always equals the amounts shown.
double TdmK::CastkaSpotreby(double sazba, double mnozstvi) {
    return double(RoundEx(-2, (long double)sazba * mnozstvi));
}

// UpdateTypSpotreby carries four of these values into the type's sums, so a change here changes
// them too. Example: states 100 to 150 at rate 4 give 200, reduced states 50 to 80 at 2.5 give 75,
// and a flat fee of 30 makes caCelkovaCastka 305. With an advance of 400 caRozdil is 95; it is
// negative when the advance did not cover the total.
void TdmK::SpotrebyCalcFields(TDataSet *d) {
    Pole(d, "caJednotka")
        ->SetAsString(UdajTypu(taTypySP, Txt(d, "Spotreba"), "Jednotka", QString()).toString());
    const double spotrebovano = Spotrebovano(Num(d, "PocStav"), Num(d, "KonStav"));
    const double snizena = Spotrebovano(Num(d, "PocStavSnizena"), Num(d, "KonStavSnizena"));
    Pole(d, "caSpotrebovano")->SetAsFloat(spotrebovano);
    Pole(d, "caSpotrebovanoSnizena")->SetAsFloat(snizena);
    Pole(d, "caCelkemSpotrebovano")->SetAsFloat(spotrebovano + snizena);
    const double castka = CastkaSpotreby(Num(d, "Sazba"), spotrebovano);
    const double castkaSnizena = CastkaSpotreby(Num(d, "SazbaSnizena"), snizena);
    Pole(d, "caCastka")->SetAsFloat(castka);
    Pole(d, "caCastkaSnizena")->SetAsFloat(castkaSnizena);
    const double celkem = castka + castkaSnizena + Num(d, "Pausal");
    Pole(d, "caCelkovaCastka")->SetAsFloat(celkem);
    Pole(d, "caRozdil")->SetAsFloat(Num(d, "Zaloha") - celkem);
}

void TdmK::OverPole(TField *field, const QString &subject, bool spotreby) {
    const TDataSet *d = field->DataSet();
    // Values set while the row is not being edited pass unchecked, and so does an emptied field; a
    // missing type is left to the whole check in BeforePost.
    if (field->IsNull() || (d->State() != dsEdit && d->State() != dsInsert))
        return;
    // Lists of its own, so that checking one field does not overwrite the results kept for the
    // whole record.
    TCheckList chyby, varovani, dalsi;
    if (spotreby) {
        // Readings are checked field by field only while their window is open; values set without
        // it meet the checks in BeforePost.
        if (!OknaAgendProvider().Otevreno(QLatin1String(kOknoKSpotreby)))
            return;
        KontrolaSpotreby(chyby, varovani, dalsi, field);
    } else {
        KontrolaJizdy(chyby, varovani, dalsi, field);
    }
    if (chyby.empty())
        return;
    ShowNesrovnalostiList(subject, chyby);
    // Raised from OnValidate, it keeps the refused value from being accepted. The reason has
    // already been shown, so the exception carries no message of its own.
    throw EAbort();
}

void TdmK::SpotrebyTypChange(TField *field) {
    const QString typ = field->AsString();
    // Only a new reading takes its rates and states from the type. With an unknown type there is
    // nothing to copy.
    if (taSpotreby->State() == dsInsert) {
        if (!Existuje(taTypySP, "Spotreba", typ))
            return;
        SpotrebaZTypu(typ);
    } else if (taSpotreby->State() == dsEdit && typ != m_spotrebaTyp) {
        // An answer other than yes puts the former type back. After a yes the reading keeps its
        // own rates and meter states, and the sums move from the old type to the new one when it
        // is saved.
        if (MsgWarning(kSpotreby, QStringLiteral("Chcete změnit typ spotřeby ?"), mb::YESNO) != IDYES) {
            // Putting the old code back is itself a change of the field. With the handlers
            // attached it would run this method and the validation again, so both are taken off
            // and returned on the failing path too.
            const TFieldNotifyEvent change = field->OnChange;
            const TFieldNotifyEvent validate = field->OnValidate;
            field->OnChange = nullptr;
            field->OnValidate = nullptr;
            try {
                field->SetAsString(m_spotrebaTyp);
            } catch (...) {
                field->OnChange = change;
                field->OnValidate = validate;
                throw;
            }
            field->OnChange = change;
            field->OnValidate = validate;
        }
    } else {
        return;
    }
    OknaAgendProvider().Zaostri(QLatin1String(kOknoKSpotreby), field, true);
}

void TdmK::SpotrebaZTypu(const QString &typ) {
    for (const char *name : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha", "Stredisko"})
        Pole(taSpotreby, name)->SetAsVariant(UdajTypu(taTypySP, typ, name, QVariant()));
    // The meter goes on from where the type's last reading ended: a PoslStav of 1312.75 becomes
    // the new reading's opening state.
    Pole(taSpotreby, "PocStav")->SetAsVariant(UdajTypu(taTypySP, typ, "PoslStav", QVariant()));
    Pole(taSpotreby, "PocStavSnizena")->SetAsVariant(UdajTypu(taTypySP, typ, "PoslStavSniz", QVariant()));
}

// Returns the value and writes nothing, unlike SpotrebaZTypu. A missing type gives zero for
// numbers and an empty text for Stredisko.
QVariant TdmK::SpotrebaDefault(TField *field) {
    const QString name = field->FieldName();
    const QString typ = Txt(taSpotreby, "Spotreba");
    if (name == u"Datum")
        return double(TDateTime::now());
    if (name == u"Sazba" || name == u"SazbaSnizena" || name == u"Pausal" || name == u"Zaloha")
        return UdajTypu(taTypySP, typ, name.toLatin1().constData(), 0.0);
    if (name == u"Stredisko")
        return UdajTypu(taTypySP, typ, "Stredisko", QString());
    if (name == u"PocStav")
        return UdajTypu(taTypySP, typ, "PoslStav", 0.0);
    if (name == u"PocStavSnizena")
        return UdajTypu(taTypySP, typ, "PoslStavSniz", 0.0);
    // The closing state offered is the reading's own opening state, which means no consumption
    // until a higher one is entered.
    if (name == u"KonStavSnizena")
        return Pole(taSpotreby, "PocStavSnizena")->AsVariant();
    if (name == u"KonStav")
        return Pole(taSpotreby, "PocStav")->AsVariant();
    // A field without a rule gets back what it already holds.
    return field->AsVariant();
}

bool TdmK::KontrolaSpotreby(TCheckList &errors, TCheckList &warnings, TCheckList &extra, TField *field) {
    errors.clear();
    warnings.clear();
    extra.clear();
    const WaitCursor wait;
    // With no field given every step runs; with one, only the steps that belong to it, so that
    // typing a value does not bring up errors of fields not reached yet.
    const auto krok = [field](const char *name) {
        return !field || field->FieldName() == QLatin1String(name);
    };
    const QString typ = Txt(taSpotreby, "Spotreba");
    if (krok("Spotreba") && !Existuje(taTypySP, "Spotreba", typ))
        errors.push_back(CheckLine(
            "KS01",
            QStringLiteral("V seznamu spotřeb neexistuje typ spotřeby %1. Vyberte spotřebu ze seznamu.")
                .arg(typ),
            Pole(taSpotreby, "Spotreba")));
    // A reading entered or changed while the consumption book shows one type is that type's: the
    // type the window has chosen, not the readings' link to it, which an import lets go of.
    if (krok("Spotreba") && !typ.isEmpty() &&
        (taSpotreby->State() == dsInsert || taSpotreby->State() == dsEdit)) {
        // An empty answer means that no type is chosen in the window, and then any existing type
        // may be entered. The test is limited to a row being edited, so the checks repeated after
        // a save or a cancel do not raise it.
        const QString vybrany = OknaAgendProvider().VybranyKod(QLatin1String(kOknoKSpotreby));
        if (!vybrany.isEmpty() && vybrany != typ)
            errors.push_back(
                CheckLine("KS02",
                          QStringLiteral("Nelze zadat jiný typ spotřeby než vybraný typ %1. Zadejte typ "
                                         "spotřeby, který je vybraný v obsahu.")
                              .arg(vybrany),
                          Pole(taSpotreby, "Spotreba")));
    }
    // Equal states pass, as a reading without consumption: 100 and 100 is accepted, 100 and 99.5
    // is not.
    if (krok("KonStav") && Num(taSpotreby, "PocStav") > Num(taSpotreby, "KonStav"))
        errors.push_back(
            CheckLine("KS03",
                      QStringLiteral("Konečný stav měřidla je menší než počáteční stav. Zkontrolujte a "
                                     "upravte počáteční a koncový stav."),
                      Pole(taSpotreby, "KonStav")));
    if (krok("KonStavSnizena") && Num(taSpotreby, "PocStavSnizena") > Num(taSpotreby, "KonStavSnizena"))
        errors.push_back(
            CheckLine("KS04",
                      QStringLiteral("Konečný stav měřidla ve snížené sazbě je menší než počáteční stav. "
                                     "Zkontrolujte a upravte počáteční a koncový stav."),
                      Pole(taSpotreby, "KonStavSnizena")));
    // Required fields are asked for only in the whole check, since a reading still being typed may
    // lack them.
    if (!field) {
        int count = 0;
        TdmL::KontrolaVyplneni(Pole(taSpotreby, "Spotreba"), errors, count);
    }
    return !errors.empty();
}

// ---- the reading's write ----------------------------------------------------------------------

void TdmK::ZapisSpotrebu(bool mazani, const std::function<void()> &zapis) {
    // The type's update and the row's own write are handed over as two callbacks, with the flag
    // that BeforePost and BeforeDelete raise at their end.
    ZapisSVazbou(
        m_spotrebaSVazbami, kSpotreby, kTypySpotreb, [&] { UpdateTypSpotreby(mazani); }, zapis);
}

void TdmK::UpdateTypSpotreby(bool deleting) {
    const WaitCursor wait;
    // An insert has nothing to take back from a type, so the old values are empty whatever the
    // member holds. An edit or a deletion uses the copy made before it began.
    const QVariant stare = !deleting && taSpotreby->State() == dsInsert ? QVariant() : m_spotrebaStare;
    const std::vector<int> klic{taSpotreby->Fields().IndexOf(Pole(taSpotreby, "Spotreba"))};
    // A separate cursor on the types, so the table the user is browsing is not moved to another
    // row.
    const std::unique_ptr<TTable> typy = KurzorNadrizeneho(taTypySP);
    // The flat fee moves no sum.
    PrenesSoucty(typy.get(), taSpotreby, "Spotreba",
                 {{"Zaloha", "CelkemZalohy"},
                  {"caCastka", "Celkem"},
                  {"caCastkaSnizena", "CelkemSnizena"},
                  {"caSpotrebovano", "CelkemOdebrano"},
                  {"caSpotrebovanoSnizena", "CelkemOdebranoSniz"}},
                 stare, deleting);
    // The last meter states follow the greatest reading, whatever its date.
    const QString typ = Txt(taSpotreby, "Spotreba");
    // Each rate is compared on its own with the state stored in the type. With 1312.75 stored, a
    // reading ending at 1290 leaves it alone and one ending at 1350 is written.
    for (const auto &[zdroj, cil] :
         {std::pair{"KonStav", "PoslStav"}, std::pair{"KonStavSnizena", "PoslStavSniz"}})
        if (Num(taSpotreby, zdroj) > UdajTypu(typy.get(), typ, cil, 0.0).toDouble())
            UpdateNadrizenyZaznam(typy.get(), QStringLiteral("Spotreba"), klic, Pole(taSpotreby, zdroj),
                                  QLatin1String(cil), stare, deleting, false, true);
}

// An empty table is taken to mean that the type has no reading left only while the readings are
// linked to their type. The last meter states, which UpdateTypSpotreby changes only for a greater
// reading, then return to zero together with the sums.
void TdmK::PoSmazaniSpotreby() {
    if (MaPredlohu(taSpotreby) && taSpotreby->IsEmpty() && !m_spotrebaMazana.isEmpty())
        VynulujNadrizeny(taTypySP, "Spotreba", m_spotrebaMazana,
                         {"PoslStav", "PoslStavSniz", "CelkemZalohy", "Celkem", "CelkemSnizena",
                          "CelkemOdebrano", "CelkemOdebranoSniz"},
                         kTypySpotreb, QStringLiteral("Neproběhla aktualizace spotřeb. Spusťte údržbu dat"));
}
