// The save and delete of a bank statement item: the lock of its statement while it is edited,
// the paid amounts of the receivable or payable it pays, its journal rows, the statement's sums,
// and the two rules that find the paid document (by its designation, by the variable symbol).

#include "accounting/AccountingProviders.h"
#include "accounting/BankValues.h"
#include "accounting/BankWindow.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "accounting/PaidDocumentChoice.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <utility>

namespace {

const QString kNelzeZauctovatBanku = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete "
    "také v prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");
const QString kDenikRozpracovanBanky = QStringLiteral(
    "Není povoleno provádět změny, protože v deníku je rozpracovaný a neuložený záznam. Uložte nejprve "
    "rozpracovaný záznam v deníku.");

} // namespace

// CBANKAP: the write and the delete of an item carry its paid amounts, its journal rows and its
// statement's sums in one transaction.
class TTabulkaPolozekBanky final : public TFTable {
public:
    explicit TTabulkaPolozekBanky(TdmC *dm) : TFTable(dm), m_dm(dm) {}

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        m_dm->ZapisPolozkuBanky(false, [&] { TFTable::InternalPost(record, inserting); });
    }
    void InternalDelete() override {
        if (m_dm->m_banka->MazaniDokladu)
            TFTable::InternalDelete();
        else
            m_dm->ZapisPolozkuBanky(true, [&] { TFTable::InternalDelete(); });
    }
    // The header's recount and the commit come when the item browses again, so that the
    // header's write never makes the linked items post once more.
    void DoAfterPost() override {
        m_dm->DokonciPolozkuBanky(false);
        TFTable::DoAfterPost();
    }
    void DoAfterDelete() override {
        m_dm->DokonciPolozkuBanky(true);
        TFTable::DoAfterDelete();
    }

private:
    TdmC *m_dm;
};

TFTable *TdmC::NovaTabulkaPolozekBanky() {
    auto *table = new TTabulkaPolozekBanky(this);
    table->setObjectName(QStringLiteral("taBankaP"));
    table->SetDatabaseName(dbS->DatabaseName());
    table->SetTableName(QStringLiteral("CBANKAP.DB"));
    return table;
}

void TdmC::InstalujPravidlaPolozekBanky() {
    TFTable *t = taBankaP;
    t->OnCalcFields = [this](TDataSet *d) { taBankaPCalcFields(d); };
    const TDataSetNotifyEvent novy = t->OnNewRecord;
    t->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        BankaPNewRecord();
    };
    const TDataSetNotifyEvent vlozeni = t->BeforeInsert;
    t->BeforeInsert = [this, vlozeni](TDataSet *d) {
        if (vlozeni)
            vlozeni(d);
        BankaPBeforeInsertEdit(true);
    };
    const TDataSetNotifyEvent edit = t->BeforeEdit;
    t->BeforeEdit = [this, edit](TDataSet *d) {
        BankaPBeforeInsertEdit(false);
        if (edit)
            edit(d);
    };
    t->BeforePost = [this](TDataSet *) { BankaPBeforePost(); };
    t->AfterPost = [this](TDataSet *) { BankaPAfterPost(); };
    // The statement's lock goes with the item's edit.
    t->AfterCancel = [this](TDataSet *) {
        if (taBanka->State() == dsEdit)
            PostNoConfirm(taBanka);
    };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        BankaPBeforeDelete();
        if (mazani)
            mazani(d);
    };
    t->AfterDelete = [this](TDataSet *) {
        if (taBanka->State() == dsEdit)
            PostNoConfirm(taBanka);
    };
    t->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyUcPripad")));
    };
}

// ---- insert and edit ---------------------------------------------------------------------------

