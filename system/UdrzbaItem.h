#pragma once
// One work item of the maintenance run, as the data modules see it: a module's RunMaintenance
// reports its sections through these operations. The maintenance subsystem implements it.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TUdrzbaItem {
    virtual ~TUdrzbaItem() = default;
    // Starts a section with its title and hands out its three lists (warnings, errors, critical
    // errors), which the item owns. While a previous section is open the item reports
    // "Nebyla dokončena předchozí část údržby" and hands out null lists.
    virtual void BeginDataCheck(const QString &title, QStringList *&list1, QStringList *&list2,
                                QStringList *&list3) = 0;
    // The number of steps of the section; true when the run was stopped (the caller leaves its
    // section).
    virtual bool SetProgressTotal(const QString &text, const QString &text2, int count) = 0;
    // Counts one step; true when the run was stopped (the caller leaves its section).
    virtual bool StepProgress(const QString &text, const QString &text2) = 0;
    // Ends the section: its lists go to the item's protocol.
    virtual void EndDataCheck() = 0;
    // Whether the run may go on with a further section: false once it was stopped or a section
    // was begun inside an open one.
    virtual bool CanContinue() const { return true; }

    // The options chosen by whoever started the run: check every record, re-post documents.
    bool CheckRecords = false;
    bool Repost = false;
};
