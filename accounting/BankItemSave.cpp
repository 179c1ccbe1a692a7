// The save and delete of a bank statement item: the lock of its statement while it is edited,
// the paid amounts of the receivable or payable it pays, its journal rows, the statement's sums,
// and the two rules that find the paid document (by its designation, by the variable symbol).

#include "accounting/AccountingProviders.h"
#include "accounting/BankTable.h"
#include "accounting/BankValues.h"
#include "accounting/BankWindow.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/ItemDocument.h"
#include "accounting/Logging.h"
#include "accounting/PaidDocumentChoice.h"
#include "lib/Cleanup.h"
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

#include <QtCore/QScopedValueRollback>

#include <utility>

namespace {

const QString kNelzeZauctovatBanku = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete "
    "také v prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");
const QString kDenikRozpracovanBanky = QStringLiteral(
    "Není povoleno provádět změny, protože v deníku je rozpracovaný a neuložený záznam. Uložte nejprve "
    "rozpracovaný záznam v deníku.");

} // namespace

TTabulkaPolozekBanky::TTabulkaPolozekBanky(TdmC *dm, TTabulkaBanky *hlavicka)
    : TFTable(dm), m_hlavicka(hlavicka) {}

void TTabulkaPolozekBanky::InternalPost(TRecordBuffer &record, bool inserting) {
    m_hlavicka->ZapisPolozkuBanky(false, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaPolozekBanky::InternalDelete() {
    if (m_hlavicka->MazeSeDoklad())
        TFTable::InternalDelete();
    else
        m_hlavicka->ZapisPolozkuBanky(true, [&] { TFTable::InternalDelete(); });
}

void TTabulkaBanky::InstalujPravidlaPolozekBanky() {
    TFTable *t = m_dm->taBankaP;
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
        if (m_dm->taBanka->State() == dsEdit)
            PostNoConfirm(m_dm->taBanka);
    };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        BankaPBeforeDelete();
        if (mazani)
            mazani(d);
    };
    t->AfterDelete = [this](TDataSet *) {
        if (m_dm->taBanka->State() == dsEdit)
            PostNoConfirm(m_dm->taBanka);
    };
    t->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyUcPripad")));
    };
}

// ---- insert and edit ---------------------------------------------------------------------------

