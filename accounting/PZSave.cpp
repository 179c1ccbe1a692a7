// The life of a receivable or payable (taPZ): a new record, the refusals of insert and edit, the
// save with its posting, payment letter and work-list row, and the delete with its unposting.
//
// The save of a record runs as one transaction: the journal rows (found under the designation at
// the start of the edit and written under the new one), the payment letter, the work-list rows
// and the record's own row. The questions on a record posted by hand are asked before it, and no
// box is shown while it is open: a lock on the work list is reported after the commit (the
// maintenance run repairs the list), an engine's refusal after the rollback. A failure rolls all
// of it back, then the user chooses once between the edit and saving the record alone.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/PZTable.h"
#include "accounting/PZWindow.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <QtCore/QScopedValueRollback>

#include <utility>

namespace {

const QString kNelzeZauctovatPZ = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete také v "
    "prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");
const QString kRozpracovanyDenik = QStringLiteral(
    "Není povoleno provádět změny, protože v deníku je rozpracovaný a neuložený záznam. Uložte nejprve "
    "rozpracovaný záznam v deníku.");
const QString kDrive = QStringLiteral(
    "Zaúčtování bylo provedeno v dřívějším období (před uzávěrkou dat). Nelze podruhé zaúčtovat.");

// The lists of module L holding an unsaved record (the record in edit is the one being saved).
bool NeulozeneSeznamy() {
    TdmL *l = dmL();
    return l && l->KontrolaNeulozenych();
}

// The boxes of the work list, shown once the transaction has ended.
void UkazHlaseni(const QString &titulek, const QStringList &hlaseni) {
    for (const QString &text : hlaseni)
        MsgError(titulek, text);
}

} // namespace

// ---- the table's writes -----------------------------------------------------------------------

void TTabulkaPZ::InternalPost(TRecordBuffer &record, bool inserting) {
    const bool pripraveno = std::exchange(m_zapis, false);
    if (!pripraveno) {
        TFTable::InternalPost(record, inserting);
        return;
    }
    m_zapsano = false;
    UlozPZ(m_krok, [&] { TFTable::InternalPost(record, inserting); });
    m_zapsano = true;
}

void TTabulkaPZ::InternalDelete() {
    const bool pripraveno = std::exchange(m_smazani, false);
    if (!pripraveno) {
        TFTable::InternalDelete();
        return;
    }
    SmazPZ(m_odUctovat, [&] { TFTable::InternalDelete(); });
}

// ---- new record, insert, edit -----------------------------------------------------------------

bool TTabulkaPZ::taPZIsInDTInterval() {
    if (!NoVazbyUpdateRunning())
        return true;
    TdmL *l = dmL();
    return !l || (l->VZpracovavanemObdobi(Pole(this, "KdyVystaveno")) &&
                  l->VZpracovavanemObdobi(Pole(this, "KdyUcPripad")));
}

