// The registry of report types: the numbers in their order, the first entry of a number, the
// routine that prepares nothing, and the routines of the report data preparation, through the
// null provider until one is registered.

#include "ReportsFixture.h"

#include "reports/ReportDataProvider.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"

#include <set>

namespace {

std::vector<qint32> Table() {
    const auto numbers = ReportTypeNumbers();
    return {numbers.begin(), numbers.end()};
}

TEST_F(ReportsTest, RegistryHoldsEveryReportTypeOnceInItsOrder) {
    const std::vector<qint32> numbers = ReportTypes().Numbers();
    EXPECT_EQ(numbers.size(), 131u);
    EXPECT_EQ(numbers, Table());
    EXPECT_EQ(std::set<qint32>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_EQ((std::vector<qint32>(numbers.begin(), numbers.begin() + 8)),
              (std::vector<qint32>{1, 2, 3, 1000, 1001, 1002, 1003, 1004}));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(ReportTypes().Find(2404), nullptr);
    EXPECT_EQ(ReportTypes().Find(-1), nullptr);
}

TEST_F(ReportsTest, WithoutReportDataEveryTypeButThreeSaysItIsNotAvailable) {
    Definition(QStringLiteral("GSeznamy/01SS@Deník.txt"), "[Nastaveni]\r\nTyp=2430\r\n");
    TReportRec *rec = Tree().FindGroup(QStringLiteral("GSeznamy"))->Definitions().front().get();
    TReportRun run(*rec);
    TrppInfo info;
    info.Report = &run;

    const TReportType *three = ReportTypes().Find(3);
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->Routine(info));

    for (qint32 number : {2430, 1, 20101}) {
        const TReportType *type = ReportTypes().Find(number);
        ASSERT_TRUE(type) << number;
        ScriptedResponder answer{IDOK};
        EXPECT_FALSE(type->Routine(info)) << number;
        // The text names the definition's own type.
        EXPECT_EQ(answer.texts(),
                  QStringList{QStringLiteral("Příprava dat sestavy typu 2430 není k dispozici.")});
    }
}

// What the report data preparation registers is found; a number registered twice keeps its
// first routine, so the data preparation cannot take type 3 over.
TEST_F(ReportsTest, RegistryTakesTheRoutinesOfTheReportData) {
    struct TFakeReportData : TReportDataProvider {
        static bool Address(TrppInfo &info) {
            info.Selection = QStringLiteral("adresy");
            return true;
        }
        static bool Journal(TrppInfo &info) {
            info.Selection = QStringLiteral("deník");
            return true;
        }
        static bool Refuse(TrppInfo &) { return false; }
        TReportProc BaseRoutine(qint32 number) override { return number == 1 ? &Address : nullptr; }
        void RegisterReportTypes(TReportTypes &types) override {
            types.Register(3, &Refuse);
            types.Register(2430, &Journal);
            types.Register(2430, &Refuse);
        }
    };
    ReportsProviders().ReportData.Register(std::make_unique<TFakeReportData>());
    TrppInfo info;
    ASSERT_TRUE(ReportTypes().Find(2430));
    EXPECT_TRUE(ReportTypes().Find(2430)->Routine(info));
    EXPECT_EQ(info.Selection, QStringLiteral("deník"));
    EXPECT_TRUE(ReportTypes().Find(1)->Routine(info));
    EXPECT_EQ(info.Selection, QStringLiteral("adresy"));
    EXPECT_TRUE(ReportTypes().Find(3)->Routine(info));
    // The quick overview is the framework's own, whatever the data preparation registers.
    EXPECT_EQ(ReportTypes().Find(20001)->Routine, &RychlyPrehled);
    EXPECT_EQ(ReportTypes().Numbers().back(), 20001);
    EXPECT_EQ(ReportTypes().Find(2), nullptr);
    EXPECT_EQ(ReportTypes().Find(2431), nullptr);
}

} // namespace
