// The maintenance run's re-posting: the journal rows of documents posted automatically are
// written afresh from the documents, through the run's own journal cursor inside the run's
// transaction; the rows of documents changed by hand ("R") stay. A document whose posting fails
// keeps no row and is marked "N", its reason in the section's errors.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/Maintenance.h"
#include "accounting/MaintenanceCursors.h"
#include "accounting/MaintenanceSection.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/FolderLayout.h"
#include "system/UdrzbaItem.h"

#include <QtCore/QSet>

using namespace udrzba;

TTable *TUdrzbaUcetnictvi::UdrzbaDenikPrace() const {
    return m_kurzory && m_kurzory->denik ? m_kurzory->denik.get() : nullptr;
}

TTable *TUdrzbaUcetnictvi::UdrzbaDruhyPrace() const {
    return m_kurzory && m_kurzory->druhy ? m_kurzory->druhy.get() : nullptr;
}

bool TUdrzbaUcetnictvi::UdrzbaPreuctovat(TUdrzbaItem *item) const {
    return TdmL::JeFirmaOtevrena() && (TdmL::JeDomacnost() || (item && item->Repost));
}

bool TUdrzbaUcetnictvi::UdrzbaMaRadky(const QString &rada, const QString &cislo, const QVariant &klic) {
    TTable *d = m_kurzory->denik.get();
    QVariantList radek{rada, cislo};
    if (klic.isValid())
        radek << klic;
    d->SetRange(radek, radek);
    d->First();
    const bool ma = !d->Eof();
    d->CancelRange();
    return ma;
}

void TUdrzbaUcetnictvi::UdrzbaZauctovaniPriprava(TUdrzbaItem *item) {
    TTable *d = m_kurzory->denik.get();
    TField *agendaPole = Pole(d, "Agenda");
    // The source tables that hold a document changed by hand: only their rows need the document
    // looked up (one pass over each instead of a key search per journal row).
    QSet<TTable *> sRucnimi;
    for (TTable *zdroj : {m_kurzory->pokladna.get(), m_kurzory->bankaP.get(), m_kurzory->intDokl.get(),
                          m_kurzory->pz.get()}) {
        const TField *uctovano = Pole(zdroj, "Uctovano");
        for (zdroj->First(); !zdroj->Eof(); zdroj->Next())
            if (uctovano->AsString() == u"R") {
                sRucnimi.insert(zdroj);
                break;
            }
    }
    // Whether the source document of the current row was changed by hand; a document not found
    // counts as not.
    const auto rucne = [&]() {
        const QString agenda = agendaPole->AsString();
        TTable *zdroj = agenda == u"P"    ? m_kurzory->pokladna.get()
                        : agenda == u"B"  ? m_kurzory->bankaP.get()
                        : agenda == u"ID" ? m_kurzory->intDokl.get()
                        : agenda == u"PZ" ? m_kurzory->pz.get()
                                          : nullptr;
        if (!zdroj)
            return true; // rows of other agendas stay
        if (!sRucnimi.contains(zdroj))
            return false;
        const QString rada = Txt(d, "DoklRada"), cislo = Txt(d, "DoklCislo");
        QVariantList klic{rada, cislo};
        if (agenda == u"B")
            klic << d->FieldByName(QStringLiteral("Klic"))->AsInteger();
        return zdroj->FindKey(klic) && Txt(zdroj, "Uctovano") == u"R";
    };
    SekceUdrzby(item, dmL()->Texty().Denik + QStringLiteral(" - příprava zaúčtování"), d->RecordCount(),
                [&](const std::function<void()> &krok) {
                    d->First();
                    while (!d->Eof()) {
                        if (rucne())
                            d->Next();
                        else
                            d->Delete();
                        krok();
                    }
                });
}

namespace {
// Whether the list holds the key; a key found once is remembered as it was spelt (the run adds
// and removes no account or column, so a key found stays found).
bool Najdi(TTable *seznam, QSet<QString> &nalezene, const QString &klic) {
    if (nalezene.contains(klic))
        return true;
    if (!seznam->FindKey({klic}))
        return false;
    nalezene.insert(klic);
    return true;
}
} // namespace

void TUdrzbaUcetnictvi::UdrzbaOverRadky(const QString &rada, const QString &cislo, int klic) {
    TTable *d = m_kurzory->denik.get();
    const bool podvojne = TdmL::JePodvojne();
    const bool sloupecDPH = IsJednoducheUcetnictvi(TdmL::TypOrganizace());
    const QVariantList radek{rada, cislo, klic};
    QString chyba;
    // A row without the value is missing it rather than naming one the list lacks.
    const auto chybi = [&](const char *pole) {
        TCheckList chyby;
        int pocet = 0;
        TdmL::KontrolaVyplneni(d->FieldByName(QLatin1String(pole)), chyby, pocet);
        if (!chyby.empty())
            chyba = chyby.front().Text.mid(5);
        return !chyby.empty();
    };
    d->SetRange(radek, radek);
    try {
        for (d->First(); !d->Eof() && chyba.isEmpty(); d->Next()) {
            if (podvojne) {
                for (const char *pole : {"UcetMD", "UcetD"}) {
                    const QString ucet = Txt(d, pole);
                    if (chyba.isEmpty() && !chybi(pole) &&
                        !Najdi(m_kurzory->rozvrh.get(), m_kurzory->ucty, ucet))
                        chyba = QStringLiteral("Účet %1 není v účtovém rozvrhu.").arg(ucet);
                }
                continue;
            }
            for (const char *pole : {"Sloupec", "CaSloupecDPH"}) {
                if (!sloupecDPH && qstrcmp(pole, "CaSloupecDPH") == 0)
                    continue;
                const QString sloupec = Txt(d, pole);
                if (chyba.isEmpty() && !chybi(pole) &&
                    !Najdi(m_kurzory->sloupce.get(), m_kurzory->sloupceNalezene, sloupec))
                    chyba =
                        TdmL::JeDomacnost()
                            ? QStringLiteral("Skupina %1 není v seznamu skupin příjmů a výdajů.").arg(sloupec)
                            : QStringLiteral("Sloupec %1 není v seznamu sloupců peněžního deníku.")
                                  .arg(sloupec);
            }
        }
        if (!chyba.isEmpty()) {
            d->First();
            while (!d->Eof())
                d->Delete();
        }
    } catch (...) {
        d->CancelRange();
        throw;
    }
    d->CancelRange();
    if (!chyba.isEmpty())
        throw Exception(chyba);
}

