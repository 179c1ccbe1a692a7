#pragma once
// A work item of the maintenance run that keeps its protocol (sections, and the warnings,
// errors and critical errors of them all) and stops in the section the test names.

#include "system/UdrzbaItem.h"

#include <QtCore/QStringList>

struct ProtokolUdrzby : TUdrzbaItem {
    QStringList sekce, varovani, chyby, kriticke;
    QString zastavitV; // caption of the section in which the user stops
    bool zastaveno = false, otevrena = false;
    void BeginDataCheck(const QString &titulek, QStringList *&l1, QStringList *&l2,
                        QStringList *&l3) override {
        if (otevrena) {
            l1 = l2 = l3 = nullptr;
            return;
        }
        otevrena = true;
        sekce << titulek;
        l1 = &varovani;
        l2 = &chyby;
        l3 = &kriticke;
    }
    bool SetProgressTotal(const QString &, const QString &, int) override { return zastaveno; }
    bool StepProgress(const QString &titulek, const QString &) override {
        if (!zastavitV.isEmpty() && titulek == zastavitV)
            zastaveno = true;
        return zastaveno;
    }
    void EndDataCheck() override { otevrena = false; }
    bool CanContinue() const override { return !zastaveno; }
};
