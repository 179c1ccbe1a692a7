/*
 * Reads single rows of the shared tables and hands their fields out through reference parameters.
 * The tax-office, VAT and table-metadata reads clear their outputs, then pass a lambda to
 * SearchQuietly, which lends it either the shared component or a second cursor. The narrower reads
 * call the widest one of their group with throwaway variables, so the search rule of each table
 * stands in one place. Municipality values come from the data module's own UdajObce and holidays
 * from LookupEx, so those two paths bypass SearchQuietly.
 */
#include "system/GlobalLookups.h"

#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"
#include "system/Logging.h"

namespace {

// Runs the search on the table with the given index without leaving a trace on it: index,
// filter, position and controls of the shared component come back afterwards; while the
// component holds a changed record the search runs on a second cursor of the same file.
template <typename Search> bool SearchQuietly(TTable *table, const QString &indexName, Search search) {
    if (!table)
        return false;
    // A table opened here stays open after the search; only index, filter, position and controls
    // are put back.
    if (!table->Active())
        table->Open();
    const TDataSetState state = table->State();
    if (state == dsEdit || state == dsInsert || state == dsSetKey) {
        // The second cursor dies with this block, so there is nothing to restore. The index is set
        // before opening because the search relies on its order.
        std::unique_ptr<TTable> temp = CreateTableLike(table);
        temp->SetIndexName(indexName);
        temp->Open();
        return search(temp.get());
    }
    // A table is ordered either by an index name or by index field names, so both are read and
    // restore() sets back only the one that was in use.
    const QString savedIndexName = table->IndexName();
    const QString savedIndexFieldNames = table->IndexFieldNames();
    const bool savedFiltered = table->Filtered();
    // Taken before the index and filter change, since either can move the cursor.
    const TBookmark savedBookmark = table->GetBookmark();
    table->DisableControls();
    // The order matters: index and filter first, because they can move the cursor, then the
    // bookmark, and the controls last, so that windows show the old row again and not the steps in
    // between.
    const auto restore = [&] {
        if (!savedIndexFieldNames.isEmpty())
            table->SetIndexFieldNames(savedIndexFieldNames);
        else
            table->SetIndexName(savedIndexName);
        table->SetFiltered(savedFiltered);
        // The bookmarked row may be gone by now; the cursor then stays where the switches left it.
        if (table->BookmarkValid(savedBookmark))
            table->GotoBookmark(savedBookmark);
        table->EnableControls();
    };
    try {
        // A window's filter could hide the row that is sought.
        table->SetFiltered(false);
        table->SetIndexName(indexName);
        const bool found = search(table);
        // The search has already copied the fields to the caller's variables, so moving the cursor
        // back loses nothing.
        restore();
        return found;
    } catch (...) {
        try {
            restore();
        } catch (const std::exception &e) {
            // The search's own error goes on.
            qCWarning(lcSystem).noquote()
                << "restoring" << table->TableName() << "after a search:" << MessageOf(e);
        }
        throw;
    }
}

QString Text(TTable *table, const char *field) {
    return table->FieldByName(QLatin1String(field))->AsString();
}

bool Flag(TTable *table, const char *field) {
    return table->FieldByName(QLatin1String(field))->AsBoolean();
}

// PlatnePSC works on a copy, so the caller's postcode stays as it was and UdajObce gets the key as
// PlatnePSC left it. A rejected postcode leaves the value empty.
void ObecField(const QString &psc, const char *fieldName, QString &value) {
    value.clear();
    QString key = psc;
    TdmG *g = GlobalDataModule();
    if (!g || !TdmG::PlatnePSC(key))
        return;
    g->UdajObce(key, QLatin1String(fieldName), value);
}

} // namespace