void TdmC::BankaPNewRecord() {
    TDataSet *d = taBankaP;
    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        Pole(d, "Klic")->SetAsInteger(lsys->KeyGenNext(taBankaP->TableName()));
    TdmL *l = dmL();
    if (TdmL::JeFirmaOtevrena() && TdmL::JeDomacnost())
        Pole(d, "ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    else if (l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        Pole(d, "ZpusobUctovani")
            ->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString());
    Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

void TdmC::BankaPBeforeInsertEdit(bool vlozeni) {
    const QString caption = TitulekPolozekBanky();
    if (vlozeni)
        SystemApp().BoUser().CheckInsert(EntitaBankovniVypisy);
    else
        SystemApp().BoUser().CheckEdit(EntitaBankovniVypisy, taBankaP);
    if (taDenik->State() != dsBrowse && taDenik->State() != dsInactive) {
        MsgError(caption, kDenikRozpracovanBanky);
        throw EAbort();
    }
    if (KontrolaNeulozenych())
        throw EAbort();
    if (!taBanka->DoIsInDTInterval()) {
        MsgInfo(caption,
                vlozeni ? QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období")
                        : QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období"));
        throw EAbort();
    }
    ZamkniHlavickuBanky(caption);
    UhrDoklVybranDleVarSym = false;
}

// ---- save --------------------------------------------------------------------------------------

void TdmC::BankaPBeforePost() {
    TDataSet *d = taBankaP;
    m_banka->PVObdobi = false;
    m_banka->POdpovedR = 0;
    if (DnyPole(Pole(d, "KdyUcPripad")) == 0)
        Pole(d, "KdyUcPripad")->SetAsVariant(HodnotaHlavickyBanky(*this, "KdyVystaveno"));
    if (KontrolaNeulozenych())
        throw EAbort();
    if (!taBankaP->DoIsInDTInterval())
        return;
    ProvedKontrolyBankyP(nullptr);
    const TOknoBanky okno;
    TDataModules &seznamy = SystemApp().DataModules();
    if (NoVazbyUpdateRunning() && okno.Existuje() &&
        ShowNesrovnalosti(TitulekPolozekBanky(), seznamy.Errors, seznamy.Warnings, {TOknoBanky::Trida()}))
        throw EAbort();
    // The question about rows changed by hand comes before the save's transaction.
    const QString uctovano = Pole(d, "Uctovano")->AsString();
    const QVariantList stare = RadekPredEditaci(taBankaP).toList();
    const bool bylaA = !stare.isEmpty() && stare.value(Pole(d, "ZpusobUctovani")->Index()).toString() == u"A";
    if (uctovano == u"R" && TdmL::JeFirmaOtevrena()) {
        if (Pole(d, "ZpusobUctovani")->AsString() == u"A")
            m_banka->POdpovedR = MsgWarning(
                TitulekPolozekBanky(),
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?"),
                mb::YESNO);
        else if (bylaA)
            m_banka->POdpovedR = MsgWarning(
                TitulekPolozekBanky(),
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?"),
                mb::YESNO);
    }
    m_banka->PVObdobi = true;
}

void TdmC::ZapisPolozkuBanky(bool mazani, const std::function<void()> &zapis) {
    const QString caption = TitulekPolozekBanky();
    TField *uctovano = Pole(taBankaP, "Uctovano");
    const QString puvodniUctovano = uctovano->AsString();
    const bool vObdobi = mazani || m_banka->PVObdobi;
    const QVariantList stare = RadekPredEditaci(taBankaP).toList();
    VezmiUlozeni(taBankaP); // one left by an earlier save rolls back
    auto ramec = std::make_unique<TUkladaciRamec>(*this, caption);
    ramec->Obnovit({taDenik});
    ramec->PriNavratu([this, mazani, uctovano, puvodniUctovano] {
        m_banka->POdpovedR = 0;
        if (!mazani && taBankaP->State() != dsBrowse && uctovano->AsString() != puvodniUctovano)
            uctovano->SetAsString(puvodniUctovano);
    });
    // A delete is whole or nothing: the message, EAbort. A save asks; Yes: the item alone, its
    // posting state as it was.
    if (mazani)
        ramec->PoSelhani(TUkladaciRamec::TPoSelhani::Hlaseni);
    const bool sVazbami = ramec->Krok([&] {
        if (!vObdobi)
            return;
        TdmL *l = dmL();
        ramec->Etapa(l ? l->Texty().PohledavkyAZavazky : QString(), true);
        PrepocetUhradPZ(mazani);
        ramec->Etapa(QString());
        if (mazani) {
            const auto hodnota = [&](const char *name) { return stare.value(Pole(taBankaP, name)->Index()); };
            if (!UnpostDocument(hodnota("DoklRada").toString(), hodnota("DoklCislo").toString(),
                                hodnota("Klic").toInt(), true, 0)) {
                MsgError(caption, kNelzeZauctovatBanku);
                throw EAbort();
            }
        } else if (!ZauctujBankaP(false)) {
            throw EAbort();
        }
    });
    if (!sVazbami) {
        if (mazani)
            throw EAbort();
        zapis();
        return;
    }
    m_banka->PVlozeni = taBankaP->State() == dsInsert;
    m_banka->PZapsano = mazani ? QVariantList() : RecordToVariant(taBankaP);
    if (!m_banka->PZapsano.isEmpty())
        m_banka->PZapsano[uctovano->Index()] = puvodniUctovano;
    // The row's own failure goes to its error handler.
    try {
        zapis();
    } catch (...) {
        ramec->SelhaniBezDotazu();
    }
    m_banka->POdpovedR = 0;
    DrzUlozeni(taBankaP, std::move(ramec));
}

bool TdmC::OdlozSoucetPolozekBanky(bool odlozit) {
    return std::exchange(m_banka->BezSouctu, odlozit);
}

void TdmC::DokonciPolozkuBanky(bool mazani) {
    std::unique_ptr<TUkladaciRamec> ramec = VezmiUlozeni(taBankaP);
    if (!ramec)
        return;
    const QString caption = TitulekPolozekBanky();
    const QString vypisy = QStringLiteral("Bankovní výpisy");
    ramec->Obnovit({taBankaP, taDenik, taBanka});
    if (TdmL *l = dmL())
        ramec->Obnovit({l->taDoklRady});
    ramec->PriNavratu({});
    ramec->Etapa(vypisy);
    ramec->PoSelhani(TUkladaciRamec::TPoSelhani::Nic);
    if (ramec->Proved([&] {
            if (m_banka->BezSouctu)
                return;
            // The items' position stays where the user was.
            const QString pozice = taBankaP->IsEmpty() ? QString() : GetPrimaryKeyStr(taBankaP);
            taBankaP->DisableControls();
            try {
                SoucetPolozekBanky();
            } catch (...) {
                taBankaP->EnableControls();
                throw;
            }
            if (!pozice.isEmpty())
                LocatePrimaryKeyStr(taBankaP, pozice);
            taBankaP->EnableControls();
        }))
        return;
    const QString chyba = ramec->Pricina();
    if (mazani || m_banka->PZapsano.isEmpty())
        ChybaAktualizaceBanky(caption, vypisy, chyba);
    // Yes: the item alone, its posting state as it was, written past its rules. No: back to the
    // item's edit as typed.
    try {
        AskSaveWithoutVazby(caption, vypisy, chyba);
    } catch (const EAbort &) {
        VratPolozkuBankyDoEditace();
        throw;
    }
    std::unique_ptr<TTable> druhy = CreateTableLike(taBankaP);
    druhy->Open();
    TDataSet *d = taBankaP;
    const QVariantList klic{m_banka->PZapsano.value(Pole(d, "DoklRada")->Index()),
                            m_banka->PZapsano.value(Pole(d, "DoklCislo")->Index()),
                            m_banka->PZapsano.value(Pole(d, "Klic")->Index())};
    if (!m_banka->PVlozeni && druhy->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), klic))
        druhy->Edit();
    else
        druhy->Append();
    for (TField *pole : druhy->Fields())
        if (TField *zdroj = d->FindField(pole->FieldName()); zdroj && zdroj->FieldKind() == fkData)
            pole->SetAsVariant(m_banka->PZapsano.value(zdroj->Index()));
    druhy->Post();
    ObnovTabulku(taBankaP);
}

