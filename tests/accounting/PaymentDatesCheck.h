#pragma once
// The first and last payment dates a save leaves on the paid records, against what their payment
// rows give.

#include "accounting/DmC.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// The day of the month of a stored date (0: none).
inline int DenData(const QVariant &v) {
    return v.isNull() ? 0 : v.toDate().day();
}

// Each record `rada` + number keeps the dates its payment rows give (TdmC::UhradyZaznamu), none
// when nothing of it is paid; `pz(number, field)` reads a stored value of the record.
inline void OverDatumyUhrad(TdmC &c, const QString &rada, std::initializer_list<const char *> cisla,
                            const std::function<QVariant(const char *, const char *)> &pz, const char *krok) {
    for (const char *cislo : cisla) {
        const TdmC::TUhradyZaznamu u =
            c.UhradyZaznamu(rada, QString::fromLatin1(cislo), pz(cislo, "Mena").toString(),
                            pz(cislo, "SmerPlatby").toString());
        const bool nic = pz(cislo, "Uhrazeno").toDouble() == 0 && pz(cislo, "UhrazVlastni").toDouble() == 0;
        EXPECT_EQ(DenData(pz(cislo, "DatumPrvniUhrady")), nic ? 0 : DenData(u.Prvni))
            << krok << " " << qPrintable(rada) << cislo;
        EXPECT_EQ(DenData(pz(cislo, "DatumPoslUhrady")), nic ? 0 : DenData(u.Posledni))
            << krok << " " << qPrintable(rada) << cislo;
    }
}
