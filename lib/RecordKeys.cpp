/*
 * Names a record by its primary key values, joined into one text, and finds the record again from
 * that text. Writing takes the key fields from the index definitions and escapes each value;
 * reading splits the text, fills a search key and looks it up through the primary index. Saved
 * positions and marked rows are built on this pair, so both directions must agree on field order
 * and escaping. The remaining functions answer questions about indexes, master links and filters.
 */
#include "lib/RecordKeys.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/FieldTexts.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/Logging.h"
#include "lib/MarkedRows.h"
#include "lib/TextUtils.h"
#include "lib/WholeTableView.h"
#include "platform/db/TTable.h"

#include <QtCore/QScopeGuard>

#include <algorithm>

namespace {

const QString PositionKey = QStringLiteral("PK");

// The field of one entry of an index's field list.
TField *IndexEntryField(const TDataSet *dataSet, const QString &entry) {
    // A number too big for int makes toInt fail, and a position at or past FieldCount is refused;
    // both give nullptr, as an unknown name does.
    if (!entry.isEmpty() && IsDigitsOnly(entry)) {
        bool ok = false;
        const int pos = entry.toInt(&ok);
        return ok && pos < dataSet->FieldCount() ? dataSet->Fields()[pos] : nullptr;
    }
    return dataSet->FindField(entry);
}

// The values of a key text: ";" ends a value, "\\" stands for "\", "\;" for ";"; a backslash
// before any other character drops both, a lone trailing one is dropped. Text after the last
// ";" is no value.
QStringList SplitKeyText(const QString &text) {
    // The text a\;b\\c;5; gives two values, a;b\c and 5.
    QStringList values;
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            if (i + 1 < text.size()) {
                // Advancing i here consumes the escaped character, so an escaped ";" cannot end
                // the value on the next turn.
                const QChar next = text[++i];
                if (next == u'\\' || next == u';')
                    value += next;
            }
        } else if (c == u';') {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    // An empty text gives an empty list, and 5;7 gives only 5; LocatePrimaryKeyStr notices this by
    // comparing the count with the key fields.
    return values;
}

QString PositionSection(const TTable *table, const QString &prefix) {
    return prefix + CutFileExt(table->TableName());
}

} // namespace

std::optional<TIndexDef> GetPrimaryIndexDef(TDataSet *dataSet) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return std::nullopt;
    table->UpdateIndexDefs();
    TIndexDefs *defs = table->IndexDefs();
    for (int i = 0; i < defs->Count(); ++i)
        if (defs->Items(i).Options.testFlag(ixPrimary))
            return defs->Items(i);
    return std::nullopt;
}

void GetPrimaryKeyFields(TDataSet *dataSet, std::vector<TField *> &fields) {
    fields.clear();
    const std::optional<TIndexDef> primary = GetPrimaryIndexDef(dataSet);
    if (!primary)
        return;
    // An entry without a field is kept as nullptr, so callers can tell an incomplete key from a
    // complete one.
    for (const QString &entry : primary->Fields.split(u';'))
        fields.push_back(IndexEntryField(dataSet, entry.trimmed()));
}

void GetUniqueIndexFields(TTable *table, std::vector<TField *> &fields) {
    fields.clear();
    table->UpdateIndexDefs();
    const TIndexDefs &defs = *table->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        if (!defs[i].Options.testFlag(ixUnique))
            continue;
        for (const QString &entry : defs[i].Fields.split(u';'))
            if (TField *field = IndexEntryField(table, entry.trimmed()))
                fields.push_back(field);
    }
}

QString GetPrimaryKeyStr(TTable *table) {
    if (!table->Active() || table->IsEmpty())
        return QString();
    std::vector<TField *> fields;
    GetPrimaryKeyFields(table, fields);
    QString text;
    for (const TField *field : fields) {
        if (!field)
            return QString();
        text += EscapeKeyText(FieldValueText(field)) + u';';
    }
    return text;
}