void TdmC::VratPolozkuBankyDoEditace() {
    // Values put back past the field rules that would ask again.
    const auto vrat = [](TDataSet *d, const QVariantList &hodnoty) {
        TStoreEvents pravidla(d);
        pravidla.DetachFields(se::OnChange | se::OnValidate);
        try {
            VariantToRecord(d, hodnoty);
        } catch (...) {
            pravidla.AttachFields();
            throw;
        }
        pravidla.AttachFields();
    };
    // The header as read under its lock, which it keeps for the item.
    const QVariantList hlavicka = RadekPredEditaci(taBanka).toList();
    if (taBanka->State() == dsEdit && !hlavicka.isEmpty())
        vrat(taBanka, hlavicka);
    TDataSet *d = taBankaP;
    if (m_banka->PVlozeni) {
        d->Append();
    } else {
        const QVariantList klic{m_banka->PZapsano.value(Pole(d, "DoklRada")->Index()),
                                m_banka->PZapsano.value(Pole(d, "DoklCislo")->Index()),
                                m_banka->PZapsano.value(Pole(d, "Klic")->Index())};
        if (!d->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), klic))
            return; // deleted meanwhile by another station: nothing to return to
        d->Edit();
    }
    vrat(d, m_banka->PZapsano); // as typed
}

