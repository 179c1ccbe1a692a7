// The tracked period of a unit: which journal rows are turnovers (dated inside it) and which
// count into the opening states (dated before it). Setting it rebuilds the turnovers of the
// accounts, columns and kinds with the maintenance's own steps; paid amounts, series totals and
// the work list of paid documents do not depend on it and stay as they are.

#include "accounting/DmC.h"
#include "accounting/Maintenance.h"
#include "accounting/SaveFrame.h"
#include "lib/Cleanup.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "system/UdrzbaItem.h"

#include <QtCore/QDate>
#include <QtCore/QScopeGuard>

bool TdmC::NastavSledovaneObdobi(const QVariant &od, const QVariant &doDatum, TUdrzbaItem *prubeh) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    if (od.isValid() && !od.isNull() && doDatum.isValid() && !doDatum.isNull() &&
        od.toDate() > doDatum.toDate())
        throw Exception(QStringLiteral("Začátek sledovaného období nesmí být po jeho konci."));
    if (!UdrzbaInit(nullptr)) {
        UdrzbaDone(nullptr);
        return false;
    }
    bool zastaveno = false;
    bool probehlo = false;
    // A failed or stopped run still tells the lists of the company's row to read it anew.
    const TScopeCleanup konec([&] {
        if (!probehlo || zastaveno)
            OznamZmenu(l->taFirma);
        UdrzbaDone(nullptr);
    });
    {
        TUkladaciRamec ramec(*this, {.titulek = QStringLiteral("Aktualizace součtových údajů"),
                                     .poSelhani = TPoSelhani::Vyhodit});
        // Stopped by the user: nothing of the run stays.
        ramec.Proved([&] {
            TFTable *firma = l->taFirma;
            if (!firma->Active())
                firma->Open();
            firma->First();
            firma->Edit();
            for (const auto &[pole, datum] :
                 {std::pair{"SledovaneObdobiOd", od}, std::pair{"SledovaneObdobiDo", doDatum}}) {
                TField *f = firma->FieldByName(QLatin1String(pole));
                if (datum.isValid() && !datum.isNull())
                    f->SetAsDateTime(TDateTime::fromDate(datum.toDate()));
                else
                    f->Clear();
            }
            {
                // The run holds LDRUHY alone: the settings' check of their posting kinds reads
                // them through the run's own cursor.
                l->CtiDruhyNastaveniPres(m_udrzba->UdrzbaDruhyPrace());
                const auto zpet = qScopeGuard([l] { l->CtiDruhyNastaveniPres(nullptr); });
                // A refused row does not stay locked in edit (after a write it browses).
                const TScopeCleanup zrus([firma] { firma->Cancel(); });
                firma->Post();
            }

            const bool podvojne = TdmL::JePodvojne();
            m_udrzba->UdrzbaSeznamy(nullptr);
            if (podvojne)
                m_udrzba->UdrzbaRozvrhInit(nullptr);
            TTable *denik = m_udrzba->UdrzbaDenikPrace();
            QStringList *varovani = nullptr, *chyby = nullptr, *kriticke = nullptr;
            const QString titulek = QStringLiteral("Aktualizace součtových údajů");
            if (prubeh) {
                prubeh->BeginDataCheck(titulek, varovani, chyby, kriticke);
                zastaveno = prubeh->SetProgressTotal(titulek, QString(), denik->RecordCount());
            }
            for (denik->First(); !zastaveno && !denik->Eof(); denik->Next()) {
                if (podvojne)
                    m_udrzba->PridejObratUctu(denik);
                else
                    m_udrzba->PridejObratSloupce(denik);
                m_udrzba->PridejObratDruhu(denik);
                if (prubeh && prubeh->StepProgress(titulek, QString()))
                    zastaveno = true;
            }
            if (prubeh && kriticke)
                prubeh->EndDataCheck();
            if (zastaveno)
                return false;
            if (podvojne)
                m_udrzba->UdrzbaUcty(nullptr);
            else
                m_udrzba->UdrzbaSloupce(nullptr);
            return true;
        });
    }
    probehlo = true;
    return !zastaveno;
}
