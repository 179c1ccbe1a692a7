// The accounting share of the data maintenance: every additive total of module C (series
// totals, statement, order and summary-document totals, paid amounts and payment letters of
// receivables and payables, the work list of paid documents, the turnovers of accounts,
// columns and kinds) is rebuilt from the documents and the journal.
//
// The rebuild steps run in one save transaction over both company databases: a stop or a
// failure in any of them rolls all of them back, so the data are never left half rebuilt.

#include "accounting/Maintenance.h"

#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/MaintenanceCursors.h"
#include "accounting/MaintenanceSection.h"
#include "accounting/PZTable.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/UdrzbaItem.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

const QString kRadaCislo = QStringLiteral("DoklRada;DoklCislo");
const QString kPZKlic = QStringLiteral("DoklSRada;DoklSCislo");

// After a complete pass over an items table its key generator is raised to the greatest key the
// pass met: a generator behind the items would hand out a key already used. The run holds the
// table alone, so the pass reads the key, not a statement.
void SesynchronizujGenerator(const TTable *polozky, int nejvyssiKlic) {
    // Without a running system application the cast gets a null pointer and the generator is left
    // as it is, so a pass may also run with no system module present.
    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        lsys->InitKeyGen(polozky->TableName(), nejvyssiKlic);
}

// The key of the current item, with an empty one counted as 0. The passes start their maximum at
// 0, so a row without a key cannot raise it.
int Klic(const TDataSet *d) {
    const TField *f = d->FieldByName(QStringLiteral("Klic"));
    return f->IsNull() ? 0 : f->AsInteger();
}

} // namespace

using namespace udrzba;

// The paid amounts of one receivable or payable as its payments add them up, each rounded as a
// write of the record rounds it.
struct TUhradaPZ {
    // The currency is trimmed because it is compared with the trimmed currency of a series. The
    // direction decides the sign of each payment in PridejUhradu.
    QString mena, smer; // its currency (trimmed) and direction
    // The first sum is in the record's own currency, the second in the home currency. A payment in
    // a currency that does not match adds 0 to the first and its full home amount to the second.
    double uhrazeno = 0, uhrazVlastni = 0;
    QDate prvni, posledni;
    // What the preparation left for the paid amounts' step to write with them (a run that
    // re-posts nothing, so no posting reads the record between the two): the direction "P" in
    // place of an empty one, the empty flags of kPriznaky as false.
    bool doplnitSmer = false;
    // A bit set: bit i stands for kPriznaky[i]. A record with DovozVyvoz and UhrazenoVse empty
    // gets 4 + 8 = 12, and UdrzbaUhrady then writes false into those two fields alone.
    quint8 priznaky = 0;
    // The work-list row the preparation wrote (with these currency and direction).
    bool pzzZapsan = false;
    // The currency is kept here as stored, untrimmed, unlike mena above: UdrzbaUhrady compares it
    // with the raw field text to decide whether the work-list row still stands.
    QString pzzMena, pzzSmer;
};

namespace {
// The order is the bit order of TUhradaPZ::priznaky, which has room for eight flags. The
// preparation and UdrzbaUhrady both walk this array, so a change of order or length reaches both.
const char *const kPriznaky[] = {"ZpracovatDPH", "Stornovano", "DovozVyvoz", "UhrazenoVse"};
}

struct TUhradyUdrzby {
    // Filled by UdrzbaUhradyPriprava only. The payment steps change entries in place and insert
    // none, which keeps the pointers handed out by UhradaPZ valid.
    QHash<QPair<QString, QString>, TUhradaPZ> pz; // by the record's stored key
};

// ---- preparing and ending --------------------------------------------------------------------

QList<TFTable *> TUdrzbaUcetnictvi::TabulkyUdrzby() const {
    // The order is a contract with TKurzoryUdrzby::Vse(): UdrzbaInit pairs the two lists by
    // position, so a table added, removed or moved here needs the same change there.
    TdmL *l = dmL();
    const TdmC &c = m_dm;
    return {l->taDoklRady, l->taDruhy, l->taSloupce,  l->taRozvrh,  c.taPZ,      c.taPokladnaSD, c.taPokladna,
            c.taBankaP,    c.taBanka,  c.taPrevPrikP, c.taPrevPrik, c.taIntDokl, c.taDenik};
}

// Takes the files over for the run: closes the module's tables and opens an exclusive cursor of
// its own for each. Returns false when no company is open, when a table cannot be had or when the
// section is stopped or fails. The caller must call UdrzbaDone in the last cases too, since the
// tables may be closed by then.
bool TUdrzbaUcetnictvi::UdrzbaInit(TUdrzbaItem *item) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    bool ok = true;
    m_udrzbaNedostupne.clear();
    const auto prace = [&](const std::function<void()> &) {
        // The module's own tables and the engine's cursor close: the run's cursors have the
        // files alone.
        m_dm.ZavriPracovniDenik();
        // Remembers which tables were open, so that UdrzbaDone opens these again and leaves the
        // others closed. It must be noted before Close(), after which the state is lost.
        m_udrzbaAktivni.clear();
        for (TFTable *t : TabulkyUdrzby()) {
            if (t->Active())
                m_udrzbaAktivni << t;
            t->Close();
        }
        m_kurzory = std::make_unique<TKurzoryUdrzby>();
        const QList<TFTable *> tabulky = TabulkyUdrzby();
        const auto kurzory = m_kurzory->Vse();
        // Position i means the same table in both lists. A table that fails leaves its place in
        // the cursor set empty, which is harmless only because the function then returns false and
        // no step runs.
        for (int i = 0; i < tabulky.size(); ++i) {
            std::unique_ptr<TTable> k = CreateTableLike(tabulky[i]);
            k->setObjectName(tabulky[i]->objectName());
            k->SetExclusive(true);
            // The journal step reads calculated amounts such as CaCastkaObrat and CaCastkaZn from
            // this cursor. The amount fields and their handler therefore have to be in place
            // before Open().
            if (tabulky[i] == m_dm.taDenik) {
                CreatePersistentFields(k.get());
                m_dm.AddJournalAmountFields(k.get());
                k->OnCalcFields = [this](TDataSet *d) { m_dm.CalcJournalAmounts(d); };
            }
            try {
                k->Open();
            } catch (const std::exception &e) {
                // CPOKLSD is only read by the run; shared use is enough for it.
                if (tabulky[i] == m_dm.taPokladnaSD) {
                    // Only the exclusive mode is given up here. If the shared open fails as well,
                    // its exception leaves the work of the section and the initialization ends as
                    // a failure.
                    k->SetExclusive(false);
                    k->Open();
                } else {
                    qCWarning(lcAccounting).noquote() << "maintenance:" << MessageOf(e);
                    // The loop goes on after a refusal, so the user is told of all tables in use
                    // at once and not of one per attempt.
                    ok = false;
                    m_udrzbaNedostupne << tabulky[i]->TableName();
                    continue;
                }
            }
            *kurzory[size_t(i)] = std::move(k);
        }
    };
    try {
        SekceUdrzby(item, QStringLiteral("Inicializace údržby účetnictví"), 1, prace);
    } catch (const udrzba::TSelhalo &) {
        return false;
    } catch (const udrzba::TZastaveno &) {
        return false;
    }
    return ok;
}

// Ends the run in every outcome: drops the run's cursors, opens the module's tables that were open
// before and refreshes the totals. With an item a failure goes to its critical messages, or to the
// log if the item gave no list; without one it is thrown to the caller.
void TUdrzbaUcetnictvi::UdrzbaDone(TUdrzbaItem *item) {
    // Its work runs also after a stop: the tables go back to the module in every case.
    QStringList *varovani = nullptr, *chyby = nullptr, *kriticke = nullptr;
    const QString titulek = QStringLiteral("Dokončení údržby účetnictví");
    if (item) {
        item->BeginDataCheck(titulek, varovani, chyby, kriticke);
        if (kriticke)
            item->SetProgressTotal(titulek, QString(), 1);
    }
    try {
        // The exclusive cursors must go first: while they hold the files, the module's own tables
        // could not be opened again.
        m_kurzory.reset();
        for (TFTable *t : TabulkyUdrzby())
            if (m_udrzbaAktivni.contains(t))
                t->Open();
        m_udrzbaAktivni.clear();
        // Comes after the tables are open again, so the module's totals are renewed from the state
        // the run left, whether rebuilt or rolled back.
        m_dm.ObnovSoucty();
    } catch (const std::exception &e) {
        if (!item)
            throw;
        if (kriticke)
            kriticke->append(MessageOf(e));
        else
            qCWarning(lcAccounting).noquote() << titulek << ":" << MessageOf(e);
    }
    // EndDataCheck is called only when BeginDataCheck gave a list of critical messages, the same
    // condition under which the progress total was set.
    if (item && kriticke) {
        item->StepProgress(titulek, QString());
        item->EndDataCheck();
    }
}