void TdmC::BankaPAfterPost() {
    // The VAT step after a payment, once the payment is committed.
    if (m_banka->PVObdobi)
        SetVatOnPayablePaid(Pole(taBankaP, "DokladS")->AsString(),
                            TDateTime(DnyPole(Pole(taBankaP, "KdyUcPripad"))));
    if (taBanka->State() == dsEdit)
        PostNoConfirm(taBanka);
}

// ---- delete ------------------------------------------------------------------------------------

void TdmC::BankaPBeforeDelete() {
    const QString caption = TitulekPolozekBanky();
    TdmL *l = dmL();
    SystemApp().BoUser().CheckDelete(EntitaBankovniVypisy);
    if (l && l->MimoObdobiDPH(TDateTime(0), TDateTime(DnyPole(Pole(taBankaP, "DatumDPH"))))) {
        MsgWarning(caption,
                   QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané období DPH. Období "
                                  "lze změnit v nastavení firmy."));
        throw EAbort();
    }
    if (taDenik->State() != dsBrowse && taDenik->State() != dsInactive) {
        MsgError(caption, kDenikRozpracovanBanky);
        throw EAbort();
    }
    if (KontrolaNeulozenych())
        throw EAbort();
    if (!taBanka->DoIsInDTInterval()) {
        MsgInfo(caption, QStringLiteral("Záznam nelze smazat, protože doklad není ve zpracovávaném období."));
        throw EAbort();
    }
    ZamkniHlavickuBanky(caption);
    m_radkyPredEditaci[taBankaP] = RecordToVariant(taBankaP);
    if (Pole(taBankaP, "Uctovano")->AsString() == u"R") {
        MsgWarning(caption,
                   QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam smazat, "
                                  "smažte nejprve zaúčtování v deníku."));
        throw EAbort();
    }
}

// ---- paid amounts and posting ------------------------------------------------------------------

