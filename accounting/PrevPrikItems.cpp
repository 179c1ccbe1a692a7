// The items of a payment order (taPrevPrikP, CPREPRP.DB): the lock of their header, their save
// and delete with the header's recount in one transaction, the payee's account and the paid
// receivable or payable taken over.

#include "accounting/BankValues.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/ItemDocument.h"
#include "accounting/Logging.h"
#include "accounting/PaidDocumentChoice.h"
#include "accounting/PrevPrikTable.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <optional>
#include <utility>

namespace {

constexpr int kObvyklyPocetPolozekPrevPrik = 15;

// The warning of an order's item beyond the usual count.
QString PrekrocenPocetPolozek() {
    return QStringLiteral(
               "Překročen obvyklý počet položek %1. Pokud je u vašeho peněžního ústavu omezen počet "
               "položek na převodním příkaze, zadejte další položky na nový doklad.")
        .arg(kObvyklyPocetPolozekPrevPrik);
}

} // namespace

TTabulkaPrevPrik::TTabulkaPrevPrik(TdmC *dm) : TFTable(dm), m_dm(dm) {}

TTabulkaPrevPrik::~TTabulkaPrevPrik() = default;

// ---- the items' table --------------------------------------------------------------------------

TTabulkaPolozekPrevPrik::TTabulkaPolozekPrevPrik(TdmC *dm, TTabulkaPrevPrik *hlavicka)
    : TFTable(dm), m_hlavicka(hlavicka) {}

void TTabulkaPolozekPrevPrik::InternalPost(TRecordBuffer &record, bool inserting) {
    m_hlavicka->ZapisPolozky(false, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaPolozekPrevPrik::InternalDelete() {
    if (m_hlavicka->MazeSeDoklad())
        TFTable::InternalDelete();
    else
        m_hlavicka->ZapisPolozky(true, [&] { TFTable::InternalDelete(); });
}

// ---- calculated fields, a new item, the payee ------------------------------------------------------

void TTabulkaPrevPrik::taPrevPrikPCalcFields(TDataSet *d) {
    TdmL *l = dmL();
    const QVariantList adresa =
        l ? HodnotaRegistru(l->taAdresy, "Firma", Pole(d, "Firma")->AsString(), "Nazev;Prijmeni;Misto")
                .toList()
          : QVariantList();
    const auto a = [&adresa](int i) { return i < adresa.size() ? adresa[i].toString() : QString(); };
    Pole(d, "CaFirmaNazev")->SetAsString(SpojText(a(0), a(1), a(2)));
}

void TTabulkaPrevPrik::taPrevPrikPNewRecord() {
    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        P("Klic")->SetAsInteger(lsys->KeyGenNext(Polozky()->TableName()));
    // An imported item's order is known only from its line: its save warns.
    if (!m_dm->ImportBezi() && Polozky()->RecordCount() + 1 > kObvyklyPocetPolozekPrevPrik)
        MsgWarning(Titulek(), PrekrocenPocetPolozek());
}

void TTabulkaPrevPrik::taPrevPrikPFirmaChange() {
    TdmL *l = dmL();
    const QString firma = P("Firma")->AsString();
    if (!l || firma.isEmpty())
        return;
    const QVariantList ucet =
        HodnotaRegistru(l->taAdresy, "Firma", firma, "BaUcet;KodBanky;SpecSym").toList();
    const auto hodnota = [&ucet](int i) { return i < ucet.size() ? ucet[i].toString() : QString(); };
    P("BaUcet")->SetAsString(hodnota(0));
    P("KodBanky")->SetAsString(hodnota(1));
    P("SpecSym")->SetAsString(hodnota(2));
}

void TTabulkaPrevPrik::taPrevPrikPValidate(TField *field) {
    OverZadanePole(
        field,
        [this](TField *f) {
            TDataModules &seznamy = SystemApp().DataModules();
            RunPrevPrikItemChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, f);
        },
        Titulek());
}

// ---- the header's lock ---------------------------------------------------------------------------

void TTabulkaPrevPrik::ZamkniHlavicku() {
    if (const std::optional<QString> drzitel = DrzitelHlavicky()) {
        MsgError(Titulek(),
                 QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem %1. "
                                "Položky můžete editovat až bude doklad uvolněn.")
                     .arg(*drzitel));
        throw EAbort();
    }
}

