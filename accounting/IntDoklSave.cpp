// The save and delete rules of the internal documents (taIntDokl): rights, numbering from the
// series, the designation rules, the record check before the save, the paid amounts of the
// receivable or payable the document settles and the posting decision.
//
// A save of a document in the processed period is one transaction: the paid amounts with the
// date and the letter of the paid document, the journal rows (found under the designation at
// the start of the edit and written under the new one) and the document's own row. The
// questions on rows posted by hand come before it. When it fails, all of it is rolled back and
// the user chooses once between the edit and saving the document alone. A delete is one
// transaction the same way.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/IntDoklTable.h"
#include "accounting/IntDoklWindow.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <utility>

namespace {

const QString kNelzeZauctovatIntDokl = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete také v "
    "prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");
const QString kCisloPouziteIntDokl =
    QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?");

QString HodnotaPredEditaci(const QVariant &radek, const TField *field) {
    const QVariantList hodnoty = radek.toList();
    return field->Index() < hodnoty.size() ? hodnoty[field->Index()].toString() : QString();
}

} // namespace

TTabulkaIntDokl::TTabulkaIntDokl(TdmC *dm) : TFTable(dm), m_dm(dm) {}

void TTabulkaIntDokl::InternalPost(TRecordBuffer &record, bool inserting) {
    const TUlozeni ulozeni = std::exchange(m_ulozeni, {});
    if (!ulozeni.aktivni) {
        TFTable::InternalPost(record, inserting);
        return;
    }
    UlozIntDokl(ulozeni.krok, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaIntDokl::InternalDelete() {
    if (!std::exchange(m_mazaniSVazbami, false)) {
        TFTable::InternalDelete();
        return;
    }
    SmazIntDokl([&] { TFTable::InternalDelete(); });
}

void TTabulkaIntDokl::InstalujPravidlaIntDokl() {
    TFTable *t = this;
    // The module's own handlers (row before edit, take-over marker) run first.
    const TDataSetNotifyEvent novy = t->OnNewRecord;
    t->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        IntDoklNewRecord();
    };
    const TDataSetNotifyEvent vkladani = t->BeforeInsert;
    t->BeforeInsert = [this, vkladani](TDataSet *d) {
        IntDoklBeforeInsert();
        if (vkladani)
            vkladani(d);
    };
    const TDataSetNotifyEvent editace = t->BeforeEdit;
    t->BeforeEdit = [this, editace](TDataSet *d) {
        IntDoklBeforeEdit();
        if (editace)
            editace(d);
    };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        m_mazaniSVazbami = false;
        if (mazani)
            mazani(d);
        IntDoklBeforeDelete();
    };
    t->BeforePost = [this](TDataSet *) { IntDoklBeforePost(); };
    t->AfterPost = [this](TDataSet *) { IntDoklAfterPost(); };
    t->OnCalcFields = [this](TDataSet *d) { IntDoklCalcFields(d); };
    t->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || (l->VZpracovavanemObdobi(Pole(sender, "KdyUcPripad")) &&
                      l->VZpracovavanemObdobi(Pole(sender, "KdyVystaveno")));
    };
}

// ---- insert, edit -----------------------------------------------------------------------------

bool TTabulkaIntDokl::DenikRozpracovanIntDokl() {
    const TDataSetState stav = m_dm->taDenik->State();
    if (stav != dsEdit && stav != dsInsert && stav != dsSetKey)
        return false;
    MsgError(TitulekIntDokl(),
             QStringLiteral("Není povoleno provádět změny, protože v deníku je rozpracovaný a "
                            "neuložený záznam. Uložte nejprve rozpracovaný záznam v deníku."));
    return true;
}

