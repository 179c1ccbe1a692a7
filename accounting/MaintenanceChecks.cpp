// The record checks of the maintenance run: every document, item, receivable or payable and
// journal row goes through the record checks of its rules for the whole record, after the
// rebuild, on the module's tables in their normal state. The errors and warnings go to the
// section's lists, each line led by the document's designation (an item's: the document's series
// and number and the item's position in it).

#include "accounting/DmC.h"
#include "accounting/Maintenance.h"
#include "accounting/MaintenanceSection.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"

#include <QtCore/QScopeGuard>

#include <optional>

namespace {

// A table of the module walked whole: opened when closed, its master link and filter off
// (celou); its state and position come back afterwards. An items table (celou false) is only
// opened: the header's link shows its items.
class TPruchodTabulky {
public:
    explicit TPruchodTabulky(TTable *t, bool celou = true) : m_t(t), m_otevrena(!t->Active()) {
        if (m_otevrena)
            t->Open();
        if (!celou)
            return;
        m_stav.DropMasterSource = m_stav.DropFilter = m_stav.RestorePosition = true;
        m_stav.SavedBookmark = t->GetBookmark();
        if (t->MasterSource()) {
            m_stav.SavedMasterSource = t->MasterSource();
            t->SetMasterSource(nullptr);
        }
        if (t->Filtered()) {
            m_stav.SavedFiltered = true;
            t->SetFiltered(false);
        }
    }
    ~TPruchodTabulky() {
        if (m_otevrena) {
            m_t->Close();
            return;
        }
        LocateExEnd(m_t, m_stav);
    }
    TPruchodTabulky(const TPruchodTabulky &) = delete;
    TPruchodTabulky &operator=(const TPruchodTabulky &) = delete;

private:
    TTable *m_t;
    bool m_otevrena;
    TLocateExParams m_stav;
};

// The lines of a check (their code left out) into the section's list, led by the designation
// and the item's position.
void Prenes(TCheckList &seznam, const QString &oznaceni, const QString &pozice, QStringList *cil) {
    QStringList radky;
    for (const TCheckLine &radek : seznam)
        radky << radek.Text.mid(5);
    seznam.clear();
    if (cil)
        PridejZpravySeZdrojem(radky, oznaceni, pozice, *cil);
}

} // namespace

using namespace udrzba;

// Every document of the header table with its checks, then each of its items (linked to it by
// pripoj, unlinked afterwards by odpoj when they were not linked before) with theirs.
template <class Hlavicka, class Polozka>
void TUdrzbaUcetnictvi::UdrzbaKontrolaDokladu(TUdrzbaItem *item, const QString &titulek, TTable *hlavicka,
                                              TTable *polozky, TVazbaPolozek vazba, const char *poleOznaceni,
                                              Hlavicka &&kontrolaHlavicky, Polozka &&kontrolaPolozky) {
    const TPruchodTabulky pruchod(hlavicka);
    std::optional<TPruchodTabulky> pruchodPolozek;
    if (polozky)
        pruchodPolozek.emplace(polozky, false);
    const bool pripojeno = polozky && (m_dm.*vazba.first)();
    const auto odpoj = qScopeGuard([&] {
        if (pripojeno)
            (m_dm.*vazba.second)();
    });
    SekceUdrzby(
        item, titulek, hlavicka->RecordCount(),
        [&](const std::function<void()> &krok) {
            for (hlavicka->First(); !hlavicka->Eof(); hlavicka->Next()) {
                TCheckList chyby, varovani;
                kontrolaHlavicky(chyby, varovani);
                const QString oznaceni = Txt(hlavicka, poleOznaceni);
                Prenes(chyby, oznaceni, QString(), m_udrzbaChyby);
                Prenes(varovani, oznaceni, QString(), m_udrzbaVarovani);
                if (polozky) {
                    const QString radaCislo = Txt(hlavicka, "DoklRada") + Txt(hlavicka, "DoklCislo");
                    int pozice = 0;
                    for (polozky->First(); !polozky->Eof(); polozky->Next()) {
                        kontrolaPolozky(chyby, varovani);
                        ++pozice;
                        Prenes(chyby, radaCislo, QString::number(pozice), m_udrzbaChyby);
                        Prenes(varovani, radaCislo, QString::number(pozice), m_udrzbaVarovani);
                    }
                }
                krok();
            }
        },
        false);
}

void TUdrzbaUcetnictvi::UdrzbaKontrolaPokladny(TUdrzbaItem *item) {
    UdrzbaKontrolaDokladu(
        item, dmL()->Texty().Pokladna + QStringLiteral(" - kontroly"), m_dm.taPokladna, m_dm.taPokladnaSD,
        {&TdmC::PripojPolozkyPokladny, &TdmC::OdpojPolozkyPokladny}, "Doklad",
        [this](TCheckList &ch, TCheckList &va) { m_dm.KontrolyPokladny(ch, va, nullptr); },
        [this](TCheckList &ch, TCheckList &va) { m_dm.KontrolyPolozkyPokladny(ch, va, nullptr); });
}

void TUdrzbaUcetnictvi::UdrzbaKontrolaVypisu(TUdrzbaItem *item) {
    UdrzbaKontrolaDokladu(
        item, QStringLiteral("Bankovní výpisy - kontroly"), m_dm.taBanka, m_dm.taBankaP,
        {&TdmC::LinkBankaP, &TdmC::UnlinkBankaP}, "Doklad",
        [this](TCheckList &ch, TCheckList &va) { m_dm.KontrolyBanky(ch, va, nullptr); },
        [this](TCheckList &ch, TCheckList &va) { m_dm.KontrolyBankyP(ch, va, nullptr); });
}

void TUdrzbaUcetnictvi::UdrzbaKontrolaPrikazu(TUdrzbaItem *item) {
    UdrzbaKontrolaDokladu(
        item, QStringLiteral("Příkazy k úhradě - kontroly"), m_dm.taPrevPrik, m_dm.taPrevPrikP,
        {&TdmC::LinkPrevPrikItems, &TdmC::UnlinkPrevPrikItems}, "Doklad",
        [this](TCheckList &ch, TCheckList &va) {
            m_dm.CheckPrevPrik(ch, nullptr);
            m_dm.CheckPrevPrikWarnings(va, nullptr);
        },
        [this](TCheckList &ch, TCheckList &va) {
            m_dm.CheckPrevPrikItem(ch, nullptr);
            m_dm.CheckPrevPrikItemWarnings(va, nullptr);
        });
}

void TUdrzbaUcetnictvi::UdrzbaKontrolaPZ(TUdrzbaItem *item) {
    UdrzbaKontrolaDokladu(
        item, dmL()->Texty().PohledavkyAZavazky + QStringLiteral(" - kontroly"), m_dm.taPZ, nullptr, {},
        "DokladS",
        [this](TCheckList &ch, TCheckList &va) {
            m_dm.CheckPZ(ch, nullptr, true);
            m_dm.CheckPZWarnings(va, nullptr, true);
        },
        [](TCheckList &, TCheckList &) {});
}

void TUdrzbaUcetnictvi::UdrzbaKontrolaDeniku(TUdrzbaItem *item) {
    UdrzbaKontrolaDokladu(
        item, dmL()->Texty().Denik + QStringLiteral(" - kontroly"), m_dm.taDenik, nullptr, {}, "Doklad",
        [this](TCheckList &ch, TCheckList &va) {
            m_dm.CheckJournalRow(ch, nullptr);
            m_dm.CheckJournalRowWarnings(va, nullptr);
        },
        [](TCheckList &, TCheckList &) {});
}