// ---- the run ---------------------------------------------------------------------------------

TUdrzbaUcetnictvi::TUdrzbaUcetnictvi(TdmC &dm) : m_dm(dm) {}

// Defined here and not in the header because the destructor of the held TUhradyUdrzby needs the
// complete type, which exists only in this source file.
TUdrzbaUcetnictvi::~TUdrzbaUcetnictvi() = default;

// The module keeps the public entry points and forwards them to its maintenance object, which owns
// the state of the run.
void TdmC::RunMaintenance(TUdrzbaItem *item) {
    m_udrzba->RunMaintenance(item);
}

bool TdmC::UdrzbaInit(TUdrzbaItem *item) {
    return m_udrzba->UdrzbaInit(item);
}

void TdmC::UdrzbaDone(TUdrzbaItem *item) {
    m_udrzba->UdrzbaDone(item);
}

QStringList TdmC::UdrzbaNedostupne() const {
    return m_udrzba->UdrzbaNedostupne();
}

// Runs the whole rebuild and then, if asked for, the record checks. Preparation steps zero the
// totals, document steps add to them and the closing steps derive sums from sums, so the order of
// the calls is part of the result. A stop and a failed section end quietly after the rollback;
// another exception is passed on only when there is no item to report to.
void TUdrzbaUcetnictvi::RunMaintenance(TUdrzbaItem *item) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    const bool pokracuj = UdrzbaInit(item);
    if (!pokracuj) {
        if (item) {
            QStringList *a = nullptr, *b = nullptr, *kriticke = nullptr;
            item->BeginDataCheck(QStringLiteral("Inicializace údržby účetnictví"), a, b, kriticke);
            if (kriticke) {
                for (const QString &t : std::as_const(m_udrzbaNedostupne))
                    kriticke->append(
                        QStringLiteral("Tabulku %1 nelze otevřít výhradně, je používána jinou úlohou. "
                                       "Data účetnictví zůstala beze změny.")
                            .arg(t));
                item->EndDataCheck();
            }
        }
        // Needed after a failed initialization as well: by then the module's tables may be closed
        // and some exclusive cursors open.
        UdrzbaDone(item);
        return;
    }
    // Without an item there is nobody to stop the run, so it always continues.
    const auto dale = [item] { return !item || item->CanContinue(); };
    try {
        // Opened only after the cursors are in place. Everything from the first zeroed total to
        // the last payment letter lies between this line and the commit.
        TUkladaciTransakce transakce(m_dm);
        try {
            const bool domacnost = TdmL::JeDomacnost();
            const bool podvojne = TdmL::JePodvojne();
            UdrzbaSeznamy(item);
            if (dale() && item && item->Repost)
                UdrzbaZauctovaniPriprava(item);
            if (dale())
                UdrzbaRadyPriprava(item);
            // A household's journal is rebuilt by re-posting every document.
            if (dale() && domacnost)
                UdrzbaDenikPriprava(item);
            // From here until the scope ends PridejUhradu adds payments up in memory. The guard
            // drops the sums on an exception too; left behind, they would make later calls outside
            // a run collect payments that nobody writes.
            m_uhrady = std::make_unique<TUhradyUdrzby>();
            const auto bezUhrad = qScopeGuard([this] { m_uhrady.reset(); });
            if (dale())
                UdrzbaUhradyPriprava(item);
            if (dale())
                UdrzbaPokladna(item);
            if (dale())
                UdrzbaPolozkyBanky(item);
            if (dale())
                UdrzbaVypisy(item);
            if (dale())
                UdrzbaIntDokl(item);
            if (dale())
                UdrzbaPrikazy(item);
            if (dale())
                l->ZapisZmenuDeniku();
            // The chart is zeroed before the journal step adds turnovers to it. Doing it
            // afterwards would wipe them, and leaving it out would add them to the totals of the
            // previous run.
            if (dale() && podvojne)
                UdrzbaRozvrhInit(item);
            if (dale())
                UdrzbaDenik(item);
            // The journal step fills analytic accounts or columns, depending on the kind of
            // accounting. UdrzbaUcty then sums the analytic accounts into the synthetic ones,
            // while UdrzbaSloupce sets the columns' budgets.
            if (dale()) {
                if (podvojne)
                    UdrzbaUcty(item);
                else
                    UdrzbaSloupce(item);
            }
            // Must follow the cash, bank, internal document and journal steps, because each of
            // them may still add a payment to the sums written here.
            if (dale())
                UdrzbaUhrady(item);
            // After a stop the remaining steps are merely skipped, and control still arrives here.
            // Without this throw the transaction would commit a rebuild that ended halfway.
            if (!dale())
                throw udrzba::TZastaveno{};
            transakce.Commit();
        } catch (...) {
            // Rolls back for every kind of exception and passes it on, so the outer handlers see
            // it only after the data are back in their former state.
            transakce.Rollback();
            throw;
        }
    } catch (const udrzba::TZastaveno &) {
    } catch (const udrzba::TSelhalo &) {
    } catch (...) {
        // The module's tables are opened again before the exception is passed on or dropped. The
        // record checks are not run after such a failure.
        UdrzbaDone(item);
        if (!item)
            throw;
        return;
    }
    UdrzbaDone(item);
    if (!item || !item->CheckRecords)
        return;
    // The record checks, on the module's tables in their normal state.
    try {
        // A check that fails ends alone and the next one still runs, whereas a stop leaves the
        // loop. The checks run outside the transaction, after UdrzbaDone has given the tables
        // back.
        for (auto kontrola :
             {&TUdrzbaUcetnictvi::UdrzbaKontrolaPokladny, &TUdrzbaUcetnictvi::UdrzbaKontrolaVypisu,
              &TUdrzbaUcetnictvi::UdrzbaKontrolaPrikazu, &TUdrzbaUcetnictvi::UdrzbaKontrolaPZ,
              &TUdrzbaUcetnictvi::UdrzbaKontrolaDeniku}) {
            if (!item->CanContinue())
                break;
            try {
                (this->*kontrola)(item);
            } catch (const udrzba::TSelhalo &) {
            }
        }
    } catch (const udrzba::TZastaveno &) {
    }
}

// ---- steps -----------------------------------------------------------------------------------

void TUdrzbaUcetnictvi::UdrzbaSeznamy(TUdrzbaItem *item) {
    // Clears what the journal step and UdrzbaSloupce fill later: the turnovers of kinds and
    // columns and the columns' budgets. The first step covers the kinds, the second the columns
    // and the work list.
    SekceUdrzby(item, QStringLiteral("Inicializace seznamů"), 2, [&](const std::function<void()> &krok) {
        for (m_kurzory->druhy.get()->First(); !m_kurzory->druhy.get()->Eof();
             m_kurzory->druhy.get()->Next()) {
            m_kurzory->druhy.get()->Edit();
            Set(m_kurzory->druhy.get(), "Obrat", 0.0);
            m_kurzory->druhy.get()->Post();
        }
        krok();
        for (m_kurzory->sloupce.get()->First(); !m_kurzory->sloupce.get()->Eof();
             m_kurzory->sloupce.get()->Next()) {
            m_kurzory->sloupce.get()->Edit();
            Set(m_kurzory->sloupce.get(), "Obrat", 0.0);
            // The budget is emptied, not set to 0. UdrzbaSloupce writes the new sum; with
            // double-entry accounting that step does not run and the field stays empty.
            m_kurzory->sloupce.get()->FieldByName(QStringLiteral("Rozpocet"))->Clear();
            m_kurzory->sloupce.get()->Post();
        }
        if (item) { // the tracked-period dialog keeps the work list
            TTable *pzz = m_dm.taPZZ;
            pzz->First();
            // Each deletion brings the next row to the cursor, so the loop has no Next(); with one
            // it would leave every other row behind. The table is the module's own, not one of the
            // run's cursors.
            while (!pzz->Eof())
                pzz->Delete();
        }
        krok();
    });
}

