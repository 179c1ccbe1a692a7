#pragma once
// Receivables and payables of a unit over module C (single entry unless a test switches the
// unit's kind): the cash desk's registers (kinds, currencies with rates, VAT rates) plus series of
// the three agendas, a kind without a direction, partners with bank accounts, a chart of accounts
// with an analytic synthetic account, a bank register, and the VAT rates of 2013.

#include "AgendaWindowFixture.h"
#include "CashRecordFixture.h"

#include "forms/FormAbsMdi.h"

#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>

// The receivables and payables window as the rules find it: a bare form of its class name.
class TfmCPZ : public TfmAbsMdi {
    Q_OBJECT
};

class PZTest : public CashRecordTest {
protected:
    void TearDown() override {
        m_oknoAgendy.Zavri();
        CashRecordTest::TearDown();
    }
    void OtevriOknoPZ() { ASSERT_NE(m_oknoAgendy.Otevri<TfmCPZ>(), nullptr); }

    void SetUp() override {
        CashRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "TypDokladu"},
             {{"PZ", "PZ", "0001", "CZK", "F"},
              {"PZE", "PZ", "0001", "EUR", "F"},
              {"PZX", "", "0001", "CZK", "D"},
              {"VYF", "VF", "0001", "CZK", "F"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "TypDPH"},
             {{"NIC", "Bez směru", "", ""}, {"ZBO", "Zboží", "P", "U"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "KrestniJmeno", "Prijmeni", "Ulice", "PSC", "Misto", "ICO", "DIC", "BaUcet",
              "KodBanky", "SpecSym", "UrokZProdleni"},
             {{"ABC", "ABC s.r.o.", "Jan", "Novák", "Dlouhá 1", "11000", "Praha", "12345678", "CZ12345678",
               "19-2000145399", "0800", "77", "0,05"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev", "PocetAU"},
             {{"311", "Odběratelé", "1"}, {"311001", "Odběratelé tuzemsko", "0"}, {"602001", "Tržby", "0"}});
        for (TFTable *table : {l->taDruhy, l->taDoklRady, l->taAdresy, l->taRozvrh})
            if (table->Active())
                table->Refresh();
        TTable banky;
        banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
        banky.Open();
        banky.Append();
        banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("0800"));
        banky.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Spořitelna"));
        banky.Post();
        g->taBanky->Refresh();
        VatRate(TDateTime::encodeDate(2013, 1, 1), 21, 15, "21 %", "15 %");
    }

    TField *Z(const char *name) { return c->taPZ->FieldByName(QString::fromUtf8(name)); }
    // Stored receivables and payables, text values by field name.
    void Zaznamy(std::initializer_list<const char *> fields,
                 std::initializer_list<std::initializer_list<const char *>> rows) {
        RowsC(QStringLiteral("CPZ.DB"), fields, rows);
    }
    // Moves to the stored record of the series and number.
    void Najdi(const char *rada, const char *cislo) {
        c->taPZ->Refresh();
        ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DoklSRada;DoklSCislo"),
                                    QVariantList{QString::fromLatin1(rada), QString::fromLatin1(cislo)}));
    }
    void Uprav(const char *rada, const char *cislo) {
        Najdi(rada, cislo);
        c->taPZ->Edit();
    }
    // The texts of a check's lines without their codes.
    static QStringList Texty(const TCheckList &list) {
        QStringList texts;
        for (const TCheckLine &line : list)
            texts << line.Text.mid(5);
        return texts;
    }
    // Today shifted by days, as a date text of the tables.
    OknoAgendyStandIn m_oknoAgendy;
    static QString Den(int days) {
        return TDateTime::today().toDate().addDays(days).toString(QStringLiteral("d.M.yyyy"));
    }
};
