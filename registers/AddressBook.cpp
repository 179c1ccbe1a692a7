// The address book of module L: the partners (LADRESY.DB) with their bank accounts (LADRUCT.DB)
// and contact persons (LADROS.DB): calculated fields, proposed values, checks, the numbering of
// partner codes and the delete of a partner with its details.
//
// The next partner code follows the greatest numeric code saved, never a lower one: editing an
// older partner does not set the proposal back onto a code that exists. A partner goes with its
// persons and accounts in one transaction of dbS, so a detail that cannot go (locked by another
// station) leaves everything in place.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "platform/db/TDatabase.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DocumentNumbers.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/GenUtils.h"
#include "system/GlobalLookups.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

namespace {

const QString kAdresar = QStringLiteral("Adresář");
const QString kFirma = QStringLiteral("Firma");

QString Pole(TDataSet *dataSet, const char *name) {
    return dataSet->FieldByName(QLatin1String(name))->AsString();
}

// Takes out inner blanks as well as outer ones, so "602 00" and "60200" give the same postcode for
// the lookups and the first-digit tests.
QString BezMezer(const QString &text) {
    QString result = text;
    result.remove(u' ');
    return result;
}

// The tax office of the municipality of the postcode and place, as three digits; empty when none.
QString CisloFUObce(const QString &psc, const QString &misto) {
    TdmG *g = GlobalDataModule();
    if (!g || psc.isEmpty())
        return {};
    // The municipality table is opened at the first need and stays open for later calls.
    if (!g->taObce->Active())
        g->taObce->Open();
    const QVariant cislo = LookupEx(g->taObce, QStringLiteral("PSC;Obec"), QVariantList{psc, misto},
                                    QStringLiteral("CisloFU"), QVariant(), true, true);
    if (!cislo.isValid() || cislo.isNull() || cislo.toString().isEmpty())
        return {};
    // Pads but does not cut: "7" becomes "007", while a longer number stays whole.
    return cislo.toString().rightJustified(3, u'0');
}

} // namespace

// LADRESY: the delete of a partner takes its persons and accounts along (TdmL::SmazAdresu).
class TTabulkaAdres final : public TFTable {
public:
    explicit TTabulkaAdres(TdmL *dm) : TFTable(dm), m_dm(dm) {}

protected:
    // The table's own delete is handed over as a callback, so that SmazAdresu can run it last, in
    // the same transaction as the deletes of the details. The callback is meant for use during
    // this call.
    void InternalDelete() override {
        m_dm->SmazAdresu([&] { TFTable::InternalDelete(); });
    }

private:
    TdmL *m_dm;
};

// The table takes its database name from dbS, the database on which SmazAdresu runs its
// transaction.
TFTable *TdmL::NewAdresyTable() {
    auto *table = new TTabulkaAdres(this);
    table->setObjectName(QStringLiteral("taAdresy"));
    table->SetDatabaseName(dbS->DatabaseName());
    table->SetTableName(QStringLiteral("LADRESY.DB"));
    return table;
}

// ---- rules -------------------------------------------------------------------------------------

void TdmL::GuardMenyABanky() {
    // EAbort stops the insert, edit, post or delete that called this guard.
    if (NeulozeneMenyABanky())
        throw EAbort();
}

