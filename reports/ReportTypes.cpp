/*
 * Keeps number-and-routine pairs in a plain list, searched from the front, and fills it on the
 * first call of ReportTypes() for an application object. Base numbers with a routine go in first,
 * then whatever the provider registers, then the quick overview's own routine. The static number
 * lists do not depend on that registry, so a listed number may have no entry and a caller of Find
 * must be ready for null.
 */
#include "reports/ReportTypes.h"

#include "platform/core/Application.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportPreparation.h"

#include <algorithm>

namespace {

constexpr qint32 kReportTypeNumbers[] = {
    1,     2,     3,     1000,  1001,  1002,  1003,  1004,  2000,  2001,  2002,  2003,  2004,  2005,  2006,
    2020,  2021,  2022,  2023,  2100,  2101,  2102,  2103,  2120,  2121,  2122,  2123,  2140,  2200,  2201,
    2220,  2221,  2222,  2223,  2300,  2301,  2320,  2321,  2401,  2402,  2403,  2405,  2406,  2407,  2408,
    2409,  2410,  2411,  2412,  2413,  2414,  2415,  2420,  2421,  2422,  2430,  2431,  2432,  2433,  2434,
    2435,  2436,  2437,  2438,  2500,  2501,  2520,  2521,  2700,  2701,  2702,  2703,  2704,  2705,  2706,
    2720,  2721,  2722,  2723,  6000,  6001,  6002,  6003,  6100,  6101,  6102,  6120,  10000, 10001, 10002,
    10003, 10004, 10005, 10006, 10007, 10100, 10101, 10102, 10103, 10104, 10200, 10201, 10202, 10400, 10401,
    15000, 15001, 15002, 15020, 15021, 16000, 16001, 16002, 16020, 16021, 17000, 17001, 17002, 17020, 17021,
    18000, 18001, 18002, 18020, 18021, 20001, 20101, 20102, 20103, 20104, 20105,
};
// Marks off the head of the array: a number inserted among the first eight would push 1004 out of
// the base group.
constexpr std::size_t kBaseCount = 8; // 1, 2, 3, 1000 .. 1004

// The registry of one application object, filled when first asked for.
struct TReportTypesState {
    TReportTypes types;
    bool filled = false;
};

} // namespace

void TReportTypes::Register(qint32 number, TReportProc routine) {
    m_types.push_back({number, routine});
}

void TReportTypes::RegisterOwn(qint32 number, TReportProc routine) {
    const auto it = std::find_if(m_types.begin(), m_types.end(),
                                 [number](const TReportType &t) { return t.Number == number; });
    if (it == m_types.end())
        Register(number, routine);
    else
        it->Routine = routine;
}

const TReportType *TReportTypes::Find(qint32 number) const {
    const auto it = std::find_if(m_types.begin(), m_types.end(),
                                 [number](const TReportType &t) { return t.Number == number; });
    // The pointer leads into the vector, so a later Register can invalidate it.
    return it == m_types.end() ? nullptr : &*it;
}

std::vector<qint32> TReportTypes::Numbers() const {
    std::vector<qint32> numbers;
    numbers.reserve(m_types.size());
    for (const TReportType &t : m_types)
        numbers.push_back(t.Number);
    return numbers;
}

const TReportTypes &ReportTypes() {
    TReportTypesState &state = CurrentApplication().State<TReportTypesState>();
    if (!state.filled) {
        // Set before the provider is called, so that a nested ReportTypes() returns the part
        // filled so far instead of starting the filling again.
        state.filled = true;
        TReportDataProvider &data = ReportDataProvider();
        // Type 3 never asks the provider; another base number with a null routine gets no entry.
        for (qint32 number : BaseReportTypeNumbers())
            if (TReportProc routine = number == 3 ? &NoDataPreparation : data.BaseRoutine(number))
                state.types.Register(number, routine);
        data.RegisterReportTypes(state.types);
        // Comes last to take over a 20001 entry of the provider in its place; done earlier, a
        // plain Register there would list the number twice.
        state.types.RegisterOwn(20001, &RychlyPrehled);
    }
    return state.types;
}

std::span<const qint32> ReportTypeNumbers() {
    return kReportTypeNumbers;
}

std::span<const qint32> BaseReportTypeNumbers() {
    return std::span(kReportTypeNumbers).first(kBaseCount);
}

bool NoDataPreparation(TrppInfo &) {
    return true;
}
