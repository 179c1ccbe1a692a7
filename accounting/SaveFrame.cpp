/*
 * Carries a save through one transaction over one or two databases and turns a failure into a
 * named stage with a cause the user can read. The scope that finds no transaction running owns it;
 * a scope inside another only passes failures up. A frame runs the work, writes the gathered
 * totals and commits; on an exception Ukonci first has Vrat undo everything, then decides whether
 * to raise, ask or report. Totals, held-back table notices and payment dates live in the shared
 * TdmC, so Commit and Rollback must both settle them.
 */
#include "accounting/SaveFrame.h"

#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/MasterUpdate.h"

#include <algorithm>
#include <utility>

namespace {

// The result has at least one entry: a cause without engine entries becomes a single one with code
// 0 and the cause's message.
std::vector<DBErrorEntry> Zaznamy(const std::exception &pricina) {
    if (const auto *e = dynamic_cast<const EDBEngineError *>(&pricina); e && !e->Entries().empty())
        return e->Entries();
    return {DBErrorEntry{0, MessageOf(pricina)}};
}

// A failure's own words; the engine names the table of a key violation by its file's path, a
// box names it by the stage's caption beside these words.
QString PricinaSelhani(const std::exception &e) {
    return IsKeyViolation(e) ? QStringLiteral("Porušení klíče: záznam se stejným klíčem již existuje.")
                             : MessageOf(e);
}

} // namespace

EChybaUlozeni::EChybaUlozeni(QString etapa, const std::exception &pricina)
    : EDBEngineError(Zaznamy(pricina)), m_etapa(std::move(etapa)) {
    // The base class keeps only the entries, so the holder and record of a lock would be lost with
    // the original type unless copied here. An EChybaUlozeni passed as the cause would not match
    // this cast; VEtape and Ukonci raise such an error again instead of wrapping it.
    if (const auto *zamek = dynamic_cast<const ERecordLockedBy *>(&pricina)) {
        m_drzitel = zamek->User();
        m_zaznam = zamek->Record();
    }
}

// Tries the most specific source first: the holder kept by a stage error, then a bare record lock,
// then the engine's entries. A stage error without a holder still reaches GetLockUser. The answer
// may be true with drzitel empty, so callers test both.
bool ZamekSelhani(const std::exception &e, QString &drzitel) {
    if (const auto *ulozeni = dynamic_cast<const EChybaUlozeni *>(&e);
        ulozeni && !ulozeni->Drzitel().isEmpty()) {
        drzitel = ulozeni->Drzitel();
        return true;
    }
    if (const auto *zamek = dynamic_cast<const ERecordLockedBy *>(&e)) {
        drzitel = zamek->User();
        return true;
    }
    return GetLockUser(e, drzitel);
}

bool TabulkaDrzenaSelhani(const std::exception &e, QString &drzitel) {
    const auto *engine = dynamic_cast<const EDBEngineError *>(&e);
    if (!engine)
        return false;
    bool drzena = false;
    // Reads on after the first match, because the user may stand in a later entry with the same
    // code. An entry "User: petr" yields "petr", mid(6) cutting the prefix; without such an entry
    // drzitel keeps the caller's value.
    for (const DBErrorEntry &entry : engine->Entries()) {
        if (entry.ErrorCode != dbierr::TableBusy)
            continue;
        drzena = true;
        // The engine names the other station's user in an entry of its own.
        if (entry.Message.startsWith(QLatin1String("User: ")))
            drzitel = entry.Message.mid(6).trimmed();
    }
    return drzena;
}

QString DuvodSelhani(const std::exception &e) {
    QString drzitel;
    return ZamekSelhani(e, drzitel) && !drzitel.isEmpty() ? ERecordLockedBy(drzitel).Message()
                                                          : PricinaSelhani(e);
}

QString DrzenyZaznam(const QString &tabulka, const QString &zaznam, const QString &drzitel) {
    return zaznam.isEmpty()
               ? QStringLiteral("Záznam v tabulce %1 je uzamčen uživatelem %2.").arg(tabulka, drzitel)
               : QStringLiteral("Záznam „%1“ v tabulce %2 je uzamčen uživatelem %3.")
                     .arg(zaznam, tabulka, drzitel);
}