void TdmL::InstallAdresyRules() {
    // Persons and accounts share the partner's rights entity, so one set of rights governs all
    // three tables.
    for (TFTable *table : {taAdresy, taAdrUct, taAdrOs})
        SetRightsEntity(table, EntitaAdresar);
    taAdresy->BeforeOpen = [this](TDataSet *) {
        // The calculated fields read the bank register.
        if (TdmG *g = GlobalDataModule(); g && !g->taBanky->Active())
            g->taBanky->Open();
        PrepareAdresyFields();
    };
    taAdresy->BeforeInsert = [this](TDataSet *dataSet) {
        CheckRights(dataSet, true);
        GuardMenyABanky();
    };
    // The four flags start as false, so a new partner does not carry Null in them.
    taAdresy->OnNewRecord = [](TDataSet *dataSet) {
        for (const char *name : {"Dodavatel", "Odberatel", "OznamPovin", "PlatDPH"})
            dataSet->FieldByName(QLatin1String(name))->SetAsBoolean(false);
    };
    taAdresy->BeforeEdit = [this](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        GuardMenyABanky();
    };
    // The null field asks for the checks of the whole record. The window of findings depends on
    // NoVazbyUpdateRunning, but the test of Errors does not: an error stops the save either way,
    // while warnings alone let it through.
    taAdresy->BeforePost = [this](TDataSet *) {
        GuardMenyABanky();
        ProvedKontrolyAdresy(nullptr);
        if (NoVazbyUpdateRunning())
            ShowNesrovnalostiOkna(kOknoLAdresy, kAdresar);
        if (!SystemApp().DataModules().Errors.empty())
            throw EAbort();
    };
    taAdresy->AfterPost = [this](TDataSet *) { AdresyAfterPost(); };
    taAdresy->BeforeDelete = [this](TDataSet *) {
        SystemApp().BoUser().CheckDelete(EntitaAdresar);
        GuardMenyABanky();
    };
    taAdresy->OnCalcFields = [this](TDataSet *dataSet) { AdresyCalcFields(dataSet); };

    taAdrUct->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taAdrUct))
            return;
        // Each handler passes its own field on, so that typing into one field does not demand the
        // rest of the row; BeforePost repeats the checks with null for the whole row.
        for (const char *name : {"BaUcet", "KodBanky", "SpecSym"})
            taAdrUct->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
                OverZadanePole(
                    field, [this](TField *f) { ProvedKontrolyAdrUct(f); }, kAdresar);
            };
    };
    taAdrUct->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
    taAdrUct->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
    taAdrUct->BeforeDelete = [](TDataSet *) { SystemApp().BoUser().CheckDelete(EntitaAdresar); };
    // Here the account checks land in Errors, so a wrong account number or bank code stops the
    // save of an account row, whereas on the partner itself they only warn.
    taAdrUct->BeforePost = [this](TDataSet *) {
        ProvedKontrolyAdrUct(nullptr);
        ShowNesrovnalostiOkna(kOknoLAdresy, kAdresar);
        if (!SystemApp().DataModules().Errors.empty())
            throw EAbort();
    };

    taAdrOs->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taAdrOs))
            return;
        taAdrOs->FieldByName(QStringLiteral("PSC"))->OnChange = [this](TField *) { MistoPodlePSC(taAdrOs); };
    };
    taAdrOs->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
    taAdrOs->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
    taAdrOs->BeforeDelete = [](TDataSet *) { SystemApp().BoUser().CheckDelete(EntitaAdresar); };
}

void TdmL::PrepareAdresyFields() {
    if (!CreatePersistentFields(taAdresy))
        return;
    // The sizes matter: AdresyCalcFields cuts each text to the size given here, so a name of 35
    // characters shows its first 30 in CaCelyNazev. CaPSC6 needs 6 for five digits and a blank.
    AddCalcField(taAdresy, ftString, QStringLiteral("CaCelyNazev"), 30);
    AddCalcField(taAdresy, ftString, QStringLiteral("CaCeleJmeno"), 40);
    AddCalcField(taAdresy, ftString, QStringLiteral("CaPSC6"), 6);
    AddCalcField(taAdresy, ftString, QStringLiteral("CaNazevStatu"), 12);
    AddCalcField(taAdresy, ftString, QStringLiteral("CaBanka"), 15);
    // A changed postcode fills in the place straight away, through the same rule that proposes the
    // value of Misto.
    taAdresy->FieldByName(QStringLiteral("PSC"))->OnChange = [this](TField *) { MistoPodlePSC(taAdresy); };
    for (const char *name : {"ICO", "BaUcet", "KodBanky", "SpecSym"})
        taAdresy->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyAdresy(f); }, kAdresar);
        };
}

void TdmL::MistoPodlePSC(TDataSet *dataSet) {
    // A partner's emptied postcode leaves its place; a person's takes the place of none.
    if (dataSet == taAdresy && Pole(dataSet, "PSC").trimmed().isEmpty())
        return;
    // The place comes from VychoziHodnotaAdresy, so a typed postcode and a proposed value cannot
    // give different places. It replaces whatever the place field held before.
    TField *misto = dataSet->FieldByName(QStringLiteral("Misto"));
    QVariant value;
    VychoziHodnotaAdresy(misto, value);
    misto->SetAsVariant(value);
}