bool TdmC::PrepocetUhradPZ(bool jenOdebrat) {
    TdmL *l = dmL();
    TDataSet *d = taBankaP;
    const QVariant stare = RadekPredEditaci(taBankaP);
    const QVariantList stara = stare.toList();
    const auto staraHodnota = [&](const char *name) {
        return stara.value(Pole(d, name)->Index()).toString();
    };
    const QString rada = Pole(d, "DoklSRada")->AsString(), cislo = Pole(d, "DoklSCislo")->AsString();
    const QString staraRada = staraHodnota("DoklSRada"), stareCislo = staraHodnota("DoklSCislo");
    if (rada.isEmpty() && staraRada.isEmpty())
        return true;
    const QString pohledavky = l ? l->Texty().PohledavkyAZavazky : QString();
    return VTransakciBanky(TitulekPolozekBanky(), pohledavky, [&] {
        const std::vector<int> klic{Pole(d, "DoklSRada")->Index(), Pole(d, "DoklSCislo")->Index()};
        const QString klice = QStringLiteral("DoklSRada;DoklSCislo");
        TSouctyUlozeni &soucty = SouctyUlozeni();
        soucty.PridejDetail(taPZ, klice, klic, Pole(d, "CaCastkaZn"), QStringLiteral("Uhrazeno"), stare,
                            jenOdebrat, false, pohledavky);
        soucty.PridejDetail(taPZ, klice, klic, Pole(d, "CaCastkaVlastniZn"), QStringLiteral("UhrazVlastni"),
                            stare, jenOdebrat, false, pohledavky);
        const QVariant zadne;
        if (!staraRada.isEmpty() && (jenOdebrat || staraRada != rada || stareCislo != cislo))
            ZapisStavUhrady(staraRada, stareCislo, &zadne);
        if (!jenOdebrat) {
            const QVariant datum = Pole(d, "CaKdyVystaveno")->AsVariant();
            ZapisStavUhrady(rada, cislo, &datum);
        }
    });
}

bool TdmC::ZauctujBankaP(bool vTransakciVolajiciho) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    const QString caption = TitulekPolozekBanky();
    TDataSet *d = taBankaP;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto castka = [d](const char *name) { return Pole(d, name)->AsFloat(); };
    const bool vEditaci = d->State() == dsEdit || d->State() == dsInsert;
    const int odpoved = m_banka->POdpovedR;
    m_banka->POdpovedR = 0;
    const auto otazka = [&](const QString &zprava) {
        return odpoved ? odpoved : MsgWarning(caption, zprava, mb::YESNO);
    };
    TVysledekUctovani vysledek = TVysledekUctovani::Zapsano;
    if (text("ZpusobUctovani") == u"A") {
        if (text("Uctovano") == u"R" &&
            otazka(QStringLiteral(
                "Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?")) != IDYES)
            return true;
        TDateTime datum(DnyPole(Pole(d, "KdyUcPripad")));
        if (double(datum) == 0)
            datum = TDateTime(
                HodnotaHlavickyBanky(*this, "KdyVystaveno").toDate().isValid()
                    ? double(TDateTime::fromDate(HodnotaHlavickyBanky(*this, "KdyVystaveno").toDate()))
                    : 0);
        const QString doklad = HodnotaHlavickyBanky(*this, "Doklad").toString();
        const auto spolecne = [&](auto &r) {
            RadekZDokladu(r, d, text("DoklRada"), text("DoklCislo"), datum, QStringLiteral("B"), doklad,
                          castka("CastkaVlastni"), vTransakciVolajiciho);
            r.StaryKlic = r.Klic = Pole(d, "Klic")->AsInteger();
        };
        if (TdmL::JePodvojne()) {
            TPodvojnyRadekUctovani r;
            spolecne(r);
            UctyRadkuZDokladu(r, d);
            r.VsechnyRadky = true;
            vysledek = Zauctuj(r);
        } else {
            TJednoduchyRadekUctovani r;
            spolecne(r);
            r.Sloupec = text("Sloupec");
            r.DPH = castka("DPHz") + castka("DPHs");
            r.Uhrada = false;
            vysledek = PostSingleRow(r);
        }
        if (vEditaci && vysledek.JeZapsano())
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("A"));
    } else {
        const QVariantList stare = RadekPredEditaci(taBankaP).toList();
        if (stare.isEmpty() || stare.value(Pole(d, "ZpusobUctovani")->Index()).toString() != u"A")
            return true;
        if (text("Uctovano") == u"R" &&
            otazka(QStringLiteral(
                "Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?")) != IDYES)
            return true;
        vysledek = UnpostDocument(text("DoklRada"), text("DoklCislo"), Pole(d, "Klic")->AsInteger(), true, 0);
        if (vEditaci && vysledek.JeZapsano())
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    }
    if (!vysledek)
        MsgError(caption, kNelzeZauctovatBanku);
    return vysledek;
}