// PridejDoRady starts from the stored totals, so these must be 0 before the first document is
// added. With an old income of 1000 left in place and documents worth 1000, the series would end
// at 2000.
void TUdrzbaUcetnictvi::UdrzbaRadyPriprava(TUdrzbaItem *item) {
    TTable *t = m_kurzory->doklRady.get();
    SekceUdrzby(item, QStringLiteral("Dokladové řady - příprava"), t->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (t->First(); !t->Eof(); t->Next()) {
                        t->Edit();
                        for (const char *pole : {"PS", "Prijem", "Vydej"})
                            Set(t, pole, 0.0);
                        t->Post();
                        krok();
                    }
                });
}

// Empties the journal row by row, one progress step for each. The section total is the record
// count taken before the first deletion, so it matches the number of steps.
void TUdrzbaUcetnictvi::UdrzbaDenikPriprava(TUdrzbaItem *item) {
    SekceUdrzby(item, dmL()->Texty().Denik + QStringLiteral(" - příprava"),
                m_kurzory->denik.get()->RecordCount(), [&](const std::function<void()> &krok) {
                    m_kurzory->denik.get()->First();
                    while (!m_kurzory->denik.get()->Eof()) {
                        m_kurzory->denik.get()->Delete();
                        krok();
                    }
                });
}

void TUdrzbaUcetnictvi::UdrzbaUhradyPriprava(TUdrzbaItem *item) {
    // True only for double-entry accounting with re-posting requested. The records' posting state
    // is then handled here and the corrections below are written at once, not left for
    // UdrzbaUhrady.
    const bool preuctovat = TdmL::JeFirmaOtevrena() && TdmL::JePodvojne() && item && item->Repost;
    // Without re-posting the record is written once, by the paid amounts' step.
    const bool odlozit = m_uhrady && !preuctovat && !UdrzbaPreuctovat(item);
    SekceUdrzby(item, dmL()->Texty().PohledavkyAZavazky + QStringLiteral(" - příprava aktualizace úhrad"),
                m_kurzory->pz.get()->RecordCount(), [&](const std::function<void()> &krok) {
                    for (m_kurzory->pz.get()->First(); !m_kurzory->pz.get()->Eof();
                         m_kurzory->pz.get()->Next()) {
                        TTable *pz = m_kurzory->pz.get();
                        const QString agenda = Txt(pz, "Agenda");
                        // Records of these two agendas keep their direction and flags as they are
                        // and do not get their posting state handled. Their paid amounts are
                        // rebuilt like those of the others.
                        const bool prevzaty = agenda == u"PF" || agenda == u"VF";
                        // Opens the edit on the first correction only. All corrections of a record
                        // thus share one write, and a record that needs none is not written at
                        // all.
                        const auto upravit = [pz] {
                            if (pz->State() == dsBrowse)
                                pz->Edit();
                        };
                        TUhradaPZ uhrada;
                        // Every record, "PF" and "VF" ones too, loses its paid amounts: each payment is
                        // added back once by the payment steps. In a run they add up in memory and the
                        // paid amounts' step writes the record once with them.
                        if (!m_uhrady) {
                            upravit();
                            Set(pz, "Uhrazeno", 0.0);
                            Set(pz, "UhrazVlastni", 0.0);
                            pz->FieldByName(QStringLiteral("DatumPrvniUhrady"))->Clear();
                            pz->FieldByName(QStringLiteral("DatumPoslUhrady"))->Clear();
                        }
                        if (!prevzaty) {
                            if (Txt(pz, "SmerPlatby").isEmpty()) {
                                if (odlozit) {
                                    uhrada.doplnitSmer = true;
                                } else {
                                    upravit();
                                    Set(pz, "SmerPlatby", QStringLiteral("P"));
                                }
                            }
                            // The index is also the bit number, so an empty flag is either
                            // remembered as bit i for UdrzbaUhrady or set to false right away. A
                            // flag that already has a value is not touched.
                            for (int i = 0; i < int(std::size(kPriznaky)); ++i)
                                if (udrzba::Pole(pz, kPriznaky[i])->IsNull()) {
                                    if (odlozit) {
                                        uhrada.priznaky |= quint8(1u << i);
                                    } else {
                                        upravit();
                                        Set(pz, kPriznaky[i], false);
                                    }
                                }
                        }
                        if (pz->State() != dsBrowse)
                            pz->Post();
                        // Read after Post(), so the key and currency are those the record now
                        // holds. The key is kept in this spelling, because UdrzbaUhrady looks the
                        // sums up by it.
                        const QString rada = Txt(pz, "DoklSRada"), cislo = Txt(pz, "DoklSCislo"),
                                      mena = Txt(pz, "Mena");
                        // When the default direction was deferred, the record still holds an empty
                        // one. The work list and the sums must already use "P", or payments in
                        // that direction would be subtracted.
                        const QString smer = uhrada.doplnitSmer ? QStringLiteral("P") : Txt(pz, "SmerPlatby");
                        if (!prevzaty && preuctovat)
                            UdrzbaStavUctovani(pz, QStringLiteral("PZ"), Txt(pz, "DokladS"));
                        // The journal signs its payment rows from the work list: it is whole before the
                        // journal's step.
                        QString hlaseni;
                        if (!PZ(m_dm.taPZ).UpdatePZZ(rada, cislo, mena, smer, hlaseni))
                            throw Exception(hlaseni);
                        if (m_uhrady) {
                            // The currency is trimmed for comparing with the documents, while
                            // pzzMena below keeps the stored text for comparing with the work-list
                            // row.
                            uhrada.mena = mena.trimmed();
                            uhrada.smer = smer;
                            // Set only when the record's corrections were deferred. With
                            // re-posting it stays false, and UdrzbaUhrady checks the work-list row
                            // itself instead of relying on this one.
                            uhrada.pzzZapsan = odlozit;
                            uhrada.pzzMena = mena;
                            uhrada.pzzSmer = smer;
                            m_uhrady->pz.insert({rada, cislo}, uhrada);
                        }
                        krok();
                    }
                });
}

// Finds the sums of the record a payment refers to. Returns null outside a run, for a blank series
// and for an unknown record, so a payment without a reference needs no check in the caller.
TUhradaPZ *TUdrzbaUcetnictvi::UhradaPZ(const QString &doklSRada, const QString &doklSCislo) {
    if (!m_uhrady || doklSRada.trimmed().isEmpty())
        return nullptr;
    auto it = m_uhrady->pz.find({doklSRada, doklSCislo});
    if (it != m_uhrady->pz.end())
        return &*it;
    // A key spelt otherwise than stored finds the record as the index compares keys.
    TTable *pz = m_kurzory->pz.get();
    // Moves the cursor over receivables and payables. A loop that walks this cursor must not call
    // the method, which is why UdrzbaUhrady looks into the hash directly.
    if (!pz->FindKey({doklSRada, doklSCislo}))
        return nullptr;
    it = m_uhrady->pz.find({Txt(pz, "DoklSRada"), Txt(pz, "DoklSCislo")});
    return it != m_uhrady->pz.end() ? &*it : nullptr;
}

// Adds a payment to the receivable or payable it settles: castka gives the amount in the
// record's currency, the home amount goes as it is; the paid dates follow the payment's date.
// During a run the amounts add up in memory and UdrzbaUhrady writes them.
void TUdrzbaUcetnictvi::PridejUhradu(const QString &doklSRada, const QString &doklSCislo,
                                     const QString &smerPlatby,
                                     const std::function<double(const QString &mena)> &castka,
                                     double castkaVlastni, const QVariant &datum) {
    // A payment whose record is not found is skipped without a message, in the run as well as in
    // the direct write below.
    if (m_uhrady) {
        TUhradaPZ *u = UhradaPZ(doklSRada, doklSCislo);
        if (!u)
            return;
        // A payment in the record's own direction adds, any other subtracts. A record with
        // direction "P" that got 1000 by "P" and 200 by "V" ends with 800 paid.
        const int s = u->smer == smerPlatby ? 1 : -1;
        // As Add() rounds each write of the record.
        u->uhrazeno = double(RoundEx(-2, (long double)u->uhrazeno + castka(u->mena) * s));
        u->uhrazVlastni = double(RoundEx(-2, (long double)u->uhrazVlastni + castkaVlastni * s));
        if (datum.isValid() && !datum.isNull()) {
            const QDate d = datum.toDate();
            // Minimum and maximum are kept apart, so the order in which payments arrive does not
            // matter: the 5th followed by the 2nd gives first the 2nd and last the 5th. A payment
            // without a date changes the amounts only.
            if (!u->prvni.isValid() || u->prvni > d)
                u->prvni = d;
            if (!u->posledni.isValid() || u->posledni < d)
                u->posledni = d;
        }
        return;
    }
    // Outside a run every payment is written to the record at once. The paid amounts then have to
    // be zeroed by the preparation, which does so when no sums are held in memory.
    if (doklSRada.trimmed().isEmpty() || !m_kurzory->pz.get()->FindKey({doklSRada, doklSCislo}))
        return;
    const int s = Txt(m_kurzory->pz.get(), "SmerPlatby") == smerPlatby ? 1 : -1;
    m_kurzory->pz.get()->Edit();
    Add(m_kurzory->pz.get(), "Uhrazeno", castka(Txt(m_kurzory->pz.get(), "Mena").trimmed()) * s);
    Add(m_kurzory->pz.get(), "UhrazVlastni", castkaVlastni * s);
    if (datum.isValid() && !datum.isNull()) {
        const QDate d = datum.toDate();
        const QVariant prvni = DatumPole(m_kurzory->pz.get(), "DatumPrvniUhrady");
        if (prvni.isNull() || prvni.toDate() > d)
            m_kurzory->pz.get()
                ->FieldByName(QStringLiteral("DatumPrvniUhrady"))
                ->SetAsDateTime(TDateTime::fromDate(d));
        const QVariant posl = DatumPole(m_kurzory->pz.get(), "DatumPoslUhrady");
        if (posl.isNull() || posl.toDate() < d)
            m_kurzory->pz.get()
                ->FieldByName(QStringLiteral("DatumPoslUhrady"))
                ->SetAsDateTime(TDateTime::fromDate(d));
    }
    m_kurzory->pz.get()->Post();
}

