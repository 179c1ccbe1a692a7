// The payment state of receivables and payables: the letter StavUhrad ("N" unpaid, "U" paid,
// "C" partly paid, "V" overpaid), the amounts left to pay, the date of the last payment, and the
// work list CPZZ of their directions and currencies that the journal signs payments from.

#include "accounting/DmC.h"

#include "accounting/CashRecordValues.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "accounting/PZTable.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/MasterUpdate.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <utility>

namespace {

double Castka(const TDataSet *d, const char *name) {
    return FieldAsFloat(d->FieldByName(QLatin1String(name)));
}

// The letter from the stored amounts, compared to the hundredth.
QString PismenoStavu(const TDataSet *pz) {
    const double vyrovnano =
        SectiTri(Castka(pz, "Uhrazeno"), Castka(pz, "Zalohy"), Castka(pz, "UhrazenoDrive"));
    const long double kUhrade = RoundEx(-2, Odecti(Castka(pz, "Celkem"), vyrovnano));
    if (kUhrade == 0 || pz->FieldByName(QStringLiteral("UhrazenoVse"))->AsBoolean())
        return QStringLiteral("U");
    if (RoundEx(-2, vyrovnano) == 0)
        return QStringLiteral("N");
    const bool dobropis = pz->FieldByName(QStringLiteral("TypDokladu"))->AsString() == u"D";
    return (kUhrade > 0) != dobropis ? QStringLiteral("C") : QStringLiteral("V");
}

} // namespace

void TdmC::InstallPaymentState() {
    const auto priprava = taPZ->BeforeOpen;
    taPZ->BeforeOpen = [this, priprava](TDataSet *d) {
        if (priprava)
            priprava(d);
        if (d->FindField(QStringLiteral("CaVyrovnano")))
            return;
        for (const char *name : {"CaVyrovnano", "CaVyrovnanoVlastni", "CaKUhrade", "CaKUhradeVlastni"})
            if (auto *castka =
                    qobject_cast<TNumericField *>(AddCalcField(d, ftFloat, QLatin1String(name), 0)))
                castka->SetDisplayFormat(QStringLiteral("#0.00"));
        // What is settled, paid before the year-end included, is what the grid shows as paid;
        // its label differs from the stored paid amount's, so a CSV file that carries this
        // column is never paired back onto that field.
        d->FieldByName(QStringLiteral("CaVyrovnanoVlastni"))
            ->SetDisplayLabel(QStringLiteral("Uhrazeno celkem"));
    };
    const auto vypocet = taPZ->OnCalcFields;
    taPZ->OnCalcFields = [vypocet](TDataSet *d) {
        if (vypocet)
            vypocet(d);
        const double vyrovnano =
            SectiTri(Castka(d, "Uhrazeno"), Castka(d, "Zalohy"), Castka(d, "UhrazenoDrive"));
        const double vlastni = SectiTri(Castka(d, "UhrazVlastni"), Castka(d, "ZalohyVlastni"),
                                        Castka(d, "UhrazenoDriveVlastni"));
        d->FieldByName(QStringLiteral("CaVyrovnano"))->SetAsFloat(vyrovnano);
        d->FieldByName(QStringLiteral("CaVyrovnanoVlastni"))->SetAsFloat(vlastni);
        d->FieldByName(QStringLiteral("CaKUhrade"))->SetAsFloat(Odecti(Castka(d, "Celkem"), vyrovnano));
        d->FieldByName(QStringLiteral("CaKUhradeVlastni"))
            ->SetAsFloat(Odecti(Castka(d, "CelkemVlastni"), vlastni));
    };
}

void TdmC::SetStavUhrad() {
    if (taPZ->State() != dsEdit && taPZ->State() != dsInsert)
        return;
    taPZ->FieldByName(QStringLiteral("StavUhrad"))->SetAsString(PismenoStavu(taPZ));
}

QString TdmC::PismenoStavuUhrad(const TDataSet *d) {
    return PismenoStavu(d);
}