void TTabulkaBanky::BankaPNewRecord() {
    TDataSet *d = m_dm->taBankaP;
    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        Pole(d, "Klic")->SetAsInteger(lsys->KeyGenNext(m_dm->taBankaP->TableName()));
    TdmL *l = dmL();
    if (TdmL::JeFirmaOtevrena() && TdmL::JeDomacnost())
        Pole(d, "ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    else if (l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        Pole(d, "ZpusobUctovani")
            ->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString());
    Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

void TTabulkaBanky::BankaPBeforeInsertEdit(bool vlozeni) {
    const QString caption = TitulekPolozekBanky();
    m_dm->CheckRights(m_dm->taBankaP, vlozeni);
    if (m_dm->taDenik->State() != dsBrowse && m_dm->taDenik->State() != dsInactive) {
        MsgError(caption, kDenikRozpracovanBanky);
        throw EAbort();
    }
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    if (!m_dm->taBanka->DoIsInDTInterval()) {
        MsgInfo(caption,
                vlozeni ? QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období")
                        : QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období"));
        throw EAbort();
    }
    ZamkniHlavickuBanky(caption);
    m_dm->UhrDoklVybranDleVarSym = false;
}

// ---- save --------------------------------------------------------------------------------------

void TTabulkaBanky::BankaPBeforePost() {
    TDataSet *d = m_dm->taBankaP;
    m_stav.PVObdobi = false;
    m_stav.POdpovedR = 0;
    if (DnyPole(Pole(d, "KdyUcPripad")) == 0)
        Pole(d, "KdyUcPripad")->SetAsVariant(HodnotaHlavickyBanky(*m_dm, "KdyVystaveno"));
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    if (!m_dm->taBankaP->DoIsInDTInterval())
        return;
    ProvedKontrolyBankyP(nullptr);
    const TOknoBanky okno;
    TDataModules &seznamy = SystemApp().DataModules();
    if (NoVazbyUpdateRunning() && okno.Existuje() &&
        ShowNesrovnalosti(TitulekPolozekBanky(), seznamy.Errors, seznamy.Warnings, {TOknoBanky::Trida()}))
        throw EAbort();
    // The question about rows changed by hand comes before the save's transaction.
    const QString uctovano = Pole(d, "Uctovano")->AsString();
    const QVariantList stare = m_dm->RadekPredEditaci(m_dm->taBankaP).toList();
    const bool bylaA = !stare.isEmpty() && stare.value(Pole(d, "ZpusobUctovani")->Index()).toString() == u"A";
    if (uctovano == u"R" && TdmL::JeFirmaOtevrena()) {
        if (Pole(d, "ZpusobUctovani")->AsString() == u"A")
            m_stav.POdpovedR = MsgWarning(
                TitulekPolozekBanky(),
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?"),
                mb::YESNO);
        else if (bylaA)
            m_stav.POdpovedR = MsgWarning(
                TitulekPolozekBanky(),
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?"),
                mb::YESNO);
    }
    m_stav.PVObdobi = true;
}

void TTabulkaBanky::ZapisPolozkuBanky(bool mazani, const std::function<void()> &zapis) {
    const QString caption = TitulekPolozekBanky();
    TField *uctovano = Pole(m_dm->taBankaP, "Uctovano");
    const QString puvodniUctovano = uctovano->AsString();
    // The mark of the rule's BeforePost holds for this write only: a write past the rules (an
    // import) must not take the related updates of the item saved before it.
    const bool vObdobi = mazani || std::exchange(m_stav.PVObdobi, false);
    const bool zauctovat = !std::exchange(m_stav.PBezUctovani, false);
    const bool import = std::exchange(m_stav.PImport, false);
    m_stav.PDphPoUlozeni = !mazani && vObdobi;
    const QVariantList stare = m_dm->RadekPredEditaci(m_dm->taBankaP).toList();
    TdmL *l = dmL();
    // The item's paid amounts, its posting, the row, the statement's sums and the statement in
    // one frame. A delete is whole or nothing: the message, EAbort. A save asks; Yes: the item
    // alone, its posting state as it was; No: the item stays in its edit as typed. The item's
    // own table is not read anew here: its write is still running.
    TUkladaciRamec ramec(*m_dm, {.titulek = caption,
                                 .navrat =
                                     [this, mazani, uctovano, puvodniUctovano] {
                                         m_stav.POdpovedR = 0;
                                         if (!mazani && m_dm->taBankaP->State() != dsBrowse &&
                                             uctovano->AsString() != puvodniUctovano)
                                             uctovano->SetAsString(puvodniUctovano);
                                     },
                                 .obnovit = {m_dm->taDenik},
                                 .poSelhani = mazani ? TPoSelhani::Hlaseni : TPoSelhani::Dotaz});
    const bool sVazbami = ramec.Krok([&] {
        if (!vObdobi)
            return;
        ramec.Etapa(l ? l->Texty().PohledavkyAZavazky : QString(), true);
        // The signed amounts of the item as written, also when its calculated fields are held
        // back with its other handlers (an import).
        if (!mazani)
            taBankaPCalcFields(m_dm->taBankaP);
        PrepocetUhradPZ(mazani);
        ramec.Etapa(QString());
        if (mazani) {
            const auto hodnota = [&](const char *name) {
                return stare.value(Pole(m_dm->taBankaP, name)->Index());
            };
            if (!m_dm->UnpostDocument(hodnota("DoklRada").toString(), hodnota("DoklCislo").toString(),
                                      hodnota("Klic").toInt(), true, 0)) {
                MsgError(caption, kNelzeZauctovatBanku);
                throw EAbort();
            }
        } else if (zauctovat && !ZauctujBankaP(false)) {
            throw EAbort();
        }
    });
    if (!sVazbami) {
        if (mazani)
            throw EAbort();
        zapis();
        return;
    }
    m_stav.PVlozeni = m_dm->taBankaP->State() == dsInsert;
    // The copy of the item serves the question after a failure and the item put back into its
    // edit. An import's item inside the import's transaction needs neither: a failure goes up
    // to the import, which drops the item.
    const bool bezKopie = mazani || (import && !ramec.Vlastni());
    m_stav.PZapsano = bezKopie ? QVariantList() : RecordToVariant(m_dm->taBankaP);
    if (!m_stav.PZapsano.isEmpty())
        m_stav.PZapsano[uctovano->Index()] = puvodniUctovano;
    // The row's own failure goes to its error handler: the frame ends as failed.
    zapis();
    m_stav.POdpovedR = 0;
    // The statement's sums and the statement (its items' link leaves the item in its write
    // alone). A delete or an item with nothing to write alone reports the failure; a save asks.
    const bool bezDotazu = mazani;
    TPopisUlozeni &popis = ramec.Popis();
    // A delete runs while the items browse: their dataset is read anew too (its cursor would
    // keep the delete the rollback undid). A save's own Post reads the item when it ends.
    popis.obnovit = {m_dm->taDenik, m_dm->taBanka, l ? l->taDoklRady : nullptr};
    if (mazani)
        popis.obnovit.push_back(m_dm->taBankaP);
    popis.navrat = {};
    popis.poSelhani = bezDotazu ? TPoSelhani::Hlaseni : TPoSelhani::Dotaz;
    ramec.Etapa(QStringLiteral("Bankovní výpisy"), true);
    bool ulozeno = false;
    try {
        ulozeno = ramec.Proved([&] {
            if (!m_stav.BezSouctu)
                SoucetPolozekBanky();
        });
    } catch (const EAbort &) {
        // No to the question (a refusal of the work asks nothing and names no stage).
        if (!bezDotazu && !ramec.Selhani().etapa.isEmpty())
            VratPolozkuBankyDoEditace();
        throw;
    }
    if (ulozeno)
        return;
    if (bezDotazu || m_stav.PZapsano.isEmpty())
        throw EAbort();
    // Yes: the item alone, written once more after the rollback, its posting state as it was
    // (put back past the field rules).
    {
        TStoreEvents pravidla(m_dm->taBankaP);
        pravidla.DetachFields(se::OnChange | se::OnValidate);
        const TScopeCleanup zpet([&] { pravidla.AttachFields(); });
        VariantToRecord(m_dm->taBankaP, m_stav.PZapsano);
    }
    zapis();
    // Past the rolled-back transaction: the notice goes at once to every list of the items.
    m_dm->OznamZmenu(m_dm->taBankaP);
}

void TTabulkaBanky::UlozImportovanouPolozkuBanky(bool zauctovat, bool vObdobi) {
    // An item of a statement the header does not show is saved with that statement, as a typed
    // one is. The import refuses an item whose statement is not stored (DoplnPolozkuImportu); one
    // whose statement is still not found is written with what it writes itself (its paid amounts
    // and journal rows), without the statement's sums.
    const TDokladPolozky doklad(m_dm->taBanka, m_dm->taBankaP);
    const QScopedValueRollback<bool> bezSouctu(m_stav.BezSouctu, m_stav.BezSouctu || !doklad.NaDokladu());
    // The statement whose sums the item moves is locked first, as a typed item's edit locks it.
    if (!m_stav.BezSouctu)
        if (const std::optional<QString> drzitel = DrzitelHlavickyBanky())
            TDokladPolozky::OdmitniDrzenyDoklad(QStringLiteral("Bankovní výpisy"), *drzitel);
    m_stav.PVObdobi = vObdobi;
    m_stav.PBezUctovani = !zauctovat;
    m_stav.PImport = true;
    m_stav.POdpovedR = IDNO;
    // A refused write leaves no mark for the next one.
    TScopeCleanup znacky([this] {
        m_stav.PVObdobi = m_stav.PBezUctovani = m_stav.PImport = false;
        m_stav.POdpovedR = 0;
    });
    m_dm->taBankaP->Post();
    m_stav.PImport = false;
    znacky.Dismiss();
}

bool TTabulkaBanky::OdlozSoucetPolozekBanky(bool odlozit) {
    return std::exchange(m_stav.BezSouctu, odlozit);
}

void TTabulkaBanky::VratPolozkuBankyDoEditace() {
    // Values put back past the field rules that would ask again.
    const auto vrat = [](TDataSet *d, const QVariantList &hodnoty) {
        TStoreEvents pravidla(d);
        pravidla.DetachFields(se::OnChange | se::OnValidate);
        const TScopeCleanup zpet([&] { pravidla.AttachFields(); });
        VariantToRecord(d, hodnoty);
    };
    // The header as read under its lock, which it keeps for the item.
    const QVariantList hlavicka = m_dm->RadekPredEditaci(m_dm->taBanka).toList();
    if (m_dm->taBanka->State() == dsEdit && !hlavicka.isEmpty())
        vrat(m_dm->taBanka, hlavicka);
    // The item is still in the edit its write leaves unfinished.
    if (!m_stav.PZapsano.isEmpty())
        vrat(m_dm->taBankaP, m_stav.PZapsano); // as typed
}

void TTabulkaBanky::BankaPAfterPost() {
    // The VAT step after a payment, once the payment is committed.
    if (std::exchange(m_stav.PDphPoUlozeni, false))
        m_dm->SetVatOnPayablePaid(Pole(m_dm->taBankaP, "DokladS")->AsString(),
                                  TDateTime(DnyPole(Pole(m_dm->taBankaP, "KdyUcPripad"))));
    if (m_dm->taBanka->State() == dsEdit)
        PostNoConfirm(m_dm->taBanka);
}

// ---- delete ------------------------------------------------------------------------------------

void TTabulkaBanky::BankaPBeforeDelete() {
    const QString caption = TitulekPolozekBanky();
    TdmL *l = dmL();
    SystemApp().BoUser().CheckDelete(EntitaBankovniVypisy);
    if (l && l->MimoObdobiDPH(TDateTime(0), TDateTime(DnyPole(Pole(m_dm->taBankaP, "DatumDPH"))))) {
        MsgWarning(caption,
                   QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané období DPH. Období "
                                  "lze změnit v nastavení firmy."));
        throw EAbort();
    }
    if (m_dm->taDenik->State() != dsBrowse && m_dm->taDenik->State() != dsInactive) {
        MsgError(caption, kDenikRozpracovanBanky);
        throw EAbort();
    }
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    if (!m_dm->taBanka->DoIsInDTInterval()) {
        MsgInfo(caption, QStringLiteral("Záznam nelze smazat, protože doklad není ve zpracovávaném období."));
        throw EAbort();
    }
    ZamkniHlavickuBanky(caption);
    m_dm->ZapamatujRadekPredEditaci(m_dm->taBankaP);
    if (Pole(m_dm->taBankaP, "Uctovano")->AsString() == u"R") {
        MsgWarning(caption,
                   QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam smazat, "
                                  "smažte nejprve zaúčtování v deníku."));
        throw EAbort();
    }
}