// Finds the totals of a series by the spelling a document uses. The table is searched once for
// each spelling and the answer kept, so a long list of documents costs one search per series.
TRadaUdrzby *TUdrzbaUcetnictvi::RadaUdrzby(const QString &rada) {
    auto &rady = m_kurzory->rady;
    if (const auto it = rady.spelling.constFind(rada); it != rady.spelling.cend())
        return it->isNull() ? nullptr : &rady.podleKlice[*it];
    TTable *t = m_kurzory->doklRady.get();
    if (!t->FindKey({rada})) {
        // A null string marks a series that does not exist, so the next document of the same
        // series is answered without another search.
        rady.spelling.insert(rada, QString());
        return nullptr;
    }
    // Keyed by the record's stored key: spellings the index finds alike add to one record.
    const QString klic = t->IndexFields(0)->AsString();
    rady.spelling.insert(rada, klic);
    auto it = rady.podleKlice.find(klic);
    // The first meeting stores the currency and no totals. These are read from the table when the
    // first amount arrives, so a series asked only for its currency is not written by ZapisRady.
    if (it == rady.podleKlice.end())
        it = rady.podleKlice.insert(klic, {Txt(t, "Mena").trimmed(), {}});
    return &*it;
}

// An unknown series gives an empty currency. Callers compare it with the currency of the settled
// record, which then gets only the home amount unless that is empty too.
QString TUdrzbaUcetnictvi::MenaRadyUdrzby(const QString &rada) {
    const TRadaUdrzby *r = RadaUdrzby(rada);
    return r ? r->mena : QString();
}

// Adds a document to the totals of its series: an opening balance goes into total 0, others into
// income (1) and expense (2). The table is not written before ZapisRady, so a step that calls this
// must end with that call.
void TUdrzbaUcetnictvi::PridejDoRady(const QString &rada, bool ps, const QString &smer, double prijem,
                                     double vydej) {
    TRadaUdrzby *r = RadaUdrzby(rada);
    if (!r)
        return;
    // As a write of the record would add it: the stored value (an empty one 0) plus the amount,
    // rounded at each addition.
    const auto pridej = [&](int i, double castka) {
        // The stored value is read on the first addition after the last write. The search uses the
        // stored key from the spelling cache, not the text the document holds.
        if (!r->soucty[i]) {
            TTable *t = m_kurzory->doklRady.get();
            if (!t->FindKey({m_kurzory->rady.spelling.value(rada)}))
                return;
            r->soucty[i] = Num(t, TRadaUdrzby::kPole[i]);
        }
        r->soucty[i] = double(RoundEx(-2, (long double)*r->soucty[i] + castka));
    };
    // An opening balance is one signed number. A statement passes no direction, so credit 500 and
    // debit 120 give 380. A cash document passes its amount as income with its direction, so 300
    // by "P" gives 300 and by "V" gives -300.
    if (ps)
        pridej(0, smer.isEmpty() ? prijem - vydej : smer == u"P" ? prijem : -prijem);
    else {
        pridej(1, prijem);
        pridej(2, vydej);
    }
}

// Writes the collected totals, one write for each series that received an amount. Called at the
// end of the cash and the statement steps, inside their sections, so that a failure counts as
// theirs.
void TUdrzbaUcetnictvi::ZapisRady() {
    TTable *t = m_kurzory->doklRady.get();
    for (auto it = m_kurzory->rady.podleKlice.begin(); it != m_kurzory->rady.podleKlice.end(); ++it) {
        auto &soucty = it->soucty;
        if (std::none_of(std::begin(soucty), std::end(soucty), [](const auto &s) { return s.has_value(); }))
            continue;
        if (t->FindKey({it.key()})) {
            t->Edit();
            // Set and not Add: the collected value already started from the stored one. Totals
            // that received nothing keep what the record holds.
            for (int i = 0; i < 3; ++i)
                if (soucty[i])
                    Set(t, TRadaUdrzby::kPole[i], *soucty[i]);
            t->Post();
        }
        // Forgetting the sums makes the next step read the stored values again. If cash documents
        // left an income of 1000, the statements continue from 1000 and do not start over.
        for (auto &s : soucty)
            s.reset();
    }
}