void HlaseniBezVazeb(const QString &titulek, const QString &tabulka, const QString &chyba) {
    MsgError(titulek,
             QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2\r\nPro opravu součtovaných údajů a "
                            "vazeb spusťte údržbu dat.")
                 .arg(tabulka, chyba));
}

// ---- the save transaction ------------------------------------------------------------------

TUkladaciTransakce::TUkladaciTransakce(TdmC &dm) : m_dm(&dm) {
    TdmL *l = dmL();
    // A transaction running in either database is enough to make this scope a joined one. Without
    // module L, only module C's database counts.
    m_vlastni = !dm.dbS->InTransaction() && !(l && l->dbS->InTransaction());
    if (!m_vlastni)
        return;
    dm.dbS->StartTransaction();
    if (l) {
        // Both databases' transactions or neither.
        TScopeCleanup zpet([&dm] { dm.dbS->Rollback(); });
        // If this start throws, zpet rolls back the one already begun. The destructor could not do
        // it, as it does not run for an object whose constructor failed.
        l->dbS->StartTransaction();
        zpet.Dismiss();
    }
    m_otevrena = true;
    dm.OdlozZmeny();
}

TUkladaciTransakce::TUkladaciTransakce(TDatabase &db) : m_db(&db) {
    m_vlastni = !db.InTransaction();
    if (!m_vlastni)
        return;
    db.StartTransaction();
    m_otevrena = true;
}

void TUkladaciTransakce::ZaberTabulky() {
    // The flag is set only when the first two tests pass, and before any lock is tried, so a
    // failed attempt is not repeated in the same transaction.
    if (!m_dm || !m_otevrena || std::exchange(m_zabrano, true))
        return;
    TdmL *l = dmL();
    const std::pair<TTable *, QString> tabulky[] = {
        {l ? l->taDoklRady : nullptr, QStringLiteral("Dokladové řady")},
        {m_dm->taPZ, l ? l->Texty().PohledavkyAZavazky : QString()},
        {m_dm->taDenik, l ? l->Texty().Denik : QString()}};
    // Tables that are missing, closed or read-only are skipped; the order of the others stays as
    // listed.
    for (const auto &[tabulka, popis] : tabulky)
        if (tabulka && tabulka->Active() && !tabulka->ReadOnly())
            VEtape(popis, [&] { tabulka->TakeWriteLock(); });
}

TUkladaciTransakce::~TUkladaciTransakce() {
    if (!m_otevrena)
        return;
    RunLogged([this] { Rollback(); }, QStringLiteral("rollback of a save"));
}

void TUkladaciTransakce::Commit() {
    if (!m_otevrena)
        return;
    if (!m_dm) {
        m_otevrena = false;
        m_db->Commit();
        return;
    }
    // Totals a failed frame left for the caller who went on.
    m_dm->SouctyUlozeni().Zapis();
    // The payment dates once every row of the save is written.
    m_dm->ZapisDatumyUhrad();
    // Cleared only after the writes above: if one of them throws, the transaction still counts as
    // open and Rollback can undo it.
    m_otevrena = false;
    const QStringList zmeny = m_dm->UvolniZmeny();
    TdmL *l = dmL();
    if (l && l->dbS->InTransaction()) {
        // The company's own database goes with a commit of the shared one that failed.
        TScopeCleanup zpet([this] {
            if (m_dm->dbS->InTransaction())
                m_dm->dbS->Rollback();
        });
        l->dbS->Commit();
        zpet.Dismiss();
    }
    if (m_dm->dbS->InTransaction())
        m_dm->dbS->Commit();
    // Listeners are told after both commits, so what they read anew is already stored. Without
    // module L there is nobody to emit the signal and the names are dropped.
    if (l)
        for (const QString &tabulka : zmeny)
            emit l->ZmenaTabulky(tabulka);
}

