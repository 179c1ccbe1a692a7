// What every data routine shares: the program registers a routine for each report type it
// prepares; a routine refuses to prepare a report whose query still exists; work tables asked for
// within one tick get names of their own.

#include "ReportDataFixture.h"

#include "reportdata/ReportDataRoutines.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportRun.h"

#include <QtCore/QPointer>

namespace {

using ReportDataFrameTest = ReportDataTest;

TEST_F(ReportDataFrameTest, ProgramRegistersTheRoutinesOfItsReportTypes) {
    const TReportTypes &types = ReportTypes();
    for (qint32 number :
         {2401,  2402,  2410,  2411,  2414,  2415,  2420,  2421,  2422,  2430,  2431,  2432,  2433,  2434,
          2435,  2436,  2437,  2438,  2000,  2001,  2003,  2004,  2005,  2006,  2020,  2101,  2103,  2120,
          2200,  2201,  2220,  2722,  10400, 10401, 10100, 10101, 10102, 10103, 10104, 10200, 10201, 10202,
          15000, 15001, 15002, 15020, 15021, 16000, 16001, 16002, 16020, 16021, 17000, 17001, 17002, 17020,
          17021, 18000, 18001, 18002, 18020, 18021, 20101, 20102, 20103, 20104, 20105}) {
        const TReportType *type = types.Find(number);
        ASSERT_TRUE(type) << number;
        EXPECT_EQ(type->Routine, TReportDataRoutines::Routine(number)) << number;
        EXPECT_NE(type->Routine, &TNullReportData::NotAvailableRoutine) << number;
    }
    // every other type has its routine or, still without one, the routine that says so; the
    // framework keeps its own
    for (qint32 number : ReportTypeNumbers().subspan(BaseReportTypeNumbers().size())) {
        if (number == 20001)
            continue;
        const TReportProc routine = TReportDataRoutines::Routine(number);
        EXPECT_EQ(types.Find(number)->Routine, routine ? routine : &TNullReportData::NotAvailableRoutine)
            << number;
    }
    EXPECT_EQ(types.Find(20001)->Routine, &RychlyPrehled);
    EXPECT_EQ(types.Find(3)->Routine, &NoDataPreparation);
}

// While a query of the report's name lives under the owner of the runs' queries, every routine
// warns and stops, leaving that query alone.
TEST_F(ReportDataFrameTest, ReportStillBeingPreparedIsRefused) {
    for (qint32 number :
         {2401, 2402, 2410,  2411,  2414,  2415,  2420,  2421,  2422,  2430,  2431,  2432, 2433, 2434,
          2435, 2436, 2437,  2438,  2000,  2001,  2004,  2005,  2006,  2020,  2103,  2120, 2200, 2201,
          2220, 2722, 10400, 10401, 10100, 10103, 10200, 10201, 15000, 16001, 17002, 20101}) {
        SCOPED_TRACE(number);
        QPointer<QObject> held = new QObject(&ReportQueryOwner());
        held->setObjectName(QStringLiteral("quDrzeny"));
        m_boxes.push(IDOK);
        EXPECT_FALSE(Spust(TReportDataRoutines::Routine(number), QStringLiteral("quDrzeny")));
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Prosím vyčtejte až bude dokončena příprava sestavy."));
        EXPECT_TRUE(held);
        run.EndRun();
        EXPECT_TRUE(held);
        delete held.data();
    }
}

// Work tables live in the run's work folder; two asked for before either exists differ by
// their ending, and a name already taken is not given again.
TEST_F(ReportDataFrameTest, WorkTablesGetNamesOfTheirOwnInTheWorkFolder) {
    const QString prvni = TempTablePath();
    const QString dalsi = TempTablePath(QStringLiteral("s.DB"));
    EXPECT_NE(prvni, dalsi);
    EXPECT_EQ(QFileInfo(prvni).absolutePath(), QFileInfo(GetWrkDir() + QStringLiteral("/x")).absolutePath());
    EXPECT_TRUE(QFileInfo(prvni).fileName().startsWith(u'_'));
    EXPECT_TRUE(dalsi.endsWith(QStringLiteral("s.DB")));
    QFile(prvni).open(QIODevice::WriteOnly);
    const QString znovu = TempTablePath();
    EXPECT_NE(znovu, prvni);
}

} // namespace