namespace {

// The stored date of the first (pozdejsi false) or last payment moved by one more payment's date;
// none when nothing is paid.
QVariant KrajniDatumUhrady(const QVariant &ulozene, const QVariant &datum, double uhrazeno,
                           double uhrazVlastni, bool pozdejsi) {
    const auto prazdne = [](const QVariant &v) { return !v.isValid() || v.isNull(); };
    if (RoundEx(-2, uhrazeno) == 0 && RoundEx(-2, uhrazVlastni) == 0)
        return {};
    if (prazdne(datum))
        return ulozene;
    if (prazdne(ulozene) ||
        (pozdejsi ? datum.toDate() > ulozene.toDate() : datum.toDate() < ulozene.toDate()))
        return datum;
    return ulozene;
}

} // namespace

QVariant TdmC::DatumPoslUhrady(const QVariant &ulozene, const QVariant &datum, double uhrazeno,
                               double uhrazVlastni) {
    return KrajniDatumUhrady(ulozene, datum, uhrazeno, uhrazVlastni, true);
}

QVariant TdmC::DatumPrvniUhrady(const QVariant &ulozene, const QVariant &datum, double uhrazeno,
                                double uhrazVlastni) {
    return KrajniDatumUhrady(ulozene, datum, uhrazeno, uhrazVlastni, false);
}

namespace {

using TKlicZaznamu = QPair<QString, QString>;

// What the payments naming one record add up to while the tables of payments are read.
struct TSberUhrad {
    QString mena, smer;
    long double uhrazeno = 0, vlastni = 0;
    TdmC::TUhradyZaznamu u;

