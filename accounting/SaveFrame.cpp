#include "accounting/SaveFrame.h"

#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/MasterUpdate.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<DBErrorEntry> Zaznamy(const std::exception &pricina) {
    if (const auto *e = dynamic_cast<const EDBEngineError *>(&pricina); e && !e->Entries().empty())
        return e->Entries();
    return {DBErrorEntry{0, MessageOf(pricina)}};
}

} // namespace

EChybaUlozeni::EChybaUlozeni(QString etapa, const std::exception &pricina)
    : EDBEngineError(Zaznamy(pricina)), m_etapa(std::move(etapa)) {
    if (const auto *zamek = dynamic_cast<const ERecordLockedBy *>(&pricina))
        m_drzitel = zamek->User();
}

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

QString DuvodSelhani(const std::exception &e) {
    QString drzitel;
    return ZamekSelhani(e, drzitel) && !drzitel.isEmpty() ? ERecordLockedBy(drzitel).Message() : MessageOf(e);
}

void HlaseniBezVazeb(const QString &titulek, const QString &tabulka, const QString &chyba) {
    MsgError(titulek,
             QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2\r\nPro opravu součtovaných údajů a "
                            "vazeb spusťte údržbu dat.")
                 .arg(tabulka, chyba));
}

// ---- the save transaction ------------------------------------------------------------------

TUkladaciTransakce::TUkladaciTransakce(TdmC &dm) : m_dm(dm) {
    TdmL *l = dmL();
    m_vlastni = !dm.dbS->InTransaction() && !(l && l->dbS->InTransaction());
    if (!m_vlastni)
        return;
    dm.dbS->StartTransaction();
    if (l) {
        try {
            l->dbS->StartTransaction();
        } catch (...) {
            dm.dbS->Rollback();
            throw;
        }
    }
    m_otevrena = true;
    dm.OdlozZmeny();
}

TUkladaciTransakce::~TUkladaciTransakce() {
    if (!m_otevrena)
        return;
    try {
        Rollback();
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "rollback of a save:" << MessageOf(e);
    }
}

void TUkladaciTransakce::Commit() {
    if (!m_otevrena)
        return;
    // Totals a failed frame left for the caller who went on.
    m_dm.SouctyUlozeni().Zapis();
    // The payment dates once every row of the save is written.
    m_dm.ZapisDatumyUhrad();
    m_otevrena = false;
    const QStringList zmeny = m_dm.UvolniZmeny();
    TdmL *l = dmL();
    if (l && l->dbS->InTransaction()) {
        try {
            l->dbS->Commit();
        } catch (...) {
            if (m_dm.dbS->InTransaction())
                m_dm.dbS->Rollback();
            throw;
        }
    }
    if (m_dm.dbS->InTransaction())
        m_dm.dbS->Commit();
    if (l)
        for (const QString &tabulka : zmeny)
            emit l->ZmenaTabulky(tabulka);
}

void TUkladaciTransakce::Rollback() {
    if (!m_otevrena)
        return;
    m_otevrena = false;
    m_dm.UvolniZmeny();
    m_dm.SouctyUlozeni().Zahod();
    m_dm.ZahodDatumyUhrad();
    TdmL *l = dmL();
    std::exception_ptr chyba;
    if (l && l->dbS->InTransaction()) {
        try {
            l->dbS->Rollback();
        } catch (...) {
            chyba = std::current_exception();
        }
    }
    if (m_dm.dbS->InTransaction())
        m_dm.dbS->Rollback();
    if (chyba)
        std::rethrow_exception(chyba);
}

// ---- the frame -----------------------------------------------------------------------------

TUkladaciRamec::TUkladaciRamec(TdmC &dm, QString titulek)
    : m_dm(dm), m_titulek(std::move(titulek)), m_transakce(dm) {
    m_dm.SouctyUlozeni().ZacniRamec(!m_transakce.Vlastni());
}

TUkladaciRamec::~TUkladaciRamec() {
    // The own transaction still open here is rolled back by m_transakce right after.
    m_dm.SouctyUlozeni().UkonciRamec(m_dm.BeziUkladaciTransakce() && !m_transakce.Vlastni());
}