void TUkladaciTransakce::Rollback() {
    if (!m_otevrena)
        return;
    // Cleared first, so a second call or the destructor does nothing even when a rollback below
    // throws.
    m_otevrena = false;
    if (!m_dm) {
        if (m_db->InTransaction())
            m_db->Rollback();
        return;
    }
    m_dm->UvolniZmeny();
    m_dm->SouctyUlozeni().Zahod();
    m_dm->ZahodDatumyUhrad();
    TdmL *l = dmL();
    // A failed rollback in module L's database is held back until module C's has been rolled back
    // too, then raised.
    std::exception_ptr chyba;
    if (l && l->dbS->InTransaction()) {
        try {
            l->dbS->Rollback();
        } catch (...) {
            chyba = std::current_exception();
        }
    }
    if (m_dm->dbS->InTransaction())
        m_dm->dbS->Rollback();
    if (chyba)
        std::rethrow_exception(chyba);
}

// ---- the frame -----------------------------------------------------------------------------

QString TSelhaniUlozeni::Duvod() const {
    return zamek && !drzitel.isEmpty() ? ERecordLockedBy(drzitel).Message() : pricina;
}

QString TSelhaniUlozeni::DuvodSTabulkou() const {
    if (zamek && !drzitel.isEmpty())
        return DrzenyZaznam(etapa, zaznam, drzitel);
    // A table another station writes names itself and its user.
    if (tabulkaDrzena || etapa.isEmpty())
        return pricina;
    return QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2").arg(etapa, pricina);
}

// m_transakce is built before this body runs, so ZacniRamec can be told whether the frame joined.
// If starting the transaction throws, neither ZacniRamec nor the destructor's UkonciRamec is
// called and the two stay paired.
TUkladaciRamec::TUkladaciRamec(TdmC &dm, TPopisUlozeni popis)
    : m_dm(&dm), m_popis(std::move(popis)), m_transakce(dm) {
    m_dm->SouctyUlozeni().ZacniRamec(!m_transakce.Vlastni());
    if (m_popis.vlastniSoucty)
        m_dm->SouctyUlozeni().VlastniRamec();
}

TUkladaciRamec::TUkladaciRamec(TDatabase &db, TPopisUlozeni popis)
    : m_dm(nullptr), m_popis(std::move(popis)), m_transakce(db) {}

TUkladaciRamec::~TUkladaciRamec() {
    if (m_otevreny || m_transakce.Otevrena()) {
        m_otevreny = false;
        // The restore step given by the document may throw, and an exception must not leave a
        // destructor.
        try {
            Vrat();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "end of a save left open:" << MessageOf(e);
        }
    }
    // The own transaction still open here is rolled back by m_transakce right after.
    if (m_dm)
        m_dm->SouctyUlozeni().UkonciRamec(m_dm->BeziUkladaciTransakce() && !m_transakce.Vlastni());
}

void TUkladaciRamec::ZapisSoucty(bool vzdy) {
    if (!m_dm)
        return;
    TSouctyUlozeni &soucty = m_dm->SouctyUlozeni();
    // When none of the three holds, the rows stay gathered for the frame around this one, though
    // ZapisRamec is still called.
    const bool hned = vzdy || soucty.Vnejsi() || m_transakce.Vlastni();
    // A failure of this frame's own rows names the row's table, not the frame's whole stage.
    m_zapisVlastnich = true;
    soucty.ZapisRamec(hned);
    // Not reached when ZapisRamec throws: the flag then stays set for Ukonci, which reads and
    // clears it.
    m_zapisVlastnich = false;
    if (hned)
        soucty.Zapis();
}

void TUkladaciRamec::ZapamatujPricinu(const std::exception &e) {
    m_selhani.pricina = PricinaSelhani(e);
    m_selhani.duplicita = IsKeyViolation(e);
    m_selhani.zamek = ZamekSelhani(e, m_selhani.drzitel);
    m_selhani.zaznam.clear();
    if (const auto *ulozeni = dynamic_cast<const EChybaUlozeni *>(&e))
        m_selhani.zaznam = ulozeni->Zaznam();
    else if (const auto *zamek = dynamic_cast<const ERecordLockedBy *>(&e))
        m_selhani.zaznam = zamek->Record();
    // A separate variable, so that the user of a busy table fills in the holder only when no
    // record lock has already named one.
    QString drzitel;
    m_selhani.tabulkaDrzena = TabulkaDrzenaSelhani(e, drzitel);
    if (m_selhani.tabulkaDrzena && m_selhani.drzitel.isEmpty())
        m_selhani.drzitel = drzitel;
}