    void Platba(const QString &smerPlatby, double castka, double castkaVlastni, const QVariant &datum) {
        const int s = smerPlatby == smer ? 1 : -1;
        uhrazeno += s * (long double)castka;
        vlastni += s * (long double)castkaVlastni;
        if (!datum.isValid() || datum.isNull())
            return;
        const QDate d = datum.toDate();
        if (u.Prvni.isNull() || u.Prvni.toDate() > d)
            u.Prvni = d;
        if (u.Posledni.isNull() || u.Posledni.toDate() < d)
            u.Posledni = d;
    }
    TdmC::TUhradyZaznamu Vysledek() const {
        TdmC::TUhradyZaznamu v = u;
        v.Uhrazeno = double(RoundEx(-2, uhrazeno));
        v.UhrazVlastni = double(RoundEx(-2, vlastni));
        return v;
    }
};

// Reads every payment naming one of the records: with `jeden` the queries ask for that record
// alone, else each table of payments is read once and its rows are matched in memory.
void SectiUhrady(TdmC &dm, const TKlicZaznamu *jeden,
                 const std::function<TSberUhrad *(const TKlicZaznamu &)> &sber) {
    const auto datum = [](const TField *f) {
        return f->IsNull() ? QVariant() : QVariant(f->AsDateTime().toDate());
    };
    // Columns 0 and 1 of each query are the record's series and number.
    const auto dotaz = [&](TQuery &q, const QString &sloupce, const TTable *tabulka,
                           const QString &podminka) {
        if (jeden) {
            q.SQL().SetText(QStringLiteral("SELECT DoklSRada, DoklSCislo, %1 FROM %2 WHERE DoklSRada = :Rada "
                                           "AND DoklSCislo = :Cislo%3")
                                .arg(sloupce, SQLTableName(tabulka),
                                     podminka.isEmpty() ? QString() : QStringLiteral(" AND ") + podminka));
            q.ParamByName(QStringLiteral("Rada")).SetAsString(jeden->first);
            q.ParamByName(QStringLiteral("Cislo")).SetAsString(jeden->second);
        } else {
            q.SQL().SetText(QStringLiteral("SELECT DoklSRada, DoklSCislo, %1 FROM %2%3")
                                .arg(sloupce, SQLTableName(tabulka),
                                     podminka.isEmpty() ? QString() : QStringLiteral(" WHERE ") + podminka));
        }
    };
    const auto najdi = [&](const TFields &f) { return sber({f[0]->AsString(), f[1]->AsString()}); };
    const QString domaci = DomaciMena().trimmed();
    {
        TQuery q;
        dotaz(q, QStringLiteral("DoklRada, SmerPlatby, Castka, CastkaVlastni, KdyUcPripad"), dm.taPokladna,
              QString());
        for (q.Open(); !q.Eof(); q.Next()) {
            const TFields &f = q.Fields();
            if (TSberUhrad *z = najdi(f))
                z->Platba(f[3]->AsString(),
                          MenaRady(f[2]->AsString()).trimmed() == z->mena ? FieldAsFloat(f[4]) : 0,
                          FieldAsFloat(f[5]), datum(f[6]));
        }
    }
    {
        // An item without its statement counts nothing; one without a date takes the
        // statement's. Read once into memory when every item is read.
        QHash<TKlicZaznamu, QVariant> vypisy;
        if (!jeden) {
            TQuery h;
            h.SQL().SetText(QStringLiteral("SELECT DoklRada, DoklCislo, KdyVystaveno FROM %1")
                                .arg(SQLTableName(dm.taBanka)));
            for (h.Open(); !h.Eof(); h.Next())
                vypisy.insert({h.Fields()[0]->AsString(), h.Fields()[1]->AsString()}, datum(h.Fields()[2]));
        }
        const auto vypis = [&](const QString &rada, const QString &cislo, QVariant &kdy) {
            if (!jeden) {
                const auto i = vypisy.constFind({rada, cislo});
                if (i == vypisy.cend())
                    return false;
                kdy = *i;
                return true;
            }
            TQuery h;
            h.SQL().SetText(
                QStringLiteral("SELECT KdyVystaveno FROM %1 WHERE DoklRada = :Rada AND DoklCislo = :Cislo")
                    .arg(SQLTableName(dm.taBanka)));
            h.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
            h.ParamByName(QStringLiteral("Cislo")).SetAsString(cislo);
            h.Open();
            if (h.Eof())
                return false;
            kdy = datum(h.Fields()[0]);
            return true;
        };
        TQuery q;
        dotaz(q,
              QStringLiteral("DoklRada, DoklCislo, SmerPlatby, Castka, CastkaVlastni, CastkaCizi, MenaCizi, "
                             "KdyUcPripad"),
              dm.taBankaP, QString());
        for (q.Open(); !q.Eof(); q.Next()) {
            const TFields &f = q.Fields();
            TSberUhrad *z = najdi(f);
            if (!z)
                continue;
            QVariant kdyVypis;
            if (!vypis(f[2]->AsString(), f[3]->AsString(), kdyVypis))
                continue;
            const double castka = MenaRady(f[2]->AsString()).trimmed() == z->mena ? FieldAsFloat(f[5])
                                  : f[8]->AsString().trimmed() == z->mena         ? FieldAsFloat(f[7])
                                                                                  : 0;
            z->Platba(f[4]->AsString(), castka, FieldAsFloat(f[6]), f[9]->IsNull() ? kdyVypis : datum(f[9]));
        }
    }
    {
        TQuery q;
        dotaz(q, QStringLiteral("SmerPlatby, Castka, KdyUcPripad"), dm.taIntDokl, QString());
        for (q.Open(); !q.Eof(); q.Next()) {
            const TFields &f = q.Fields();
            if (TSberUhrad *z = najdi(f))
                z->Platba(f[2]->AsString(), z->mena == domaci ? FieldAsFloat(f[3]) : 0, FieldAsFloat(f[3]),
                          datum(f[4]));
        }
    }
    {
        TQuery q;
        dotaz(q, QStringLiteral("SmerPlatby, Celkem, KdyUcPripad"), dm.taDenik,
              QStringLiteral("Uhrada = :Uhrada"));
        q.ParamByName(QStringLiteral("Uhrada")).SetAsBoolean(true);
        for (q.Open(); !q.Eof(); q.Next()) {
            const TFields &f = q.Fields();
            if (TSberUhrad *z = najdi(f))
                z->Platba(f[2]->AsString(), z->mena == domaci ? FieldAsFloat(f[3]) : 0, FieldAsFloat(f[3]),
                          datum(f[4]));
        }
    }
}

// From how many records a save's payments are read in one pass over each table of payments.
constexpr qsizetype kHromadneDatumyUhrad = 32;

} // namespace