bool LocatePrimaryKeyStr(TTable *table, const QString &keyText) {
    std::vector<TField *> fields;
    GetPrimaryKeyFields(table, fields);
    if (fields.empty() || std::find(fields.begin(), fields.end(), nullptr) != fields.end())
        return false;
    const QStringList values = SplitKeyText(keyText);
    // Checked before the table is touched, so a key of another structure leaves order and position
    // alone.
    if (values.size() != qsizetype(fields.size()))
        return false;

    table->DisableControls();
    const QString indexName = table->IndexName();
    const QString indexFields = table->IndexFieldNames();
    // Runs on every way out below, an exception included, and after GotoKey has given its result;
    // controls are enabled last, when the order is back.
    const auto restore = qScopeGuard([&] {
        // Whichever of the two named the order is set back (the other one is then empty). The
        // order existed a moment ago; should it fail now, the error of the search goes on.
        try {
            if (!indexFields.isEmpty())
                table->SetIndexFieldNames(indexFields);
            else
                table->SetIndexName(indexName);
        } catch (const std::exception &e) {
            qCWarning(lcLib).noquote()
                << "restoring the order of" << table->TableName() << ":" << MessageOf(e);
        } catch (...) { // a scope guard cannot raise
            qCWarning(lcLib).noquote() << "restoring the order of" << table->TableName() << "failed";
        }
        table->EnableControls();
    });
    // An empty index name selects the primary index, whose field order the key values follow;
    // SetKey then makes the assignments below fill the search key instead of a record.
    table->SetIndexName(QString());
    table->SetKey();
    try {
        for (std::size_t i = 0; i < fields.size(); ++i)
            SetFieldValueText(fields[i], values[qsizetype(i)]);
    } catch (const EDatabaseError &) {
        // A stored key that no longer fits the table (changed structure, edited file).
        table->Cancel();
        return false;
    }
    return table->GotoKey();
}

bool GetMarkedRowsKeys(TFTable *table, QStringList &keys) {
    keys.clear();
    TMarkedRows *marks = table->MarkedRows();
    try {
        WholeTableView view(table);
        for (int i = 0; i < marks->Count(); ++i) {
            table->GotoBookmark(marks->Bookmarks(i));
            keys << GetPrimaryKeyStr(table);
        }
        return true;
    } catch (const std::exception &) {
        // The keys are all or nothing: a partial list would drop marks unnoticed when they are set
        // again.
        keys.clear();
        marks->Clear();
        return false;
    }
}

int SetMarkedRowsKeys(TFTable *table, const QStringList &keys) {
    WholeTableView view(table);
    int found = 0;
    for (const QString &key : keys) {
        // The mark goes to the current record, so it may be set only after a successful search; a
        // key listed twice counts twice.
        if (LocatePrimaryKeyStr(table, key)) {
            table->MarkedRows()->SetCurrentMarked(true);
            ++found;
        }
    }
    return found;
}

void SaveRecordPosition(TTable *table, TExIniFile &ini, const QString &prefix) {
    const QString section = PositionSection(table, prefix);
    ini.EraseSection(section);
    // An empty key text is stored as well; restoring splits it into no values and returns false.
    ini.WriteString(section, PositionKey, GetPrimaryKeyStr(table));
}

bool RestoreRecordPosition(TTable *table, TExIniFile &ini, const QString &prefix) {
    return LocatePrimaryKeyStr(table, ini.ReadString(PositionSection(table, prefix), PositionKey, QString()));
}

QString CurrentIndexFields(TTable *table) {
    if (!table->IndexFieldNames().isEmpty())
        return table->IndexFieldNames();
    table->UpdateIndexDefs();
    const TIndexDef *index = table->IndexDefs()->Find(table->IndexName());
    return index ? index->Fields : QString();
}

void GetMasterLinkFields(TTable *table, std::vector<TField *> &fields) {
    fields.clear();
    if (!table->MasterSource())
        return;
    // Only the number of master fields matters, not their names: A;B over an index X;Y;Z gives X
    // and Y.
    const qsizetype count = table->MasterFields().split(u';').size();
    const QStringList indexFields = CurrentIndexFields(table).split(u';');
    for (qsizetype i = 0; i < count && i < indexFields.size(); ++i)
        fields.push_back(table->FieldByName(indexFields[i].trimmed()));
}

bool HasIndexOnField(TTable *table, const QString &fieldName, bool caseSensitive) {
    table->UpdateIndexDefs();
    const TIndexDefs &defs = *table->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        // The field list is compared as a whole, so an index on A;B does not match A. With
        // caseSensitive true the option must be absent (false != true), with false it must be
        // present (true != false).
        if (defs[i].Fields.compare(fieldName, Qt::CaseInsensitive) == 0 &&
            defs[i].Options.testFlag(ixCaseInsensitive) != caseSensitive)
            return true;
    }
    return false;
}

bool DataSetHasFilter(const TDataSet *dataSet) {
    return bool(dataSet->OnFilterRecord()) || !dataSet->Filter().isEmpty();
}