// Rebuilds the summary cash documents from their items, then adds every document to its series and
// to the record it settles. The items are read beforehand in one pass, which also finds the
// greatest key for the generator.
void TUdrzbaUcetnictvi::UdrzbaPokladna(TUdrzbaItem *item) {
    TdmL *l = dmL();
    // The items of every document, read once in key order.
    QHash<QString, QList<QVariantList>> polozky;
    int nejvyssiKlic = 0;
    for (m_kurzory->pokladnaSD.get()->First(); !m_kurzory->pokladnaSD.get()->Eof();
         m_kurzory->pokladnaSD.get()->Next()) {
        nejvyssiKlic = std::max(nejvyssiKlic, Klic(m_kurzory->pokladnaSD.get()));
        // The separator keeps different keys apart: series "A1" with number "2" would otherwise
        // join to the same text as series "A" with number "12". The lookup by document has to
        // build the key the same way.
        polozky[Txt(m_kurzory->pokladnaSD.get(), "DoklRada") + u'\x1f' +
                Txt(m_kurzory->pokladnaSD.get(), "DoklCislo")]
            .append({Num(m_kurzory->pokladnaSD.get(), "Castka"),
                     Num(m_kurzory->pokladnaSD.get(), "CastkaVlastni"),
                     m_kurzory->pokladnaSD.get()->FieldByName(QStringLiteral("ZpracovatDPH"))->AsBoolean(),
                     DatumPole(m_kurzory->pokladnaSD.get(), "DatumDPH"),
                     Txt(m_kurzory->pokladnaSD.get(), "TypDPH"), Num(m_kurzory->pokladnaSD.get(), "ZaklDPHz"),
                     Num(m_kurzory->pokladnaSD.get(), "ZaklDPHs"), Num(m_kurzory->pokladnaSD.get(), "DPHz"),
                     Num(m_kurzory->pokladnaSD.get(), "DPHs"), Num(m_kurzory->pokladnaSD.get(), "BezDane")});
    }
    const bool preuctovat = UdrzbaPreuctovat(item);
    const QString menaFirmy = l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString().trimmed();
    {
        SekceUdrzby(
            item, l->Texty().Pokladna, m_kurzory->pokladna.get()->RecordCount(),
            [&](const std::function<void()> &krok) {
                for (m_kurzory->pokladna.get()->First(); !m_kurzory->pokladna.get()->Eof();
                     m_kurzory->pokladna.get()->Next()) {
                    const QString rada = Txt(m_kurzory->pokladna.get(), "DoklRada");
                    // Summary document: its amounts and VAT are the sums of its items.
                    const auto it =
                        polozky.constFind(rada + u'\x1f' + Txt(m_kurzory->pokladna.get(), "DoklCislo"));
                    const bool slozeny = it != polozky.constEnd() && !it->isEmpty();
                    // A document without items only loses the flag: written when it holds another.
                    const TField *slozenyPole = udrzba::Pole(m_kurzory->pokladna.get(), "SlozenyDokl");
                    const bool zapsat = slozeny || slozenyPole->IsNull() || slozenyPole->AsBoolean();
                    if (zapsat) {
                        m_kurzory->pokladna.get()->Edit();
                        Set(m_kurzory->pokladna.get(), "SlozenyDokl", false);
                    }
                    if (slozeny) {
                        // The five VAT sums follow the order of positions 5 to 9 in the item
                        // lists, which is also the order of the field names written below. The
                        // three must be changed together.
                        long double castka = 0, vlastni = 0, dph[5] = {0, 0, 0, 0, 0};
                        QVariant datumDPH;
                        QString typDPH;
                        for (const QVariantList &p : *it) {
                            castka += p[0].toDouble();
                            vlastni += p[1].toDouble();
                            // Every item counts in the amounts, but only one marked for VAT and
                            // dated counts in the VAT sums. If several qualify, the date and type
                            // of the last one are used for the document.
                            if (p[2].toBool() && p[3].isValid() && !p[3].isNull()) {
                                datumDPH = p[3];
                                typDPH = p[4].toString();
                                for (int i = 0; i < 5; ++i)
                                    dph[i] += p[5 + i].toDouble();
                            }
                        }
                        Set(m_kurzory->pokladna.get(), "SlozenyDokl", true);
                        Set(m_kurzory->pokladna.get(), "Castka", double(RoundEx(-2, castka)));
                        // A document of a foreign series: its total at its own rate, as its save
                        // converts it (the items' own conversions may differ by their rounding).
                        const QString menaRady = MenaRadyUdrzby(rada);
                        // The conversion replaces the sum of the items' home amounts only if it
                        // succeeds. When it fails, that sum stays and the message is dropped, so
                        // the document still gets a home amount.
                        double prevedeno = 0;
                        QString zprava;
                        if (!menaRady.isEmpty() && menaRady != menaFirmy &&
                            l->PrepocetMeny(
                                menaRady,
                                m_kurzory->pokladna.get()->FieldByName(QStringLiteral("KurzMn"))->AsInteger(),
                                zprava, prevedeno, double(RoundEx(-2, castka)),
                                Num(m_kurzory->pokladna.get(), "Kurz")))
                            vlastni = prevedeno;
                        Set(m_kurzory->pokladna.get(), "CastkaVlastni", double(RoundEx(-2, vlastni)));
                        int i = 0;
                        for (const char *pole : {"ZaklDPHz", "ZaklDPHs", "DPHz", "DPHs", "BezDane"}) {
                            // Without an item that qualifies for VAT the fields are emptied, not
                            // set to 0, and so are the date and type below. This removes values
                            // left from items the document no longer has.
                            if (datumDPH.isValid())
                                Set(m_kurzory->pokladna.get(), pole, double(RoundEx(-2, dph[i])));
                            else
                                m_kurzory->pokladna.get()->FieldByName(QLatin1String(pole))->Clear();
                            ++i;
                        }
                        if (datumDPH.isValid()) {
                            m_kurzory->pokladna.get()
                                ->FieldByName(QStringLiteral("DatumDPH"))
                                ->SetAsDateTime(TDateTime::fromDate(datumDPH.toDate()));
                            Set(m_kurzory->pokladna.get(), "TypDPH", typDPH);
                        } else {
                            m_kurzory->pokladna.get()->FieldByName(QStringLiteral("DatumDPH"))->Clear();
                            m_kurzory->pokladna.get()->FieldByName(QStringLiteral("TypDPH"))->Clear();
                        }
                        // The flag stays with the items the document was summed from; the summary
                        // document itself is stored without it.
                        Set(m_kurzory->pokladna.get(), "ZpracovatDPH", false);
                    }
                    if (zapsat)
                        m_kurzory->pokladna.get()->Post();
                    // Series totals.
                    const double castka = Num(m_kurzory->pokladna.get(), "Castka");
                    // The amount above was read after Post(), so a summary document enters the
                    // series with its new sum and not with the one it held before.
                    const QString smer = Txt(m_kurzory->pokladna.get(), "SmerPlatby");
                    const bool ps = l->JeDruhPS(Txt(m_kurzory->pokladna.get(), "Druh"));
                    // Only an ordinary document with direction "V" counts as expense. An opening
                    // balance is passed as income even for "V", because PridejDoRady gives it the
                    // sign by the direction.
                    PridejDoRady(rada, ps, smer, smer == u"V" && !ps ? 0 : castka,
                                 smer == u"V" && !ps ? castka : 0);
                    // Paid amounts.
                    const QString mena = MenaRadyUdrzby(rada);
                    // The amount counts only if the settled record has the currency of the cash
                    // series; otherwise the record gets 0 in its own currency and just the home
                    // amount.
                    PridejUhradu(
                        Txt(m_kurzory->pokladna.get(), "DoklSRada"),
                        Txt(m_kurzory->pokladna.get(), "DoklSCislo"), smer,
                        [&](const QString &m) { return m == mena ? castka : 0.0; },
                        Num(m_kurzory->pokladna.get(), "CastkaVlastni"),
                        DatumPole(m_kurzory->pokladna.get(), "KdyUcPripad"));
                    if (preuctovat)
                        UdrzbaStavUctovani(m_kurzory->pokladna.get(), QStringLiteral("P"),
                                           Txt(m_kurzory->pokladna.get(), "Doklad"));
                    krok();
                }
                ZapisRady();
                // Done after the loop, once the step has passed through. The maximum itself comes
                // from the complete reading of the items above, including items whose document
                // does not exist.
                SesynchronizujGenerator(m_kurzory->pokladnaSD.get(), nejvyssiKlic);
            });
    }
}

// Adds the bank items to the records they settle and fills in missing accounting dates. The
// statements' own totals are left to UdrzbaVypisy. Items are taken in cursor order, on which their
// position within the statement depends.
void TUdrzbaUcetnictvi::UdrzbaPolozkyBanky(TUdrzbaItem *item) {
    const bool preuctovat = UdrzbaPreuctovat(item);
    QString vypis; // the statement of the item before and the item's position in it
    int poradi = 0;
    int nejvyssiKlic = 0;
    {
        SekceUdrzby(
            item, QStringLiteral("Položky bankovních výpisů"), m_kurzory->bankaP.get()->RecordCount(),
            [&](const std::function<void()> &krok) {
                for (m_kurzory->bankaP.get()->First(); !m_kurzory->bankaP.get()->Eof();
                     m_kurzory->bankaP.get()->Next()) {
                    // Taken before the statement is looked up, so an item without a statement
                    // still counts towards the greatest key.
                    nejvyssiKlic = std::max(nejvyssiKlic, Klic(m_kurzory->bankaP.get()));
                    const QString rada = Txt(m_kurzory->bankaP.get(), "DoklRada");
                    // An item whose statement does not exist settles nothing and gets no position,
                    // but its progress step is still made. The found statement stays current and
                    // is read below for its date and designation.
                    if (m_kurzory->banka.get()->FindKey({rada, Txt(m_kurzory->bankaP.get(), "DoklCislo")})) {
                        QVariant datum = DatumPole(m_kurzory->bankaP.get(), "KdyUcPripad");
                        // An item without an accounting date takes the day its statement was
                        // issued, and the date is stored, not just used for the payment. If the
                        // statement has none either, the item stays undated and its payment
                        // changes no paid dates.
                        if (datum.isNull()) {
                            datum = DatumPole(m_kurzory->banka.get(), "KdyVystaveno");
                            if (!datum.isNull()) {
                                m_kurzory->bankaP.get()->Edit();
                                m_kurzory->bankaP.get()
                                    ->FieldByName(QStringLiteral("KdyUcPripad"))
                                    ->SetAsDateTime(TDateTime::fromDate(datum.toDate()));
                                m_kurzory->bankaP.get()->Post();
                            }
                        }
                        const QString mena = MenaRadyUdrzby(rada);
                        const double castka = Num(m_kurzory->bankaP.get(), "Castka");
                        const double cizi = Num(m_kurzory->bankaP.get(), "CastkaCizi");
                        const QString menaCizi = Txt(m_kurzory->bankaP.get(), "MenaCizi").trimmed();
                        // The settled record's currency chooses the amount. For an item of 2500 in
                        // the series currency with 100 EUR as its foreign amount, a record in EUR
                        // gets 100, one in the series currency 2500 and one in a third currency 0.
                        PridejUhradu(
                            Txt(m_kurzory->bankaP.get(), "DoklSRada"),
                            Txt(m_kurzory->bankaP.get(), "DoklSCislo"),
                            Txt(m_kurzory->bankaP.get(), "SmerPlatby"),
                            [&](const QString &m) { return m == mena       ? castka
                                                           : m == menaCizi ? cizi
                                                                           : 0.0; },
                            Num(m_kurzory->bankaP.get(), "CastkaVlastni"), datum);
                        const QString tento = rada + u'\x1f' + Txt(m_kurzory->bankaP.get(), "DoklCislo");
                        // The count restarts whenever the statement changes, so it is right only
                        // while the items of one statement follow each other in the cursor. The
                        // third item gets "(3)" after the statement's designation.
                        poradi = tento == vypis ? poradi + 1 : 1;
                        vypis = tento;
                        if (preuctovat)
                            UdrzbaStavUctovani(m_kurzory->bankaP.get(), QStringLiteral("B"),
                                               QStringLiteral("%1(%2)")
                                                   .arg(Txt(m_kurzory->banka.get(), "Doklad"))
                                                   .arg(poradi));
                    }
                    krok();
                }
                SesynchronizujGenerator(m_kurzory->bankaP.get(), nejvyssiKlic);
            });
    }
}