TdmC::TUhradyZaznamu TdmC::UhradyZaznamu(const QString &rada, const QString &cislo,
                                         const QString &menaZaznamu, const QString &smerPlatby) {
    if (rada.trimmed().isEmpty())
        return {};
    TSberUhrad z{.mena = menaZaznamu.trimmed(), .smer = smerPlatby};
    const TKlicZaznamu klic{rada, cislo};
    // The queries ask for this record alone: every row they give is its payment.
    SectiUhrady(*this, &klic, [&](const TKlicZaznamu &) { return &z; });
    return z.Vysledek();
}

void TdmC::UpdateStavUhradPZ(const QString &doklSRada, const QString &doklSCislo) {
    ZapisStavUhrady(doklSRada, doklSCislo, nullptr);
}

namespace {

bool ZadnaUhrada(const TDataSet *pz) {
    return RoundEx(-2, Castka(pz, "Uhrazeno")) == 0 && RoundEx(-2, Castka(pz, "UhrazVlastni")) == 0;
}

bool MaDatumyUhrad(const TDataSet *pz) {
    return !pz->FieldByName(QStringLiteral("DatumPrvniUhrady"))->IsNull() &&
           !pz->FieldByName(QStringLiteral("DatumPoslUhrady"))->IsNull();
}

} // namespace

TTable *TdmC::KurzorDatumuUhrad() {
    // Kept open from save to save, as the totals' cursors are; one on a former unit's file goes.
    return KeptTableLike(m_kurzorDatumuUhrad, taPZ);
}

void TdmC::ZahodDatumyUhrad() {
    m_datumyUhrad.clear();
    m_datumyUhradZnama.clear();
    m_kurzorDatumuUhrad.reset();
}

void TdmC::ZaradDatumyUhrad(const QString &rada, const QString &cislo, bool novaPlatba) {
    const QPair<QString, QString> zaznam{rada, cislo};
    const auto i = m_datumyUhradZnama.find(zaznam);
    if (i != m_datumyUhradZnama.end()) {
        *i = *i && novaPlatba;
        return;
    }
    // The dates as they stand before the save: the first of its rows that changes them comes
    // here first. A record paid by dated payments has both; one without them (nothing paid, or
    // payments that cancel out) may have rows that no date tells of, so its rows are read.
    bool jenPridane = false;
    if (novaPlatba) {
        TTable *pz = KurzorDatumuUhrad();
        jenPridane = pz->Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{rada, cislo}) &&
                     !ZadnaUhrada(pz) && MaDatumyUhrad(pz);
    }
    m_datumyUhradZnama.insert(zaznam, jenPridane);
    m_datumyUhrad.append(zaznam);
}