bool GetFinancniUrad(int cisloFU, QString &nazev, QString &ulice, QString &psc, QString &misto,
                     QString &telefon, QString &fax, QString &matrika, int &uid) {
    for (QString *out : {&nazev, &ulice, &psc, &misto, &telefon, &fax, &matrika})
        out->clear();
    uid = 0;
    TdmG *g = GlobalDataModule();
    // The empty index name selects the primary key, which FindKey searches by cisloFU. Fields must
    // be read from t, not from g->taFinUrad: t may be the second cursor, and the shared component
    // then stands on another row.
    return g && SearchQuietly(g->taFinUrad, QString(), [&](TTable *t) {
               if (!t->FindKey({cisloFU}))
                   return false;
               nazev = Text(t, "Nazev");
               ulice = Text(t, "Ulice");
               psc = Text(t, "PSC");
               misto = Text(t, "Misto");
               telefon = Text(t, "Telefon");
               fax = Text(t, "Fax");
               matrika = Text(t, "Matrika");
               uid = t->FieldByName(QStringLiteral("UID"))->AsInteger();
               return true;
           });
}

// The result of the search can be ignored, because a miss leaves nazev cleared. The same text
// comes back both ways.
QString GetNazevFU(int cisloFU, QString &nazev) {
    QString ulice, psc, misto, telefon, fax, matrika;
    int uid = 0;
    GetFinancniUrad(cisloFU, nazev, ulice, psc, misto, telefon, fax, matrika, uid);
    return nazev;
}

void GetObecNazev(const QString &psc, QString &value) {
    ObecField(psc, "Obec", value);
}

void GetObecOkres(const QString &psc, QString &value) {
    ObecField(psc, "Okres", value);
}

void GetObecCisloFU(const QString &psc, QString &value) {
    ObecField(psc, "CisloFU", value);
}

bool GetDPHRadek(TDateTime date, double &sazbaDPHz, double &sazbaDPHs, QString &oznDPHz, QString &oznDPHs,
                 QString &oznDPH0, QString &zkrDPHz, QString &zkrDPHs, QString &zkrDPH0, TDateTime &zmeneno,
                 QString &vyber, int &uid) {
    sazbaDPHz = sazbaDPHs = 0;
    for (QString *out : {&oznDPHz, &oznDPHs, &oznDPH0, &zkrDPHz, &zkrDPHs, &zkrDPH0, &vyber})
        out->clear();
    zmeneno = TDateTime();
    uid = 0;
    TdmG *g = GlobalDataModule();
    // The descending index is essential: in ascending order the nearest key would be the next
    // later row, which the date test below rejects.
    return g && SearchQuietly(g->taDph, QStringLiteral("ixRokD"), [&](TTable *t) {
               // Descending by DatumOd: the nearest key is the latest row not after the date;
               // past the last row (every row later than the date) there is no valid row.
               const QDate day = date.toDate();
               // With rows from 1 January 2013 and 1 January 2024, 15 June 2023 passes over 2024
               // and stops at 2013, while 1 January 2024 itself hits the 2024 row.
               t->FindNearest({day});
               if (t->IsEmpty())
                   return false;
               const TField *datumOd = t->FieldByName(QStringLiteral("DatumOd"));
               // Rejects the last row when FindNearest ran past the end: for 31 December 1992 and
               // a first row of 1 January 1993 the cursor stands on a row that is not yet valid.
               // Whole days are compared, so a time of day has no influence.
               if (datumOd->IsNull() || datumOd->AsDateTime().toDate() > day)
                   return false;
               sazbaDPHz = t->FieldByName(QStringLiteral("SazbaDPHz"))->AsFloat();
               sazbaDPHs = t->FieldByName(QStringLiteral("SazbaDPHs"))->AsFloat();
               oznDPHz = Text(t, "OznDPHz");
               oznDPHs = Text(t, "OznDPHs");
               oznDPH0 = Text(t, "OznDPH0");
               zkrDPHz = Text(t, "ZkrDPHz");
               zkrDPHs = Text(t, "ZkrDPHs");
               zkrDPH0 = Text(t, "ZkrDPH0");
               zmeneno = t->FieldByName(QStringLiteral("Zmeneno"))->AsDateTime();
               vyber = Text(t, "Vyber");
               uid = t->FieldByName(QStringLiteral("UID"))->AsInteger();
               return true;
           });
}

