/*
 * Builds a tree of document series, ties document tables to the series chosen in it, and completes
 * typed texts from the texts register. NaplnNavigatorRad attaches a series code to each node below
 * the root; RadaUzlu reads it back, which lets a rebuild find the earlier selection. The form's
 * Updating flag links the rebuild to ZmenaRadyVNavigatoru, which leaves the table bindings alone
 * while it is set. Text completion and the adding of new texts share the table taTexty of module
 * L, which both open on demand, and act only while the edit's record is being edited or inserted.
 */
#include "registers/SeriesNavigator.h"

#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/RecordKeys.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/GenUtils.h"

#include <QtWidgets/QTreeWidget>

namespace {

const QString kRada = QStringLiteral("Rada");
const QString kText = QStringLiteral("Text");

bool InEditState(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// A setting of the unit's settings row; false without one.
bool Nastaveni(TdmL &l, const char *field) {
    if (!l.taFirma->Active() || l.taFirma->IsEmpty())
        return false;
    return l.taFirma->FieldByName(QLatin1String(field))->AsBoolean();
}

// Binds the table to the master (or releases it, master null), keeping its marks, with its
// display suspended, at its first record afterwards.
void Navaz(TTable *table, TDataSource *master, const QString &masterFields, bool primaryIndex) {
    if (!table)
        return;
    auto *marked = qobject_cast<TFTable *>(table);
    QStringList keys;
    // The marks are read before the link changes the visible rows, cleared for the switch and put
    // back by key at the end.
    if (marked && marked->MarkedRows())
        GetMarkedRowsKeys(marked, keys);
    table->DisableControls();
    // The destructor resumes the display also when a step below throws.
    struct Enable {
        TTable *table;
        ~Enable() { table->EnableControls(); }
    } enable{table};
    if (marked && marked->MarkedRows())
        marked->MarkedRows()->Clear();
    if (master) {
        // An empty index name selects the primary index, set before the master fields that are
        // matched against it.
        if (primaryIndex)
            table->SetIndexName(QString());
        table->SetMasterFields(masterFields);
        table->SetMasterSource(master);
    } else {
        table->SetMasterSource(nullptr);
        table->SetMasterFields(QString());
    }
    if (marked && !keys.isEmpty())
        SetMarkedRowsKeys(marked, keys);
    if (table->Active())
        table->First();
}

} // namespace

QString RadaUzlu(const QTreeWidgetItem *node) {
    // The cast gives null for a node without data or with data of another type, so both yield an
    // empty code.
    const auto *rada = dynamic_cast<const TAuxRada *>(TfmAbsDbNvg::NodeData(node));
    return rada ? rada->Rada : QString();
}

void NaplnNavigatorRad(TfmAbsDbNvg &form, const QStringList &agendy) {
    QTreeWidget *tree = form.twNavig();
    QTreeWidgetItem *reselected = nullptr;
    {
        std::unique_ptr<TTable> copy;
        // Declared after copy, so it is destroyed first and can still close the table. It also
        // ends the update state when opening or reading fails.
        struct Resume {
            TfmAbsDbNvg &form;
            QTreeWidget *tree;
            std::unique_ptr<TTable> &copy;
            ~Resume() {
                tree->setUpdatesEnabled(true);
                form.Updating = false;
                if (copy && copy->Active())
                    copy->Close();
            }
        } resume{form, tree, copy};
        form.Updating = true;
        tree->setUpdatesEnabled(false);
        // Reading through a second table with the same index keeps the window's own series table
        // on its current record and gives the nodes its order.
        copy = CreateTableLike(form.NavigTable());
        copy->SetIndexName(form.NavigTable()->IndexName());
        copy->Open();

        // The code must be read before ClearNavig removes the nodes. Index 0 is the root, which
        // counts as no selection.
        const QString selected =
            form.AbsoluteIndex(tree->currentItem()) > 0 ? RadaUzlu(tree->currentItem()) : QString();
        form.ClearNavig();
        QTreeWidgetItem *root = form.AddNavigNode(nullptr, QStringLiteral("Vše"));
        TField *rada = copy->FieldByName(kRada);
        TField *nazev = copy->FieldByName(QStringLiteral("Nazev"));
        TField *agenda = copy->FieldByName(QStringLiteral("Agenda"));
        for (copy->First(); !copy->Eof(); copy->Next()) {
            if (!agendy.contains(agenda->AsString().trimmed(), Qt::CaseInsensitive))
                continue;
            form.AddNavigNode(root, QStringLiteral("%1 ... %2").arg(rada->AsString(), nazev->AsString()),
                              std::make_unique<TAuxRada>(rada->AsString()));
        }
        tree->expandAll();
        if (!selected.isEmpty())
            for (int i = 1; QTreeWidgetItem *node = form.NodeAt(i); ++i)
                if (RadaUzlu(node) == selected) {
                    // Updating is still true here, so ZmenaRadyVNavigatoru would return before
                    // touching the bindings, which stay as they were.
                    tree->setCurrentItem(node);
                    reselected = node;
                    break;
                }
    }
    // Outside the block Updating is false again, so falling back to the root can release tables
    // still bound to a vanished series.
    if (!reselected)
        tree->setCurrentItem(form.NodeAt(0));
}

void NaplnNavigatorRadAgendy(TfmAbsDbNvg &form, const QString &agenda) {
    NaplnNavigatorRad(form, QStringList{agenda});
}

bool ZmenaRadyVNavigatoru(TfmAbsDbNvg &form, QTreeWidgetItem *node, TDataSource *itemsMaster,
                          const QString &itemsMasterFields, const QString &masterField) {
    TTable *rady = form.NavigTable();
    if (!rady->Active())
        rady->Open();
    rady->Refresh();
    if (form.Updating || form.IsDestroying())
        return true;
    // A pending document is posted before the link changes; refusing the move when that fails
    // keeps the user on the unsaved record.
    TDataSet *doklady = form.MainDataSet();
    if (InEditState(doklady) && !PostWithMessage(doklady))
        return false;

    const int target = form.AbsoluteIndex(node);
    QTreeWidgetItem *current = form.twNavig()->currentItem();
    bool bind = false;
    bool release = false;
    if (current) {
        const int from = form.AbsoluteIndex(current);
        // Moving from index 0 to 3 binds and from 3 to 0 releases. From 3 to 5 neither is set,
        // because the tables already follow the series table.
        bind = from == 0 && target > 0;
        release = from > 0 && target == 0;
    } else {
        // With no current node the earlier state is unknown, so the target alone decides.
        bind = target > 0;
        release = target == 0;
    }
    if (!bind && !release)
        return true;
    const auto &sources = form.DataSources();
    // The items are optional: without a second data source this is null, and Navaz ignores a null
    // table.
    TDataSet *polozky = sources.size() > 1 && sources[1] ? sources[1]->DataSet() : nullptr;
    auto *docTable = qobject_cast<TTable *>(doklady);
    auto *itemTable = qobject_cast<TTable *>(polozky);
    if (bind) {
        Navaz(docTable, form.NavigSource(), masterField, true);
        if (itemsMaster)
            Navaz(itemTable, itemsMaster, itemsMasterFields, false);
    } else {
        Navaz(docTable, nullptr, QString(), false);
        Navaz(itemTable, nullptr, QString(), false);
    }
    return true;
}

// ---- text completion ---------------------------------------------------------------------------

bool NajdiDoplneniTextu(QString &text) {
    TdmL *l = dmL();
    if (!l)
        return false;
    TFTable *texty = l->taTexty;
    if (!texty->Active())
        texty->Open();
    texty->DisableControls();
    struct Enable {
        TFTable *table;
        ~Enable() { table->EnableControls(); }
    } enable{texty};
    // Locate moves the cursor of the shared texts table, hence the suspended display. On a miss
    // the caller's text stays unchanged.
    if (!texty->Locate(kText, text, loCaseInsensitive | loPartialKey))
        return false;
    text = texty->FieldByName(kText)->AsString();
    return true;
}

void DoplnText(QWidget *control) {
    TdmL *l = dmL();
    auto *edit = qobject_cast<TFDBEdit *>(control);
    if (!l || !edit || !Nastaveni(*l, "DoplnovatText"))
        return;
    // The completion's own change of the text is no typing.
    if (edit->property("completing").toBool())
        return;
    const int length = int(edit->text().length());
    TDataSource *source = edit->DataSource();
    // Growth by exactly one character means typing; deleting or pasting several characters
    // completes nothing, so a suggested rest can be removed.
    if (length == edit->LastTextLen() + 1 && source && InEditState(source->DataSet())) {
        QString found = edit->text();
        if (NajdiDoplneniTextu(found) && found.length() > length) {
            const QString typed = edit->text();
            edit->setProperty("completing", true);
            // The typed part keeps its letter case and only the rest comes from the register: "fa"
            // with "Faktura" found gives "faktura", with five characters selected from position 2.
            edit->setText(typed + found.mid(length));
            edit->setProperty("completing", false);
            edit->setSelection(length, int(found.length()) - length);
        }
    }
    // Stores the typed length, not the completed one. After "fa" became "faktura" it is 2, so the
    // next key, which replaces the selection, gives 3 and completes again.
    edit->SetLastTextLen(length);
}

void PridejTextDoSeznamu(QWidget *control) {
    TdmL *l = dmL();
    auto *edit = qobject_cast<TFDBEdit *>(control);
    if (!l || !edit || !Nastaveni(*l, "PridavatTextyDoSez"))
        return;
    TDataSource *source = edit->DataSource();
    const QString text = edit->text();
    TFTable *texty = l->taTexty;
    if (!source || !InEditState(source->DataSet()) || text.isEmpty())
        return;
    if (!texty->Active())
        texty->Open();
    // A texts table with an edit or insert under way is left alone, as Append would disturb that
    // record.
    if (texty->State() != dsBrowse || RecExists(texty, kText, text, loCaseInsensitive))
        return;
    // Append runs the register's own rules, set up in InstallJednoducheSeznamyRules: the rights
    // check and the new key. Only the text is filled in here.
    texty->Append();
    texty->FieldByName(kText)->SetAsString(text);
    PostNoConfirm(texty);
}
