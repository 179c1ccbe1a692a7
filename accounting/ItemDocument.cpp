/*
 * Holds a header table on the document of one item for the object's lifetime: the constructor
 * notes the item's designation and moves the header only when it is open, browsing and on another
 * document, and the destructor cancels an edit left on a header so moved.
 */
#include "accounting/ItemDocument.h"

#include "accounting/SaveFrame.h"
#include "lib/Cleanup.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/MasterUpdate.h"

namespace {

QVariantList Oznaceni(const TDataSet *d) {
    return {d->FieldByName(QStringLiteral("DoklRada"))->AsString(),
            d->FieldByName(QStringLiteral("DoklCislo"))->AsString()};
}

} // namespace

TDokladPolozky::TDokladPolozky(TTable *hlavicka, TDataSet *polozka)
    : m_hlavicka(hlavicka), m_doklad(Oznaceni(polozka)) {
    if (!m_hlavicka->Active() || m_hlavicka->State() != dsBrowse || NaDokladu())
        return;
    m_celaTabulka.emplace(m_hlavicka);
    // The result is not checked here; NaDokladu tells whether the document was found.
    m_hlavicka->Locate(QStringLiteral("DoklRada;DoklCislo"), m_doklad);
}

TDokladPolozky::~TDokladPolozky() {
    if (m_celaTabulka && (m_hlavicka->State() == dsEdit || m_hlavicka->State() == dsInsert))
        RunLogged([this] { m_hlavicka->Cancel(); }, QStringLiteral("cancel of an item's header"));
}

bool TDokladPolozky::NaDokladu() const {
    return m_hlavicka->Active() && !m_hlavicka->IsEmpty() && Oznaceni(m_hlavicka) == m_doklad;
}

void TDokladPolozky::OdmitniDrzenyDoklad(const QString &titulek, const QString &drzitel) {
    throw EChybaUlozeni(titulek, ERecordLockedBy(drzitel));
}
