// The unit's own bank accounts (LFIRMAUC.DB) with their homebanking settings: calculated fields,
// proposals, checks and the one main account.
//
// An account saved as main takes the flag from the others in the same transaction as its own
// post, so a failed post leaves the former main account as it was; the open unit takes the main
// account only once the transaction is committed. Names go into the statements as parameters.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "platform/db/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "registers/DocumentNumbers.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

QString BankAccountPole(TDataSet *dataSet, const char *name) {
    return dataSet->FieldByName(QLatin1String(name))->AsString();
}

} // namespace

// LFIRMAUC: every post runs through TdmL::ZapisFirmaUct.
class TTabulkaFirmaUct final : public TFTable {
public:
    explicit TTabulkaFirmaUct(TdmL *dm) : TFTable(dm), m_dm(dm) {}

protected:
    // The real post is handed over as a callback so that ZapisFirmaUct can place it inside its
    // transaction. The callback refers to this call's arguments and must run before the call
    // returns.
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        m_dm->ZapisFirmaUct([&] { TFTable::InternalPost(record, inserting); });
    }

private:
    TdmL *m_dm;
};

// The table has to be a TTabulkaFirmaUct: a plain TFTable would post an account without taking the
// main flag from the others.
TFTable *TdmL::NewFirmaUctTable() {
    auto *table = new TTabulkaFirmaUct(this);
    table->setObjectName(QStringLiteral("taFirmaUct"));
    table->SetDatabaseName(dbS->DatabaseName());
    table->SetTableName(QStringLiteral("LFIRMAUC.DB"));
    return table;
}

// Hangs the rules on the events of taFirmaUct. Insert, edit and delete all pass the same test of
// rights, and a post passes the checks of the whole record before TTabulkaFirmaUct writes it.
void TdmL::InstallFirmaUctRules() {
    taFirmaUct->BeforeOpen = [this](TDataSet *) { PrepareFirmaUctFields(); };
    taFirmaUct->BeforeInsert = [this](TDataSet *) { KontrolaPravaNastaveni(); };
    taFirmaUct->BeforeEdit = [this](TDataSet *) { KontrolaPravaNastaveni(); };
    taFirmaUct->BeforeDelete = [this](TDataSet *) { KontrolaPravaNastaveni(); };
    taFirmaUct->OnNewRecord = [this](TDataSet *dataSet) {
        dataSet->FieldByName(QStringLiteral("PresunoutVypisPoZprac"))->SetAsBoolean(false);
        dataSet->FieldByName(QStringLiteral("PouzivaHB"))->SetAsBoolean(false);
        // The first account of the unit is its main one.
        std::unique_ptr<TTable> ucty = CreateTableLike(taFirmaUct);
        // A second table object looks at the stored accounts, so the record being inserted in
        // taFirmaUct is not disturbed. That record is not stored yet and does not count: the first
        // account finds the table empty and gets true, the second gets false.
        ucty->Open();
        dataSet->FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(ucty->IsEmpty());
    };
    taFirmaUct->BeforePost = [this](TDataSet *) {
        ProvedKontrolyFirmaUct(nullptr);
        TDataModules &modules = SystemApp().DataModules();
        // The findings are shown only when NoVazbyUpdateRunning answers true, and
        // ShowNesrovnalosti can then stop the post for a warning too. Otherwise warnings let the
        // record through, and the next test still stops it on errors.
        if (NoVazbyUpdateRunning() && ShowNesrovnalosti(TitulekNastaveni(), modules.Errors, modules.Warnings))
            throw EAbort();
        if (!modules.Errors.empty())
            throw EAbort();
    };
    taFirmaUct->OnCalcFields = [this](TDataSet *dataSet) { FirmaUctCalcFields(dataSet); };
}

void TdmL::PrepareFirmaUctFields() {
    if (!CreatePersistentFields(taFirmaUct))
        return;
    AddCalcField(taFirmaUct, ftString, QStringLiteral("CaNazevBanky"), 55);
    AddCalcField(taFirmaUct, ftString, QStringLiteral("CaNazevDoklRady"), 30);
    AddCalcField(taFirmaUct, ftString, QStringLiteral("CaNazevCisloUc"), 74);
    VelkymiPismeny(taFirmaUct->FieldByName(QStringLiteral("ZkrNazev")));
    // Each of these fields is checked alone as it is entered; the findings that need the whole
    // record wait for BeforePost.
    for (const char *name : {"BaUcet", "KodBanky", "SpecSym"})
        taFirmaUct->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyFirmaUct(f); }, TitulekNastaveni());
        };
    taFirmaUct->FieldByName(QStringLiteral("PouzivaHB"))->OnChange = [this](TField *) { HomebankingUctu(); };
}

