/*
 * Keeps the index descriptions of a table and picks the one that serves a wanted list of fields.
 * Both searches take the first match, so the order of Add decides between several, and their
 * pointers last only until the list changes.
 */
#include "platform/db/TIndexDefs.h"

#include "platform/db/TField.h"
#include "platform/db/TTable.h"

QStringList TIndexDef::FieldList() const {
    return SplitFieldNames(Fields);
}

void TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options) {
    m_items.emplace_back(name, fields, options);
}

const TIndexDef *TIndexDefs::Find(const QString &name) const {
    for (const TIndexDef &d : m_items)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const TIndexDef *TIndexDefs::GetIndexForFields(const QString &fields, bool caseInsensitive) const {
    const QStringList wanted = SplitFieldNames(fields);
    // An empty list would match the first ascending index.
    if (wanted.isEmpty())
        return nullptr;
    for (const TIndexDef &d : m_items) {
        if (d.Options.testFlag(ixDescending))
            continue;
        if (caseInsensitive && !d.Options.testFlag(ixCaseInsensitive))
            continue;
        const QStringList have = d.FieldList();
        // The wanted names must be a prefix: "A;B" fits an index on "A;B;C", "B" does not. This
        // test also keeps have[i] in bounds.
        if (have.size() < wanted.size())
            continue;
        bool match = true;
        for (qsizetype i = 0; i < wanted.size() && match; ++i)
            match = have[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
        if (match)
            return &d;
    }
    return nullptr;
}

void TIndexDefs::Update() {
    if (m_table)
        m_table->UpdateIndexDefs();
}
