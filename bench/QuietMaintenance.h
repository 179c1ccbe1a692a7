#pragma once
// A work item of the data maintenance for the benchmarks: it never stops and keeps the sections'
// lists (warnings, errors, critical errors) for the caller to check.

#include "system/UdrzbaItem.h"

struct TichaUdrzba : TUdrzbaItem {
    QStringList a, b, k;
    void BeginDataCheck(const QString &, QStringList *&l1, QStringList *&l2, QStringList *&l3) override {
        l1 = &a;
        l2 = &b;
        l3 = &k;
    }
    bool SetProgressTotal(const QString &, const QString &, int) override { return false; }
    bool StepProgress(const QString &, const QString &) override { return false; }
    void EndDataCheck() override {}
};
