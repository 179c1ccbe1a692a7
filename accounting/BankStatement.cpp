// The bank statement header of dmC (taBanka, CBANKA.DB): its table and calculated fields, the
// rules of its designation and rate, its record check, the series totals, the items' sums and
// move, and its save and delete, each one transaction.

#include "accounting/BankValues.h"
#include "accounting/BankWindow.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>

namespace {

const QString kTitulekBanky = QStringLiteral("Bankovní výpisy");
const QString kRadaCisloBanky = QStringLiteral("DoklRada;DoklCislo");

bool FirmaPriznakBanky(const char *name) {
    TdmL *l = dmL();
    return l && l->taFirma->Active() && !l->taFirma->IsEmpty() &&
           l->taFirma->FieldByName(QLatin1String(name))->AsBoolean();
}

} // namespace

void ChybaAktualizaceBanky(const QString &caption, const QString &tabulka, const QString &chyba) {
    HlaseniBezVazeb(caption, tabulka, chyba);
    throw EAbort();
}

QString TdmC::PolozkyBankyRada() const {
    return m_banka->PolozkyRada;
}

QString TdmC::PolozkyBankyCislo() const {
    return m_banka->PolozkyCislo;
}

// ---- the tables --------------------------------------------------------------------------------

// CBANKA: the write of a header carries its series totals and the pending move of its items in
// one transaction; the delete carries the items, their journal rows and paid amounts.
class TTabulkaBanky final : public TFTable {
public:
    explicit TTabulkaBanky(TdmC *dm) : TFTable(dm), m_dm(dm) {}

protected:
    // Where the items stand is part of the edit itself, also when the dataset handlers are held
    // back (an import, a recount from an item's write): a later write moves the items from there.
    void DoBeforeEdit() override {
        TFTable::DoBeforeEdit();
        m_dm->m_banka->StartRada = m_dm->m_banka->PolozkyRada = Pole(this, "DoklRada")->AsString();
        m_dm->m_banka->StartCislo = m_dm->m_banka->PolozkyCislo = Pole(this, "DoklCislo")->AsString();
        m_dm->m_banka->PrepocetPoPresunu = false;
    }
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        m_dm->ZapisHlavickuBanky([&] { TFTable::InternalPost(record, inserting); });
    }
    void InternalDelete() override {
        TUkladaciRamec ramec(*m_dm, kTitulekBanky);
        if (TdmL *l = dmL())
            ramec.Obnovit({l->taDoklRady});
        ramec.Obnovit({m_dm->taBankaP, m_dm->taDenik});
        ramec.PoSelhani(TUkladaciRamec::TPoSelhani::Nic);
        bool soucty = false;
        if (ramec.Proved([&] {
                if (m_dm->m_banka->VObdobi) {
                    soucty = true;
                    m_dm->AktualizujRaduBanky(true);
                    soucty = false;
                    m_dm->SmazPolozkyBanky();
                }
                TFTable::InternalDelete();
            }))
            return;
        if (soucty)
            ChybaAktualizaceBanky(kTitulekBanky, QStringLiteral("Dokladové řady"), ramec.Pricina());
        QString user;
        MsgError(kTitulekBanky,
                 QStringLiteral("Chyba při mazání položek (%1). \rOtevřte záložku Položky a zrušte nejprve "
                                "všechny položky dokladu.")
                     .arg(ramec.Zamek(user) ? QStringLiteral("Záznam uzamčen uživatelem %1.").arg(user)
                                            : ramec.Pricina()));
        throw EAbort();
    }

private:
    TdmC *m_dm;
};

TFTable *TdmC::NovaTabulkaBanky() {
    auto *table = new TTabulkaBanky(this);
    table->setObjectName(QStringLiteral("taBanka"));
    table->SetDatabaseName(dbS->DatabaseName());
    table->SetTableName(QStringLiteral("CBANKA.DB"));
    return table;
}