void TdmL::AdresyCalcFields(TDataSet *dataSet) {
    const auto set = [dataSet](const char *name, const QString &value) {
        TField *field = dataSet->FieldByName(QLatin1String(name));
        // The cut keeps a long joined text within the calculated field.
        field->SetAsString(value.left(field->Size()));
    };
    set("CaCelyNazev", SpojText(Pole(dataSet, "Nazev"), Pole(dataSet, "Prijmeni"), Pole(dataSet, "Misto")));
    set("CaCeleJmeno", SlozJmeno(Pole(dataSet, "Titul"), Pole(dataSet, "KrestniJmeno"),
                                 Pole(dataSet, "Prijmeni"), Pole(dataSet, "ZaPrijmenim")));
    // The postcode is rebuilt from its characters without blanks: "60200" and "602 00" both show
    // as "602 00". Characters after the fifth are not shown.
    const QString psc = BezMezer(Pole(dataSet, "PSC"));
    set("CaPSC6", psc.isEmpty() ? QString() : psc.left(3) + u' ' + psc.mid(3, 2));
    QString stat;
    const QString kodStatu = Pole(dataSet, "Stat");
    // The register is not opened from here; while taMeny is closed the state's name stays empty.
    if (!kodStatu.isEmpty() && taMeny->Active())
        stat = LookupEx(taMeny, QStringLiteral("Stat"), kodStatu, QStringLiteral("NazevStatu"), QVariant(),
                        true, true)
                   .toString();
    set("CaNazevStatu", stat);
    set("CaBanka", UdajBanky(Pole(dataSet, "KodBanky"), "Nazev").toString());
}

void TdmL::VychoziHodnotaAdresy(TField *field, QVariant &value) {
    // The current value is the starting point, so a field without a rule below keeps what it has.
    value = field->AsVariant();
    TDataSet *dataSet = field->DataSet();
    const QString name = field->FieldName();
    if (dataSet == taAdrOs) {
        if (name == u"Misto") {
            QString obec;
            GetObecNazev(BezMezer(Pole(taAdrOs, "PSC")), obec);
            value = obec;
        }
        // For a person only the place has a rule; its other fields return their current value.
        return;
    }
    if (dataSet != taAdresy)
        return;
    const QString psc = BezMezer(Pole(taAdresy, "PSC"));
    if (name == u"Firma") {
        // The proposed code comes from the settings record, where AdresyAfterPost keeps it ahead
        // of the codes saved.
        value = FirmaValue("PristiCisloFirmy");
    } else if (name == u"Misto") {
        QString obec;
        GetObecNazev(psc, obec);
        value = obec;
    } else if (name == u"Stat") {
        // The first digit decides: "81101" gives "SK", "60200" gives "ČR". An empty postcode
        // yields a null character, which matches none of the digits, so it gives "ČR" too.
        const QChar first = psc.isEmpty() ? QChar() : psc.front();
        value = first == u'0' || first == u'8' || first == u'9' ? QStringLiteral("SK") : QStringLiteral("ČR");
    } else if (name == u"DIC") {
        const QString ico = Pole(taAdresy, "ICO").trimmed();
        const QString fu = CisloFUObce(psc, Pole(taAdresy, "Misto"));
        // Both parts are needed, else the current value stays. With number 12345678 and office 007
        // the result is "007-12345678", or "12345678/007" when the state is "SK". The state is
        // read from the record, so it should be filled in before this value is asked for.
        if (!ico.isEmpty() && !fu.isEmpty())
            value = Pole(taAdresy, "Stat") != u"SK" ? fu + u'-' + ico : ico + u'/' + fu;
    } else if (name == u"Email") {
        const QChar first = psc.isEmpty() ? QChar() : psc.front();
        value = first == u'9'     ? QStringLiteral("@.sk")
                : first.isDigit() ? QStringLiteral("@.cz")
                                  : QStringLiteral("@");
    }
}

