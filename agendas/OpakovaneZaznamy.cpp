/*
 * Checks the dates of a recurrence and makes one copy of the pattern record for each date. Proved
 * does not check the dates itself, so ChybaData has to be asked first. The copies run in the order
 * of the dates, and the counts and the first failure text are gathered in the protocol.
 */
#include "agendas/OpakovaneZaznamy.h"

#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"

namespace {

QString DatumText(TDateTime datum) {
    return double(datum) == 0 ? QString() : FormatDateTime(FormatSettings::ShortDateFormat.toString(), datum);
}

} // namespace

QString TOpakovanePZ::ChybaData(const TOpakovanePZVstup &v) {
    TdmL *l = dmL();
    if (!l)
        return {};
    for (const TDateTime datum : v.Data) {
        // Both bounds belong to the period. A PeriodTo of 0 means no upper bound, and DatumText
        // then prints it as an empty text.
        if (l->PeriodCheck() && (double(datum) < double(l->PeriodFrom()) ||
                                 (double(l->PeriodTo()) != 0 && double(datum) > double(l->PeriodTo()))))
            return QStringLiteral("Datum (okamžik) některého záznamu je mimo zpracovávané období (%1 - %2)."
                                  "\r\nZadejte znovu způsob a rozsah opakování záznamu.")
                .arg(DatumText(l->PeriodFrom()), DatumText(l->PeriodTo()));
        if (v.Vzor.DatumDPH && l->MimoObdobiDPH(datum, datum)) {
            const auto obdobi = [l](const char *name) {
                return l->taFirma->FieldByName(QLatin1String(name))->AsString();
            };
            return QStringLiteral("Datum některého záznamu je mimo zpracovávané období DPH (%1 - %2)."
                                  "\r\nZadejte znovu způsob a rozsah opakování záznamu.")
                .arg(obdobi("ObdobiDPHOd"), obdobi("ObdobiDPHDo"));
        }
    }
    return {};
}

TProtokolOpakovani TOpakovanePZ::Proved(const TOpakovanePZVstup &v, TPrubehOpakovani &prubeh) {
    TProtokolOpakovani p;
    for (const TDateTime datum : v.Data) {
        ++p.Pokusy;
        QString chyba;
        try {
            // Chyby grows only when the copy fails, and only the first failure's text is kept.
            // Exceptions other than EAbort leave Proved, and the protocol is lost with them.
            if (!VytvorOpakovanyPZ(m_c, v.Vzor, datum, v.Splatnost, chyba) && ++p.Chyby == 1)
                p.PrvniChyba = chyba;
        } catch (const EAbort &) {
            // The table said why with its own box; the copies after it would only repeat it.
            if (++p.Chyby == 1)
                p.PrvniChyba = QStringLiteral("Záznam nebyl uložen.");
            // The listener is not asked after this stop, so Preruseno stays false.
            break;
        }
        if (!prubeh.Dalsi(p.Pokusy)) {
            p.Preruseno = true;
            break;
        }
    }
    return p;
}