void TUdrzbaUcetnictvi::UdrzbaStavUctovani(TTable *doklad, const QString &agenda, const QString &oznaceni) {
    const bool pz = agenda == u"PZ";
    const QString rada = Txt(doklad, pz ? "DoklSRada" : "DoklRada");
    const QString cislo = Txt(doklad, pz ? "DoklSCislo" : "DoklCislo");
    const int klic = agenda == u"B" ? doklad->FieldByName(QStringLiteral("Klic"))->AsInteger() : 0;
    const QString uctovano = Txt(doklad, "Uctovano");
    if (pz && uctovano == u"M")
        return;
    QString stav;
    if (Txt(doklad, "ZpusobUctovani") != u"A") {
        stav = UdrzbaMaRadky(rada, cislo, agenda == u"B" ? QVariant(klic) : QVariant()) ? QStringLiteral("R")
                                                                                        : QStringLiteral("N");
    } else if (uctovano == u"R" && !TdmL::JeDomacnost()) {
        return; // a household's rows all went: each of its documents is posted again
    } else {
        // The row of the line as the document's posting rule fills it, in batch mode.
        const bool podvojne = TdmL::JePodvojne();
        TDateTime datum;
        // A bank item and a receivable have no designation of their own.
        QString dokladRadku = pz || agenda == u"B" ? QString() : Txt(doklad, "Doklad");
        double celkem = 0;
        if (agenda == u"P") {
            datum = Datum(doklad, "KdyUcPripad");
            celkem = Num(doklad, "CastkaVlastni");
        } else if (agenda == u"B") {
            datum = Datum(doklad, "KdyUcPripad");
            if (double(datum) == 0)
                datum = Datum(m_kurzory->banka.get(), "KdyVystaveno");
            dokladRadku = Txt(m_kurzory->banka.get(), "Doklad");
            celkem = Num(doklad, "CastkaVlastni");
        } else if (agenda == u"ID") {
            datum = Datum(doklad, "KdyUcPripad");
            celkem = Num(doklad, "Castka");
        }
        const auto spolecne = [&](TRadekUctovani &r) {
            if (pz) {
                r.StaraRada = r.DoklRada = r.DoklSRada = rada;
                r.StareCislo = r.DoklCislo = r.DoklSCislo = cislo;
                r.KdyUcPripad = Datum(doklad, "KdyUcPripad");
                r.Agenda = agenda;
                r.Doklad = Txt(doklad, "DokladS");
                PopisRadkuZDokladu(r, doklad);
                r.Celkem = Num(doklad, "CelkemVlastni");
                r.Batch = true;
            } else {
                RadekZDokladu(r, doklad, rada, cislo, datum, agenda, dokladRadku, celkem, true);
            }
            r.StaryKlic = r.Klic = klic;
            r.Uhrada = false;
        };
        try {
            if (pz && !podvojne)
                return; // units without double entry post no receivable or payable
            if (podvojne) {
                TPodvojnyRadekUctovani r;
                spolecne(r);
                UctyRadkuZDokladu(r, doklad);
                // A summary cash document carries the VAT of its items without the flag of its own.
                if (agenda == u"P" && doklad->FieldByName(QStringLiteral("SlozenyDokl"))->AsBoolean() &&
                    (Num(doklad, "DPHz") != 0 || Num(doklad, "DPHs") != 0))
                    r.ZpracovatDPH = true;
                r.VsechnyRadky = true;
                r.Poradi = 0;
                m_dm.ProvedZauctuj(r);
            } else {
                TJednoduchyRadekUctovani r;
                spolecne(r);
                r.Sloupec = Txt(doklad, "Sloupec");
                r.DPH = double(RoundEx(-2, (long double)Num(doklad, "DPHz") + Num(doklad, "DPHs")));
                m_dm.ProvedPostSingleRow(r);
            }
            UdrzbaOverRadky(rada, cislo, klic);
            stav = QStringLiteral("A");
        } catch (const std::exception &e) {
            stav = QStringLiteral("N");
            const QString duvod = MessageOf(e);
            qCWarning(lcAccounting).noquote() << "maintenance: posting of" << oznaceni << ":" << duvod;
            if (m_udrzbaChyby)
                m_udrzbaChyby->append(oznaceni + QStringLiteral(": ") + duvod);
        }
    }
    if (stav == uctovano)
        return;
    doklad->Edit();
    doklad->FieldByName(QStringLiteral("Uctovano"))->SetAsString(stav);
    doklad->Post();
}