void TTabulkaIntDokl::IntDoklNewRecord() {
    TdmL *l = dmL();
    TDataSet *d = this;
    TDataSource *rady = MasterSource();
    if (l && TOknoIntDokl().Existuje() && rady && rady->DataSet()) {
        QString oznaceni;
        l->DalsiOznaceniDokladu(rady->DataSet()->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
        Pole(d, "Doklad")->SetAsString(oznaceni);
    }
    if (l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        Pole(d, "ZpusobUctovani")
            ->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString());
    Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

void TTabulkaIntDokl::IntDoklBeforeInsert() {
    m_dm->CheckRights(this, true);
    if (TOknoIntDokl().Existuje() && MasterFields().isEmpty()) {
        MsgError(TitulekIntDokl(),
                 QStringLiteral(
                     "Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve řadu dokladů v "
                     "obsahu. Přejděte do Obsahu klávesou Alt+B, vyberte řadu, stiskněte Enter a můžete "
                     "pořídit nový záznam."));
        throw EAbort();
    }
    if (DenikRozpracovanIntDokl() || m_dm->KontrolaNeulozenych())
        throw EAbort();
}

void TTabulkaIntDokl::IntDoklBeforeEdit() {
    m_dm->CheckRights(this, false);
    if (DenikRozpracovanIntDokl() || m_dm->KontrolaNeulozenych())
        throw EAbort();
}

// ---- save -------------------------------------------------------------------------------------

void TTabulkaIntDokl::IntDoklBeforePost() {
    m_ulozeni = {};
    TDataSet *d = this;
    const QString caption = TitulekIntDokl();
    const QString rada = Pole(d, "DoklRada")->AsString();
    const QString cislo = Pole(d, "DoklCislo")->AsString();
    if (d->State() == dsInsert &&
        LocateRadaCislo(this, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo)) {
        if (MsgError(caption, kCisloPouziteIntDokl, mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    // Empty amounts become 0 without recomputing a VAT already entered.
    {
        const TObnovPriznak nulovani(m_nulovani, true);
        NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, "ZaklDPHz"), Pole(d, "DPHz"),
                           Pole(d, "ZaklDPHs"), Pole(d, "DPHs"), Pole(d, "BezDane"));
    }
    if (DoIsInDTInterval()) {
        ProvedKontrolyIntDokl(nullptr);
        const TDataModules &seznamy = SystemApp().DataModules();
        const TOknoIntDokl okno;
        // A save without the window (a program's own write, a related-table update) is not
        // stopped by the record's checks, as for the cash desk.
        if (NoVazbyUpdateRunning() && okno.Existuje() &&
            ShowNesrovnalosti(caption, seznamy.Errors, seznamy.Warnings, {TOknoIntDokl::Trida()}))
            throw EAbort();
        m_ulozeni = {true, RozhodniUctovaniIntDokl()};
    }
    m_dm->OznaceniDokladu().Zapamatuj(rada, cislo);
}

void TTabulkaIntDokl::IntDoklAfterPost() {
    m_dm->OznaceniDokladu().ZvysCisloRady();
    // After the commit: a payable with VAT paid in full offers its VAT (Slovak rules only).
    m_dm->SetVatOnPayablePaid(Pole(this, "DokladS")->AsString(),
                              TDateTime(DnyPole(Pole(this, "KdyUcPripad"))));
}

void TTabulkaIntDokl::UlozIntDokl(TUctovaniIntDokl krok, const std::function<void()> &zapis) {
    TField *uctovano = Pole(this, "Uctovano");
    const QString puvodniUctovano = uctovano->AsString();
    // The series row another user still holds after the lock wait, as the refusal names it.
    QString drzenaRada;
    try {
        const WaitCursor wait;
        TdmL *l = dmL();
        TOznaceniDokladu &oznaceni = m_dm->OznaceniDokladu();
        TUkladaciRamec ramec(*m_dm, {.titulek = TitulekIntDokl(),
                                     .etapa = l ? l->Texty().PohledavkyAZavazky : QString(),
                                     .navrat =
                                         [uctovano, puvodniUctovano, &oznaceni] {
                                             uctovano->SetAsString(puvodniUctovano);
                                             oznaceni.ZrusZvyseni();
                                         },
                                     .obnovit = {l ? l->taDoklRady : nullptr}});
        // No: back to the edit (EAbort). Yes: the row alone, below.
        if (ramec.Krok([&] {
                // The series first, as every save takes the tables: its next number goes up with
                // the document or not at all. A hold that stays refuses the save whole.
                try {
                    VEtape(kRadyDokladu, [&] { oznaceni.ZvysVUlozeni(); });
                } catch (const EChybaUlozeni &e) {
                    if (e.Drzitel().isEmpty())
                        throw;
                    drzenaRada = DrzenyZaznam(kRadyDokladu, e.Zaznam(), e.Drzitel());
                    throw EAbort();
                }
                PrepocetUhradPZIntDokl(false);
                if (!ProvedUctovaniIntDokl(krok, false)) {
                    MsgError(TitulekIntDokl(), kNelzeZauctovatIntDokl);
                    throw EAbort();
                }
            })) {
            // A failed write of the row itself goes to the table's post error handler.
            ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
            ramec.Proved(zapis);
            return;
        }
    } catch (const EAbort &) {
        // Told once everything went back: the document stays in its edit, as typed.
        if (!drzenaRada.isEmpty())
            MsgError(TitulekIntDokl(),
                     QStringLiteral("Doklad nelze uložit. %1 Doklad ani související tabulky nebyly změněny.")
                         .arg(drzenaRada));
        throw;
    }
    zapis();
}

bool TTabulkaIntDokl::PrepocetUhradPZIntDokl(bool jenOdebrat) {
    TdmL *l = dmL();
    const WaitCursor wait;
    const QString pohledavky = l ? l->Texty().PohledavkyAZavazky : QString();
    // The paid documents are locked when this frame's work ends; each row is written once.
    TUkladaciRamec ramec(*m_dm, {.titulek = TitulekIntDokl(), .etapa = pohledavky, .vlastniSoucty = true});
    // Alone, Yes goes on without the paid amounts and No is EAbort.
    ramec.Proved([&] {
        TDataSet *d = this;
        const QVariant stare = m_dm->RadekPredEditaci(this);
        TField *rada = Pole(d, "DoklSRada");
        TField *cislo = Pole(d, "DoklSCislo");
        const std::vector<int> klic{rada->Index(), cislo->Index()};
        const QString klice = QStringLiteral("DoklSRada;DoklSCislo");
        TSouctyUlozeni &soucty = m_dm->SouctyUlozeni();
        soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaZn"), QStringLiteral("Uhrazeno"), stare,
                            jenOdebrat, false, pohledavky);
        soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaVlastniZn"),
                            QStringLiteral("UhrazVlastni"), stare, jenOdebrat, false, pohledavky);
        // The date of the last payment and the letter of the document paid before and now.
        const QString staraRada = HodnotaPredEditaci(stare, rada),
                      stareCislo = HodnotaPredEditaci(stare, cislo);
        const bool jiny = staraRada != rada->AsString() || stareCislo != cislo->AsString();
        if (!staraRada.isEmpty() && (jenOdebrat || jiny)) {
            const QVariant odebrana;
            m_dm->ZapisStavUhrady(staraRada, stareCislo, &odebrana);
        }
        if (!jenOdebrat) {
            const QVariant datum = Pole(d, "KdyUcPripad")->AsVariant();
            m_dm->ZapisStavUhrady(rada->AsString(), cislo->AsString(), &datum, jiny);
        }
    });
    return true;
}

// ---- posting ----------------------------------------------------------------------------------

TTabulkaIntDokl::TUctovaniIntDokl TTabulkaIntDokl::RozhodniUctovaniIntDokl(bool dotaz) {
    TDataSet *d = this;
    const bool rucne = Pole(d, "Uctovano")->AsString() == u"R";
    if (Pole(d, "ZpusobUctovani")->AsString() == u"A") {
        if (rucne &&
            !m_dm->PotvrzeniUlozeni(
                TitulekIntDokl(),
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?"),
                dotaz))
            return TUctovaniIntDokl::Nic;
        return TUctovaniIntDokl::Zauctovat;
    }
    const QVariant stare = m_dm->RadekPredEditaci(this);
    if (stare.toList().isEmpty() || HodnotaPredEditaci(stare, Pole(d, "ZpusobUctovani")) != u"A")
        return TUctovaniIntDokl::Nic;
    if (rucne &&
        !m_dm->PotvrzeniUlozeni(
            TitulekIntDokl(),
            QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?"), dotaz))
        return TUctovaniIntDokl::Nic;
    return TUctovaniIntDokl::Zrusit;
}

bool TTabulkaIntDokl::ProvedUctovaniIntDokl(TUctovaniIntDokl krok, bool vTransakci) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    TDataSet *d = this;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const bool editace = d->State() == dsEdit || d->State() == dsInsert;
    const QVariant stare = m_dm->RadekPredEditaci(this);
    if (krok == TUctovaniIntDokl::Nic)
        return true;
    if (krok == TUctovaniIntDokl::Zrusit) {
        const bool ok = m_dm->UnpostDocument(HodnotaPredEditaci(stare, Pole(d, "DoklRada")),
                                             HodnotaPredEditaci(stare, Pole(d, "DoklCislo")), 0, true, 0);
        if (ok && editace)
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
        return ok;
    }
    // The rows of a document given a new designation are found under the one it had.
    QString staraRada = text("DoklRada"), stareCislo = text("DoklCislo");
    if (!vTransakci && d->State() == dsEdit && !stare.toList().isEmpty()) {
        staraRada = HodnotaPredEditaci(stare, Pole(d, "DoklRada"));
        stareCislo = HodnotaPredEditaci(stare, Pole(d, "DoklCislo"));
    }
    const bool ok = ZauctujRadekDokladu(*m_dm, d,
                                        {.StaraRada = staraRada,
                                         .StareCislo = stareCislo,
                                         .Datum = TDateTime(DnyPole(Pole(d, "KdyUcPripad"))),
                                         .Agenda = QStringLiteral("ID"),
                                         .Doklad = Pole(d, "Doklad")->AsString(),
                                         .Celkem = Pole(d, "Castka")->AsFloat(),
                                         .Batch = vTransakci});
    if (ok && editace)
        Pole(d, "Uctovano")->SetAsString(QStringLiteral("A"));
    return ok;
}

void TTabulkaIntDokl::UlozImportovanyIntDokl() {
    m_ulozeni = {};
    if (DoIsInDTInterval())
        m_ulozeni = {true, RozhodniUctovaniIntDokl(false)};
    // A refused write leaves no decision for the next one.
    const TScopeCleanup zadne([this] { m_ulozeni = {}; });
    Post();
}

bool TTabulkaIntDokl::ZauctujIntDokl(bool vTransakciVolajiciho) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    const bool ok = ProvedUctovaniIntDokl(RozhodniUctovaniIntDokl(), vTransakciVolajiciho);
    if (!ok)
        MsgError(TitulekIntDokl(), kNelzeZauctovatIntDokl);
    return ok;
}

// ---- delete -----------------------------------------------------------------------------------

void TTabulkaIntDokl::IntDoklBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaInterniDoklady);
    TdmL *l = dmL();
    TDataSet *d = this;
    const TDateTime datumDPH(DnyPole(Pole(d, "DatumDPH")));
    if (l && l->MimoObdobiDPH(datumDPH, datumDPH)) {
        MsgWarning(TitulekIntDokl(),
                   QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané období DPH. "
                                  "Období lze změnit v nastavení firmy."));
        throw EAbort();
    }
    if (DenikRozpracovanIntDokl() || m_dm->KontrolaNeulozenych())
        throw EAbort();
    // A document outside the processed period would leave its journal rows and paid amounts
    // behind: it is refused as the base refuses it.
    if (!DoIsInDTInterval()) {
        MsgInfo(QString(), QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
        throw EAbort();
    }
    if (Pole(d, "Uctovano")->AsString() == u"R") {
        MsgWarning(TitulekIntDokl(),
                   QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam "
                                  "smazat, smažte nejprve zaúčtování v deníku."));
        throw EAbort();
    }
    m_mazaniSVazbami = true;
}