// Rebuilds the item count, credit, debit and opening flag of each statement and adds the statement
// to its series. Sums are collected first, so the second loop writes every statement once.
void TUdrzbaUcetnictvi::UdrzbaVypisy(TUdrzbaItem *item) {
    TdmL *l = dmL();
    // Items of every statement, read once.
    struct TSoucet {
        int pocet = 0;
        long double kredit = 0, debet = 0;
        bool ps = false;
    };
    QHash<QString, TSoucet> soucty;
    for (m_kurzory->bankaP.get()->First(); !m_kurzory->bankaP.get()->Eof(); m_kurzory->bankaP.get()->Next()) {
        TSoucet &s = soucty[Txt(m_kurzory->bankaP.get(), "DoklRada") + u'\x1f' +
                            Txt(m_kurzory->bankaP.get(), "DoklCislo")];
        const double castka = Num(m_kurzory->bankaP.get(), "Castka");
        const QString smer = Txt(m_kurzory->bankaP.get(), "SmerPlatby");
        ++s.pocet;
        // A negative amount changes sides and is added by its absolute value: "V" with -50 is a
        // credit of 50, "P" with -50 a debit of 50. A direction other than these two counts as
        // debit.
        if ((smer == u"P" && castka >= 0) || (smer == u"V" && castka < 0))
            s.kredit += std::abs(castka);
        else
            s.debet += std::abs(castka);
        // One item of an opening kind marks the whole statement, and its credit and debit then go
        // to the opening balance of the series, not to income and expense.
        if (l->JeDruhPS(Txt(m_kurzory->bankaP.get(), "Druh")))
            s.ps = true;
    }
    SekceUdrzby(item, QStringLiteral("Bankovní výpisy"), m_kurzory->banka.get()->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (m_kurzory->banka.get()->First(); !m_kurzory->banka.get()->Eof();
                         m_kurzory->banka.get()->Next()) {
                        const QString rada = Txt(m_kurzory->banka.get(), "DoklRada");
                        // A statement without items gets the default value, so its count and
                        // totals are written as 0 and its opening flag as false, replacing
                        // whatever was stored.
                        const TSoucet s =
                            soucty.value(rada + u'\x1f' + Txt(m_kurzory->banka.get(), "DoklCislo"));
                        const double kredit = double(RoundEx(-2, s.kredit)),
                                     debet = double(RoundEx(-2, s.debet));
                        m_kurzory->banka.get()->Edit();
                        Set(m_kurzory->banka.get(), "PocetPolozek", s.pocet);
                        Set(m_kurzory->banka.get(), "CelkemKredit", kredit);
                        Set(m_kurzory->banka.get(), "CelkemDebet", debet);
                        Set(m_kurzory->banka.get(), "ZaznamPS", s.ps);
                        m_kurzory->banka.get()->Post();
                        // The empty direction tells PridejDoRady to take credit minus debit as an
                        // opening balance. For an ordinary statement credit goes to income and
                        // debit to expense.
                        PridejDoRady(rada, s.ps, QString(), kredit, debet);
                        krok();
                    }
                    ZapisRady();
                });
}

// Internal documents carry one amount, in the company's currency. It always counts as the home
// amount, but as the record's own amount only when the record is in that currency too.
void TUdrzbaUcetnictvi::UdrzbaIntDokl(TUdrzbaItem *item) {
    const bool preuctovat = UdrzbaPreuctovat(item);
    const QString menaFirmy = dmL()->taFirma->FieldByName(QStringLiteral("Mena"))->AsString().trimmed();
    SekceUdrzby(item, QStringLiteral("Interní doklady"), m_kurzory->intDokl.get()->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (m_kurzory->intDokl.get()->First(); !m_kurzory->intDokl.get()->Eof();
                         m_kurzory->intDokl.get()->Next()) {
                        const double castka = Num(m_kurzory->intDokl.get(), "Castka");
                        PridejUhradu(
                            Txt(m_kurzory->intDokl.get(), "DoklSRada"),
                            Txt(m_kurzory->intDokl.get(), "DoklSCislo"),
                            Txt(m_kurzory->intDokl.get(), "SmerPlatby"),
                            [&](const QString &m) { return m == menaFirmy ? castka : 0.0; }, castka,
                            DatumPole(m_kurzory->intDokl.get(), "KdyUcPripad"));
                        if (preuctovat)
                            UdrzbaStavUctovani(m_kurzory->intDokl.get(), QStringLiteral("ID"),
                                               Txt(m_kurzory->intDokl.get(), "Doklad"));
                        krok();
                    }
                });
}

// Rebuilds the item count and total of every payment order from one pass over the items, which
// also gives the greatest key. Items of an order that does not exist affect the generator only.
void TUdrzbaUcetnictvi::UdrzbaPrikazy(TUdrzbaItem *item) {
    QHash<QString, QPair<int, long double>> soucty;
    int nejvyssiKlic = 0;
    for (m_kurzory->prevPrikP.get()->First(); !m_kurzory->prevPrikP.get()->Eof();
         m_kurzory->prevPrikP.get()->Next()) {
        nejvyssiKlic = std::max(nejvyssiKlic, Klic(m_kurzory->prevPrikP.get()));
        auto &s = soucty[Txt(m_kurzory->prevPrikP.get(), "DoklRada") + u'\x1f' +
                         Txt(m_kurzory->prevPrikP.get(), "DoklCislo")];
        ++s.first;
        s.second += Num(m_kurzory->prevPrikP.get(), "Castka");
    }
    SekceUdrzby(item, QStringLiteral("Příkazy k úhradě"), m_kurzory->prevPrik.get()->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (m_kurzory->prevPrik.get()->First(); !m_kurzory->prevPrik.get()->Eof();
                         m_kurzory->prevPrik.get()->Next()) {
                        // An order without items gets a count and a total of 0, the defaults of
                        // the missing entry.
                        const auto s = soucty.value(Txt(m_kurzory->prevPrik.get(), "DoklRada") + u'\x1f' +
                                                    Txt(m_kurzory->prevPrik.get(), "DoklCislo"));
                        m_kurzory->prevPrik.get()->Edit();
                        Set(m_kurzory->prevPrik.get(), "PocetPolozek", s.first);
                        Set(m_kurzory->prevPrik.get(), "Celkem", double(RoundEx(-2, s.second)));
                        m_kurzory->prevPrik.get()->Post();
                        krok();
                    }
                    SesynchronizujGenerator(m_kurzory->prevPrikP.get(), nejvyssiKlic);
                });
}

// Zeroes what the journal step and UdrzbaUcty fill, and derives the two parts of the account
// number again from the number itself.
void TUdrzbaUcetnictvi::UdrzbaRozvrhInit(TUdrzbaItem *item) {
    TTable *t = m_kurzory->rozvrh.get();
    SekceUdrzby(item, QStringLiteral("Inicializace účtového rozvrhu"), t->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (t->First(); !t->Eof(); t->Next()) {
                        const QString ucet = Txt(t, "Ucet");
                        t->Edit();
                        for (const char *pole : {"PSMD", "PSD", "ObratMD", "ObratD", "PocetAU"})
                            Set(t, pole, 0);
                        // The first three characters are the synthetic part and the next three the
                        // analytic one: "221001" gives "221" and "001". A number of three
                        // characters gets an empty analytic part.
                        Set(t, "SU", ucet.left(3));
                        Set(t, "AU", ucet.mid(3, 3));
                        t->Post();
                        krok();
                    }
                });
}