void TTabulkaPZ::taPZNewRecord() {
    TdmL *l = dmL();
    TDataSet *d = this;
    const TOknoPZ okno;
    if (l && okno.Existuje() && MasterSource()) {
        if (TDataSet *rady = okno.RadyDokladu(this)) {
            QString oznaceni;
            l->DalsiOznaceniDokladu(rady->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
            Pole(d, "DokladS")->SetAsString(oznaceni);
        }
    }
    if (l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        Pole(d, "ZpusobUctovani")
            ->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString());
    for (const char *name : {"ZpracovatDPH", "Stornovano", "DovozVyvoz", "UhrazenoVse"})
        Pole(d, name)->SetAsBoolean(false);
    Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    for (const char *name : {"Zalohy", "Uhrazeno", "ZalohyVlastni", "UhrazVlastni"})
        Pole(d, name)->SetAsFloat(0);
    if (l) {
        // The unit's main account; an empty part stays empty rather than be checked as typed.
        const std::pair<const char *, QString> ucet[] = {{"BaUcet", l->HlavniBaUcetFirmy()},
                                                         {"KodBanky", l->HlavniKodBankyFirmy()},
                                                         {"SpecSym", l->HlavniSpecSymFirmy()}};
        for (const auto &[name, value] : ucet)
            if (!value.isEmpty())
                Pole(d, name)->SetAsString(value);
    }
    const QString agenda = Pole(d, "Agenda")->AsString();
    if (agenda == u"PF" || agenda == u"VF") {
        const QString kde = agenda == u"PF" ? QStringLiteral("přijatých") : QStringLiteral("vydaných");
        MsgInfo(Titulek(),
                QStringLiteral("Nový záznam dokladové řady %1 nelze vytvořit v pohledávkách a závazcích. "
                               "Vytvořte jej v agendě %2 faktur.")
                    .arg(Pole(d, "DoklSRada")->AsString(), kde));
        throw EAbort();
    }
}

void TTabulkaPZ::taPZBeforeInsert() {
    m_dm->CheckRights(this, true);
    const QString titulek = Titulek();
    if (MasterFields().isEmpty()) {
        MsgError(titulek, BezVyberuRady(QStringLiteral("PZ")));
        throw EAbort();
    }
    if (NeulozeneSeznamy())
        throw EAbort();
    if (TdmL::JePodvojne() && IsEditing(m_dm->taDenik)) {
        MsgError(titulek, kRozpracovanyDenik);
        throw EAbort();
    }
}

void TTabulkaPZ::taPZBeforeEdit() {
    m_dm->CheckRights(this, false);
    if (TdmL::JePodvojne() && IsEditing(m_dm->taDenik)) {
        MsgError(Titulek(), kRozpracovanyDenik);
        throw EAbort();
    }
    if (NeulozeneSeznamy())
        throw EAbort();
}

// ---- save -------------------------------------------------------------------------------------

void TTabulkaPZ::taPZBeforePost() {
    TDataSet *d = this;
    const QString titulek = Titulek();
    const QString rada = Pole(d, "DoklSRada")->AsString();
    const QString cislo = Pole(d, "DoklSCislo")->AsString();
    if (d->State() == dsInsert &&
        LocateRadaCislo(this, QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), rada, cislo)) {
        if (MsgError(
                titulek,
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES)
            Pole(d, "DokladS")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    if (NeulozeneSeznamy())
        throw EAbort();
    NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, "ZaklDPHz"), Pole(d, "DPHz"),
                       Pole(d, "ZaklDPHs"), Pole(d, "DPHs"), Pole(d, "BezDane"));
    TUctovaniPZ krok = TUctovaniPZ::Nic;
    if (DoIsInDTInterval()) {
        TDataModules &seznamy = SystemApp().DataModules();
        RunCheckPZ(seznamy.Errors, seznamy.Warnings, nullptr, seznamy.Tips);
        // Without the window (a program's own write, a related-table update) the checks do not
        // stop the save.
        if (NoVazbyUpdateRunning() && TOknoPZ().Existuje() &&
            ShowNesrovnalosti(titulek, seznamy.Errors, seznamy.Warnings, {QLatin1String(kOknoCPZ)}))
            throw EAbort();
        krok = RozhodniUctovaniPZ();
    }
    PripravZapis(krok);
    m_dm->OznaceniDokladu().Zapamatuj(rada, cislo);
}

void TTabulkaPZ::taPZAfterPost() {
    m_dm->OznaceniDokladu().ZvysCisloRady();
}

void TTabulkaPZ::UlozPZ(TUctovaniPZ krok, const std::function<void()> &zapis) {
    TDataSet *d = this;
    const QString titulek = Titulek();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const QString rada = text("DoklSRada"), cislo = text("DoklSCislo");
    const bool prejmenovani = d->State() == dsEdit && (rada != StaraRada() || cislo != StareCislo());
    TField *uctovano = Pole(d, "Uctovano");
    const QString puvodniUctovano = uctovano->AsString();
    QStringList hlaseni;
    // The old designation's row goes, the record's own is written; a lock is only reported.
    const auto pracovniTabulka = [&] {
        QString h;
        if (prejmenovani && !DeletePZZ(StaraRada(), StareCislo(), h) && !h.isEmpty())
            hlaseni << h;
        if (!UpdatePZZ(rada, cislo, text("Mena"), text("SmerPlatby"), h))
            hlaseni << h;
    };
    bool odmitnuto = false;
    {
        const WaitCursor wait;
        TdmL *l = dmL();
        TUkladaciRamec ramec(*m_dm,
                             {.titulek = titulek, .etapa = l ? l->Texty().Denik : QString(), .navrat = [&] {
                                  uctovano->SetAsString(puvodniUctovano);
                                  hlaseni.clear();
                              }});
        try {
            // No: back to the edit (EAbort). Yes: the record alone, below.
            if (ramec.Krok([&] {
                    if (krok != TUctovaniPZ::Nic && !ProvedUctovaniPZ(krok, false)) {
                        odmitnuto = true;
                        throw EAbort();
                    }
                    m_dm->SetStavUhrad();
                    ramec.Etapa(titulek);
                    pracovniTabulka();
                })) {
                // A failed write of the row itself goes to the table's post error handler.
                ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
                ramec.Proved(zapis);
                UkazHlaseni(titulek, hlaseni);
                return;
            }
        } catch (const EAbort &) {
            if (odmitnuto)
                MsgError(titulek, kNelzeZauctovatPZ);
            throw;
        }
    }
    // Saved without its related tables: the journal and the posting state stay as they were.
    m_dm->SetStavUhrad();
    zapis();
    try {
        pracovniTabulka();
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "work list of" << rada + cislo << ":" << MessageOf(e);
        HlaseniBezVazeb(titulek, m_dm->taPZZ->TableName(), MessageOf(e));
    }
    UkazHlaseni(titulek, hlaseni);
}