void TTabulkaIntDokl::SmazIntDokl(const std::function<void()> &smazani) {
    const QVariant stare = m_dm->RadekPredEditaci(this);
    const QString rada = HodnotaPredEditaci(stare, Pole(this, "DoklRada"));
    const QString cislo = HodnotaPredEditaci(stare, Pole(this, "DoklCislo"));
    bool uhrady = true;
    bool radky = true;
    for (;;) {
        const WaitCursor wait;
        TdmL *l = dmL();
        TUkladaciRamec ramec(
            *m_dm, {.titulek = TitulekIntDokl(), .etapa = l ? l->Texty().PohledavkyAZavazky : QString()});
        // The paid amounts failed: No keeps the document, Yes deletes it and its rows alone.
        if (uhrady && !ramec.Krok([&] { PrepocetUhradPZIntDokl(true); })) {
            uhrady = false;
            continue;
        }
        // Unposting refused: its message, nothing deleted. Failed (another station holds the
        // journal or the chart): the question names the holder; No keeps the document, Yes
        // deletes it alone, its rows left to the maintenance.
        if (radky && !ramec.Krok([&] {
                ramec.Etapa(l ? l->Texty().Denik : QString(), true);
                if (!m_dm->UnpostDocument(rada, cislo, 0, true, 0)) {
                    MsgError(TitulekIntDokl(), kNelzeZauctovatIntDokl);
                    throw EAbort();
                }
            })) {
            uhrady = radky = false;
            continue;
        }
        ramec.Proved(smazani);
        return;
    }
}

