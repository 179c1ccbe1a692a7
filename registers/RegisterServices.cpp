/*
 * Provides SQL helpers and small text rules for the registers. The queries here are prepared by
 * PripravDotaz, which ties them to the table's database and binds values by position. Counting and
 * the search for the main account log a failure and return a fallback, while the bulk updates and
 * MaxHodnotaPredDatem let the exception reach the caller.
 */
#include "registers/RegisterServices.h"

#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DocumentNumbers.h"
#include "system/Logging.h"

void PripravDotaz(TQuery &query, const TTable *table, const QString &text, const QVariantList &hodnoty) {
    // Without a table the database name stays empty; HlavniUcetVeSlozce relies on this, as its
    // table name already carries the folder.
    query.SetDatabaseName(table ? table->DatabaseName() : QString());
    query.SQL().SetText(text);
    // Values must follow the order of the parameters in the text; a surplus on either side is
    // ignored, so a missing value raises nothing here.
    for (qsizetype i = 0; i < hodnoty.size() && i < query.ParamCount(); ++i)
        query.Params()[int(i)].SetValue(hodnoty[i]);
}

QString NazevZpusobuUctovani(const QString &kod) {
    if (kod == u"A")
        return QStringLiteral("Automaticky");
    if (kod == u"N")
        return QStringLiteral("Neúčtovat");
    if (kod == u"P")
        return QStringLiteral("Později");
    if (kod == u"?")
        return QStringLiteral("Nevím");
    return {};
}

QString CisloSplatkyText(int cislo) {
    // The first instalment has no suffix; the third gives "/3".
    return cislo == 1 ? QString() : u'/' + QString::number(cislo);
}

bool JeLiche(const QString &text) {
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    // Parity is that of the last character's code in code page 1250, so letters have one too: "7"
    // is 55 and odd, "A" is 65 and odd. A character outside the page uses its Unicode value.
    const int code = cp1250::fromUnicode(last);
    return ((code >= 0 ? code : last) & 1) != 0;
}

bool KontrolaICO(const QString &ico) {
    // Shorter numbers get leading zeros, "1234567" becoming "01234567"; longer ones are not cut
    // and fail the length test.
    const QString text = ico.rightJustified(8, u'0');
    if (text.size() != 8 || !JenCislice(text))
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (text[i].unicode() - u'0') * (8 - i);
    // For 1234567 the weights 8 to 2 give 112, the remainder by 11 is 2, and 11 - 2 = 9 makes
    // 12345679 valid. Remainder 0 gives the check digit 1, remainder 1 gives 0.
    return (11 - sum % 11) % 10 == text[7].unicode() - u'0';
}

bool HlavniUcetVeSlozce(const QString &slozka, TBankovniUcet &ucet) {
    ucet = {};
    try {
        TTable table;
        table.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        TQuery query;
        PripravDotaz(query, nullptr,
                     QStringLiteral("SELECT BaUcet, KodBanky, SpecSym, NazevUctu, Misto, DoklRada FROM %1 "
                                    "WHERE Hlavni = :Hlavni")
                         .arg(SQLTableNameInDir(slozka, &table)),
                     {true});
        query.Open();
        if (query.IsEmpty())
            return false;
        // The order must match the columns of the SELECT.
        QString *values[] = {&ucet.BaUcet,    &ucet.KodBanky, &ucet.SpecSym,
                             &ucet.NazevUctu, &ucet.Misto,    &ucet.DoklRada};
        for (int i = 0; i < 6; ++i)
            *values[i] = query.Fields()[i]->AsString();
        // With several main accounts the first row is filled in, yet the result is false.
        return query.RecordCount() == 1;
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "main bank account in" << slozka << ":" << e.what();
        return false;
    }
}

void HromadnaZmena(const TTable *table, const QString &prirazeni, const QString &podminka,
                   const QVariantList &hodnoty) {
    const WaitCursor wait;
    TQuery query;
    // The assignment precedes the condition in the text, so its values come first in the list.
    PripravDotaz(query, table,
                 QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(SQLTableName(table), prirazeni, podminka),
                 hodnoty);
    query.ExecSQL();
}

void HromadnaZmenaHodnoty(const TTable *table, const QString &pole, const QVariant &hodnota,
                          const QString &polePodminky, const QVariant &hodnotaPodminky) {
    HromadnaZmena(table, pole + QStringLiteral("=:Hodnota"), polePodminky + QStringLiteral("=:Podminka"),
                  {hodnota, hodnotaPodminky});
}

int PocetZaznamuSQL(const TTable *table, const QString &podminka, const QVariantList &hodnoty) {
    const WaitCursor wait;
    try {
        TQuery query;
        PripravDotaz(query, table,
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(SQLTableName(table), podminka),
                     hodnoty);
        query.Open();
        return query.Fields()[0]->AsInteger();
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote()
            << "count of" << table->TableName() << "where" << podminka << ":" << e.what();
        // Distinguishes a failed count from 0, which means no matching row.
        return -1;
    }
}

QString MaxHodnotaPredDatem(const TTable *table, const QString &pole, const QString &poleRady,
                            const QString &rada, const QString &poleData, TDateTime datum) {
    TQuery query;
    PripravDotaz(query, table,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Rada AND %4 < :Datum")
                     .arg(pole, SQLTableName(table), poleRady, poleData),
                 {rada, datum.toDate()});
    // Only the date part is bound and the comparison is strict: for 15 March at 14:00, a row dated
    // 14 March counts and one dated 15 March does not.
    query.Open();
    QString max;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString value = query.Fields()[0]->AsString();
        // Compared as document numbers, so "100" beats "99"; with no row the result stays empty.
        if (max.isEmpty() || PorovnejCislaDokladu(value, max) > 0)
            max = value;
    }
    return max;
}