void TUkladaciRamec::Vrat() {
    for (const TPopisUlozeni::TZruseni &z : m_popis.zrusit) {
        // With the default states a dataset that is merely browsing is left alone. A failed cancel
        // is logged and the rest of the steps still run.
        if (!z.dataset || std::find(z.stavy.begin(), z.stavy.end(), z.dataset->State()) == z.stavy.end())
            continue;
        try {
            z.dataset->Cancel();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "cancel of an edit after a failed save:" << MessageOf(e);
        }
    }
    // A joined frame skips all this: the transaction and the refreshes belong to the frame that
    // started it, which does them when the failure arrives there.
    if (m_transakce.Vlastni()) {
        // Rollback drops the totals as well, but returns at once when a failed commit has already
        // closed the transaction; this call covers that case.
        if (m_dm)
            m_dm->SouctyUlozeni().Zahod();
        try {
            m_transakce.Rollback();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "rollback of a save:" << MessageOf(e);
        }
        // Read after the rollback, so that the values in memory are again those stored.
        if (m_dm)
            m_dm->ObnovSoucty();
        for (TTable *table : m_popis.obnovit)
            if (table)
                ObnovTabulku(table);
    }
    if (m_popis.navrat)
        m_popis.navrat();
}

void TUkladaciRamec::Ukonci() {
    m_otevreny = false;
    const bool zapisVlastnich = std::exchange(m_zapisVlastnich, false);
    const bool vyhodit = m_popis.poSelhani == TPoSelhani::Vyhodit;
    QString etapa;
    try {
        // Raises the exception being handled once more, to sort it by type. Outside a catch block
        // this would end the program. EChybaUlozeni must stand before std::exception, which would
        // otherwise catch it and lose its stage.
        throw;
    } catch (const EAbort &) {
        // A refusal is undone and passed on without a message, and m_selhani is left as it was.
        Vrat();
        throw;
    } catch (const EChybaUlozeni &e) {
        Vrat();
        if (!m_transakce.Vlastni())
            throw;
        // A record another user holds is named by its own table, whatever stage holds it.
        etapa = m_etapaCela && !zapisVlastnich && e.Drzitel().isEmpty() ? m_popis.etapa : e.Etapa();
        ZapamatujPricinu(e);
        if (vyhodit)
            throw;
    } catch (const std::exception &e) {
        Vrat();
        // Inside a caller's transaction the failure leaves with this frame's stage attached, so
        // the outer frame takes the stage from it. Without a stage to name, the original goes up
        // unchanged.
        if (!m_transakce.Vlastni()) {
            if (m_popis.etapa.isEmpty())
                throw;
            throw EChybaUlozeni(m_popis.etapa, e);
        }
        etapa = m_popis.etapa;
        ZapamatujPricinu(e);
        if (vyhodit)
            throw;
    } catch (...) {
        Vrat();
        throw;
    }
    // Reached only in the frame's own transaction and when the failure is not to be raised. Vrat
    // has already run, so the boxes below appear with the rollback done rather than keeping a
    // transaction open while the user decides.
    m_selhani.etapa = etapa;
    m_popis.etapa = etapa;
    if (m_popis.titulek.isEmpty() && m_popis.titulekPriSelhani)
        m_popis.titulek = m_popis.titulekPriSelhani();
    switch (m_popis.poSelhani) {
    case TPoSelhani::Dotaz:
        // No: back to the edit (EAbort). Yes: the document goes on without its related tables.
        AskSaveWithoutVazby(m_popis.titulek, etapa, m_selhani.pricina);
        break;
    case TPoSelhani::Hlaseni:
        HlaseniBezVazeb(m_popis.titulek, etapa, m_selhani.pricina);
        break;
    case TPoSelhani::Nic:
    case TPoSelhani::Vyhodit:
        break;
    }
}