// ---- the module's names ---------------------------------------------------------------------

TTabulkaIntDokl &TdmC::IntDokl() const {
    return *static_cast<TTabulkaIntDokl *>(taIntDokl);
}

void TdmC::VychoziHodnotaIntDokl(TField *field, QVariant &value) {
    IntDokl().VychoziHodnotaIntDokl(field, value);
}

bool TdmC::ChybyIntDokl(TCheckList &errors, TField *field, bool kontrola) {
    return IntDokl().ChybyIntDokl(errors, field, kontrola);
}

bool TdmC::VarovaniIntDokl(TCheckList &warnings, TField *field, bool kontrola) {
    return IntDokl().VarovaniIntDokl(warnings, field, kontrola);
}

bool TdmC::KontrolyIntDokl(TCheckList &errors, TCheckList &warnings, TField *field) {
    return IntDokl().KontrolyIntDokl(errors, warnings, field);
}

bool TdmC::ProvedKontrolyIntDokl(TField *field) {
    return IntDokl().ProvedKontrolyIntDokl(field);
}

bool TdmC::PrepocetUhradPZIntDokl(bool jenOdebrat) {
    return IntDokl().PrepocetUhradPZIntDokl(jenOdebrat);
}

bool TdmC::ZauctujIntDokl(bool vTransakciVolajiciho) {
    return IntDokl().ZauctujIntDokl(vTransakciVolajiciho);
}
