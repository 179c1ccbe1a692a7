#pragma once
// The list of work items of one maintenance run and the run over it, and the work item of the
// program's own data. The run closes the open accounting unit, then runs the items in list order
// with the same options until one of them is stopped by the user; the items keep their states,
// counters and protocol files, so that whoever shows the run can show every item's result
// afterwards.

#include "maintenance/UdrzbaFirmaItem.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TdmG;

// The program data ("Data programu"): the global data folders GDATA/L under the local and
// GDATA/S under the shared program-data folder, whose "OCHECK.INI" the global data module writes;
// intact tables to mend a header are looked for among the empty database images of GDATA. Its
// calculations are those of the global data module. It is a unit item to the events of the run
// (they carry the work item), but it opens no unit.
//
// The global data module keeps its tables open for the whole program, so for the check it closes
// them and disconnects its databases (this program's own locks go, and a folder still in use is
// another program's); it is always connected again afterwards: a failed connection makes the
// result "data not accessible", an exception a system error with its message. The logged-on user
// and the rights stay in memory meanwhile.
class TUdrzbaDataPrgItem : public TUdrzbaFirmaItem {
public:
    TUdrzbaDataPrgItem();

protected:
    void SetDataFolders() override;
    void CheckTables() override;
    bool OpenUnit(QString &error) override;
    void RunCalculations() override;
    // The program's data are no unit: the maintenance's right was asked by its command.
    QString KrokRefusal() const override { return {}; }

private:
    void Reconnect(TdmG &g);
};

// The items of a run, owned or not (the dialog keeps its own items, the unit's run hands its
// only item over), with the aggregates that the verdict of the whole run is made of.
//
// Each unit item opens its unit for its calculations; the run gives the user back the unit they
// worked in, so that what they type next is saved where they typed it: the unit open before the
// run is open after it, and none when none was. When that unit does not open again no unit stays
// open (not another one), and the run keeps the reason for its window to tell.
class TUdrzbaItems {
public:
    explicit TUdrzbaItems(bool ownsItems = false) : m_owns(ownsItems) {}
    ~TUdrzbaItems();
    TUdrzbaItems(const TUdrzbaItems &) = delete;
    TUdrzbaItems &operator=(const TUdrzbaItems &) = delete;

    void Add(TUdrzbaFirmaItem *item);
    int Count() const { return int(m_items.size()); }
    TUdrzbaFirmaItem *Item(int index) const { return m_items[size_t(index)]; }

    // The run: closes the open unit, then runs each item in list order with the options; an
    // item stopped by the user ends the run (the items after it stay not started); at its end,
    // also when it fails, the unit open before is the open one again.
    void Run(const TUdrzbaOptions &options, TUdrzbaItemEvents *events);
    // Why the unit open before the run is not open after it; empty when it is (or none was).
    const QString &ChybaNavratu() const { return m_chybaNavratu; }

    // The highest overall state, check result and calculation result of the items, and the
    // sums of their counters.
    int OverallState() const;
    int CheckResult() const;
    int CalcResult() const;
    int WarningCount() const;
    int ErrorCount() const;
    int CriticalCount() const;
    TUdrzbaVerdikt Verdikt() const;

private:
    void VratJednotku(qint32 firmaId, const QString &oznaceni);

    std::vector<TUdrzbaFirmaItem *> m_items;
    bool m_owns;
    QString m_chybaNavratu;
};

// The status image of an overall state and the results (the verdict's picture): -1 none (not
// started), 0 errors, 1 without problems, 2 data not accessible, 3 stopped by the user,
// 4 running, 5 tables repaired, 6 warnings only.
int UdrzbaImageIndex(int overallState, int checkResult, int calcResult);

// The file that the protocol of the item is saved to in the folder: "Protokol o udrzbe dat",
// a blank and the item's name without the characters a file name cannot hold, ".RTF"; the first
// free name with " (2)", " (3)" ... before the extension when that file exists.
QString UdrzbaProtocolFileName(const QString &folder, const QString &itemName);