// ---- the paid document -------------------------------------------------------------------------

void TdmC::taBankaPDokladSChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = taBankaP;
    const QString caption = TitulekPolozekBanky();
    const QString dokladS = Pole(d, "DokladS")->AsString();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(DnyPole(Pole(d, "DatumDPH")) > 0 && dokladS.isEmpty());
    l->OznaceniDokladuNaRaduACislo(Pole(d, "DokladS"), caption, Pole(d, "DoklSCislo"), Pole(d, "DoklSRada"));
    const QString doklSRada = Pole(d, "DoklSRada")->AsString();
    const QString doklSCislo = Pole(d, "DoklSCislo")->AsString();
    if (!dokladS.isEmpty()) {
        NaPZ(doklSRada, doklSCislo, [&] {
            const QVariantList pz = RecordToVariant(taPZ);
            const auto hodnota = [&](const char *name) { return pz.value(Pole(taPZ, name)->Index()); };
            const auto text = [&](const char *name) { return hodnota(name).toString(); };
            const QString typ = text("TypDokladu");
            const bool dobropis = typ == u"D";
            const QString smer = Pole(d, "SmerPlatby")->AsString();
            if (!smer.isEmpty() && !dobropis && text("SmerPlatby") != smer) {
                if (UpozorneniUhrad)
                    MsgWarning(caption,
                               QStringLiteral("Uhrazovaný doklad %1 má opačný směr platby, nepřevezmou se "
                                              "hodnoty dalších údajů. Zkontrolujte správnost použití "
                                              "uhrazovaného dokladu.")
                                   .arg(text("DokladS")));
                return;
            }
            if (UpozorneniUhrad && hodnota("Stornovano").toBool())
                MsgWarning(
                    caption,
                    QStringLiteral("Upozornění: uhrazovaný doklad %1 je stornován.").arg(text("DokladS")));
            const double kUhrade = hodnota("CaKUhrade").toDouble();
            const double kUhradeVlastni = hodnota("CaKUhradeVlastni").toDouble();
            const bool uhrazen = dobropis ? RoundEx(-2, kUhrade) >= 0 : RoundEx(-2, kUhrade) <= 0;
            if (UpozorneniUhrad && uhrazen)
                MsgWarning(
                    caption,
                    QStringLiteral("Upozornění: uhrazovaný doklad %1 je již uhrazen.").arg(text("DokladS")));
            Pole(d, "TypDokladuS")->SetAsString(typ);
            if (TdmL::JePodvojne()) {
                const QString agenda = HodnotaRegistru(l->taDoklRady, "Rada", doklSRada, "Agenda").toString();
                Pole(d, "Druh")->SetAsString(l->DruhFakturyZNastaveni(agenda, typ, text("Druh")));
                if (typ != u"P" && typ != u"Z")
                    Pole(d, "ParZnak")->SetAsString(text("ParZnak").isEmpty() ? dokladS : text("ParZnak"));
            } else {
                Pole(d, "Druh")->SetAsString(text("Druh"));
            }
            bool prevzit = !UpozorneniUhrad;
            if (!prevzit && UhrDoklVybranDleVarSym) {
                prevzit = PrevzitUdajeUhrDokl;
            } else if (!prevzit) {
                QVariantList radek;
                // Bank items take over text, partner and analysis as cash documents do; the bank
                // details are taken over by payment-order items only.
                prevzit = VyberPZProvider().NajdiPZDleDokladu(dokladS, Pole(d, "Castka")->AsFloat() == 0,
                                                              false, PrevzitUdajeUhrDokl, radek) &&
                          PrevzitUdajeUhrDokl;
            }
            if (!prevzit)
                return;
            for (const char *name : {"Text", "Firma", "Stredisko", "Vykon", "Zakazka"})
                Pole(d, name)->SetAsString(text(name));
            if (text("Mena") == MenaRady(Pole(d, "DoklRada")->AsString())) {
                if (Pole(d, "Castka")->AsFloat() == 0 && UpozorneniUhrad && !uhrazen) {
                    const double znamenko = typ == u"D" ? -1 : 1;
                    Pole(d, "Castka")->SetAsFloat(double(RoundEx(-2, znamenko * kUhrade)));
                    Pole(d, "CastkaVlastni")->SetAsFloat(double(RoundEx(-2, znamenko * kUhradeVlastni)));
                }
            } else if (UpozorneniUhrad) {
                MsgWarning(caption,
                           QStringLiteral("Měna pohledávky/závazku je jiná než je měna v dokladu úhrady, "
                                          "doplňte uhrazovanou částku ručně (ve vlastní měně i v měně "
                                          "pohledávky/závazku)."));
            }
            DPHCastecnePlatby(doklSRada, doklSCislo, Pole(d, "CastkaVlastni"), TPoleDPHPlatby::Z(d), caption);
        });
    }
    TOknoBanky().Zaostri(Pole(taBankaP, "DokladS"), true);
}

