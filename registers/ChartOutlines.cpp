/*
 * Looks accounts up in a chart's LROZVRH.DB table by two fixed number lists, and copies missing
 * accounts into it from a template chart. Each chart function opens its own handle on the table,
 * apart from the one the data module holds. Adding runs in stages: collect the missing numbers,
 * check the rights when the open unit is meant, then append the rows.
 */
#include "registers/ChartOutlines.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"

#include <QtCore/QDir>

namespace {

const QString kUcet = QStringLiteral("Ucet");
const QString kRozvrh = QStringLiteral("LROZVRH.DB");

const char *const kUctyOsnovy2001[] = {"018", "028", "078", "088", "222", "293", "326", "327", "454"};
const char *const kNoveUctyOsnovy2002[] = {"043", "053", "065", "257", "259", "372", "376", "418", "419",
                                           "481", "549", "564", "566", "567", "569", "664", "667"};

// The chart's folder: the given one, or the open unit's.
QString SlozkaRozvrhu(const QString &slozka) {
    if (!slozka.isEmpty())
        return slozka;
    TdmL *l = dmL();
    return l ? l->dbS->Directory() : QString();
}

std::unique_ptr<TTable> Rozvrh(const QString &slozka) {
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName(SlozkaRozvrhu(slozka));
    table->SetTableName(kRozvrh);
    table->Open();
    return table;
}

} // namespace

bool MaRozvrhUctyOsnovy2001(const QString &slozka) {
    std::unique_ptr<TTable> rozvrh = Rozvrh(slozka);
    for (const char *ucet : kUctyOsnovy2001)
        if (RecExists(rozvrh.get(), kUcet, QLatin1String(ucet)))
            return true;
    return false;
}

bool JeNovyUcetOsnovy2002(const QString &ucet) {
    for (const char *novy : kNoveUctyOsnovy2002)
        if (ucet == QLatin1String(novy))
            return true;
    return false;
}

bool DoplnNoveUctyOsnovy2002(const QString &slozka) {
    const WaitCursor wait;
    TTable vzor;
    vzor.SetDatabaseName(GetNovaTypDir(QStringLiteral("P")) + QStringLiteral("/LDATA/S"));
    vzor.SetTableName(kRozvrh);
    vzor.Open();
    std::unique_ptr<TTable> rozvrh = Rozvrh(slozka);
    QStringList chybejici;
    // Both conditions must hold: a template row "018" is passed over even if the chart lacks it,
    // since it is not on the 2002 list, while "043" is collected only when the chart has no such
    // row.
    for (vzor.First(); !vzor.Eof(); vzor.Next())
        if (const QString ucet = vzor.FieldByName(kUcet)->AsString();
            JeNovyUcetOsnovy2002(ucet) && !RecExists(rozvrh.get(), kUcet, ucet))
            chybejici << ucet;
    if (chybejici.isEmpty())
        return false;
    // The accounts go into the open unit's chart as the user's new records.
    TdmL *l = dmL();
    if (l && slozka.isEmpty())
        l->CheckRights(l->taRozvrh, true);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("VarnelRozvrh2002"));
    db.SetParams({QStringLiteral("PATH=") + QDir::toNativeSeparators(SlozkaRozvrhu(slozka))});
    db.Open();
    VTransakci(&db, [&] {
        for (const QString &ucet : chybejici) {
            // The scan above left the template at its end, so each row has to be found again
            // before its values are copied.
            if (!vzor.Locate(kUcet, ucet))
                continue;
            rozvrh->Append();
            CopyFieldValues(&vzor, rozvrh.get());
            rozvrh->Post();
        }
    });
    // The rows went in through a separate table object, so the data module's own open table is
    // refreshed to show them.
    if (l && l->taRozvrh->Active() && slozka.isEmpty())
        l->taRozvrh->Refresh();
    return true;
}