// The amounts of master records (table, key, field) in the order first met.
struct TObratyUdrzby {
    // The turnovers of one master record. The field names are literals given by the callers, so
    // the stored pointers stay valid for the whole step.
    struct TObrat {
        TTable *tabulka;
        QString klic;
        std::vector<std::pair<const char *, long double>> pole;
    };
    std::vector<TObrat> obraty;
    // Holds positions in the list, not pointers, because the list moves its elements as it grows.
    QHash<QPair<TTable *, QString>, size_t> index;
};

// Adds an amount to a field of a master record. While the journal step runs the amounts are
// collected, so a record met in thousands of rows is written once; at other times the record is
// written right away. A key that finds no record is ignored in both cases.
void TUdrzbaUcetnictvi::PridejObrat(TTable *tabulka, const QString &klic, const char *pole, double castka) {
    if (!m_obraty) {
        if (!tabulka->FindKey({klic}))
            return;
        tabulka->Edit();
        Add(tabulka, pole, castka);
        tabulka->Post();
        return;
    }
    const QPair<TTable *, QString> kde{tabulka, klic};
    auto it = m_obraty->index.constFind(kde);
    if (it == m_obraty->index.constEnd()) {
        it = m_obraty->index.insert(kde, m_obraty->obraty.size());
        m_obraty->obraty.push_back({tabulka, klic, {}});
    }
    auto &soucty = m_obraty->obraty[*it].pole;
    // Names are compared by their text, since equal literals used in different places need not
    // share an address. A record has only a few fields here, so a plain walk is enough.
    for (auto &[nazev, soucet] : soucty)
        if (qstrcmp(nazev, pole) == 0) {
            soucet += castka;
            return;
        }
    soucty.emplace_back(pole, castka);
}

// Adds a journal row to both of its accounts: the debit account gets the amounts in its debit
// fields and the credit account the same amounts in its credit fields. A turnover of 1000 thus
// raises ObratMD of one and ObratD of the other.
void TUdrzbaUcetnictvi::PridejObratUctu(TDataSet *d) {
    TTable *t = m_kurzory->rozvrh.get();
    const double ps = Num(d, "CaCastkaPS"), obrat = Num(d, "CaCastkaObrat");
    for (const auto &[ucetPole, psPole, obratPole] :
         {std::tuple{"UcetMD", "PSMD", "ObratMD"}, std::tuple{"UcetD", "PSD", "ObratD"}}) {
        const QString ucet = Txt(d, ucetPole);
        PridejObrat(t, ucet, psPole, ps);
        PridejObrat(t, ucet, obratPole, obrat);
    }
}

// The amount without VAT goes to the row's column. With simple accounting the VAT goes to a column
// of its own: 1000 and 210 are added to Sloupec and CaSloupecDPH. For other organizations the VAT
// part is not added.
void TUdrzbaUcetnictvi::PridejObratSloupce(TDataSet *d) {
    TTable *t = m_kurzory->sloupce.get();
    PridejObrat(t, Txt(d, "Sloupec"), "Obrat", Num(d, "CaCastkaMinusDPH"));
    if (IsJednoducheUcetnictvi(TdmL::TypOrganizace()))
        PridejObrat(t, Txt(d, "CaSloupecDPH"), "Obrat", Num(d, "CaCastkaDPH"));
}

void TUdrzbaUcetnictvi::PridejObratDruhu(TDataSet *d) {
    PridejObrat(m_kurzory->druhy.get(), Txt(d, "Druh"), "Obrat", Num(d, "CaCastkaObrat"));
}

// Adds a journal row marked as a payment to the record it settles. Both amounts are already
// signed, so the record's own direction is passed on and PridejUhradu multiplies by +1; the row's
// direction would apply the sign twice.
void TUdrzbaUcetnictvi::PridejUhraduZDeniku(TDataSet *d) {
    if (!d->FieldByName(QStringLiteral("Uhrada"))->AsBoolean())
        return;
    const double zn = Num(d, "CaCastkaZn"), vlastni = Num(d, "CaCastkaVlastniZn");
    const QString rada = Txt(d, "DoklSRada"), cislo = Txt(d, "DoklSCislo");
    // The signed amounts already carry the direction: the settled record's own sign is +1.
    if (m_uhrady) {
        // Looked up here just for the direction. A null result means there is no such record, and
        // the row is then left out of the paid amounts.
        if (const TUhradaPZ *u = UhradaPZ(rada, cislo))
            PridejUhradu(
                rada, cislo, u->smer, [zn](const QString &) { return zn; }, vlastni,
                DatumPole(d, "KdyUcPripad"));
        return;
    }
    if (rada.trimmed().isEmpty() || !m_kurzory->pz.get()->FindKey({rada, cislo}))
        return;
    PridejUhradu(
        rada, cislo, Txt(m_kurzory->pz.get(), "SmerPlatby"), [zn](const QString &) { return zn; }, vlastni,
        DatumPole(d, "KdyUcPripad"));
}

// One pass over the journal feeds the turnovers of accounts or columns, the turnovers of kinds and
// the paid amounts, and repairs the month and year of the rows. The turnovers are written to their
// records after the pass.
void TUdrzbaUcetnictvi::UdrzbaDenik(TUdrzbaItem *item) {
    const bool podvojne = TdmL::JePodvojne();
    SekceUdrzby(item, dmL()->Texty().Denik, m_kurzory->denik.get()->RecordCount(),
                [&](const std::function<void()> &krok) {
                    TObratyUdrzby obraty;
                    // From here PridejObrat collects into the local variable. The guard below
                    // clears the pointer on an exception too, as it would otherwise point to an
                    // object that no longer exists.
                    m_obraty = &obraty;
                    const auto konec = qScopeGuard([this] { m_obraty = nullptr; });
                    TTable *d = m_kurzory->denik.get();
                    TField *mesic = udrzba::Pole(d, "Mesic");
                    TField *rok = udrzba::Pole(d, "Rok");
                    for (d->First(); !d->Eof(); d->Next()) {
                        if (podvojne)
                            PridejObratUctu(d);
                        else
                            PridejObratSloupce(d);
                        PridejObratDruhu(d);
                        PridejUhraduZDeniku(d);
                        // Month and year of the row, written only when they differ.
                        const QVariant datum = DatumPole(d, "KdyUcPripad");
                        // A row without a date gets an empty month and year, so values left from
                        // an earlier date are removed.
                        const QVariant m = datum.isNull() ? QVariant() : QVariant(datum.toDate().month());
                        const QVariant r = datum.isNull() ? QVariant() : QVariant(datum.toDate().year());
                        // An empty target differs from any stored value, and an empty field from
                        // any number. A row of March with 3 stored is therefore left alone, while
                        // one with an empty month is written.
                        const auto jine = [](TField *f, const QVariant &v) {
                            return v.isNull() ? !f->IsNull() : f->IsNull() || f->AsInteger() != v.toInt();
                        };
                        if (jine(mesic, m) || jine(rok, r)) {
                            d->Edit();
                            mesic->SetAsVariant(m);
                            rok->SetAsVariant(r);
                            d->Post();
                        }
                        krok();
                    }
                    // The turnovers into their master records, each once.
                    m_obraty = nullptr;
                    // The masters were zeroed by the earlier steps, so adding the sums once gives
                    // the totals. They are added unrounded as collected, in the order the records
                    // were first met.
                    for (const TObratyUdrzby::TObrat &o : obraty.obraty) {
                        // Sums that all round to 0 at two decimals would change nothing, so the
                        // record is neither searched for nor written. Amounts that cancel out in
                        // binary arithmetic can leave a tiny remainder, which the rounding
                        // removes.
                        if (std::all_of(o.pole.cbegin(), o.pole.cend(),
                                        [](const auto &p) { return RoundEx(-2, p.second) == 0; }) ||
                            !o.tabulka->FindKey({o.klic}))
                            continue;
                        o.tabulka->Edit();
                        for (const auto &[pole, castka] : o.pole)
                            Add(o.tabulka, pole, double(castka));
                        o.tabulka->Post();
                    }
                });
}

