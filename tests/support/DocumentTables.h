#pragma once
// The posting of one accounting document as the program does it, for tests and benchmarks:
// a header with a memo, two items and four journal rows in module C's company database and the
// series total in module L's, in one transaction on each database (started on L then C,
// committed on C then L), through the datasets.

#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDate>
#include <QtCore/QDir>

#include <memory>

namespace doctest {

inline double amountOf(int number) {
    return (number % 97) * 10 + 0.5;
}

// Creates the four tables (the series "PP" with a zero total): the series in folderL, the
// document's in folderC.
inline void createDocumentTables(const QString &folderL, const QString &folderC) {
    QDir().mkpath(folderL);
    QDir().mkpath(folderC);
    MakeTestTable(folderL + QStringLiteral("/LDOKLADY.DB"),
                  {{"Rada", ftString, 4}, {"Prijem", ftFloat, 0}, {"Pocet", ftInteger, 0}},
                  QStringLiteral("Rada"));
    MakeTestTable(folderC + QStringLiteral("/CPOKL.DB"),
                  {{"Cislo", ftInteger, 0},
                   {"Rada", ftString, 4},
                   {"Datum", ftDate, 0},
                   {"Castka", ftFloat, 0},
                   {"Text", ftString, 40},
                   {"Poznamka", ftMemo, 20}},
                  QStringLiteral("Cislo"), QStringLiteral("Text"));
    MakeTestTable(
        folderC + QStringLiteral("/CPOKLSD.DB"),
        {{"Cislo", ftInteger, 0}, {"Poradi", ftSmallint, 0}, {"Castka", ftFloat, 0}, {"Text", ftString, 30}},
        QStringLiteral("Cislo;Poradi"));
    MakeTestTable(
        folderC + QStringLiteral("/CDENIK.DB"),
        {{"Cislo", ftInteger, 0}, {"Radek", ftSmallint, 0}, {"Ucet", ftString, 6}, {"Castka", ftFloat, 0}},
        QStringLiteral("Cislo;Radek"));
    TTable series;
    series.SetTableName(folderL + QStringLiteral("/LDOKLADY.DB"));
    series.Open();
    series.Append();
    series.FieldByName(QStringLiteral("Rada"))->SetAsString(QStringLiteral("PP"));
    series.FieldByName(QStringLiteral("Prijem"))->SetAsFloat(0);
    series.FieldByName(QStringLiteral("Pocet"))->SetAsInteger(0);
    series.Post();
}

// The same in root/L and root/C.
inline void createDocumentTables(const QString &root) {
    createDocumentTables(root + QStringLiteral("/L"), root + QStringLiteral("/C"));
}

// The two databases and the four open tables of a station.
struct DocumentPosting {
    explicit DocumentPosting(const QString &root, const QString &suffix = QString())
        : DocumentPosting(root + QStringLiteral("/L"), root + QStringLiteral("/C"), suffix) {}
    // The tables of createDocumentTables(folderL, folderC).
    DocumentPosting(const QString &folderL, const QString &folderC, const QString &suffix) {
        dbL.SetDatabaseName(QStringLiteral("DocL") + suffix);
        dbL.SetParams({QStringLiteral("PATH=") + folderL, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                       QStringLiteral("ENABLE BCD=FALSE")});
        dbC.SetDatabaseName(QStringLiteral("DocC") + suffix);
        dbC.SetParams({QStringLiteral("PATH=") + folderC, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                       QStringLiteral("ENABLE BCD=FALSE")});
        const auto open = [](TTable &t, const TDatabase &db, const char *name) {
            t.SetDatabaseName(db.DatabaseName());
            t.SetTableName(QString::fromUtf8(name));
            t.Open();
        };
        open(series, dbL, "LDOKLADY.DB");
        open(head, dbC, "CPOKL.DB");
        open(items, dbC, "CPOKLSD.DB");
        open(journal, dbC, "CDENIK.DB");
    }

    // Writes document `number`; any failure rolls both transactions back and is raised.
    void post(int number) {
        const double amount = amountOf(number);
        dbL.StartTransaction();
        dbC.StartTransaction();
        try {
            head.Append();
            head.Fields()[0]->SetAsInteger(number);
            head.Fields()[1]->SetAsString(QStringLiteral("PP"));
            head.Fields()[2]->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1).addDays(number % 365)));
            head.Fields()[3]->SetAsFloat(amount);
            head.Fields()[4]->SetAsString(QStringLiteral("Příjmový doklad č. %1").arg(number));
            if (number % 3 == 0)
                head.Fields()[5]->SetAsString(QString(60 + number % 200, QChar(u'a' + number % 26)));
            head.Post();
            for (int i = 1; i <= 2; ++i) {
                items.Append();
                items.Fields()[0]->SetAsInteger(number);
                items.Fields()[1]->SetAsInteger(i);
                items.Fields()[2]->SetAsFloat(amount / 2);
                items.Fields()[3]->SetAsString(QStringLiteral("položka %1").arg(i));
                items.Post();
            }
            for (int r = 1; r <= 4; ++r) {
                journal.Append();
                journal.Fields()[0]->SetAsInteger(number);
                journal.Fields()[1]->SetAsInteger(r);
                journal.Fields()[2]->SetAsString(r % 2 ? QStringLiteral("211000") : QStringLiteral("602000"));
                journal.Fields()[3]->SetAsFloat(r <= 2 ? amount / 2 : -amount / 2);
                journal.Post();
            }
            if (!series.FindKey({QStringLiteral("PP")}))
                throw EDatabaseError(QStringLiteral("Chybí řada PP."));
            series.Edit();
            series.Fields()[1]->SetAsFloat(series.Fields()[1]->AsFloat() + amount);
            series.Fields()[2]->SetAsInteger(series.Fields()[2]->AsInteger() + 1);
            series.Post();
            dbC.Commit();
            dbL.Commit();
        } catch (...) {
            for (TTable *t : {&head, &items, &journal, &series})
                if (t->State() == dsEdit || t->State() == dsInsert)
                    t->Cancel();
            if (dbC.InTransaction())
                dbC.Rollback();
            if (dbL.InTransaction())
                dbL.Rollback();
            throw;
        }
    }

    TDatabase dbL, dbC;
    TTable series, head, items, journal;
};

} // namespace doctest