void TdmL::AdresyAfterPost() {
    const QString firma = Pole(taAdresy, "Firma").trimmed();
    // A code that is not an integer has no part in the numbering and leaves the proposal alone.
    if (!IsIntegerStr(firma))
        return;
    const QString dalsi = IncAlphaNumCode(firma);
    // Only a greater code moves the proposal on: an older partner saved again must not offer a
    // code that exists.
    const QString pristi = FirmaValue("PristiCisloFirmy").toString().trimmed();
    // With "0105" proposed, saving partner "0050" gives "0051", which is not greater, and nothing
    // is written; saving "0105" itself moves the proposal to "0106". An empty proposal is filled
    // without comparing.
    if (!pristi.isEmpty() && PorovnejCislaDokladu(dalsi, pristi) <= 0)
        return;
    taFirma->DisableControls();
    // The destructor pairs the DisableControls above on every way out, so a failed write cannot
    // leave the settings' controls frozen.
    struct Enable {
        TFTable *table;
        ~Enable() { table->EnableControls(); }
    } enable{taFirma};
    // Neither kind of failure reaches the caller: EAbort passes silently, other exceptions are
    // shown.
    try {
        ZapisNastaveni([&] { taFirma->FieldByName(QStringLiteral("PristiCisloFirmy"))->SetAsString(dalsi); });
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The partner is saved; only the proposal of the next code stays behind.
        MsgError(kAdresar, MessageOf(e));
    }
}

// This and the three lookups below differ only in the field they read; a Null or missing result
// turns into an empty text.
QString TdmL::KodBankyAdresy(const QString &firma) {
    return LookupEx(taAdresy, kFirma, firma, QStringLiteral("KodBanky"), QString(), true, true).toString();
}
QString TdmL::TelefonAdresy(const QString &firma) {
    return LookupEx(taAdresy, kFirma, firma, QStringLiteral("Telefon"), QString(), true, true).toString();
}
QString TdmL::MobilAdresy(const QString &firma) {
    return LookupEx(taAdresy, kFirma, firma, QStringLiteral("Mobil"), QString(), true, true).toString();
}
QString TdmL::BaUcetAdresy(const QString &firma) {
    return LookupEx(taAdresy, kFirma, firma, QStringLiteral("BaUcet"), QString(), true, true).toString();
}

// ---- delete ------------------------------------------------------------------------------------

void TdmL::SmazAdresu(const std::function<void()> &smaz) {
    // Every delete of a detail row goes without its question; the questions come back after.
    const quint16 osoby = SuspendConfirmations(taAdrOs);
    const quint16 ucty = SuspendConfirmations(taAdrUct);
    // The destructor gives both tables their saved confirmations back even when a failure leaves
    // by an exception; otherwise later deletes by the user would go without a question.
    struct Restore {
        TFTable *os, *uc;
        quint16 osoby, ucty;
        ~Restore() {
            RestoreConfirmations(os, osoby);
            RestoreConfirmations(uc, ucty);
        }
    } restore{taAdrOs, taAdrUct, osoby, ucty};
    // Deletes every row the detail table currently offers, so the table has to be limited to the
    // partner being deleted before this runs.
    const auto smazDetaily = [](TFTable *detail, const QString &chyba) {
        try {
            if (!detail->Active())
                detail->Open();
            // No Next is needed, because each delete removes the current row and another takes its
            // place. A row that cannot be deleted ends the loop by its exception, so it cannot
            // spin forever.
            for (detail->First(); !detail->IsEmpty();)
                detail->Delete();
        } catch (const std::exception &e) {
            // The technical cause goes to the log, while the user gets the advice on what to do by
            // hand.
            qCWarning(lcSystem).noquote() << "delete of" << detail->TableName() << ":" << MessageOf(e);
            if (detail->State() != dsBrowse)
                detail->Cancel();
            MsgError(kAdresar, chyba);
            // The exception has to leave the transaction's body, since that is what makes it roll
            // back the rows already deleted.
            throw EAbort();
        }
    };
    // The details go first, while the partner is still the current record, and its own row goes
    // last. A failure in any step undoes the earlier ones.
    VTransakci(dbS, [&] {
        smazDetaily(taAdrOs,
                    QStringLiteral("Chyba při mazání osob. Otevřte záložku Osoby a zrušte nejprve všechny "
                                   "další osoby."));
        smazDetaily(taAdrUct,
                    QStringLiteral("Chyba při mazání bankovních účtů. Otevřte záložku Účty a zrušte "
                                   "nejprve všechny další bankovní účty."));
        smaz();
    });
    // The rolled-back details show again after a failure; after a success they are gone.
    for (TFTable *detail : {taAdrOs, taAdrUct})
        if (detail->Active())
            detail->Refresh();
}