// Builds the synthetic accounts from their analytic ones. It needs the turnovers the journal step
// wrote, and the analytic accounts have to be complete before the first synthetic one is set.
void TUdrzbaUcetnictvi::UdrzbaUcty(TUdrzbaItem *item) {
    TTable *t = m_kurzory->rozvrh.get();
    // The sums of the analytic accounts of every synthetic one, then written into it.
    struct TSyntetika {
        long double psMD = 0, psD = 0, obratMD = 0, obratD = 0;
        int pocet = 0;
    };
    QHash<QString, TSyntetika> syntetiky;
    SekceUdrzby(item, QStringLiteral("Aktualizace účtů"), t->RecordCount(),
                [&](const std::function<void()> &krok) {
                    for (t->First(); !t->Eof(); t->Next()) {
                        const QString ucet = Txt(t, "Ucet");
                        // An account counts as analytic when its fourth to sixth characters are
                        // not blank. Accounts "221001" with 100 and "221002" with 50 give "221" a
                        // total of 150 and a PocetAU of 2.
                        if (!ucet.mid(3, 3).trimmed().isEmpty()) {
                            TSyntetika &s = syntetiky[ucet.left(3)];
                            s.psMD += Num(t, "PSMD");
                            s.psD += Num(t, "PSD");
                            s.obratMD += Num(t, "ObratMD");
                            s.obratD += Num(t, "ObratD");
                            ++s.pocet;
                        }
                        krok();
                    }
                    // Done after the walk, since the search moves the same cursor. The values
                    // replace those of the synthetic account; one without analytic accounts is not
                    // in the hash and keeps its own turnovers.
                    for (auto it = syntetiky.cbegin(); it != syntetiky.cend(); ++it) {
                        if (!t->FindKey({it.key()}))
                            continue;
                        t->Edit();
                        Set(t, "PSMD", double(RoundEx(-2, it->psMD)));
                        Set(t, "PSD", double(RoundEx(-2, it->psD)));
                        Set(t, "ObratMD", double(RoundEx(-2, it->obratMD)));
                        Set(t, "ObratD", double(RoundEx(-2, it->obratD)));
                        Set(t, "PocetAU", it->pocet);
                        t->Post();
                    }
                });
}

// The budget of a column is the sum of the budgets of its kinds. Kinds with an empty budget are
// passed over.
void TUdrzbaUcetnictvi::UdrzbaSloupce(TUdrzbaItem *item) {
    TTable *druhy = m_kurzory->druhy.get(), *sloupce = m_kurzory->sloupce.get();
    QHash<QString, long double> rozpocty;
    for (druhy->First(); !druhy->Eof(); druhy->Next())
        if (!druhy->FieldByName(QStringLiteral("Rozpocet"))->IsNull())
            rozpocty[Txt(druhy, "Sloupec")] += Num(druhy, "Rozpocet");
    SekceUdrzby(
        item, dmL()->Texty().SloupcePD, sloupce->RecordCount(), [&](const std::function<void()> &krok) {
            for (sloupce->First(); !sloupce->Eof(); sloupce->Next()) {
                sloupce->Edit();
                // A column to which no kind gives a budget ends with 0, not with the empty value
                // that UdrzbaSeznamy left.
                Set(sloupce, "Rozpocet", double(RoundEx(-2, rozpocty.value(Txt(sloupce, "Sloupec")))));
                sloupce->Post();
                krok();
            }
        });
}

// Writes each receivable and payable with its final state: deferred corrections, work-list row,
// paid amounts and dates and, from these, the payment letter. The record goes into edit on the
// first difference, so one that already holds the right values is not written.
void TUdrzbaUcetnictvi::UdrzbaUhrady(TUdrzbaItem *item) {
    SekceUdrzby(
        item, dmL()->Texty().PohledavkyAZavazky + QStringLiteral(" - aktualizace úhrad"),
        m_kurzory->pz.get()->RecordCount(), [&](const std::function<void()> &krok) {
            for (m_kurzory->pz.get()->First(); !m_kurzory->pz.get()->Eof(); m_kurzory->pz.get()->Next()) {
                TTable *pz = m_kurzory->pz.get();
                const QString rada = Txt(pz, "DoklSRada"), cislo = Txt(pz, "DoklSCislo");
                const TUhradaPZ *uhrada = nullptr;
                if (m_uhrady) {
                    // The hash is asked directly with the key as stored, the spelling the
                    // preparation used. UhradaPZ could move the cursor this loop is walking.
                    const auto it = m_uhrady->pz.constFind({rada, cislo});
                    uhrada = it != m_uhrady->pz.cend() ? &*it : nullptr;
                }
                // What the preparation left to this write.
                if (uhrada && (uhrada->doplnitSmer || uhrada->priznaky)) {
                    // The edit stays open for the changes further down, which test the state
                    // before calling Edit().
                    pz->Edit();
                    if (uhrada->doplnitSmer)
                        Set(pz, "SmerPlatby", QStringLiteral("P"));
                    for (int i = 0; i < int(std::size(kPriznaky)); ++i)
                        if (uhrada->priznaky & (1u << i))
                            Set(pz, kPriznaky[i], false);
                }
                // Read after the deferred direction is set, so the comparison with the work list
                // sees "P" and not the former empty value.
                const QString mena = Txt(pz, "Mena"), smer = Txt(pz, "SmerPlatby");
                // The work-list row is written when it is missing or differs; one the preparation
                // wrote with these values stands.
                QString hlaseni;
                // Three cases need no write: the preparation wrote the row with these values, or
                // the row is found with the same currency and direction. Otherwise it is updated,
                // and a refusal raises an exception that rolls the whole run back.
                TTable *pzz = m_dm.taPZZ;
                const bool pzzPlati =
                    uhrada && uhrada->pzzZapsan && uhrada->pzzMena == mena && uhrada->pzzSmer == smer;
                if (!pzzPlati &&
                    !(pzz->FindKey({rada, cislo}) && Txt(pzz, "Mena") == mena &&
                      Txt(pzz, "SmerPlatby") == smer) &&
                    !PZ(m_dm.taPZ).UpdatePZZ(rada, cislo, mena, smer, hlaseni))
                    throw Exception(hlaseni);
                // In a run: the paid amounts and dates its payments gave (none: 0 and no dates),
                // written with the letter in one write, and only where the record holds others.
                if (m_uhrady) {
                    // A record without an entry gets empty sums, so old paid amounts become 0 and
                    // old dates are cleared.
                    const TUhradaPZ u = uhrada ? *uhrada : TUhradaPZ{};
                    for (const auto &[pole, castka] :
                         {std::pair{"Uhrazeno", u.uhrazeno}, std::pair{"UhrazVlastni", u.uhrazVlastni}}) {
                        const TField *f = udrzba::Pole(pz, pole);
                        // An exact comparison is enough because the sums were rounded to two
                        // decimals at each addition. An empty field is written even for 0, so that
                        // it holds a number afterwards.
                        if (f->IsNull() || f->AsFloat() != castka) {
                            if (pz->State() == dsBrowse)
                                pz->Edit();
                            Set(pz, pole, castka);
                        }
                    }
                    for (const auto &[pole, datum] :
                         {std::pair{"DatumPrvniUhrady", u.prvni}, std::pair{"DatumPoslUhrady", u.posledni}}) {
                        TField *f = udrzba::Pole(pz, pole);
                        // Nothing to do when both dates are empty or when the days agree. Only the
                        // day is compared, so a stored time alone causes no write.
                        if (f->IsNull() ? !datum.isValid() : f->AsDateTime().toDate() == datum)
                            continue;
                        if (pz->State() == dsBrowse)
                            pz->Edit();
                        if (datum.isValid())
                            f->SetAsDateTime(TDateTime::fromDate(datum));
                        else
                            f->Clear();
                    }
                }
                // Must come after the paid amounts are set, because the letter is worked out from
                // the record as it stands in the edit.
                const QString stav = TdmC::PismenoStavuUhrad(m_kurzory->pz.get());
                // Payments that cancel out leave nothing paid, and no payment dates.
                const bool bezDat = RoundEx(-2, Num(pz, "Uhrazeno")) == 0 &&
                                    RoundEx(-2, Num(pz, "UhrazVlastni")) == 0 &&
                                    !(pz->FieldByName(QStringLiteral("DatumPrvniUhrady"))->IsNull() &&
                                      pz->FieldByName(QStringLiteral("DatumPoslUhrady"))->IsNull());
                // A payment of 500 and its return of 500 leave both amounts at 0, and the dates
                // set just above are cleared again in the same edit.
                if (Txt(m_kurzory->pz.get(), "StavUhrad") != stav || bezDat) {
                    if (pz->State() == dsBrowse)
                        pz->Edit();
                    Set(m_kurzory->pz.get(), "StavUhrad", stav);
                    if (bezDat) {
                        pz->FieldByName(QStringLiteral("DatumPrvniUhrady"))->Clear();
                        pz->FieldByName(QStringLiteral("DatumPoslUhrady"))->Clear();
                    }
                }
                // One write takes all the changes collected above. A record still in browse state
                // had none and is passed over.
                if (pz->State() != dsBrowse)
                    pz->Post();
                krok();
            }
        });
}