// Proposes the homebanking settings when PouzivaHB is switched on. A format already filled in ends
// it, so settings the user has made are not overwritten. If the bank has no format on record,
// FormatHB stays empty, the check LU03 warns of it, and switching PouzivaHB on again repeats the
// proposal.
void TdmL::HomebankingUctu() {
    TField *format = taFirmaUct->FieldByName(QStringLiteral("FormatHB"));
    if (!taFirmaUct->FieldByName(QStringLiteral("PouzivaHB"))->AsBoolean() || !format->AsString().isEmpty())
        return;
    const QString kod = BankAccountPole(taFirmaUct, "KodBanky");
    format->SetAsString(UdajBanky(kod, "FormatHB").toString());
    // For bank code 2400 the branch and client numbers are left as they are; other banks get zeros
    // in both.
    if (kod != u"2400") {
        taFirmaUct->FieldByName(QStringLiteral("CisloPobocky"))->SetAsString(QStringLiteral("000"));
        taFirmaUct->FieldByName(QStringLiteral("CisloKlienta"))->SetAsString(QStringLiteral("000"));
    }
    taFirmaUct->FieldByName(QStringLiteral("IntervalOd"))->SetAsString(QStringLiteral("001"));
    taFirmaUct->FieldByName(QStringLiteral("IntervalDo"))->SetAsString(QStringLiteral("999"));
}

void TdmL::FirmaUctCalcFields(TDataSet *dataSet) {
    const QString kod = BankAccountPole(dataSet, "KodBanky");
    dataSet->FieldByName(QStringLiteral("CaNazevBanky"))->SetAsString(UdajBanky(kod, "Nazev").toString());
    QString rada;
    const QString doklRada = BankAccountPole(dataSet, "DoklRada");
    // The name is looked up only when the account has a series and the table of series is open;
    // otherwise the calculated field is empty.
    if (!doklRada.isEmpty() && taDoklRady->Active())
        rada = LookupEx(taDoklRady, QStringLiteral("Rada"), doklRada, QStringLiteral("Nazev"), QVariant(),
                        true, true)
                   .toString();
    // A longer name is cut to 19 characters plus three dots, 22 in all: one of 22 stays whole, one
    // of 23 loses its last four.
    if (rada.length() > 22)
        rada = rada.left(19) + QStringLiteral("...");
    dataSet->FieldByName(QStringLiteral("CaNazevDoklRady"))->SetAsString(rada);
    // Joins name, number and bank code into one text: "Hlavní", "123456" and "0100" give "Hlavní
    // 123456/0100".
    dataSet->FieldByName(QStringLiteral("CaNazevCisloUc"))
        ->SetAsString(BankAccountPole(dataSet, "NazevUctu") + u' ' + BankAccountPole(dataSet, "BaUcet") +
                      u'/' + kod);
}

// Wraps the post given as zapis in a transaction of dbS. The account's values are copied out of
// the record beforehand, so what the open unit receives afterwards does not depend on where the
// table stands after the post.
void TdmL::ZapisFirmaUct(const std::function<void()> &zapis) {
    const bool hlavni = taFirmaUct->FieldByName(QStringLiteral("Hlavni"))->AsBoolean();
    TBankovniUcet ucet;
    ucet.BaUcet = BankAccountPole(taFirmaUct, "BaUcet");
    ucet.KodBanky = BankAccountPole(taFirmaUct, "KodBanky");
    ucet.SpecSym = BankAccountPole(taFirmaUct, "SpecSym");
    ucet.NazevUctu = BankAccountPole(taFirmaUct, "NazevUctu");
    ucet.Misto = BankAccountPole(taFirmaUct, "Misto");
    ucet.DoklRada = BankAccountPole(taFirmaUct, "DoklRada");
    VTransakci(dbS, [&] {
        if (hlavni) {
            TQuery query;
            query.SetDatabaseName(taFirmaUct->DatabaseName());
            // A parameter can stand for a value but not for a table name, so only the name is put
            // into the text. The condition spares the account being saved, whose own flag the post
            // writes.
            query.SQL().SetText(QStringLiteral("UPDATE %1 SET Hlavni = :Ne WHERE NazevUctu <> :NazevUctu")
                                    .arg(SQLTableName(taFirmaUct)));
            query.ParamByName(QStringLiteral("Ne")).SetAsBoolean(false);
            query.ParamByName(QStringLiteral("NazevUctu")).SetAsString(ucet.NazevUctu);
            query.ExecSQL();
        }
        zapis();
    });
    // An exception leaving the transaction skips this step, so the open unit never takes over an
    // account that was not saved.
    if (hlavni && JeFirmaOtevrena())
        SystemApp().Providers().UnitData().NastavHlavniUcetFirmy(ucet);
}

// ---- checks ------------------------------------------------------------------------------------

