#pragma once
// The data maintenance's working cursors (Maintenance.cpp).

#include "platform/db/TTable.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A document series met by the run: its currency and the totals its documents add, kept until
// the step writes them once (PS, Prijem, Vydej; none: the field is not written).
struct TRadaUdrzby {
    static constexpr const char *kPole[3] = {"PS", "Prijem", "Vydej"};
    QString mena;
    std::array<std::optional<double>, 3> soucty;
};

// The run's own cursors on the thirteen tables, opened exclusively: no table rule and no window
// runs on them, and nobody else writes the tables meanwhile.
struct TKurzoryUdrzby {
    std::unique_ptr<TTable> doklRady, druhy, sloupce, rozvrh, pz, pokladnaSD, pokladna, bankaP, banka,
        prevPrikP, prevPrik, intDokl, denik;
    // Accounts and columns the run has found in their lists, by the key as it was looked up.
    QSet<QString> ucty, sloupceNalezene;
    // The series by the spelling looked up (its stored key; empty when there is none) and by
    // their stored key.
    struct {
        QHash<QString, QString> spelling;
        QHash<QString, TRadaUdrzby> podleKlice;
    } rady;
    std::vector<std::unique_ptr<TTable> *> Vse() {
        return {&doklRady, &druhy, &sloupce,   &rozvrh,   &pz,      &pokladnaSD, &pokladna,
                &bankaP,   &banka, &prevPrikP, &prevPrik, &intDokl, &denik};
    }
};