std::optional<QString> TTabulkaPrevPrik::DrzitelHlavicky() {
    if (State() != dsBrowse)
        return std::nullopt;
    // A lock for the items, not the user's edit of the header: its rules stay out, and the
    // linked items must not follow it (one of them may be in its own write).
    TStoreEvents udalosti(this);
    udalosti.DetachTable(se::BeforeEdit | se::AfterEdit);
    DisableControls();
    std::optional<QString> drzitel;
    {
        const TScopeCleanup zpet([&] {
            EnableControls();
            udalosti.AttachTable();
        });
        try {
            EditNamingLockHolder(this);
        } catch (const ERecordLockedBy &e) {
            drzitel = e.User();
        }
    }
    if (drzitel)
        return drzitel;
    m_startRada = m_polozkyRada = H("DoklRada")->AsString();
    m_startCislo = m_polozkyCislo = H("DoklCislo")->AsString();
    m_hlavickaProPolozky = true;
    return std::nullopt;
}

void TTabulkaPrevPrik::PredZmenouPolozky(const char *mimoObdobi) {
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    if (!DoIsInDTInterval()) {
        MsgInfo(Titulek(), QString::fromUtf8(mimoObdobi));
        throw EAbort();
    }
    ZamkniHlavicku();
}

void TTabulkaPrevPrik::taPrevPrikPBeforeInsert() {
    m_dm->CheckRights(Polozky(), true);
    PredZmenouPolozky("Záznam nelze pořídit, protože doklad není ve zpracovávaném období");
}

void TTabulkaPrevPrik::taPrevPrikPBeforeEdit() {
    m_dm->CheckRights(Polozky(), false);
    PredZmenouPolozky("Záznam nelze změnit, protože doklad není ve zpracovávaném období");
}

void TTabulkaPrevPrik::taPrevPrikPBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaPrikazyKUhrade);
    PredZmenouPolozky("Záznam nelze smazat, protože doklad není ve zpracovávaném období.");
}

void TTabulkaPrevPrik::UlozHlavickuPolozek() {
    if (State() != dsEdit && State() != dsInsert)
        return;
    TStoreEvents udalosti(this);
    // Only a lock taken for the items is written past the header's save rules.
    if (m_hlavickaProPolozky)
        udalosti.DetachTable(se::BeforePost | se::AfterPost);
    DisableControls();
    {
        const TScopeCleanup zpet([&] {
            EnableControls();
            if (m_hlavickaProPolozky)
                udalosti.AttachTable();
        });
        PostNoConfirm(this);
    }
    m_hlavickaProPolozky = false;
}

void TTabulkaPrevPrik::taPrevPrikPAfterCancel() {
    if (State() == dsEdit)
        UlozHlavickuPolozek();
}

// ---- the item's save -----------------------------------------------------------------------------

void TTabulkaPrevPrik::taPrevPrikPBeforePost() {
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    if (!DoIsInDTInterval())
        return;
    TDataModules &seznamy = SystemApp().DataModules();
    RunPrevPrikItemChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, nullptr);
    const TOknoPrevPrik okno;
    if (NoVazbyUpdateRunning() && okno.Existuje() &&
        ShowNesrovnalosti(Titulek(), seznamy.Errors, seznamy.Warnings, {TOknoPrevPrik::Trida()}))
        throw EAbort();
}