void TdmC::ZapisDatumyUhrad() {
    if (m_datumyUhrad.isEmpty())
        return;
    const QList<QPair<QString, QString>> zaznamy = std::exchange(m_datumyUhrad, {});
    const QHash<QPair<QString, QString>, bool> jenPridane = std::exchange(m_datumyUhradZnama, {});
    TTable *const pz = KurzorDatumuUhrad();
    const auto najdi = [pz](const TKlicZaznamu &k) {
        return pz->Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{k.first, k.second});
    };
    // Payments added to a record that had dated payments move its dates as the save wrote them:
    // the earliest and the latest of the former dates and the new ones, or none when nothing
    // paid remains. Every other record reads its rows.
    QList<TKlicZaznamu> prepocet;
    for (const TKlicZaznamu &k : zaznamy)
        if (!jenPridane.value(k) || (najdi(k) && ZadnaUhrada(pz) && MaDatumyUhrad(pz)))
            prepocet.append(k);
    if (prepocet.isEmpty())
        return;
    // Many records (an import's, a batch's): one pass over each table of payments; a few: the
    // queries of each record, which do not read whole tables.
    const bool hromadne = prepocet.size() > kHromadneDatumyUhrad;
    QHash<TKlicZaznamu, TSberUhrad> sbery;
    if (hromadne) {
        for (const auto &[rada, cislo] : prepocet) {
            if (rada.trimmed().isEmpty() || !najdi({rada, cislo}))
                continue;
            sbery.insert({rada, cislo},
                         TSberUhrad{.mena = pz->FieldByName(QStringLiteral("Mena"))->AsString().trimmed(),
                                    .smer = pz->FieldByName(QStringLiteral("SmerPlatby"))->AsString()});
        }
        SectiUhrady(*this, nullptr, [&](const TKlicZaznamu &k) {
            const auto i = sbery.find(k);
            return i == sbery.end() ? nullptr : &*i;
        });
    }
    for (const auto &[rada, cislo] : prepocet) {
        if (!najdi({rada, cislo}))
            continue;
        const TUhradyZaznamu u =
            hromadne ? sbery.value({rada, cislo}).Vysledek()
                     : UhradyZaznamu(rada, cislo, pz->FieldByName(QStringLiteral("Mena"))->AsString(),
                                     pz->FieldByName(QStringLiteral("SmerPlatby"))->AsString());
        // A paid amount that the payment rows do not give (a payment kept elsewhere) keeps the
        // dates the save gave it: the rows do not tell them.
        if (RoundEx(-2, Castka(pz, "Uhrazeno")) != RoundEx(-2, u.Uhrazeno) ||
            RoundEx(-2, Castka(pz, "UhrazVlastni")) != RoundEx(-2, u.UhrazVlastni))
            continue;
        // The earliest and the latest payment naming the record; none when nothing is paid.
        const bool nic = ZadnaUhrada(pz);
        const std::pair<TField *, QVariant> datumy[] = {
            {pz->FieldByName(QStringLiteral("DatumPrvniUhrady")), nic ? QVariant() : u.Prvni},
            {pz->FieldByName(QStringLiteral("DatumPoslUhrady")), nic ? QVariant() : u.Posledni}};
        const auto stejne = [](const std::pair<TField *, QVariant> &d) {
            const QVariant stary = d.first->IsNull() ? QVariant() : QVariant(d.first->AsDateTime().toDate());
            return d.second.isNull() == stary.isNull() &&
                   (d.second.isNull() || d.second.toDate() == stary.toDate());
        };
        if (stejne(datumy[0]) && stejne(datumy[1]))
            continue;
        EditNamingLockHolder(pz);
        try {
            for (const auto &[pole, hodnota] : datumy)
                pole->SetAsVariant(hodnota);
            pz->Post();
        } catch (...) {
            pz->Cancel();
            throw;
        }
        OznamZmenu(taPZ);
    }
}

