#include "system/DictionaryRows.h"

#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/TableDefinitions.h"

#include <QtCore/QFileInfo>

namespace {

// Labels of the tables that a window of their own names; the same for every kind of
// book-keeping. Any other table is labelled by its file name without extension.
struct TableLabel {
    const char *tableName;
    const char *label;
};
constexpr TableLabel kTableLabels[] = {
    {"GOBCE.DB", "Obce"},
    {"GBANKY.DB", "Banky"},
    {"GPRAVFRM.DB", "Právní formy"},
    {"GKALEND.DB", "Kalendář"},
    {"LFIRMAUC.DB", "Bankovní účty vlastní"},
    {"LTEXTY.DB", "Texty"},
    {"LMENY.DB", "Měny"},
    {"LTRIDY.DB", "Třídy účtů"},
};

QString TableLabelOf(const QString &name) {
    for (const TableLabel &entry : kTableLabels)
        if (name == QLatin1String(entry.tableName))
            return QString::fromUtf8(entry.label);
    return QFileInfo(name).completeBaseName();
}

} // namespace

QString DictionaryTableName(const QString &tableName) {
    return QFileInfo(tableName).fileName().toUpper();
}

void FillDictionaryRows(const QString &folder) {
    TTable tables, fields;
    tables.SetTableName(folder + QStringLiteral("/GZTABLES.DB"));
    fields.SetTableName(folder + QStringLiteral("/GZFIELDS.DB"));
    tables.Open();
    fields.Open();
    for (TableLevel level : kAllTableLevels)
        for (auto list : {LevelTables(level), InstalledTables(level)})
            for (const TableDefinition &def : list) {
                const QString name = DictionaryTableName(QString::fromLatin1(def.fileName));
                if (!tables.FindKey({name})) {
                    const QString label = TableLabelOf(name);
                    tables.Append();
                    tables.FieldByName(QStringLiteral("TableName"))->SetAsString(name);
                    // Every table the program makes exists in this edition.
                    tables.FieldByName(QStringLiteral("DU"))->SetAsBoolean(true);
                    tables.FieldByName(QStringLiteral("KO"))->SetAsBoolean(false);
                    tables.FieldByName(QStringLiteral("DK"))->SetAsBoolean(false);
                    for (const char *column : {"DisplayLabelDU", "DisplayLabelJU", "DisplayLabelPU"})
                        tables.FieldByName(QLatin1String(column))->SetAsString(label);
                    tables.Post();
                }
                int order = 0;
                for (const FieldDefinition &field : def.fields) {
                    ++order;
                    const QString fieldName = QString::fromLatin1(field.name);
                    if (fields.FindKey({name, fieldName, QString()}))
                        continue;
                    fields.Append();
                    fields.FieldByName(QStringLiteral("TableName"))->SetAsString(name);
                    fields.FieldByName(QStringLiteral("FieldName"))->SetAsString(fieldName);
                    fields.FieldByName(QStringLiteral("FieldOrder"))->SetAsInteger(order);
                    fields.FieldByName(QStringLiteral("Length"))->SetAsInteger(field.size);
                    fields.FieldByName(QStringLiteral("ReadOnly"))->SetAsBoolean(false);
                    fields.FieldByName(QStringLiteral("Visible"))->SetAsBoolean(true);
                    fields.FieldByName(QStringLiteral("Calculated"))->SetAsBoolean(false);
                    fields.FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(fieldName.left(32));
                    fields.Post();
                }
            }
}
