/*
 * Checks the dates of a recurrence and then writes one copy of the current trip for each of them.
 * Proved holds back the before-save rules and field events, fills the copy by hand and saves it,
 * so the values those rules would set are computed here. Every round restores the handlers before
 * it reports to the caller, who may stop the run.
 */
#include "office/OpakovaneJizdy.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/StoreEvents.h"
#include "office/DmK.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"

using namespace kancelar;

QString TOpakovaneJizdy::ChybaData(const std::vector<QDate> &dny) {
    TdmL *l = dmL();
    if (!l || !l->PeriodCheck())
        return {};
    const double od = double(l->PeriodFrom()), doo = double(l->PeriodTo());
    for (const QDate &den : dny) {
        const double d = double(TDateTime::fromDate(den));
        // A period end of 0 means no upper limit. With a period from 1 January to 31 March, 1
        // April is refused; with the end at 0 it passes.
        if (d < od || (doo != 0 && d > doo)) {
            const auto text = [](TDateTime t) {
                return double(t) == 0 ? QString() : t.toDate().toString(FormatSettings::ShortDateFormat);
            };
            return QStringLiteral(
                       "Datum (okamžik) některého záznamu je mimo zpracovávané období (%1 - %2).\r\n"
                       "Zadejte znovu způsob a rozsah opakování záznamu.")
                .arg(text(l->PeriodFrom()), text(l->PeriodTo()));
        }
    }
    return {};
}

TProtokolJizd TOpakovaneJizdy::Proved(const std::vector<QDate> &dny, TPrubehJizd &prubeh) {
    TdmK &k = m_k;
    TFTable *jizdy = k.taJizdy;
    TProtokolJizd p;
    const int klicIndex = jizdy->Fields().IndexOf(Pole(jizdy, "Klic"));
    const QString vozidlo = Txt(jizdy, "Vozidlo");
    for (const QDate &den : dny) {
        QVariantList hodnoty = RecordToVariant(jizdy);
        hodnoty[klicIndex] = QVariant();
        TStoreEvents udalosti(jizdy);
        udalosti.DetachTable(se::BeforePost);
        // With the change handlers active, writing Cesta would reload the route over the copied
        // values and writing TamZpet could double the distance.
        udalosti.DetachFields(se::AllFieldEvents);
        const quint16 potvrzeni = SuspendConfirmations(jizdy);
        bool vytvorena = false;
        try {
            jizdy->Append();
            VariantToRecord(jizdy, hodnoty);
            auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
            if (lsys)
                Pole(jizdy, "Klic")->SetAsInteger(lsys->KeyGenNext(jizdy->TableName()));
            Pole(jizdy, "Datum")->SetAsVariant(den);
            Pole(jizdy, "DatumPrij")->SetAsVariant(den);
            // Read anew for each copy, because the copy before it has moved the vehicle's reading:
            // with 120 km from 12000, the first ends at 12120 and the second starts there.
            const int pocatek = k.PocatecniStavTachometru(vozidlo);
            Pole(jizdy, "PocStavTachometru")->SetAsInteger(pocatek);
            Pole(jizdy, "KonStavTachometru")->SetAsInteger(pocatek + Pole(jizdy, "Vzdalenost")->AsInteger());
            // Its before-post rules are held back; its write still takes the vehicle's values.
            k.JizdaSVozidlem();
            jizdy->Post();
            if (jizdy->MarkedRows())
                jizdy->MarkedRows()->SetCurrentMarked(true);
            vytvorena = true;
            ++p.Vytvoreno;
        } catch (const std::exception &e) {
            qCWarning(lcOffice).noquote()
                << "repeated trip of" << den.toString(Qt::ISODate) << "not made:" << MessageOf(e);
            ++p.Chyby;
            // The half-filled row has to go before the next round reads the current record and
            // appends again.
            if (jizdy->State() != dsBrowse)
                jizdy->Cancel();
        }
        RestoreConfirmations(jizdy, potvrzeni);
        udalosti.AttachAll();
        if (!prubeh.Dalsi(vytvorena)) {
            p.Preruseno = true;
            break;
        }
    }
    RefreshBrowsing(k.taAuta);
    return p;
}
