#include "system/AgendaHelpers.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/DataModules.h"
#include "system/Logging.h"
#include "system/SystemApp.h"

#include <QtCore/QFileInfo>

namespace {

bool InEditState(const TDataSet *dataSet) {
    const TDataSetState state = dataSet->State();
    return state == dsEdit || state == dsInsert || state == dsSetKey;
}

QString TableLabel(TDataSet *table) {
    auto *ftable = qobject_cast<TFTable *>(table);
    if (ftable && HasSystemApp() && SystemApp().DataModules().Services.PopisTabulky) {
        const QString label = SystemApp().DataModules().Services.PopisTabulky(ftable);
        if (!label.isEmpty())
            return label;
    }
    if (auto *t = qobject_cast<TTable *>(table))
        return t->TableName();
    return table->objectName();
}

void CopyError(const QString &path, const std::exception &e) {
    MsgError(QString(), QStringLiteral("Chyba při převodu dat z tabulky %1\n%2").arg(path, MessageOf(e)));
}

// Deletes every row of the table's file: no range, filter or master link of the caller's
// dataset narrows it, and no handler of the caller's dataset runs.
void DeleteAllRows(TTable *table) {
    TTable all;
    all.SetDatabaseName(table->DatabaseName());
    all.SetTableName(table->TableName());
    all.Open();
    all.First();
    while (!all.IsEmpty())
        all.Delete();
    all.Close();
}

} // namespace

bool AddTableInEdit(TDataSet *table, QString &list) {
    if (!table || !InEditState(table))
        return false;
    if (!list.isEmpty())
        list += QStringLiteral(", ");
    list += TableLabel(table);
    return true;
}

void ShowNeulozeneSeznamy(const QString &names) {
    MsgError(QString(),
             QStringLiteral("Požadovanou operaci nelze provést, protože potřebné seznamy nebo agendy "
                            "[%1] obsahují rozpracované a neuložené záznamy. Uložte rozpracované "
                            "záznamy a pak zopakujte požadovanou operaci znovu.")
                 .arg(names));
}

bool RefuseIfTableInEdit(TDataSet *table) {
    QString label;
    if (!AddTableInEdit(table, label))
        return false;
    ShowNeulozeneSeznamy(label);
    return true;
}

quint16 SuspendConfirmations(TFTable *table) {
    const quint16 word = quint16((table->ConfirmUsrDelete() ? 1 : 0) | (table->ConfirmUsrPost() ? 0x100 : 0));
    table->SetConfirmUsrDelete(false);
    table->SetConfirmUsrPost(false);
    return word;
}

void RestoreConfirmations(TFTable *table, quint16 confirmations) {
    table->SetConfirmUsrDelete((confirmations & 0xFF) != 0);
    table->SetConfirmUsrPost((confirmations >> 8) != 0);
}

void PostNoConfirm(TFTable *table) {
    const bool confirm = table->ConfirmUsrPost();
    table->SetConfirmUsrPost(false);
    try {
        table->Post();
    } catch (...) {
        table->SetConfirmUsrPost(confirm);
        throw;
    }
    table->SetConfirmUsrPost(confirm);
}

bool PostWithMessage(TDataSet *dataSet) {
    if (!InEditState(dataSet))
        return true;
    TStoreEvents store(dataSet);
    store.DetachFields(se::OnValidate);
    bool ok = false;
    try {
        dataSet->Post();
        ok = true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        store.AttachFields();
        MsgError(QString(), QStringLiteral("Nastala chyba: \n%1").arg(e.Message()));
        return false;
    }
    store.AttachFields();
    return ok;
}

void CopyFieldPairs(const std::vector<TField *> &sources, const std::vector<TField *> &targets) {
    const std::size_t count = std::min(sources.size(), targets.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!sources[i]->IsNull())
            targets[i]->SetValue(sources[i]->Value());
}

