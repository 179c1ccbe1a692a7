/*
 * Fills, restores and guards the navigator trees shared by the logbook and the consumption book.
 * The filler puts one node per record under the root "Vše" and stores the record's code in it; the
 * other functions recognise a record by that code, or a position by its absolute index. The form's
 * Updating flag links the parts: it is set during a fill, and ZmenaUzlu then lets node changes
 * pass without touching the records. The tree must be filled before NactiStrom can find the saved
 * node.
 */
#include "office/KTrees.h"

#include "lib/DataSetUtils.h"
#include "lib/IniFiles.h"
#include "lib/StoreEvents.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/SeriesNavigator.h"

#include <QtWidgets/QTreeWidget>

namespace {

// The code selected before is looked up again after the fill. If its record was deleted, the root
// is chosen; if no code was selected, korenBezVyberu decides between the root and no choice at
// all.
void NaplnStrom(TfmAbsDbNvg &form, const char *kodPole, bool korenBezVyberu) {
    QTreeWidget *tree = form.twNavig();
    QTreeWidgetItem *vybrany = nullptr;
    bool vybratKoren = korenBezVyberu;
    {
        std::unique_ptr<TTable> kopie;
        // The tree and the window come back whatever happens while it is filled.
        struct Konec {
            TfmAbsDbNvg &form;
            QTreeWidget *tree;
            ~Konec() {
                tree->setUpdatesEnabled(true);
                form.Updating = false;
            }
        } konec{form, tree};
        form.Updating = true;
        tree->setUpdatesEnabled(false);
        // Must be read before ClearNavig, which takes away the nodes and the codes they hold.
        const QString kod = form.IsNodeSelected() ? GetNavigKod(tree->currentItem()) : QString();
        form.ClearNavig();
        QTreeWidgetItem *root = form.AddNavigNode(nullptr, QStringLiteral("Vše"));
        // Walking a separate table keeps the cursor of NavigTable, which the shown records depend
        // on, in its place.
        kopie = CreateTableLike(form.NavigTable());
        kopie->Open();
        TField *kodField = kopie->FieldByName(QLatin1String(kodPole));
        TField *nazev = kopie->FieldByName(QStringLiteral("Nazev"));
        for (kopie->First(); !kopie->Eof(); kopie->Next())
            form.AddNavigNode(root, kodField->AsString() + QStringLiteral(" ... ") + nazev->AsString(),
                              std::make_unique<TAuxKeyString>(kodField->AsString()));
        tree->expandAll();
        if (!kod.isEmpty()) {
            vybratKoren = true;
            // Starts at 1 because index 0 is the root, and ends at the first index without a node.
            for (int i = 1; QTreeWidgetItem *node = form.NodeAt(i); ++i)
                if (GetNavigKod(node) == kod) {
                    vybrany = node;
                    break;
                }
        }
        // The same record chosen again binds nothing anew.
        if (vybrany)
            tree->setCurrentItem(vybrany);
    }
    // The root chosen anew releases the records from the record that is gone.
    if (!vybrany && vybratKoren)
        tree->setCurrentItem(form.NodeAt(0));
}

} // namespace

// An empty result stands for a node with no record, such as the root, which is added without data.
QString GetNavigKod(const QTreeWidgetItem *node) {
    const auto *kod = dynamic_cast<const TAuxKeyString *>(TfmAbsDbNvg::NodeData(node));
    return kod ? kod->Kod : QString();
}

void FillKJizdyTree(TfmAbsDbNvg &form) {
    NaplnStrom(form, "Vozidlo", true);
}

void FillKSpotrebyTree(TfmAbsDbNvg &form) {
    NaplnStrom(form, "Spotreba", false);
}

// A saved index beyond the tree falls back to the nearest lower node: with nodes 0 to 3 and 7
// saved, it tries 6, 5 and 4 and takes 3. A negative number counts as not saved, so -3 gives node
// 1, the first record.
void NactiStrom(TfmAbsDbNvg &form, TExIniFile &ini) {
    const QString section = form.GetIniSection();
    const auto cislo = [&](const QString &key, int defaultValue) {
        const int value = ini.ReadInteger(section, key, defaultValue);
        return value < 0 ? defaultValue : value;
    };
    const int selected = cislo(QStringLiteral("SelectedNode"), 1);
    QTreeWidgetItem *node = form.NodeAt(selected);
    for (int i = selected - 1; !node && i >= 0; --i)
        node = form.NodeAt(i);
    if (node && node != form.twNavig()->currentItem())
        form.twNavig()->setCurrentItem(node);
    if (const int width = cislo(QStringLiteral("SplitbarPos"), -1); width >= 0)
        form.KeepNavigWidth(width);
}

// With no current node the earlier SelectedNode is left as it was.
void UlozStrom(TfmAbsDbNvg &form, TExIniFile &ini) {
    const QString section = form.GetIniSection();
    if (QTreeWidgetItem *node = form.twNavig()->currentItem())
        ini.WriteInteger(section, QStringLiteral("SelectedNode"), form.AbsoluteIndex(node));
    ini.WriteInteger(section, QStringLiteral("SplitbarPos"), form.NavigWidth());
}

bool ZmenaUzlu(TfmAbsDbNvg &form, QTreeWidgetItem *node, TDataSet *zaznamy, const QString &pole) {
    if (form.Updating || form.IsDestroying())
        return true;
    // The validation handlers of the record fields are detached for the switch and come back in
    // the destructor, so they return even if the switch raises or is refused.
    struct TBezKontrolPoli {
        TStoreEvents udalosti;
        explicit TBezKontrolPoli(TDataSet *d) : udalosti(d) { udalosti.DetachFields(se::OnValidate); }
        ~TBezKontrolPoli() { udalosti.AttachFields(); }
    } bezKontrol(zaznamy);
    return ZmenaRadyVNavigatoru(form, node, nullptr, QString(), pole);
}
