#pragma once
// The navigation trees of the car logbook and the consumption book: the root "Vše" and one node
// per vehicle or consumption type ("A1 ... Octavia"), each owning a TAuxKeyString with its code.
// A rebuild keeps the chosen record: its node is chosen again, or the root when it is gone. With
// no record chosen before, the vehicles' tree chooses the root and the types' tree nothing.

#include "forms/FormAbsDbNvg.h"

#include <QtCore/QString>

class QTreeWidgetItem;
class TDataSet;
class TExIniFile;

// The data of a node: the code of its record.
class TAuxKeyString : public TNavigNodeData {
public:
    explicit TAuxKeyString(QString kod) : Kod(std::move(kod)) {}
    QString NodeKod() const override { return Kod; }
    QString Kod;
};

// The code a node carries; empty for the root or a node without one.
QString GetNavigKod(const QTreeWidgetItem *node);

// Fill the window's tree from its tree table (KAUTA.DB or KTYPYSP.DB).
void FillKJizdyTree(TfmAbsDbNvg &form);
void FillKSpotrebyTree(TfmAbsDbNvg &form);

// The change of the chosen node: a pending record is saved first, its fields' checks held back
// (it is checked as a whole), and a refused save keeps the node; from the root to a record the
// window's records follow the tree table by the field, back to the root they are released.
bool ZmenaUzlu(TfmAbsDbNvg &form, QTreeWidgetItem *node, TDataSet *zaznamy, const QString &pole);

// The tree's keys of a window's settings: "SelectedNode" (the absolute index of the chosen node,
// 1 by default, beyond the tree the last node) chosen on reading, and "SplitbarPos" (the tree
// panel's width); a value that is no number or is negative takes the default.
void NactiStrom(TfmAbsDbNvg &form, TExIniFile &ini);
void UlozStrom(TfmAbsDbNvg &form, TExIniFile &ini);