bool CopyTableRows(TTable *source, TTable *target, const QStringList &fieldMap,
                   const TCopyProgress &progress) {
    auto *fsource = qobject_cast<TFTable *>(source);
    auto *ftarget = qobject_cast<TFTable *>(target);
    bool sourceBatch = false, targetBatch = false;
    TDatabase *database = nullptr;
    bool ownDatabase = false;
    bool ok = false;
    QString sourcePath;
    try {
        sourcePath = SQLTableFilePath(source);
        if (!target->Active())
            target->Open();
        if (!source->Active())
            source->Open();
        // The old rows go and the new ones come in one transaction: the target is replaced
        // only when every row is in.
        database = target->Database();
        if (!database) {
            // A table named by its path has no database object: its writes join the
            // transaction of the folder that holds the file.
            const QString folder = QFileInfo(target->TableName()).absolutePath();
            ownDatabase = !Session().FindDatabase(folder);
            database = Session().OpenDatabase(folder);
        }
        database->StartTransaction();
        DeleteAllRows(target);
        target->Refresh();
        const int count = source->RecordCount();
        const QString name = QFileInfo(source->TableName()).fileName();
        if (progress)
            progress(0, count, name);
        sourceBatch = fsource && fsource->OpenForBatch(false);
        targetBatch = ftarget && ftarget->OpenForBatch(false);

        std::vector<TField *> sources, targets;
        for (const QString &line : fieldMap) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            TField *to = target->FindField(line.left(eq).trimmed());
            TField *from = source->FindField(line.mid(eq + 1).trimmed());
            if (to && from) {
                targets.push_back(to);
                sources.push_back(from);
            }
        }
        source->First();
        for (int row = 1; !source->Eof(); ++row) {
            if (progress)
                progress(row, count, name);
            target->Append();
            CopyFieldPairs(sources, targets);
            target->Post();
            source->Next();
        }
        if (progress)
            progress(count, count, name);
        database->Commit();
        ok = true;
    } catch (const std::exception &e) {
        if (target->State() == dsEdit || target->State() == dsInsert)
            target->Cancel();
        if (database && database->InTransaction()) {
            try {
                database->Rollback();
                target->Refresh();
            } catch (const std::exception &rollback) {
                qCWarning(lcSystem) << "rollback of a table copy failed:" << MessageOf(rollback);
            }
        }
        if (sourceBatch)
            fsource->CloseForBatch();
        if (targetBatch)
            ftarget->CloseForBatch();
        if (ownDatabase && database && !database->InTransaction())
            Session().CloseDatabase(database);
        CopyError(sourcePath, e);
        return false;
    }
    if (sourceBatch)
        fsource->CloseForBatch();
    if (targetBatch)
        ftarget->CloseForBatch();
    if (ownDatabase)
        Session().CloseDatabase(database);
    return ok;
}

bool CopyTableData(const QString &folder, const QString &subFolder, TTable *table,
                   const TCopyProgress &progress, const QStringList &fieldMap, const QString &otherName) {
    const bool wasActive = table->Active();
    TTable other;
    other.SetDatabaseName(subFolder.isEmpty() ? folder : folder + u'/' + subFolder);
    other.SetTableName(otherName.isEmpty() ? QFileInfo(table->TableName()).fileName() : otherName);
    other.SetReadOnly(true); // the other folder (an older installation) is only read
    bool ok = false;
    try {
        other.Open();
        if (!table->Active())
            table->Open();
        QStringList pairs;
        for (TField *field : table->Fields()) {
            const QString name = field->FieldName();
            QString chosen;
            for (const QString &line : fieldMap) {
                const qsizetype eq = line.indexOf(u'=');
                if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0 &&
                    other.FindField(line.mid(eq + 1).trimmed())) {
                    chosen = line;
                    break;
                }
            }
            if (chosen.isEmpty() && other.FindField(name))
                chosen = name + u'=' + name;
            if (!chosen.isEmpty())
                pairs << chosen;
        }
        other.Close();
        ok = CopyTableRows(&other, table, pairs, progress);
    } catch (const std::exception &e) {
        CopyError(SQLTableFilePath(&other), e);
    }
    if (!wasActive && table->Active()) {
        try {
            table->Close();
        } catch (const std::exception &e) {
            qCWarning(lcSystem) << "closing a copied table failed:" << MessageOf(e);
        }
    }
    return ok;
}