// ---- checks ------------------------------------------------------------------------------------

void TdmL::KontrolaUctuAdresy(TDataSet *dataSet, TField *field, TCheckList &list) {
    // Partner and account rows both carry these two fields, so one routine serves both; the list
    // passed in decides whether a finding warns or stops the save.
    TField *baUcet = dataSet->FieldByName(QStringLiteral("BaUcet"));
    TField *kodBanky = dataSet->FieldByName(QStringLiteral("KodBanky"));
    if (Kontrolovat(field, "BaUcet")) {
        QString cislo = baUcet->AsString();
        // CheckMod11 receives prefix and number as one run without the dash. An empty account is
        // not a finding here.
        cislo.remove(u'-');
        if (!cislo.isEmpty() && !CheckMod11(cislo))
            list.push_back(
                CheckLine("LA03",
                          QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. "
                                         "Zkontrolujte bankovní účet."),
                          baUcet));
    }
    if (Kontrolovat(field, "KodBanky")) {
        const QString kod = kodBanky->AsString();
        // Two cases are reported: an account without a bank code, and a code that ZnamaBanka does
        // not know. A row with neither account nor code passes.
        if ((!baUcet->AsString().isEmpty() && kod.isEmpty()) || (!kod.isEmpty() && !ZnamaBanka(kod)))
            list.push_back(
                CheckLine("LA04",
                          QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte "
                                         "do seznamu bank.")
                              .arg(kod),
                          kodBanky));
    }
}

namespace {

void KontrolaSpecSym(TDataSet *dataSet, TField *field, TCheckList &errors) {
    TField *specSym = dataSet->FieldByName(QStringLiteral("SpecSym"));
    if (Kontrolovat(field, "SpecSym") && !JenCislice(specSym->AsString()))
        errors.push_back(CheckLine(
            "LA01", QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), specSym));
}

} // namespace

void TdmL::KontrolaAdresy(TCheckList &errors, TField *field) {
    KontrolaSpecSym(taAdresy, field, errors);
    // The partner's code is demanded only in the check of the whole record, so validating another
    // field does not complain about a code not typed yet.
    if (!field) {
        int count = 0;
        KontrolaVyplneni(taAdresy->FieldByName(kFirma), errors, count);
    }
}

void TdmL::KontrolaAdresyVarovani(TCheckList &warnings, TField *field) {
    TField *ico = taAdresy->FieldByName(QStringLiteral("ICO"));
    if (Kontrolovat(field, "ICO") && !ico->AsString().trimmed().isEmpty() &&
        !KontrolaICO(ico->AsString().trimmed()))
        warnings.push_back(CheckLine(
            "LA02", QStringLiteral("Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej."), ico));
    KontrolaUctuAdresy(taAdresy, field, warnings);
}

void TdmL::ProvedKontrolyAdresy(TField *field) {
    // The findings go into lists shared through the data modules; BeforePost reads Errors from
    // there right after this call.
    TDataModules &modules = ZacniKontroly();
    KontrolaAdresy(modules.Errors, field);
    KontrolaAdresyVarovani(modules.Warnings, field);
}

void TdmL::ProvedKontrolyAdrUct(TField *field) {
    TDataModules &modules = ZacniKontroly();
    KontrolaSpecSym(taAdrUct, field, modules.Errors);
    KontrolaUctuAdresy(taAdrUct, field, modules.Errors);
    // The account number is required only when the whole row is checked, as with the partner's
    // code.
    if (!field) {
        int count = 0;
        KontrolaVyplneni(taAdrUct->FieldByName(QStringLiteral("BaUcet")), modules.Errors, count);
    }
}
