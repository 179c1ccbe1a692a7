#include "reportdata/ReportDataRoutines.h"

#include "reportdata/AccountingJournal.h"
#include "reportdata/AddressReports.h"
#include "reportdata/AgendaChecks.h"
#include "reportdata/AgendaLists.h"
#include "reportdata/AnnualStatements.h"
#include "reportdata/ChartBalances.h"
#include "reportdata/ColumnOverviews.h"
#include "reportdata/DimensionOverviews.h"
#include "reportdata/JournalListings.h"
#include "reportdata/KindOverviews.h"
#include "reportdata/LogbookReports.h"
#include "reportdata/MoneyJournal.h"
#include "reportdata/OpenItemReports.h"
#include "reportdata/VatDuplicates.h"

#include <utility>

namespace {

// The size follows the list, so that adding a routine touches only its own lines.
constexpr std::pair<qint32, TReportProc> kRoutines[] = {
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
    {2000, &KnihaPokladny},
    {2001, &KnihaPokladnySmer},
    {2103, &KnihaBanky},
    {2006, &KnihaPokladnyRozsah},
    {2004, &PokladnaSDenikem},
    {2005, &PokladnaSPolozkami},
    {2200, &IntDoklSDenikem},
    {2201, &IntDoklSDenikemIndex},
    {2003, &VyvojPokladny},
    {2101, &VyvojBanky},
    {2020, &KontrolaZauctovaniPokladny},
    {2120, &KontrolaZauctovaniBanky},
    {2220, &KontrolaZauctovaniIntDokl},
    {2722, &KontrolaZauctovaniPZ},
    {10400, &SaldokontoPodleUctu},
    {10401, &SaldokontoPodleFirem},
    {15000, &DimenzeSouhrn<TDimenze::Stredisko>},
    {15001, &DimenzeDenik<TDimenze::Stredisko>},
    {15002, &DimenzeVyvoj<TDimenze::Stredisko>},
    {15020, &DimenzePrijmyVydaje<TDimenze::Stredisko>},
    {15021, &DimenzeCelkem<TDimenze::Stredisko>},
    {16000, &DimenzeSouhrn<TDimenze::Vykon>},
    {16001, &DimenzeDenik<TDimenze::Vykon>},
    {16002, &DimenzeVyvoj<TDimenze::Vykon>},
    {16020, &DimenzePrijmyVydaje<TDimenze::Vykon>},
    {16021, &DimenzeCelkem<TDimenze::Vykon>},
    {17000, &DimenzeSouhrn<TDimenze::Zakazka>},
    {17001, &DimenzeDenik<TDimenze::Zakazka>},
    {17002, &DimenzeVyvoj<TDimenze::Zakazka>},
    {17020, &DimenzePrijmyVydaje<TDimenze::Zakazka>},
    {17021, &DimenzeCelkem<TDimenze::Zakazka>},
    {18000, &DimenzeSouhrn<TDimenze::Firma>},
    {18001, &DimenzeDenik<TDimenze::Firma>},
    {18002, &DimenzeVyvoj<TDimenze::Firma>},
    {18020, &DimenzePrijmyVydaje<TDimenze::Firma>},
    {18021, &DimenzeCelkem<TDimenze::Firma>},
    {10200, &RozvrhRozvaha},
    {10201, &RozvrhVysledovka},
    {10202, &RozvrhVysledovkaGlobalni},
    {20101, &DuplicityDPHCastky},
    {20102, &DuplicityDPHTyp},
    {20103, &DuplicityDPHDatum},
    {20104, &DuplicityDPHFirma},
    {20105, &DuplicityDPHFirmaTyp},
    {10100, &SloupceDenik},
    {10101, &SloupcePrijmyVydaje},
    {10102, &SloupecPodleDruhu},
    {10103, &SloupceVyvoj},
    {10104, &SloupceVyvojPrijmyVydaje},
};

// The address reports, which the report framework registers before the others.
constexpr std::pair<qint32, TReportProc> kAddressRoutines[] = {
    {1, &SeznamAdres},         {2, &TabulkaAgendy},         {1000, &StitkyAdres},
    {1001, &RadkyAdres},       {1002, &AdresarVPoradiOkna}, {1003, &AdresarSPohledavkami},
    {1004, &KontrolaAdresare},
};

// The car logbook and the consumption book.
constexpr std::pair<qint32, TReportProc> kOfficeRoutines[] = {
    {6000, &SpotrebyOdecty},      {6001, &SpotrebyPodleTypu}, {6002, &SpotrebyPodleData},
    {6003, &SpotrebyPodleMesicu}, {6100, &JizdyVse},          {6101, &JizdySluzebni},
    {6102, &JizdySoukrome},       {6120, &KontrolaJizd},
};

template <std::size_t N>
TReportProc Find(const std::pair<qint32, TReportProc> (&routines)[N], qint32 number) {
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