void TUkladaciRamec::VlastniSoucty() {
    m_dm.SouctyUlozeni().VlastniRamec();
}

void TUkladaciRamec::ZapisSoucty(bool vzdy) {
    TSouctyUlozeni &soucty = m_dm.SouctyUlozeni();
    const bool hned = vzdy || soucty.Vnejsi() || m_transakce.Vlastni();
    // A failure of this frame's own rows names the row's table, not the frame's whole stage.
    m_zapisVlastnich = true;
    soucty.ZapisRamec(hned);
    m_zapisVlastnich = false;
    if (hned)
        soucty.Zapis();
}

void TUkladaciRamec::Obnovit(std::initializer_list<TTable *> tabulky) {
    m_obnovit.insert(m_obnovit.end(), tabulky.begin(), tabulky.end());
}

void TUkladaciRamec::Commit() {
    ZapisSoucty();
    m_transakce.Commit();
}

void TUkladaciRamec::Zrusit(std::initializer_list<TDataSet *> datasety,
                            std::initializer_list<TDataSetState> stavy) {
    for (TDataSet *dataset : datasety)
        m_zrusit.emplace_back(dataset, std::vector<TDataSetState>(stavy));
}

QString TUkladaciRamec::Duvod() const {
    return m_zamek && !m_drzitel.isEmpty() ? ERecordLockedBy(m_drzitel).Message() : m_pricina;
}

void TUkladaciRamec::ZapamatujPricinu(const std::exception &e) {
    m_pricina = MessageOf(e);
    m_duplicita = IsKeyViolation(e);
    m_zamek = ZamekSelhani(e, m_drzitel);
}

void TUkladaciRamec::Vrat() {
    for (const auto &[dataset, stavy] : m_zrusit) {
        if (!dataset || std::find(stavy.begin(), stavy.end(), dataset->State()) == stavy.end())
            continue;
        try {
            dataset->Cancel();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "cancel of an edit after a failed save:" << MessageOf(e);
        }
    }
    if (m_transakce.Vlastni()) {
        m_dm.SouctyUlozeni().Zahod();
        try {
            m_transakce.Rollback();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "rollback of a save:" << MessageOf(e);
        }
        m_dm.ObnovSoucty();
        for (TTable *table : m_obnovit)
            ObnovTabulku(table);
    }
    if (m_navrat)
        m_navrat();
}

void TUkladaciRamec::SelhaniBezDotazu() {
    try {
        throw;
    } catch (const EAbort &) {
        Vrat();
        throw;
    } catch (const EChybaUlozeni &) {
        Vrat();
        throw;
    } catch (const std::exception &e) {
        Vrat();
        if (m_transakce.Vlastni()) {
            ZapamatujPricinu(e);
            throw;
        }
        if (m_etapa.isEmpty())
            throw;
        throw EChybaUlozeni(m_etapa, e);
    } catch (...) {
        Vrat();
        throw;
    }
}

void TUkladaciRamec::Selhani() {
    QString etapa;
    const bool zapisVlastnich = std::exchange(m_zapisVlastnich, false);
    try {
        throw;
    } catch (const EAbort &) {
        Vrat();
        throw;
    } catch (const EChybaUlozeni &e) {
        Vrat();
        if (!m_transakce.Vlastni())
            throw;
        etapa = m_etapaCela && !zapisVlastnich ? m_etapa : e.Etapa();
        ZapamatujPricinu(e);
    } catch (const std::exception &e) {
        Vrat();
        if (!m_transakce.Vlastni()) {
            if (m_etapa.isEmpty())
                throw;
            throw EChybaUlozeni(m_etapa, e);
        }
        etapa = m_etapa;
        ZapamatujPricinu(e);
    } catch (...) {
        Vrat();
        throw;
    }
    m_etapa = etapa;
    if (m_poSelhani == TPoSelhani::Nic)
        return;
    if (m_poSelhani == TPoSelhani::Hlaseni) {
        HlaseniBezVazeb(m_titulek, etapa, m_pricina);
        return;
    }
    // No: back to the edit (EAbort). Yes: the document goes on without its related tables.
    AskSaveWithoutVazby(m_titulek, etapa, m_pricina);
}
