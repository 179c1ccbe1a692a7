#pragma once
// The document of an item saved by an import. An item's save recounts the header it stands under
// (its sums, its series' totals, its posting), and an import writes the items of any document,
// whatever the header shows. For the item's save the header is brought to the item's own document
// (past its master link to the series and its filter, by the designation "DoklRada;DoklCislo"
// both tables carry) and goes back to the document it showed when the save ends; a header a
// failed save left in its edit lets it go first (the import rolls the save back). A header in its
// own edit stays where it is.
//
// The item's save takes the lock of its document that a typed item's edit takes, before it
// writes anything: another station holding the document stops the import (OdmitniDrzenyDoklad),
// naming the holder.

#include "lib/WholeTableView.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

class TDataSet;
class TTable;

class TDokladPolozky {
public:
    TDokladPolozky(TTable *hlavicka, TDataSet *polozka);
    ~TDokladPolozky();
    TDokladPolozky(const TDokladPolozky &) = delete;
    TDokladPolozky &operator=(const TDokladPolozky &) = delete;

    // The header shows the item's document (none is stored: false).
    bool NaDokladu() const;

    // The failure that stops an imported item's save when another station holds its document:
    // the documents' table (titulek) and the holder, as the import tells them.
    [[noreturn]] static void OdmitniDrzenyDoklad(const QString &titulek, const QString &drzitel);

private:
    TTable *m_hlavicka;
    QVariantList m_doklad;
    std::optional<WholeTableView> m_celaTabulka;
};