// ---- posting ----------------------------------------------------------------------------------

TTabulkaPZ::TUctovaniPZ TTabulkaPZ::RozhodniUctovaniPZ(bool dotaz) {
    if (!TdmL::JeFirmaOtevrena() || !TdmL::JePodvojne())
        return TUctovaniPZ::Nic;
    TDataSet *d = this;
    const QString titulek = Titulek();
    const QString uctovano = Pole(d, "Uctovano")->AsString();
    const auto rucne = [&](const QString &otazka) {
        return uctovano == u"R" && !m_dm->PotvrzeniUlozeni(titulek, otazka, dotaz);
    };
    const auto drive = [&] {
        if (uctovano != u"M")
            return false;
        if (dotaz)
            MsgWarning(titulek, kDrive);
        return true;
    };
    if (Pole(d, "ZpusobUctovani")->AsString() == u"A") {
        if (rucne(
                QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?")) ||
            drive())
            return TUctovaniPZ::Nic;
        return TUctovaniPZ::Zauctovat;
    }
    if (m_dm->RadekPredEditaci(this).toList().isEmpty() || PredEditaci("ZpusobUctovani").toString() != u"A")
        return TUctovaniPZ::Nic;
    if (rucne(QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?")) ||
        drive())
        return TUctovaniPZ::Nic;
    return TUctovaniPZ::Zrusit;
}

bool TTabulkaPZ::ProvedUctovaniPZ(TUctovaniPZ krok, bool batch) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    if (!TdmL::JePodvojne() || krok == TUctovaniPZ::Nic)
        return true;
    // The record's own rows are no payment of it: its paid amounts stay as they are.
    const QScopedValueRollback bezUhrad(m_dm->BezAktualizaceUhrad, true);
    TDataSet *d = this;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const bool editace = IsEditing(d);
    const bool puvodni = !m_dm->RadekPredEditaci(this).toList().isEmpty();
    const QString staraRada = puvodni ? PredEditaci("DoklSRada").toString() : text("DoklSRada");
    const QString stareCislo = puvodni ? PredEditaci("DoklSCislo").toString() : text("DoklSCislo");
    if (krok == TUctovaniPZ::Zrusit) {
        const TVysledekUctovani vysledek = m_dm->UnpostDocument(staraRada, stareCislo, 0, true, 0);
        if (vysledek.JeZapsano() && editace)
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
        return vysledek;
    }
    TPodvojnyRadekUctovani r;
    // The rows of a record given a new designation are found under the one it had.
    const bool prejmenovani = !batch && d->State() != dsInsert && puvodni &&
                              (staraRada != text("DoklSRada") || stareCislo != text("DoklSCislo"));
    r.DoklRada = r.DoklSRada = text("DoklSRada");
    r.DoklCislo = r.DoklSCislo = text("DoklSCislo");
    r.StaraRada = prejmenovani ? staraRada : r.DoklRada;
    r.StareCislo = prejmenovani ? stareCislo : r.DoklCislo;
    r.StaryKlic = r.Klic = 0;
    r.KdyUcPripad = TDateTime(DnyPole(Pole(d, "KdyUcPripad")));
    r.Agenda = QStringLiteral("PZ");
    r.Doklad = text("DokladS");
    PopisRadkuZDokladu(r, d);
    UctyRadkuZDokladu(r, d);
    r.Celkem = Pole(d, "CelkemVlastni")->AsFloat();
    r.Batch = batch;
    r.VsechnyRadky = true;
    r.Poradi = 0;
    r.Uhrada = false;
    const TVysledekUctovani vysledek = m_dm->Zauctuj(r);
    if (vysledek.JeZapsano() && editace)
        Pole(d, "Uctovano")->SetAsString(QStringLiteral("A"));
    return vysledek;
}

void TTabulkaPZ::UlozImportovanyPZ() {
    PripravZapis(DoIsInDTInterval() ? RozhodniUctovaniPZ(false) : TUctovaniPZ::Nic);
    // A refused write leaves no work prepared for the next one.
    const TScopeCleanup zadna([this] { ZrusPripravu(); });
    Post();
}

bool TTabulkaPZ::PostPZ(bool batch) {
    if (!TdmL::JeFirmaOtevrena())
        return false;
    if (!TdmL::JePodvojne())
        return true;
    const bool ok = ProvedUctovaniPZ(RozhodniUctovaniPZ(), batch);
    if (!ok)
        MsgError(Titulek(), kNelzeZauctovatPZ);
    return ok;
}

// ---- delete -----------------------------------------------------------------------------------

void TTabulkaPZ::taPZBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaPohledavkyAZavazky);
    TdmL *l = dmL();
    TDataSet *d = this;
    const QString titulek = Titulek();
    const QVariant stareDPH = PredEditaci("DatumDPH");
    const TDateTime datumPred(
        stareDPH.isNull() || !stareDPH.isValid() ? 0.0 : double(TDateTime::fromDate(stareDPH.toDate())));
    if (l && l->MimoObdobiDPH(datumPred, TDateTime(DnyPole(Pole(d, "DatumDPH"))))) {
        MsgWarning(titulek, QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané období DPH. "
                                           "Období lze změnit v nastavení firmy."));
        throw EAbort();
    }
    if (NeulozeneSeznamy())
        throw EAbort();
    const bool podvojne = TdmL::JeFirmaOtevrena() && TdmL::JePodvojne();
    if (podvojne && IsEditing(m_dm->taDenik)) {
        MsgError(titulek, kRozpracovanyDenik);
        throw EAbort();
    }
    if (podvojne) {
        // Outside the processed period nothing would unpost it: its journal rows would stay
        // behind the deleted record.
        if (!DoIsInDTInterval()) {
            MsgInfo(QString(), QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
            throw EAbort();
        }
        if (Pole(d, "Uctovano")->AsString() == u"R") {
            MsgWarning(titulek,
                       QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam "
                                      "smazat, smažte nejprve zaúčtování v deníku."));
            throw EAbort();
        }
    }
    PripravSmazani(podvojne);
}