void TdmC::ZapisStavUhrady(const QString &doklSRada, const QString &doklSCislo, const QVariant *datumPlatby,
                           bool novaPlatba) {
    if (doklSRada.trimmed().isEmpty())
        return;
    if (datumPlatby && BeziUkladaciTransakce())
        ZaradDatumyUhrad(doklSRada, doklSCislo, novaPlatba);
    // In a save the state follows the paid amounts gathered for it, in the same write.
    if (SouctyUlozeni().Sbira()) {
        SouctyUlozeni().StavUhrady(taPZ, doklSRada, doklSCislo, datumPlatby,
                                   dmL() ? dmL()->Texty().PohledavkyAZavazky : QString());
        return;
    }
    // The window's table when it is browsing, else a second cursor on the same file.
    TTable *pz = taPZ;
    std::unique_ptr<TTable> druhy;
    if (!taPZ->Active() || taPZ->State() != dsBrowse) {
        druhy = CreateTableLike(taPZ);
        druhy->setObjectName(taPZ->objectName());
        druhy->Open();
        pz = druhy.get();
    }
    TStoreEvents udalosti(pz);
    udalosti.DetachFields(se::AllFieldEvents);
    udalosti.DetachTable(se::BeforeEdit | se::BeforePost);
    auto *ftable = qobject_cast<TFTable *>(pz);
    const quint16 potvrzeni = ftable ? SuspendConfirmations(ftable) : 0;
    pz->DisableControls();
    TLocateExParams hledani;
    hledani.DropFilter = hledani.DropMasterSource = hledani.RestorePosition = true;
    const auto obnov = [&] {
        LocateExEnd(pz, hledani);
        pz->EnableControls();
        if (ftable)
            RestoreConfirmations(ftable, potvrzeni);
        udalosti.AttachFields();
        udalosti.AttachTable();
    };
    try {
        if (LocateExStart(pz, QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{doklSRada, doklSCislo},
                          hledani)) {
            EditNamingLockHolder(pz);
            try {
                if (datumPlatby) {
                    TField *prvni = pz->FieldByName(QStringLiteral("DatumPrvniUhrady"));
                    prvni->SetAsVariant(DatumPrvniUhrady(prvni->AsVariant(), *datumPlatby,
                                                         Castka(pz, "Uhrazeno"), Castka(pz, "UhrazVlastni")));
                    TField *datum = pz->FieldByName(QStringLiteral("DatumPoslUhrady"));
                    datum->SetAsVariant(DatumPoslUhrady(datum->AsVariant(), *datumPlatby,
                                                        Castka(pz, "Uhrazeno"), Castka(pz, "UhrazVlastni")));
                }
                pz->FieldByName(QStringLiteral("StavUhrad"))->SetAsString(PismenoStavu(pz));
                pz->Post();
            } catch (...) {
                pz->Cancel();
                throw;
            }
        }
    } catch (...) {
        obnov();
        throw;
    }
    obnov();
}

namespace {

// A lock on the work list: the text of its box and true; other failures: false (the caller
// passes them on).
bool ChybaPracovniTabulky(TTable *pzz, const std::exception &e, QString &hlaseni) {
    if (pzz->State() != dsBrowse)
        pzz->Cancel();
    QString user;
    if (!GetLockUser(e, user) && !dynamic_cast<const ERecordLockedBy *>(&e))
        return false;
    TdmL *l = dmL();
    const QString agenda = l ? l->Texty().PohledavkyAZavazky : QString();
    hlaseni = QStringLiteral("Nepodařilo se aktualizovat údaje v pracovní tabulce %1. %2\rZopakujte operaci.")
                  .arg(agenda, MessageOf(e));
    return true;
}

void HlaseniPracovniTabulky(const QString &hlaseni) {
    if (hlaseni.isEmpty())
        return;
    TdmL *l = dmL();
    MsgError(l ? l->Texty().PohledavkyAZavazky : QString(), hlaseni);
}

} // namespace

bool TdmC::UpdatePZZ(const QString &doklSRada, const QString &doklSCislo, const QString &mena,
                     const QString &smerPlatby) {
    QString hlaseni;
    const bool ok = PZ(taPZ).UpdatePZZ(doklSRada, doklSCislo, mena, smerPlatby, hlaseni);
    HlaseniPracovniTabulky(hlaseni);
    return ok;
}

bool TTabulkaPZ::UpdatePZZ(const QString &doklSRada, const QString &doklSCislo, const QString &mena,
                           const QString &smerPlatby, QString &hlaseni) {
    hlaseni.clear();
    TFTable *pzz = m_dm->taPZZ;
    try {
        if (pzz->FindKey({doklSRada, doklSCislo})) {
            EditNamingLockHolder(pzz);
        } else {
            pzz->Append();
            pzz->FieldByName(QStringLiteral("DoklSRada"))->SetAsString(doklSRada);
            pzz->FieldByName(QStringLiteral("DoklSCislo"))->SetAsString(doklSCislo);
        }
        pzz->FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(smerPlatby);
        pzz->FieldByName(QStringLiteral("Mena"))->SetAsString(mena);
        pzz->Post();
        return true;
    } catch (const std::exception &e) {
        if (ChybaPracovniTabulky(pzz, e, hlaseni))
            return false;
        throw;
    }
}