void TdmL::ProvedKontrolyFirmaUct(TField *field) {
    // With null the whole record is checked, with a field only that one. A missing number or bank
    // code and a specific symbol with other characters than digits are errors and block the post;
    // the other findings are warnings.
    TDataModules &modules = ZacniKontroly();
    TField *baUcet = taFirmaUct->FieldByName(QStringLiteral("BaUcet"));
    TField *kodBanky = taFirmaUct->FieldByName(QStringLiteral("KodBanky"));
    TField *specSym = taFirmaUct->FieldByName(QStringLiteral("SpecSym"));
    const bool cely = field == nullptr;
    int count = 0;
    // Missing values are reported only for the whole record, so a user can clear a field and
    // retype it without being stopped halfway.
    if (cely) {
        KontrolaVyplneni(baUcet, modules.Errors, count);
        KontrolaVyplneni(kodBanky, modules.Errors, count);
    }
    if (Kontrolovat(field, "SpecSym") && !JenCislice(specSym->AsString()))
        modules.Errors.push_back(CheckLine(
            "LU01", QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), specSym));

    if (cely) {
        KontrolaVyplneni(taFirmaUct->FieldByName(QStringLiteral("NazevUctu")), modules.Warnings, count);
        // The series, format and short name matter only to homebanking, so an account without it
        // is spared these warnings.
        if (taFirmaUct->FieldByName(QStringLiteral("PouzivaHB"))->AsBoolean()) {
            TField *rada = taFirmaUct->FieldByName(QStringLiteral("DoklRada"));
            if (rada->AsString().isEmpty())
                modules.Warnings.push_back(
                    CheckLine("LU02",
                              QStringLiteral("Nepřiřazená řada dokladů. Zadejte dokladovou "
                                             "řadu bankovních výpisů odpovídající "
                                             "bankovnímu účtu."),
                              rada));
            TField *format = taFirmaUct->FieldByName(QStringLiteral("FormatHB"));
            // Spaces around the format are ignored but letter case counts. An empty format is not
            // in the list either and gets the same warning.
            if (!QStringList{"ABO", "ABOOL", "MBEST", "CITIBANK"}.contains(format->AsString().trimmed()))
                modules.Warnings.push_back(CheckLine(
                    "LU03",
                    QStringLiteral("Nezadaný formát souborů pro export a import homebankingu. Klávesou "
                                   "F12 otevřte seznam formátů a vyberte odpovídající formát."),
                    format));
            TField *zkrNazev = taFirmaUct->FieldByName(QStringLiteral("ZkrNazev"));
            if (zkrNazev->AsString().contains(u'@'))
                modules.Warnings.push_back(CheckLine(
                    "LU04", QStringLiteral("Nepovolený znak \"@\". Odstraňte nepovolený znak."), zkrNazev));
        }
    }
    if (Kontrolovat(field, "BaUcet"))
        KontrolaBankovnihoUctu(baUcet, modules.Warnings, "LU05", "LU06");
    if (Kontrolovat(field, "KodBanky")) {
        const QString kod = kodBanky->AsString();
        // An empty code is not called unknown; as a missing value it is reported above when the
        // whole record is checked.
        if (!kod.isEmpty() && !ZnamaBanka(kod))
            modules.Warnings.push_back(
                CheckLine("LU07",
                          QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo "
                                         "jej doplňte do seznamu bank.")
                              .arg(kod),
                          kodBanky));
    }
    // An account that is itself main needs no search. For another one the query leaves out its own
    // name, because the stored row may still carry the flag just being taken off: when the only
    // main account is unticked, its old row must not count as another main one.
    if (cely && !taFirmaUct->FieldByName(QStringLiteral("Hlavni"))->AsBoolean()) {
        // Starts as true so that a failed query is only logged and does not raise a warning about
        // a missing main account.
        bool jinyHlavni = true;
        try {
            TQuery query;
            query.SetDatabaseName(taFirmaUct->DatabaseName());
            query.SQL().SetText(
                QStringLiteral("SELECT NazevUctu FROM %1 WHERE Hlavni = :Hlavni AND NazevUctu <> :NazevUctu")
                    .arg(SQLTableName(taFirmaUct)));
            query.ParamByName(QStringLiteral("Hlavni")).SetAsBoolean(true);
            query.ParamByName(QStringLiteral("NazevUctu"))
                .SetAsString(BankAccountPole(taFirmaUct, "NazevUctu"));
            query.Open();
            jinyHlavni = !query.IsEmpty();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "main account check:" << MessageOf(e);
        }
        if (!jinyHlavni)
            modules.Warnings.push_back(
                CheckLine("LU08",
                          QStringLiteral("Není nastaven hlavní bankovní účet. Nastavte "
                                         "jeden účet jako hlavní (nejčastěji používaný)."),
                          nullptr));
    }
}