void TTabulkaPZ::SmazPZ(bool odUctovat, const std::function<void()> &smazani) {
    const QString titulek = Titulek();
    const bool puvodni = !m_dm->RadekPredEditaci(this).toList().isEmpty();
    const QString rada = puvodni ? PredEditaci("DoklSRada").toString() : Pole(this, "DoklSRada")->AsString();
    const QString cislo =
        puvodni ? PredEditaci("DoklSCislo").toString() : Pole(this, "DoklSCislo")->AsString();
    QStringList hlaseni;
    const WaitCursor wait;
    // A failed unposting is answered by the box below, not by the question of the frame.
    TUkladaciRamec ramec(
        *m_dm, {.titulek = titulek, .navrat = [&] { hlaseni.clear(); }, .poSelhani = TPoSelhani::Nic});
    bool ok = false;
    try {
        ok = ramec.Krok([&] {
            if (odUctovat && !m_dm->UnpostDocument(rada, cislo, 0, true, 0))
                throw EAbort();
            QString h;
            if (!DeletePZZ(rada, cislo, h) && !h.isEmpty())
                hlaseni << h;
        });
    } catch (const EAbort &) {
    }
    if (!ok) {
        if (!ramec.Selhani().pricina.isEmpty())
            qCWarning(lcAccounting).noquote()
                << "unposting" << rada + cislo << ":" << ramec.Selhani().pricina;
        MsgError(titulek, kNelzeZauctovatPZ);
        throw EAbort();
    }
    ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
    ramec.Proved(smazani);
    UkazHlaseni(titulek, hlaseni);
}
