#pragma once
// The section of a maintenance step (Maintenance*.cpp only).

#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/Maintenance.h"
#include "lib/DataSetUtils.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "system/UdrzbaItem.h"

namespace udrzba {
// The user stopped the run inside a section.
struct TZastaveno {};
// A section failed; its reason is already in the critical list.
struct TSelhalo {};

// The field of a name given as a literal: found by the literal without a QString made for it (the
// run reads millions of fields).
inline TField *Pole(const TDataSet *d, const char *pole) {
    return d->Fields().FieldByLatin1(pole);
}

// Field values of the run's cursors; an empty amount is 0.
inline QString Txt(const TDataSet *d, const char *pole) {
    return udrzba::Pole(d, pole)->AsString();
}
inline double Num(const TDataSet *d, const char *pole) {
    const TField *f = udrzba::Pole(d, pole);
    return f->IsNull() ? 0.0 : f->AsFloat();
}
inline void Set(TDataSet *d, const char *pole, const QVariant &v) {
    udrzba::Pole(d, pole)->SetAsVariant(v);
}
inline void Add(TDataSet *d, const char *pole, double castka) {
    Set(d, pole, double(RoundEx(-2, (long double)Num(d, pole) + castka)));
}
inline QVariant DatumPole(const TDataSet *d, const char *pole) {
    const TField *f = udrzba::Pole(d, pole);
    return f->IsNull() ? QVariant() : QVariant(f->AsDateTime().toDate());
}

inline TDateTime Datum(const TDataSet *d, const char *pole) {
    const TField *f = udrzba::Pole(d, pole);
    return f->IsNull() ? TDateTime() : f->AsDateTime();
}
} // namespace udrzba

// ---- sections --------------------------------------------------------------------------------

// One step as a section of the work item: its caption and count, the work record by record
// (krok answers whether to go on), a failure into the critical list. Without an item the work
// runs bare and a failure goes to the caller. A rebuild step (prestavba) adds to a stop or a
// failure that the data stayed as they were: the run's transaction is rolled back.
template <class Prace>
void TUdrzbaUcetnictvi::SekceUdrzby(TUdrzbaItem *item, const QString &titulek, int pocet, Prace &&prace,
                                    bool prestavba) {
    if (!item) {
        prace([] {});
        return;
    }
    QStringList *varovani = nullptr, *chyby = nullptr, *kriticke = nullptr;
    item->BeginDataCheck(titulek, varovani, chyby, kriticke);
    if (!kriticke) { // the item refused a section while another is open: nothing runs
        qCWarning(lcAccounting).noquote() << "maintenance section refused:" << titulek;
        throw udrzba::TSelhalo{};
    }
    m_udrzbaChyby = chyby;
    m_udrzbaVarovani = varovani;
    bool zastaveno = item->SetProgressTotal(titulek, QString(), pocet);
    bool selhalo = false;
    try {
        if (!zastaveno)
            prace([item, &titulek] {
                if (item->StepProgress(titulek, QString()))
                    throw udrzba::TZastaveno{};
            });
    } catch (const udrzba::TZastaveno &) {
        zastaveno = true;
    } catch (const std::exception &e) {
        kriticke->append(MessageOf(e));
        selhalo = true;
    }
    if (prestavba && (zastaveno || selhalo))
        kriticke->append(QStringLiteral("Data účetnictví zůstala beze změny."));
    m_udrzbaChyby = m_udrzbaVarovani = nullptr;
    item->EndDataCheck();
    if (zastaveno)
        throw udrzba::TZastaveno{};
    if (selhalo)
        throw udrzba::TSelhalo{};
}
