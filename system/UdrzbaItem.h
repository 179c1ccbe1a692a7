#pragma once
// One work item of the maintenance run, as the data modules see it: a module's RunMaintenance
// reports its check sections through these four operations. The maintenance subsystem
// implements it.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TUdrzbaItem {
    virtual ~TUdrzbaItem() = default;
    // Starts a check section with its title and hands out its three lists (corrections,
    // warnings, errors), which the item owns. Null lists while a previous section is open.
    virtual void BeginDataCheck(const QString &title, QStringList *&list1, QStringList *&list2,
                                QStringList *&list3) = 0;
    // The number of steps of the section; true when the run was stopped.
    virtual bool SetProgressTotal(const QString &text, const QString &text2, int count) = 0;
    // Counts one step; true when the user stopped the run.
    virtual bool StepProgress(const QString &text, const QString &text2) = 0;
    // Ends the section: its lists go to the item's protocol.
    virtual void EndDataCheck() = 0;
    // Whether the run may go on: false once the user stopped it.
    virtual bool CanContinue() const { return true; }

    // The options chosen by whoever started the run: check every record, re-post documents.
    bool CheckRecords = false;
    bool Repost = false;
};