bool TdmC::DeletePZZ(const QString &doklSRada, const QString &doklSCislo) {
    QString hlaseni;
    const bool ok = PZ(taPZ).DeletePZZ(doklSRada, doklSCislo, hlaseni);
    HlaseniPracovniTabulky(hlaseni);
    return ok;
}

bool TTabulkaPZ::DeletePZZ(const QString &doklSRada, const QString &doklSCislo, QString &hlaseni) {
    hlaseni.clear();
    TFTable *pzz = m_dm->taPZZ;
    if (!pzz->FindKey({doklSRada, doklSCislo}))
        return false;
    try {
        EditNamingLockHolder(pzz);
        pzz->Cancel();
        pzz->Delete();
        return true;
    } catch (const std::exception &e) {
        if (ChybaPracovniTabulky(pzz, e, hlaseni))
            return false;
        throw;
    }
}

bool TdmC::SetVatOnPayablePaid(const QString &dokladS, TDateTime datumPlatby) {
    TdmL *l = dmL();
    if (!l || !l->DPHSlovensko() || dokladS.trimmed().isEmpty())
        return true;
    std::unique_ptr<TTable> pz = CreateTableLike(taPZ);
    pz->setObjectName(taPZ->objectName());
    pz->Open();
    if (!pz->Locate(QStringLiteral("DokladS"), dokladS))
        return true;
    const TDataSet *d = pz.get();
    if (d->FieldByName(QStringLiteral("ZpracovatDPH"))->AsBoolean() ||
        d->FieldByName(QStringLiteral("SmerPlatby"))->AsString() != u"V")
        return true;
    const double dph = SectiTri(Castka(d, "DPHz"), Castka(d, "DPHs"), 0);
    const double vyrovnano =
        SectiTri(Castka(d, "UhrazVlastni"), Castka(d, "ZalohyVlastni"), Castka(d, "UhrazenoDriveVlastni"));
    if (RoundEx(-2, dph) > RoundEx(-2, vyrovnano))
        return true;
    if (MsgQuestion(QString(),
                    QStringLiteral("Úhrada závazku s DPH. Nastavit datum DPH a příznak zpracování DPH v "
                                   "pohledávkách a závazcích (a v přijaté faktuře)?"),
                    mb::YESNO) != IDYES)
        return true;
    TField *datumDPH = pz->FieldByName(QStringLiteral("DatumDPH"));
    if (l->MimoObdobiDPH(TDateTime(datumDPH->IsNull() ? 0.0 : datumDPH->AsDateTime()), datumPlatby)) {
        const auto obdobi = [l](const char *name) {
            return l->taFirma->FieldByName(QLatin1String(name))->AsString();
        };
        MsgInfo(l->Texty().PohledavkyAZavazky,
                QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum DPH nebo "
                               "změňte zpracovávané období DPH %1 - %2 v nastavení firmy).")
                    .arg(obdobi("ObdobiDPHOd"), obdobi("ObdobiDPHDo")));
        return false;
    }
    // The payment is already saved: a payable that cannot be written now is reported, and its
    // VAT is set by hand later.
    try {
        EditNamingLockHolder(pz.get());
        pz->FieldByName(QStringLiteral("ZpracovatDPH"))->SetAsBoolean(true);
        datumDPH->SetAsDateTime(datumPlatby);
        pz->Post();
    } catch (const std::exception &e) {
        if (pz->State() != dsBrowse)
            pz->Cancel();
        MsgError(l->Texty().PohledavkyAZavazky, MessageOf(e));
        return false;
    }
    pz->Close();
    OznamZmenu(taPZ);
    return true;
}