// ---- paid amounts and posting ------------------------------------------------------------------

bool TTabulkaBanky::PrepocetUhradPZ(bool jenOdebrat) {
    TdmL *l = dmL();
    TDataSet *d = m_dm->taBankaP;
    // A new item has no row before its edit, whatever an earlier edit left.
    const QVariant stare = d->State() == dsInsert ? QVariant() : m_dm->RadekPredEditaci(m_dm->taBankaP);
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
        TSouctyUlozeni &soucty = m_dm->SouctyUlozeni();
        soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaZn"), QStringLiteral("Uhrazeno"), stare,
                            jenOdebrat, false, pohledavky);
        soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaVlastniZn"),
                            QStringLiteral("UhrazVlastni"), stare, jenOdebrat, false, pohledavky);
        const QVariant zadne;
        if (!staraRada.isEmpty() && (jenOdebrat || staraRada != rada || stareCislo != cislo))
            m_dm->ZapisStavUhrady(staraRada, stareCislo, &zadne);
        if (!jenOdebrat) {
            const QVariant datum = Pole(d, "CaKdyVystaveno")->AsVariant();
            m_dm->ZapisStavUhrady(rada, cislo, &datum, staraRada != rada || stareCislo != cislo);
        }
    });
}

bool TTabulkaBanky::ZauctujBankaP(bool vTransakciVolajiciho) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    const QString caption = TitulekPolozekBanky();
    TDataSet *d = m_dm->taBankaP;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto castka = [d](const char *name) { return Pole(d, name)->AsFloat(); };
    const bool vEditaci = d->State() == dsEdit || d->State() == dsInsert;
    const int odpoved = m_stav.POdpovedR;
    m_stav.POdpovedR = 0;
    const bool importem = m_stav.PImport;
    const auto otazka = [&](const QString &zprava) {
        // An imported item's save answers No, noted for the import's list.
        if (importem && odpoved == IDNO)
            return m_dm->PotvrzeniUlozeni(caption, zprava, false) ? IDYES : IDNO;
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
                HodnotaHlavickyBanky(*m_dm, "KdyVystaveno").toDate().isValid()
                    ? double(TDateTime::fromDate(HodnotaHlavickyBanky(*m_dm, "KdyVystaveno").toDate()))
                    : 0);
        vysledek = ZauctujRadekDokladu(*m_dm, d,
                                       {.StaraRada = text("DoklRada"),
                                        .StareCislo = text("DoklCislo"),
                                        .Datum = datum,
                                        .Agenda = QStringLiteral("B"),
                                        .Doklad = HodnotaHlavickyBanky(*m_dm, "Doklad").toString(),
                                        .Celkem = castka("CastkaVlastni"),
                                        .Batch = vTransakciVolajiciho,
                                        .Klic = Pole(d, "Klic")->AsInteger()});
        if (vEditaci && vysledek.JeZapsano())
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("A"));
    } else {
        const QVariantList stare = m_dm->RadekPredEditaci(m_dm->taBankaP).toList();
        if (stare.isEmpty() || stare.value(Pole(d, "ZpusobUctovani")->Index()).toString() != u"A")
            return true;
        if (text("Uctovano") == u"R" &&
            otazka(QStringLiteral(
                "Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?")) != IDYES)
            return true;
        vysledek =
            m_dm->UnpostDocument(text("DoklRada"), text("DoklCislo"), Pole(d, "Klic")->AsInteger(), true, 0);
        if (vEditaci && vysledek.JeZapsano())
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    }
    if (!vysledek)
        MsgError(caption, kNelzeZauctovatBanku);
    return vysledek;
}