void TdmC::taBankaPVarSymChange() {
    TDataSet *d = taBankaP;
    const QString varSym = Pole(d, "VarSym")->AsString();
    if (!TdmL::JeFirmaOtevrena() || varSym.isEmpty())
        return;
    QString jediny;
    const int pocet = PocetPZDleVarSym(varSym, jediny);
    if (!UpozorneniUhrad) {
        // An import links the one document of the symbol and takes its data over.
        if (pocet == 1)
            Pole(d, "DokladS")->SetAsString(jediny);
        return;
    }
    const TOknoBanky okno;
    const QString caption = TitulekPolozekBanky();
    if (pocet > 0) {
        QVariantList radek;
        if (VyberPZProvider().NajdiPZDleVarSym(varSym, Pole(d, "Castka")->AsFloat() == 0, PrevzitUdajeUhrDokl,
                                               radek) &&
            !radek.isEmpty()) {
            if (d->State() == dsBrowse)
                d->Edit();
            UhrDoklVybranDleVarSym = true;
            Pole(d, "DokladS")->SetAsString(radek.first().toString());
        }
        okno.Zaostri(Pole(d, "VarSym"), false);
        return;
    }
    if (SystemApp().BoUser().HasRight(EntitaPohledavkyAZavazky, RightLevelNone)) {
        MsgInfo(caption,
                QStringLiteral("V seznamu pohledávek a závazků není variabilní symbol %1.").arg(varSym));
        okno.Zaostri(Pole(d, "VarSym"), true);
        return;
    }
    if (TdmL::JeDomacnost())
        MsgWarning(caption,
                   QStringLiteral("V plánovaných příjmech a výdajích neexistuje variabilní symbol %1.\r\n"
                                  "Pokud chcete plánované příjmy a výdaje otevřít, použijte Navigátor (F12) "
                                  "z údaje Uhrazovaný doklad.")
                       .arg(varSym));
    else
        MsgWarning(caption,
                   QStringLiteral("V pohledávkách a závazcích neexistuje variabilní symbol %1.\r\n"
                                  "Pokud chcete pohledávky a závazky otevřít, použijte Navigátor (F12) z "
                                  "údaje Uhrazovaný doklad.")
                       .arg(varSym));
    okno.Zaostri(Pole(d, "VarSym"), false);
}