void TTabulkaPrevPrik::ZapisPolozky(bool mazani, const std::function<void()> &zapis) {
    if (std::exchange(m_polozkaBezPrikazu, false)) {
        zapis();
        return;
    }
    // The header's edit taken for this item (not the user's own edit of the header).
    const bool nasZamek = m_hlavickaProPolozky;
    const QVariantList soucty{H("Celkem")->Value(), H("PocetPolozek")->Value(), H("KonSym")->Value()};
    // The row, then the header's recount and the header, in one frame. The row's own failure
    // ends the frame as failed (rollback, restore) and goes on to the write's error handler; a
    // refused delete leaves nothing in edit, so the header's lock taken for it goes with it.
    TUkladaciRamec ramec(*m_dm, {.titulek = Titulek(),
                                 .navrat =
                                     [this, rada = m_polozkyRada, cislo = m_polozkyCislo] {
                                         m_polozkyRada = rada;
                                         m_polozkyCislo = cislo;
                                     },
                                 .poSelhani = TPoSelhani::Nic});
    if (mazani && nasZamek)
        ramec.Popis().zrusit = {{this, {dsEdit}}};
    zapis();
    // A failed recount leaves neither the item nor the header changed: the header's edit taken
    // for the item goes (its amounts would be those rolled back), and the header shows what is
    // stored. A delete runs while the items browse: their dataset is read anew too (its cursor
    // would keep the delete the rollback undid). A save's own Post reads the item when it ends.
    TPopisUlozeni &popis = ramec.Popis();
    if (nasZamek)
        popis.zrusit = {{this, {dsEdit}}};
    popis.obnovit = {this};
    if (mazani)
        popis.obnovit.push_back(Polozky());
    try {
        if (ramec.Proved([this] { SectiPolozky(); }))
            return;
    } catch (const EAbort &) {
        if (!ramec.Vlastni())
            throw;
    }
    // An abort leaves no cause to tell.
    const QString chyba = ramec.Selhani().pricina;
    if (!nasZamek && (State() == dsEdit || State() == dsInsert))
        RunLogged(
            [&] {
                // The user's own edit of the header stays, with its amounts as they were.
                TStoreEvents pravidla(this);
                pravidla.DetachFields(se::OnChange | se::OnValidate);
                const TScopeCleanup zpet([&] { pravidla.AttachFields(); });
                H("Celkem")->SetAsVariant(soucty.value(0));
                H("PocetPolozek")->SetAsVariant(soucty.value(1));
                H("KonSym")->SetAsVariant(soucty.value(2));
            },
            QStringLiteral("payment order's header after a failed item"));
    if (!chyba.isEmpty())
        MsgError(Titulek(),
                 QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2").arg(Titulek(), chyba));
    // A saved item stays in the edit or insert its write leaves unfinished, as typed, and holds its
    // header again.
    if (!mazani && nasZamek)
        ZamkniHlavicku();
    throw EAbort();
}

// ---- the header's totals -------------------------------------------------------------------------

void TTabulkaPrevPrik::RecalcPrevPrikTotals() {
    TFTable *p = Polozky();
    p->DisableControls();
    const QString pozice = p->Active() && !p->IsEmpty() ? GetPrimaryKeyStr(p) : QString();
    const TScopeCleanup konec([&] {
        if (!pozice.isEmpty() && p->State() == dsBrowse)
            LocatePrimaryKeyStr(p, pozice);
        p->EnableControls();
    });
    SectiPolozky();
}

TTabulkaPrevPrik::TSouctyPolozek TTabulkaPrevPrik::SouctyPolozek(const QString &rada, const QString &cislo) {
    TQuery query;
    query.SQL().SetText(
        QStringLiteral(
            "SELECT Castka,KonSym FROM %1 WHERE DoklRada = :Rada AND DoklCislo = :Cislo ORDER BY Klic")
            .arg(SQLTableName(Polozky())));
    query.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    query.ParamByName(QStringLiteral("Cislo")).SetAsString(cislo);
    query.Open();
    TSouctyPolozek soucty;
    long double celkem = 0;
    for (; !query.Eof(); query.Next()) {
        const QString symbol = query.Fields()[1]->AsString();
        if (soucty.Pocet == 0)
            soucty.KonSym = symbol;
        else if (symbol != soucty.KonSym)
            soucty.KonSym.clear();
        ++soucty.Pocet;
        celkem += FieldAsFloat(query.Fields()[0]);
    }
    query.Close();
    soucty.Celkem = double(RoundEx(-2, celkem));
    return soucty;
}

void TTabulkaPrevPrik::SectiPolozky() {
    const WaitCursor wait;
    ZamkniHlavicku();
    TdmC::TUkladaciTransakce transakce(*m_dm);
    // The items stand at the header's key once a pending move is done.
    PresunPolozky();
    const TSouctyPolozek soucty = SouctyPolozek(H("DoklRada")->AsString(), H("DoklCislo")->AsString());
    {
        TStoreEvents pravidla(this);
        pravidla.DetachFields(se::OnChange | se::OnValidate);
        H("PocetPolozek")->SetAsInteger(soucty.Pocet);
        H("Celkem")->SetAsFloat(soucty.Celkem);
        H("KonSym")->SetAsString(soucty.KonSym);
        pravidla.AttachFields();
    }
    UlozHlavickuPolozek();
    transakce.Commit();
}

void TTabulkaPrevPrik::UlozImportovanyPrikaz() {
    // The count and the total are those of the items stored under the order, whatever a file
    // said of them: an order imported before its items has none yet, and each item's save adds
    // its own. The constant symbol stays as the file gives it, as the header's own save keeps it.
    const bool edit = State() == dsEdit;
    m_dm->OdvodPriUlozeni(this, {"PocetPolozek", "Celkem"},
                          QStringLiteral("počet položek a celková částka příkazu jsou dány jeho položkami, "
                                         "změňte položky příkazu."),
                          [&] {
                              const TSouctyPolozek soucty =
                                  SouctyPolozek(edit ? m_polozkyRada : H("DoklRada")->AsString(),
                                                edit ? m_polozkyCislo : H("DoklCislo")->AsString());
                              H("PocetPolozek")->SetAsInteger(soucty.Pocet);
                              H("Celkem")->SetAsFloat(soucty.Celkem);
                          });
    Post();
}

void TTabulkaPrevPrik::UlozImportovanouPolozku() {
    // An item of an order the header does not show is saved with that order, as a typed one is.
    const TDokladPolozky doklad(this, Polozky());
    m_polozkaBezPrikazu = !doklad.NaDokladu();
    const bool nova = Polozky()->State() == dsInsert;
    const QString rada = P("DoklRada")->AsString(), cislo = P("DoklCislo")->AsString();
    {
        // A refused write leaves no mark for the next one.
        const TScopeCleanup znacka([this] { m_polozkaBezPrikazu = false; });
        // Locked first, as a typed item's edit locks it.
        if (!m_polozkaBezPrikazu)
            if (const std::optional<QString> drzitel = DrzitelHlavicky())
                TDokladPolozky::OdmitniDrzenyDoklad(Titulek(), *drzitel);
        Polozky()->Post();
    }
    // A new item beyond the usual count of its own order: the typed item's warning, noted for the
    // import's list.
    if (nova && SouctyPolozek(rada, cislo).Pocet > kObvyklyPocetPolozekPrevPrik)
        m_dm->UpozorneniImportu(PrekrocenPocetPolozek());
}

// ---- the paid document ---------------------------------------------------------------------------

QString TTabulkaPrevPrik::PrikazUhrazujici(const QString &dokladS) {
    try {
        TQuery query;
        query.SQL().SetText(
            QStringLiteral("SELECT DoklRada,DoklCislo FROM %1 WHERE DokladS = :DokladS AND Klic <> :Klic")
                .arg(SQLTableName(Polozky())));
        query.ParamByName(QStringLiteral("DokladS")).SetAsString(dokladS);
        query.ParamByName(QStringLiteral("Klic")).SetAsInteger(P("Klic")->AsInteger());
        query.Open();
        if (query.Eof())
            return {};
        return SlozOznaceni(query.Fields()[0]->AsString(), query.Fields()[1]->AsString());
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "payment orders of" << dokladS << ":" << MessageOf(e);
        return {};
    }
}

void TTabulkaPrevPrik::taPrevPrikPDokladSChange() {
    TdmL *l = dmL();
    if (!l)
        return;
    const QString dokladS = P("DokladS")->AsString();
    l->OznaceniDokladuNaRaduACislo(P("DokladS"), Titulek(), P("DoklSCislo"), P("DoklSRada"));
    if (dokladS.isEmpty())
        return;
    m_dm->NaPZ(P("DoklSRada")->AsString(), P("DoklSCislo")->AsString(), [&] {
        TFTable *pz = m_dm->taPZ;
        const QVariantList radek = RecordToVariant(pz);
        const auto hodnota = [&](const char *name) { return radek.value(Pole(pz, name)->Index()); };
        const bool interaktivni = m_dm->UpozorneniUhrad;
        const QString oznaceni = hodnota("DokladS").toString();
        if (interaktivni && hodnota("Stornovano").toBool())
            MsgWarning(Titulek(),
                       QStringLiteral("Upozornění: uhrazovaný doklad %1 je stornován.").arg(oznaceni));
        if (interaktivni && RoundEx(-2, hodnota("CaKUhrade").toDouble()) == 0)
            MsgWarning(Titulek(),
                       QStringLiteral("Upozornění: uhrazovaný doklad %1 je již uhrazen.").arg(oznaceni));
        const QString prikaz = PrikazUhrazujici(dokladS);
        if (!prikaz.isEmpty())
            MsgWarning(
                Titulek(),
                QStringLiteral("Upozornění: na uhrazovaný doklad %1 byl již vystaven příkaz k úhradě %2.")
                    .arg(oznaceni, prikaz));
        bool prevzit = !interaktivni;
        if (interaktivni) {
            QVariantList vybrany;
            prevzit = VyberPZProvider().NajdiPZDleDokladu(dokladS, P("Castka")->AsFloat() == 0, true,
                                                          m_dm->PrevzitUdajeUhrDokl, vybrany) &&
                      m_dm->PrevzitUdajeUhrDokl;
        }
        if (prevzit)
            PrevezmiPZ(radek, hodnota("TypDokladu").toString());
    });
}

void TTabulkaPrevPrik::PrevezmiPZ(const QVariantList &pz, const QString &typ) {
    TFTable *pzTable = m_dm->taPZ;
    const auto text = [&](const char *name) { return pz.value(Pole(pzTable, name)->Index()).toString(); };
    TdmL *l = dmL();
    TFTable *p = Polozky();
    TStoreEvents pravidla(p);
    pravidla.DetachFields(se::OnChange | se::OnValidate);
    const TScopeCleanup konec([&] { pravidla.AttachFields(); });
    for (const char *name : {"Firma", "BaUcet", "KodBanky", "SpecSym", "VarSym"})
        P(name)->SetAsString(text(name));
    QString konSym = text("KonSym");
    if (konSym.isEmpty() && l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        konSym = l->taFirma->FieldByName(QStringLiteral("ImplKonSym"))->AsString();
    P("KonSym")->SetAsString(konSym);
    P("Poznamka")->SetAsString(text("Text").left(P("Poznamka")->Size()));
    if (H("Mena")->AsString() != text("Mena")) {
        MsgWarning(Titulek(), QStringLiteral("Měna závazku je jiná než je měna v dokladu úhrady, doplňte "
                                             "uhrazovanou částku ručně."));
    } else {
        // A credit note's amount left to pay runs against the document.
        const double kUhrade = pz.value(Pole(pzTable, "CaKUhrade")->Index()).toDouble();
        P("Castka")->SetAsFloat(double(RoundEx(-2, typ == u"D" ? -kUhrade : kUhrade)));
    }
}