bool GetSazbyDPH(TDateTime date, double &sazbaDPHz, double &sazbaDPHs, QString &oznDPHz, QString &oznDPHs,
                 QString &oznDPH0) {
    QString zkrDPHz, zkrDPHs, zkrDPH0, vyber;
    TDateTime zmeneno;
    int uid = 0;
    return GetDPHRadek(date, sazbaDPHz, sazbaDPHs, oznDPHz, oznDPHs, oznDPH0, zkrDPHz, zkrDPHs, zkrDPH0,
                       zmeneno, vyber, uid);
}

// Goes through GetSazbyDPH to GetDPHRadek, so a date without a valid row gives False and both
// rates 0.
bool GetHodnotySazebDPH(TDateTime date, double &sazbaDPHz, double &sazbaDPHs) {
    QString oznDPHz, oznDPHs, oznDPH0;
    return GetSazbyDPH(date, sazbaDPHz, sazbaDPHs, oznDPHz, oznDPHs, oznDPH0);
}

bool GetZkratkyDPH(TDateTime date, QString &zkrDPHz, QString &zkrDPHs, QString &zkrDPH0) {
    double sazbaDPHz = 0, sazbaDPHs = 0;
    QString oznDPHz, oznDPHs, oznDPH0, vyber;
    TDateTime zmeneno;
    int uid = 0;
    return GetDPHRadek(date, sazbaDPHz, sazbaDPHs, oznDPHz, oznDPHs, oznDPH0, zkrDPHz, zkrDPHs, zkrDPH0,
                       zmeneno, vyber, uid);
}

bool JeNepracovniDen(TDateTime date) {
    const QDate day = date.toDate();
    // Qt counts Monday as 1 and Sunday as 7, so this covers both weekend days.
    if (day.dayOfWeek() >= Qt::Saturday)
        return true;
    // Easter moves from year to year and cannot be a row of the holidays table, whose key is only
    // month and day.
    if (day == EasterMonday(day.year()).toDate() || day == GoodFriday(day.year()).toDate())
        return true;
    TdmG *g = GlobalDataModule();
    // Without the data module only weekends and Easter are recognised; other days count as working
    // days.
    if (!g)
        return false;
    if (!g->taSvatky->Active())
        g->taSvatky->Open();
    // The holidays table is shown by no window: a plain lookup on its key.
    const QVariant svatek =
        LookupEx(g->taSvatky, QStringLiteral("Mesic;Den"), QVariantList{day.month(), day.day()},
                 QStringLiteral("Svatek"), false, true, true);
    // An empty variant converts to false, which makes a day without a row a working day.
    return svatek.toBool();
}

// Adds whole days to the day number, so the time of day is kept. From Good Friday, 29 March 2024,
// it steps over the weekend and Easter Monday to Tuesday, 2 April, unless the holidays table marks
// that day.
TDateTime DalsiPracovniDen(TDateTime date) {
    while (JeNepracovniDen(date))
        date = TDateTime(double(date) + 1);
    return date;
}

bool GetTabulkaInfo(const QString &tableName, QString &displayLabelDU, QString &displayLabelJU,
                    QString &displayLabelPU, QString &type, bool &ko, bool &dk, bool &du) {
    for (QString *out : {&displayLabelDU, &displayLabelJU, &displayLabelPU, &type})
        out->clear();
    ko = dk = du = false;
    TdmG *g = GlobalDataModule();
    return g && SearchQuietly(g->taTables, QString(), [&](TTable *t) {
               // The key is the name as DictionaryTableName returns it, so callers pass the table
               // name without converting it first.
               if (!t->FindKey({DictionaryTableName(tableName)}))
                   return false;
               displayLabelDU = Text(t, "DisplayLabelDU");
               displayLabelJU = Text(t, "DisplayLabelJU");
               displayLabelPU = Text(t, "DisplayLabelPU");
               type = Text(t, "Type");
               ko = Flag(t, "KO");
               dk = Flag(t, "DK");
               du = Flag(t, "DU");
               return true;
           });
}

bool GetTabulkaVerze(const QString &tableName, bool &ko, bool &dk, bool &du) {
    QString displayLabelDU, displayLabelJU, displayLabelPU, type;
    return GetTabulkaInfo(tableName, displayLabelDU, displayLabelJU, displayLabelPU, type, ko, dk, du);
}