void TdmC::ZapisHlavickuBanky(const std::function<void()> &zapis) {
    const QString rada = m_banka->PolozkyRada, cislo = m_banka->PolozkyCislo;
    const auto vratPolozky = [&] {
        m_banka->PolozkyRada = rada;
        m_banka->PolozkyCislo = cislo;
        ObnovTabulku(taBankaP);
        ObnovTabulku(taDenik);
    };
    // A rate taken while a move was pending converts the items here, once they moved.
    const bool prepocet = m_banka->PrepocetPoPresunu;
    const auto radek = [&] {
        PresunPolozekBanky();
        if (prepocet)
            PrepoctiPolozkyBanky();
        zapis();
        m_banka->PrepocetPoPresunu = false;
    };
    QString chyba;
    {
        TUkladaciRamec ramec(*this, kTitulekBanky);
        if (TdmL *l = dmL())
            ramec.Obnovit({l->taDoklRady});
        ramec.PriNavratu(vratPolozky);
        ramec.PoSelhani(TUkladaciRamec::TPoSelhani::Nic);
        if (ramec.Krok([&] {
                if (m_banka->VObdobi)
                    AktualizujRaduBanky(false);
            })) {
            // The row's own failure goes to its post error handler.
            try {
                radek();
                ramec.Commit();
                return;
            } catch (...) {
                ramec.SelhaniBezDotazu();
            }
        }
        chyba = ramec.Pricina();
    }
    // Yes saves the header (with its items' move) without the series totals.
    AskSaveWithoutVazby(kTitulekBanky, QStringLiteral("Dokladové řady"), chyba);
    TUkladaciRamec ramec(*this, kTitulekBanky);
    ramec.PriNavratu(vratPolozky);
    try {
        radek();
        ramec.Commit();
    } catch (...) {
        ramec.SelhaniBezDotazu();
    }
}

void TdmC::InstalujPravidlaBanky() {
    taBanka->OnCalcFields = [this](TDataSet *d) { BankaCalcFields(d); };
    const TDataSetNotifyEvent novy = taBanka->OnNewRecord;
    taBanka->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        BankaNewRecord();
    };
    taBanka->BeforeInsert = [this](TDataSet *) { BankaBeforeInsert(); };
    const TDataSetNotifyEvent edit = taBanka->BeforeEdit;
    taBanka->BeforeEdit = [this, edit](TDataSet *d) {
        BankaBeforeEdit();
        if (edit)
            edit(d);
    };
    taBanka->BeforePost = [this](TDataSet *) { BankaBeforePost(); };
    taBanka->AfterPost = [this](TDataSet *) { OznaceniDokladu().ZvysCisloRady(); };
    taBanka->BeforeCancel = [this](TDataSet *) { BankaBeforeCancel(); };
    const TDataSetNotifyEvent mazani = taBanka->BeforeDelete;
    taBanka->BeforeDelete = [this, mazani](TDataSet *d) {
        BankaBeforeDelete();
        if (mazani)
            mazani(d);
    };
    taBanka->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyVystaveno")));
    };
    InstalujPravidlaPolozekBanky();
}

