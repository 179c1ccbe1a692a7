#pragma once
// A double-entry unit with a small chart of accounts (stored opening states), statement rows
// written by the test, and the computation of a statement over the chart's stored figures.

#include "accounting/WorkingChart.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "reports/StatementComputation.h"
#include "reports/VykazyDesc.h"
#include "tests/accounting/DmCFixture.h"

#include <optional>

class StatementTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        m_katalog = StandardVykazyDesc();
    }

    // An account of the chart with its stored opening debit and credit.
    void Ucet(const char *ucet, const char *typ, double psmd, double psd = 0) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Ucet"))->SetAsString(QString::fromLatin1(ucet));
        t.FieldByName(QStringLiteral("TypUctu"))->SetAsString(QString::fromLatin1(typ));
        t.FieldByName(QStringLiteral("PSMD"))->SetAsFloat(psmd);
        t.FieldByName(QStringLiteral("PSD"))->SetAsFloat(psd);
        t.Post();
    }
    // A statement row; no value leaves Hodnota or MinulaHodnota Null.
    void Radek(const char *kod, int radek, const char *spec, const QString &vzorec,
               std::optional<double> hodnota = std::nullopt, std::optional<double> minula = std::nullopt,
               const char *text = "") {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("VykazId"))->SetAsString(QString::fromLatin1(kod));
        t.FieldByName(QStringLiteral("Radek"))->SetAsInteger(radek);
        if (*spec)
            t.FieldByName(QStringLiteral("Spec"))->SetAsString(QString::fromLatin1(spec));
        t.FieldByName(QStringLiteral("Vzorec"))->SetAsString(vzorec);
        t.FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
        if (hodnota)
            t.FieldByName(QStringLiteral("Hodnota"))->SetAsFloat(*hodnota);
        if (minula)
            t.FieldByName(QStringLiteral("MinulaHodnota"))->SetAsFloat(*minula);
        t.Post();
        if (l->taAlgoritmy->Active())
            l->taAlgoritmy->Refresh();
    }
    // The stored Hodnota of a row; "(none)" for a missing row, invalid for Null.
    QVariant Ulozena(const char *kod, int radek, const char *spec = "") {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        if (!t.FindKey(
                {QString::fromLatin1(kod), radek, *spec ? QVariant(QString::fromLatin1(spec)) : QVariant()}))
            return QStringLiteral("(none)");
        TField *f = t.FieldByName(QStringLiteral("Hodnota"));
        return f->IsNull() ? QVariant() : QVariant(f->AsFloat());
    }
    // Computes the statement over the chart's stored figures.
    bool Vypocti(const char *kod, bool v1000 = false) {
        zprava.clear();
        std::unique_ptr<TPracovniRozvrh> stavy =
            PripravPracovniRozvrh(true, QString(), TDateTime(), TDateTime());
        EXPECT_NE(stavy, nullptr);
        if (!stavy)
            return false;
        return ComputeVykaz(*stavy, QString::fromLatin1(kod), v1000, klic, zprava, *m_katalog);
    }

    std::unique_ptr<TVykazyDesc> m_katalog;
    QString zprava;
    QString klic = QStringLiteral("kept");
};
