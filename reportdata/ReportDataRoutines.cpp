#include "reportdata/ReportDataRoutines.h"

#include "reportdata/AccountingJournal.h"
#include "reportdata/AddressReports.h"
#include "reportdata/AgendaChecks.h"
#include "reportdata/AgendaLists.h"
#include "reportdata/AnnualStatements.h"
#include "reportdata/JournalListings.h"
#include "reportdata/KindOverviews.h"
#include "reportdata/LogbookReports.h"
#include "reportdata/MoneyJournal.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<qint32, TReportProc>, 65> kRoutines = {{
    {2401, &PenezniDenikA},
    {2402, &DenikPodleData},
    {2410, &PenezniDenikB},
    {2411, &DenikPodleSloupcu},
    {2414, &PenezniDenikC},
    {2415, &StavPenez},
    {2420, &KontrolaDeniku},
    {2421, &DenikBezPrvotnichDokladu},
    {2422, &MezeryVCislechDeniku},
    {2430, &UcetniDenikStrany},
    {2431, &HlavniKniha},
    {2432, &ObratyUctu},
    {2433, &UcetniDenikUcty},
    {2434, &DenikPodleUctu},
    {2435, &ZustatkyUctu},
    {2436, &SouctyObratu},
    {2437, &ZaverecneAPocatecniZapisy},
    {2438, &ZustatkyPodrozvahovychUctu},
    {2412, &VykazMajetkuAZavazku},
    {2413, &VykazPrijmuAVydaju},
    {2403, &SeznamPrvotnichDokladu},
    {2405, &DenikPodleSloupcuADruhu},
    {2406, &DenikPrijmuAVydaju},
    {2407, &VyvojPrijmuAVydajuMesice},
    {2408, &VyvojPrijmuAVydajuDny},
    {2409, &VyvojPrijmuAVydajuMesPrijmy},
    {10000, &PrehledDruhu},
    {10001, &PrehledDruhuPrijmyVydaje},
    {10002, &VyvojDruhu},
    {10003, &VyvojDruhuPrijmyVydaje},
    {10004, &DruhyPodleSloupcu},
    {10005, &DenikPodleDruhu},
    {10006, &PrehledDruhuBezPS},
    {10007, &VyvojDruhuBezPS},
    {2002, &SeznamPokladna},
    {2100, &SeznamBanka},
    {2102, &SeznamBankaVypisy},
    {2140, &SeznamBankaPolozky},
    {2300, &SeznamPrevPrik},
    {2301, &SeznamPrevPrikIndex},
    {2500, &SeznamUzavOp},
    {2501, &SeznamUzavOpTyp},
    {2700, &SeznamPZStav},
    {2701, &SeznamPZPoSplatnosti},
    {2702, &SeznamPZ},
    {2703, &SeznamPZPlanovane},
    {2704, &SeznamPZStavSmer},
    {2705, &SeznamPZRada},
    {2706, &SeznamPZIndex},
    {2022, &MezeryPokladna},
    {2122, &MezeryBanka},
    {2222, &MezeryIntDokl},
    {2321, &MezeryPrevPrik},
    {2521, &MezeryUzavOp},
    {2721, &MezeryPZ},
    {2023, &NezauctovanePokladna},
    {2123, &NezauctovaneBanka},
    {2223, &NezauctovaneIntDokl},
    {2723, &NezauctovanePZ},
    {2021, &KontrolaPokladna},
    {2121, &KontrolaBanka},
    {2221, &KontrolaIntDokl},
    {2320, &KontrolaPrevPrik},
    {2520, &KontrolaUzavOp},
    {2720, &KontrolaPZ},
}};

// The address reports, which the report framework registers before the others.
constexpr std::array<std::pair<qint32, TReportProc>, 7> kAddressRoutines = {{
    {1, &SeznamAdres},
    {2, &TabulkaAgendy},
    {1000, &StitkyAdres},
    {1001, &RadkyAdres},
    {1002, &AdresarVPoradiOkna},
    {1003, &AdresarSPohledavkami},
    {1004, &KontrolaAdresare},
}};

// The car logbook and the consumption book.
constexpr std::array<std::pair<qint32, TReportProc>, 8> kOfficeRoutines = {{
    {6000, &SpotrebyOdecty},
    {6001, &SpotrebyPodleTypu},
    {6002, &SpotrebyPodleData},
    {6003, &SpotrebyPodleMesicu},
    {6100, &JizdyVse},
    {6101, &JizdySluzebni},
    {6102, &JizdySoukrome},
    {6120, &KontrolaJizd},
}};

template <std::size_t N>
TReportProc Find(const std::array<std::pair<qint32, TReportProc>, N> &routines, qint32 number) {
    for (const auto &[typ, routine] : routines)
        if (typ == number)
            return routine;
    return nullptr;
}

} // namespace

TReportProc TReportDataRoutines::Routine(qint32 number) {
    if (TReportProc routine = Find(kRoutines, number))
        return routine;
    return Find(kOfficeRoutines, number);
}

TReportProc TReportDataRoutines::BaseRoutine(qint32 number) {
    const TReportProc routine = Find(kAddressRoutines, number);
    return routine ? routine : &TNullReportData::NotAvailableRoutine;
}

void TReportDataRoutines::RegisterReportTypes(TReportTypes &types) {
    for (qint32 number : ReportTypeNumbers().subspan(BaseReportTypeNumbers().size())) {
        const TReportProc routine = Routine(number);
        types.Register(number, routine ? routine : &TNullReportData::NotAvailableRoutine);
    }
}