void TdmC::PripravPoleBanky(TFTable *table) {
    if (table == taBankaP) {
        PripravPolePolozekBanky();
        return;
    }
    if (table != taBanka)
        return;
    TFTable *t = taBanka;
    AddCalcField(t, ftString, QStringLiteral("CaMena"), 3);
    // The statements grid's title of the currency; the dictionary names only stored fields.
    Pole(t, "CaMena")->SetDisplayLabel(QStringLiteral("Měna"));
    for (const char *name : {"CaCelkemObrat", "CaCastkaPS", "CaCastkaPrijem", "CaCastkaVydej"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    AddCalcField(t, ftString, QStringLiteral("CaPSText"), 20);
    AddCalcField(t, ftString, QStringLiteral("CaKurzMnTxt"), 8);
    AddCalcField(t, ftString, QStringLiteral("CaKurzTxt"), 10);
    for (const char *name : {"CelkemKredit", "CelkemDebet", "CaCelkemObrat"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));
    Pole(t, "Doklad")->OnChange = [this](TField *) { BankaDokladChange(); };
    Pole(t, "Doklad")->OnValidate = [this](TField *field) {
        OverZadanePole(
            field, [this](TField *f) { ProvedKontrolyBanky(f); }, kTitulekBanky);
    };
    for (const char *name : {"Kurz", "KurzMn"})
        Pole(t, name)->OnChange = [this](TField *) { BankaKurzChange(); };
}

// ---- calculated fields and values offered -------------------------------------------------------

void TdmC::BankaCalcFields(TDataSet *d) {
    TdmL *l = dmL();
    const QString mena = MenaRady(Pole(d, "DoklRada")->AsString());
    const double kredit = Pole(d, "CelkemKredit")->AsFloat(), debet = Pole(d, "CelkemDebet")->AsFloat();
    const double obrat = double(RoundEx(-2, Odecti(kredit, debet)));
    const bool ps = Pole(d, "ZaznamPS")->AsBoolean();
    Pole(d, "CaMena")->SetAsString(mena);
    Pole(d, "CaCelkemObrat")->SetAsFloat(obrat);
    Pole(d, "CaCastkaPS")->SetAsFloat(ps ? obrat : 0);
    Pole(d, "CaCastkaPrijem")->SetAsFloat(ps ? 0 : kredit);
    Pole(d, "CaCastkaVydej")->SetAsFloat(ps ? 0 : debet);
    Pole(d, "CaPSText")->SetAsString(ps ? QStringLiteral("počáteční stav") : QString());
    const int kurzMn = Pole(d, "KurzMn")->AsInteger();
    Pole(d, "CaKurzMnTxt")->SetAsString(kurzMn == 1 ? QString() : CisloSplatkyText(kurzMn));
    Pole(d, "CaKurzTxt")->SetAsString(l ? l->NazevKurzuMeny(mena) : QString());
}

void TdmC::VychoziHodnotaBanky(TField *field, QVariant &value) {
    value = field->Value();
    const QString name = field->FieldName();
    if (name != u"Kurz" && name != u"KurzMn")
        return;
    double kurz = 1;
    int mnozstvi = 1;
    KurzMeny(MenaRady(Pole(taBanka, "DoklRada")->AsString()), kurz, mnozstvi);
    value = name == u"Kurz" ? QVariant(kurz) : QVariant(mnozstvi);
}

// ---- insert, edit and the designation ------------------------------------------------------------

void TdmC::BankaNewRecord() {
    for (const char *name : {"CelkemKredit", "CelkemDebet"})
        Pole(taBanka, name)->SetAsFloat(0);
    Pole(taBanka, "PocetPolozek")->SetAsInteger(0);
    Pole(taBanka, "ZaznamPS")->SetAsBoolean(false);
    m_banka->StartRada.clear();
    m_banka->StartCislo.clear();
    m_banka->PolozkyRada.clear();
    m_banka->PolozkyCislo.clear();
    m_banka->PrepocetPoPresunu = false;
    TdmL *l = dmL();
    TDataSource *rady = taBanka->MasterSource();
    if (!l || !rady || !rady->DataSet() || !TOknoBanky().Existuje())
        return;
    QString oznaceni;
    l->DalsiOznaceniDokladu(rady->DataSet()->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
    Pole(taBanka, "Doklad")->SetAsString(oznaceni);
}

void TdmC::BankaBeforeInsert() {
    SystemApp().BoUser().CheckInsert(EntitaBankovniVypisy);
    if (taBanka->MasterFields().isEmpty()) {
        MsgError(
            kTitulekBanky,
            QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve řadu "
                           "dokladů v obsahu. Přejděte do Obsahu klávesou Alt+B, vyberte řadu, stiskněte "
                           "Enter a můžete pořídit nový záznam."));
        throw EAbort();
    }
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
}

void TdmC::BankaBeforeEdit() {
    SystemApp().BoUser().CheckEdit(EntitaBankovniVypisy, taBanka);
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
}

void TdmC::NastavOznaceniBanky(const QString &rada, const QString &cislo) {
    const QScopedValueRollback<bool> bezPravidla(m_banka->OznaceniBezPravidla, true);
    Pole(taBanka, "Doklad")->SetAsString(SlozOznaceni(rada, cislo));
    Pole(taBanka, "DoklRada")->SetAsString(rada);
    Pole(taBanka, "DoklCislo")->SetAsString(cislo);
}

void TdmC::BankaDokladChange() {
    TdmL *l = dmL();
    if (m_banka->OznaceniBezPravidla || !l)
        return;
    TField *rada = Pole(taBanka, "DoklRada");
    TField *cislo = Pole(taBanka, "DoklCislo");
    const TOknoBanky okno;
    const QString drivejsiRada = rada->AsString(), drivejsiCislo = cislo->AsString();
    try {
        l->OznaceniDokladuNaRaduACislo(Pole(taBanka, "Doklad"), kTitulekBanky, cislo, rada);
    } catch (const EAbort &) {
        NastavOznaceniBanky(drivejsiRada, drivejsiCislo);
        throw;
    }
    const bool edit = taBanka->State() == dsEdit;
    const QString startRada = edit ? m_banka->StartRada : QString();
    const QString startCislo = edit ? m_banka->StartCislo : QString();
    QString navrh;
    if (KontrolaPouzitehoOznaceni(rada, cislo, startRada, startCislo, kTitulekBanky, navrh)) {
        okno.Zaostri(Pole(taBanka, "Doklad"), false);
        if (!navrh.isEmpty())
            NastavOznaceniBanky(rada->AsString(), navrh);
        else
            NastavOznaceniBanky(startRada, startCislo);
        return;
    }
    if (edit && (rada->AsString() != startRada || cislo->AsString() != startCislo)) {
        MsgWarning(kTitulekBanky,
                   QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Původní "
                                  "hodnoty záznamu můžete vrátit klávesou Esc."));
        okno.Zaostri(Pole(taBanka, "Doklad"), false);
        // The items and journal rows follow with the header's next write.
    }
    const QString mena = MenaRady(rada->AsString());
    const bool emu = HodnotaRegistru(l->taMeny, "Mena", mena, "EMU").toBool();
    double kurz = 1;
    int mnozstvi = 1;
    KurzMeny(emu && !FirmaPriznakBanky("PrepMenyPomerem") ? QStringLiteral("EUR") : mena, kurz, mnozstvi);
    Pole(taBanka, "Kurz")->SetAsFloat(kurz);
    Pole(taBanka, "KurzMn")->SetAsInteger(mnozstvi);
}

void TdmC::PrejmenujPolozkyBanky(const QString &rada, const QString &cislo, const QString &noveCislo,
                                 const QString &novaRada) {
    if (taBanka->State() != dsEdit)
        return;
    const auto konec = [&] {
        m_banka->PolozkyRada = novaRada;
        m_banka->PolozkyCislo = noveCislo;
        ObnovTabulku(taBankaP);
        ObnovTabulku(taDenik);
    };
    try {
        if (rada != novaRada || cislo != noveCislo) {
            const QString kde = QStringLiteral("(DoklRada = :Rada) AND (DoklCislo = :Cislo)");
            HromadnaZmena(taBankaP, QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo"), kde,
                          {novaRada, noveCislo, rada, cislo});
            HromadnaZmena(
                taDenik,
                QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo, Doklad = :NoveOznaceni"), kde,
                {novaRada, noveCislo, SlozOznaceni(novaRada, noveCislo), rada, cislo});
        }
    } catch (...) {
        konec();
        throw;
    }
    konec();
}

void TdmC::PresunPolozekBanky() {
    const QString rada = Pole(taBanka, "DoklRada")->AsString();
    const QString cislo = Pole(taBanka, "DoklCislo")->AsString();
    if (taBanka->State() == dsEdit && (rada != m_banka->PolozkyRada || cislo != m_banka->PolozkyCislo))
        PrejmenujPolozkyBanky(m_banka->PolozkyRada, m_banka->PolozkyCislo, cislo, rada);
}

void TdmC::BankaBeforeCancel() {
    m_banka->PrepocetPoPresunu = false;
    // Items moved by a write of this edit go back; a pending move never happened.
    if (taBanka->State() == dsEdit &&
        (m_banka->PolozkyRada != m_banka->StartRada || m_banka->PolozkyCislo != m_banka->StartCislo))
        PrejmenujPolozkyBanky(m_banka->PolozkyRada, m_banka->PolozkyCislo, m_banka->StartCislo,
                              m_banka->StartRada);
}

// ---- record check ------------------------------------------------------------------------------

bool TdmC::ChybyBanky(TCheckList &errors, TField *field) {
    TdmL *l = dmL();
    if (!l)
        return false;
    const std::size_t pred = errors.size();
    TDataSet *d = taBanka;
    int count = 0;
    if (!field) {
        TdmL::KontrolaVyplneni(Pole(d, "KdyVystaveno"), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
        if (Pole(d, "Doklad")->AsString().isEmpty())
            errors.push_back(CheckLine(
                "CB01",
                QStringLiteral(
                    "Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                    "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                    "automaticky."),
                Pole(d, "Doklad")));
    }
    if (Kontrolovat(field, "Doklad") && !Pole(d, "Doklad")->AsString().isEmpty() && TOknoBanky().Existuje()) {
        TDataSource *rady = taBanka->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), QStringLiteral("B"), rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    return errors.size() > pred;
}

bool TdmC::VarovaniBanky(TCheckList &, TField *) {
    return false;
}

bool TdmC::KontrolyBanky(TCheckList &errors, TCheckList &warnings, TField *field) {
    const bool chyby = ChybyBanky(errors, field);
    const bool varovani = VarovaniBanky(warnings, field);
    return chyby || varovani;
}

bool TdmC::ProvedKontrolyBanky(TField *field) {
    const WaitCursor wait;
    TDataModules &seznamy = ZacniKontroly();
    return KontrolyBanky(seznamy.Errors, seznamy.Warnings, field);
}

// ---- save ----------------------------------------------------------------------------------------

void TdmC::BankaBeforePost() {
    TDataSet *d = taBanka;
    m_banka->VObdobi = false;
    const QString rada = Pole(d, "DoklRada")->AsString(), cislo = Pole(d, "DoklCislo")->AsString();
    if (d->State() == dsInsert &&
        LocateRadaCislo(taBanka, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo)) {
        if (MsgError(
                kTitulekBanky,
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
    if (taBanka->DoIsInDTInterval()) {
        ProvedKontrolyBanky(nullptr);
        const TOknoBanky okno;
        TDataModules &seznamy = SystemApp().DataModules();
        if (NoVazbyUpdateRunning() && okno.Existuje() &&
            ShowNesrovnalosti(kTitulekBanky, seznamy.Errors, seznamy.Warnings, {TOknoBanky::Trida()}))
            throw EAbort();
        // The series totals go with the write, in its transaction.
        m_banka->VObdobi = true;
    }
    OznaceniDokladu().Zapamatuj(Pole(d, "DoklRada")->AsString(), Pole(d, "DoklCislo")->AsString());
}

bool TdmC::VTransakciBanky(const QString &caption, const QString &tabulka,
                           const std::function<void()> &prace) {
    const WaitCursor wait;
    TUkladaciRamec ramec(*this, caption);
    if (TdmL *l = dmL())
        ramec.Obnovit({l->taDoklRady});
    ramec.Etapa(tabulka, true);
    // The series or the paid documents are locked when this work ends; each row is written once.
    ramec.VlastniSoucty();
    // Yes goes on without the related tables, No is EAbort.
    ramec.Proved(prace);
    return true;
}

bool TdmC::AktualizujRaduBanky(bool jenOdebrat) {
    TdmL *l = dmL();
    if (!l)
        return false;
    const QString rady = QStringLiteral("Dokladové řady");
    return VTransakciBanky(kTitulekBanky, rady, [&] {
        const QVariant stare = RadekPredEditaci(taBanka);
        const std::vector<int> klic{Pole(taBanka, "DoklRada")->Index()};
        const std::pair<const char *, const char *> soucty[] = {
            {"CaCastkaPrijem", "Prijem"}, {"CaCastkaVydej", "Vydej"}, {"CaCastkaPS", "PS"}};
        for (const auto &[castka, pole] : soucty)
            SouctyUlozeni().PridejDetail(l->taDoklRady, QStringLiteral("Rada"), klic, Pole(taBanka, castka),
                                         QLatin1String(pole), stare, jenOdebrat, true, rady);
    });
}

// ---- items of the header -------------------------------------------------------------------------

bool TdmC::LinkBankaP() {
    if (taBankaP->MasterSource() == dsBanka)
        return false;
    taBankaP->SetMasterSource(dsBanka);
    taBankaP->SetMasterFields(kRadaCisloBanky);
    return true;
}

bool TdmC::UnlinkBankaP() {
    const bool bylo = taBankaP->MasterSource() != nullptr;
    taBankaP->SetMasterSource(nullptr);
    taBankaP->SetMasterFields(QString());
    return bylo;
}

void TdmC::ZamkniHlavickuBanky(const QString &caption) {
    if (taBanka->State() == dsEdit || taBanka->State() == dsInsert)
        return;
    // The items linked to the header must not follow it: one of them may be in its own write.
    taBanka->DisableControls();
    try {
        taBanka->Edit();
        taBanka->EnableControls();
    } catch (const std::exception &e) {
        taBanka->EnableControls();
        QString user;
        if (!GetLockUser(e, user))
            throw;
        MsgError(caption,
                 QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem %1. "
                                "Položky můžete editovat až bude doklad uvolněn.")
                     .arg(user));
        throw EAbort();
    }
}

void TdmC::SoucetPolozekBanky() {
    TdmL *l = dmL();
    const WaitCursor wait;
    ZamkniHlavickuBanky(TitulekPolozekBanky());
    // The items stand under the designation of the start of the edit until the header's write.
    const bool edit = taBanka->State() == dsEdit;
    const QString rada = edit ? m_banka->PolozkyRada : Pole(taBanka, "DoklRada")->AsString();
    const QString cislo = edit ? m_banka->PolozkyCislo : Pole(taBanka, "DoklCislo")->AsString();
    int pocet = 0;
    long double kredit = 0, debet = 0;
    bool ps = false;
    TQuery query;
    query.SQL().SetText(
        QStringLiteral("SELECT SmerPlatby,Castka,Druh FROM %1 WHERE DoklRada = :Rada AND DoklCislo = :Cislo")
            .arg(SQLTableName(taBankaP)));
    query.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    query.ParamByName(QStringLiteral("Cislo")).SetAsString(cislo);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        ++pocet;
        const QString smer = query.Fields()[0]->AsString();
        const double castka = FieldAsFloat(query.Fields()[1]);
        if ((smer == u"P" && castka >= 0) || (smer == u"V" && castka < 0))
            kredit += std::fabs(castka);
        else
            debet += std::fabs(castka);
        if (l && l->JeDruhPS(query.Fields()[2]->AsString()))
            ps = true;
    }
    query.Close();
    Pole(taBanka, "PocetPolozek")->SetAsInteger(pocet);
    Pole(taBanka, "CelkemKredit")->SetAsFloat(double(RoundEx(-2, kredit)));
    Pole(taBanka, "CelkemDebet")->SetAsFloat(double(RoundEx(-2, debet)));
    Pole(taBanka, "ZaznamPS")->SetAsBoolean(ps);
    // The items linked to the header must not follow its write: one of them may be the item
    // being written now.
    taBanka->DisableControls();
    try {
        PostNoConfirm(taBanka);
    } catch (...) {
        taBanka->EnableControls();
        throw;
    }
    taBanka->EnableControls();
}

bool TdmC::PrepocetCastkyVlastni(QString &zprava) {
    TdmL *l = dmL();
    if (!l)
        return false;
    double vysledek = 0;
    if (!l->PrepocetMeny(MenaRady(Pole(taBanka, "DoklRada")->AsString()),
                         Pole(taBanka, "KurzMn")->AsInteger(), zprava, vysledek,
                         Pole(taBankaP, "Castka")->AsFloat(), Pole(taBanka, "Kurz")->AsFloat()))
        return false;
    Pole(taBankaP, "CastkaVlastni")->SetAsFloat(vysledek);
    return true;
}

void TdmC::PrepoctiPolozkyBanky() {
    taBankaP->DisableControls();
    const bool navazano = LinkBankaP();
    const QScopedValueRollback<bool> bezSouctu(m_banka->BezSouctu, true);
    // The header is being edited or written: the items' save must not save it.
    TStoreEvents udalosti(taBankaP);
    udalosti.DetachTable(se::AfterPost | se::AfterCancel);
    const auto konec = [&] {
        udalosti.AttachTable();
        if (navazano)
            UnlinkBankaP();
        taBankaP->EnableControls();
    };
    try {
        for (taBankaP->First(); !taBankaP->Eof(); taBankaP->Next()) {
            taBankaP->Edit();
            QString zprava;
            PrepocetCastkyVlastni(zprava);
            PostNoConfirm(taBankaP);
        }
    } catch (...) {
        if (taBankaP->State() != dsBrowse)
            taBankaP->Cancel();
        konec();
        throw;
    }
    konec();
}

void TdmC::BankaKurzChange() {
    if (m_banka->OznaceniBezPravidla || !FirmaPriznakBanky("PouzitCiziMeny") ||
        MenaRady(Pole(taBanka, "DoklRada")->AsString()) == DomaciMena() || taBanka->State() == dsInsert)
        return;
    // A changed designation leaves the items under the former one until the header's write
    // moves them; they are converted there, after the move.
    if (Pole(taBanka, "DoklRada")->AsString() != m_banka->PolozkyRada ||
        Pole(taBanka, "DoklCislo")->AsString() != m_banka->PolozkyCislo) {
        m_banka->PrepocetPoPresunu = true;
        return;
    }
    // The rate and quantity before this change: the stored ones.
    const QVariantList pred = RadekPredEditaci(taBanka).toList();
    const WaitCursor wait;
    TUkladaciRamec ramec(*this, kTitulekBanky);
    ramec.PoSelhani(TUkladaciRamec::TPoSelhani::Nic);
    ramec.Obnovit({taBankaP, taDenik});
    ramec.PriNavratu([this, &ramec, &pred] {
        // Inside a caller's transaction the caller ends the failure.
        if (!ramec.Vlastni())
            return;
        // The rate stays as the converted items are: the one before the change.
        const QScopedValueRollback<bool> bezPravidla(m_banka->OznaceniBezPravidla, true);
        for (const char *name : {"Kurz", "KurzMn"}) {
            TField *pole = Pole(taBanka, name);
            if (pole->Index() < pred.size())
                pole->SetAsVariant(pred[pole->Index()]);
        }
    });
    try {
        if (!ramec.Proved([this] { PrepoctiPolozkyBanky(); }) && !ramec.Pricina().isEmpty())
            MsgError(kTitulekBanky, ramec.Pricina());
    } catch (const EAbort &) {
        // Interrupted with its own message: rolled back, nothing more to say.
        if (!ramec.Vlastni())
            throw;
    }
}

// ---- delete --------------------------------------------------------------------------------------

void TdmC::BankaBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaBankovniVypisy);
    if (KontrolaNeulozenych())
        throw EAbort();
    TdmL *l = dmL();
    const bool navazano = LinkBankaP();
    taBankaP->DisableControls();
    const QString pozice = taBankaP->IsEmpty() ? QString() : GetPrimaryKeyStr(taBankaP);
    const auto konec = [&] {
        if (!pozice.isEmpty())
            LocatePrimaryKeyStr(taBankaP, pozice);
        taBankaP->EnableControls();
        if (navazano)
            UnlinkBankaP();
    };
    try {
        for (taBankaP->First(); !taBankaP->Eof(); taBankaP->Next()) {
            if (l && l->MimoObdobiDPH(TDateTime(0), TDateTime(DnyPole(Pole(taBankaP, "DatumDPH"))))) {
                MsgWarning(
                    kTitulekBanky,
                    QStringLiteral("Záznam nelze smazat, datum DPH některé z položek je mimo zpracovávané "
                                   "období DPH. Období lze změnit v nastavení firmy."));
                throw EAbort();
            }
            if (taDenik->State() != dsBrowse && taDenik->State() != dsInactive) {
                MsgError(kTitulekBanky,
                         QStringLiteral("Není povoleno provádět změny, protože v deníku je rozpracovaný a "
                                        "neuložený záznam. Uložte nejprve rozpracovaný záznam v deníku."));
                throw EAbort();
            }
        }
    } catch (...) {
        konec();
        throw;
    }
    konec();
    m_banka->VObdobi = taBanka->DoIsInDTInterval();
}

void TdmC::SmazPolozkyBanky() {
    const QString caption = TitulekPolozekBanky();
    const quint16 potvrzeni = SuspendConfirmations(taBankaP);
    TStoreEvents udalosti(taBankaP);
    udalosti.DetachTable(se::BeforeDelete | se::AfterDelete);
    taBankaP->DisableControls();
    const bool navazano = LinkBankaP();
    const QScopedValueRollback<bool> celyDoklad(m_banka->MazaniDokladu, true);
    const auto konec = [&] {
        if (navazano)
            UnlinkBankaP();
        taBankaP->EnableControls();
        udalosti.AttachTable();
        RestoreConfirmations(taBankaP, potvrzeni);
    };
    try {
        for (taBankaP->First(); !taBankaP->IsEmpty();) {
            if (!UnpostDocument(Pole(taBankaP, "DoklRada")->AsString(),
                                Pole(taBankaP, "DoklCislo")->AsString(), Pole(taBankaP, "Klic")->AsInteger(),
                                true, 0)) {
                MsgError(kTitulekBanky,
                         QStringLiteral(
                             "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku "
                             "provedené změny. Můžete také v prvotním dokladu nastavit způsob účtování P "
                             "a zaúčtování provést později."));
                throw EAbort();
            }
            m_radkyPredEditaci[taBankaP] = RecordToVariant(taBankaP);
            PrepocetUhradPZ(true);
            taBankaP->Delete();
        }
    } catch (...) {
        konec();
        throw;
    }
    konec();
}