// ---- the paid document -------------------------------------------------------------------------

void TTabulkaBanky::taBankaPDokladSChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taBankaP;
    const QString caption = TitulekPolozekBanky();
    const QString dokladS = Pole(d, "DokladS")->AsString();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(DnyPole(Pole(d, "DatumDPH")) > 0 && dokladS.isEmpty());
    l->OznaceniDokladuNaRaduACislo(Pole(d, "DokladS"), caption, Pole(d, "DoklSCislo"), Pole(d, "DoklSRada"));
    const QString doklSRada = Pole(d, "DoklSRada")->AsString();
    const QString doklSCislo = Pole(d, "DoklSCislo")->AsString();
    if (!dokladS.isEmpty()) {
        m_dm->NaPZ(doklSRada, doklSCislo, [&] {
            const QVariantList pz = RecordToVariant(m_dm->taPZ);
            const auto hodnota = [&](const char *name) { return pz.value(Pole(m_dm->taPZ, name)->Index()); };
            const auto text = [&](const char *name) { return hodnota(name).toString(); };
            const QString typ = text("TypDokladu");
            const bool dobropis = typ == u"D";
            const QString smer = Pole(d, "SmerPlatby")->AsString();
            if (!smer.isEmpty() && !dobropis && text("SmerPlatby") != smer) {
                if (m_dm->UpozorneniUhrad)
                    MsgWarning(caption,
                               QStringLiteral("Uhrazovaný doklad %1 má opačný směr platby, nepřevezmou se "
                                              "hodnoty dalších údajů. Zkontrolujte správnost použití "
                                              "uhrazovaného dokladu.")
                                   .arg(text("DokladS")));
                return;
            }
            if (m_dm->UpozorneniUhrad)
                for (const QString &upozorneni : m_dm->UpozorneniUhrazovanehoDokladu())
                    MsgWarning(caption, upozorneni);
            const double kUhrade = hodnota("CaKUhrade").toDouble();
            const double kUhradeVlastni = hodnota("CaKUhradeVlastni").toDouble();
            const bool uhrazen = dobropis ? RoundEx(-2, kUhrade) >= 0 : RoundEx(-2, kUhrade) <= 0;
            Pole(d, "TypDokladuS")->SetAsString(typ);
            if (TdmL::JePodvojne()) {
                const QString agenda = HodnotaRegistru(l->taDoklRady, "Rada", doklSRada, "Agenda").toString();
                Pole(d, "Druh")->SetAsString(l->DruhFakturyZNastaveni(agenda, typ, text("Druh")));
                if (typ != u"P" && typ != u"Z")
                    Pole(d, "ParZnak")->SetAsString(text("ParZnak").isEmpty() ? dokladS : text("ParZnak"));
            } else {
                Pole(d, "Druh")->SetAsString(text("Druh"));
            }
            bool prevzit = !m_dm->UpozorneniUhrad;
            if (!prevzit && m_dm->UhrDoklVybranDleVarSym) {
                prevzit = m_dm->PrevzitUdajeUhrDokl;
            } else if (!prevzit) {
                QVariantList radek;
                // Bank items take over text, partner and analysis as cash documents do; the bank
                // details are taken over by payment-order items only.
                prevzit = VyberPZProvider().NajdiPZDleDokladu(dokladS, Pole(d, "Castka")->AsFloat() == 0,
                                                              false, m_dm->PrevzitUdajeUhrDokl, radek) &&
                          m_dm->PrevzitUdajeUhrDokl;
            }
            if (!prevzit)
                return;
            for (const char *name : {"Text", "Firma", "Stredisko", "Vykon", "Zakazka"})
                Pole(d, name)->SetAsString(text(name));
            if (text("Mena") == MenaRady(Pole(d, "DoklRada")->AsString())) {
                if (Pole(d, "Castka")->AsFloat() == 0 && m_dm->UpozorneniUhrad && !uhrazen) {
                    const double znamenko = typ == u"D" ? -1 : 1;
                    Pole(d, "Castka")->SetAsFloat(double(RoundEx(-2, znamenko * kUhrade)));
                    Pole(d, "CastkaVlastni")->SetAsFloat(double(RoundEx(-2, znamenko * kUhradeVlastni)));
                }
            } else if (m_dm->UpozorneniUhrad) {
                MsgWarning(caption,
                           QStringLiteral("Měna pohledávky/závazku je jiná než je měna v dokladu úhrady, "
                                          "doplňte uhrazovanou částku ručně (ve vlastní měně i v měně "
                                          "pohledávky/závazku)."));
            }
            m_dm->DPHCastecnePlatby(doklSRada, doklSCislo, Pole(d, "CastkaVlastni"),
                                    TdmC::TPoleDPHPlatby::Z(d), caption);
        });
    }
    TOknoBanky().Zaostri(Pole(m_dm->taBankaP, "DokladS"), true);
}

void TTabulkaBanky::taBankaPVarSymChange() {
    TDataSet *d = m_dm->taBankaP;
    const QString varSym = Pole(d, "VarSym")->AsString();
    if (!TdmL::JeFirmaOtevrena() || varSym.isEmpty())
        return;
    QString jediny;
    const int pocet = m_dm->PocetPZDleVarSym(varSym, jediny);
    if (!m_dm->UpozorneniUhrad) {
        // An import links the one document of the symbol and takes its data over.
        if (pocet == 1)
            Pole(d, "DokladS")->SetAsString(jediny);
        return;
    }
    const TOknoBanky okno;
    const QString caption = TitulekPolozekBanky();
    if (pocet > 0) {
        QVariantList radek;
        if (VyberPZProvider().NajdiPZDleVarSym(varSym, Pole(d, "Castka")->AsFloat() == 0,
                                               m_dm->PrevzitUdajeUhrDokl, radek) &&
            !radek.isEmpty()) {
            if (d->State() == dsBrowse)
                d->Edit();
            m_dm->UhrDoklVybranDleVarSym = true;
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
