/*
 * Reads the descriptions of the program's tables from a metadata table. Loading collects only the
 * names, in a sorted list; the labels and type of an entry are read when it is first asked for and
 * then kept with it. Each read opens a table object of its own, so no cursor is shared.
 */
#include "system/MetaData.h"

#include "lib/FilePaths.h"
#include "lib/SqlTexts.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DmG.h"

#include <algorithm>

namespace {

// "GZTABLES.DB" on the global module's list database; closed.
std::unique_ptr<TTable> TablesTable() {
    TdmG *g = GlobalDataModule();
    if (!g)
        throw EDatabaseError(QStringLiteral("Globální datový modul není k dispozici."));
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName(g->dbL->DatabaseName());
    table->SetTableName(QStringLiteral("GZTABLES.DB"));
    return table;
}

} // namespace

// When the name has no row, the fields keep their former values and the result is false.
bool TBoMetaDataTable::LoadRow() {
    std::unique_ptr<TTable> table = TablesTable();
    table->Open();
    if (!table->FindKey({TableName}))
        return false;
    const auto text = [&table](const char *name) {
        return table->FieldByName(QLatin1String(name))->AsString();
    };
    DisplayLabelDU = text("DisplayLabelDU");
    DisplayLabelJU = text("DisplayLabelJU");
    DisplayLabelPU = text("DisplayLabelPU");
    Type = text("Type");
    return true;
}

QString TBoMetaDataTable::GetDisplayLabel(const QString &typOrganizace) const {
    // Only the first letter counts, and only as a capital. An empty type becomes 0 and, like an
    // unknown letter, gives the table's name instead of a label.
    switch (typOrganizace.isEmpty() ? 0 : typOrganizace.at(0).unicode()) {
    case u'C':
    case u'J':
        return DisplayLabelJU;
    case u'H':
        return DisplayLabelDU;
    case u'N':
    case u'P':
    case u'R':
    case u'V':
        return DisplayLabelPU;
    default:
        return TableName;
    }
}

QString TBoMetaDataTable::GetFileNameUpper() const {
    return FileNameNoExt(TableName).toUpper();
}

TBoMetaData::~TBoMetaData() = default;

void TBoMetaData::Clear() {
    m_items.clear();
}

bool TBoMetaData::Load() {
    // The list owns its entries, so pointers handed out by GetTable end here. If opening the table
    // then raises, the list stays empty.
    Clear();
    std::unique_ptr<TTable> table = TablesTable();
    table->SetFilter(QStringLiteral("DU=") + BoolToCond(true));
    table->SetFiltered(true);
    table->Open();
    const auto less = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    for (table->First(); !table->Eof(); table->Next()) {
        const QString name = table->FieldByName(QStringLiteral("TableName"))->AsString();
        // Finds the first entry not less than the name, which is both the insert position and the
        // only place where an equal name can stand. After "GKALEND.DB", a row "gkalend.db" is
        // skipped and the first spelling stays.
        auto at =
            std::lower_bound(m_items.begin(), m_items.end(), name,
                             [&less](const auto &item, const QString &n) { return less(item.first, n); });
        // A sorted list keeps one line per name.
        if (at != m_items.end() && !less(name, at->first))
            continue;
        m_items.emplace(at, name, nullptr);
    }
    return true;
}

TBoMetaDataTable *TBoMetaData::GetTable(int i) {
    // An index outside the list, negative ones included, raises std::out_of_range.
    auto &item = m_items.at(std::size_t(i));
    if (!item.second) {
        auto table = std::make_unique<TBoMetaDataTable>(item.first);
        // A missing row is not remembered, so the next call looks for it again.
        if (!table->LoadRow())
            return nullptr;
        item.second = std::move(table);
    }
    return item.second.get();
}
