#pragma once
// The series navigator of the agenda windows and the completion of typed texts from the texts
// register.
//
// The navigator fills a navigator window's tree with the root "Vše" and one node per document
// series of the listed agendas ("FV ... Vydané faktury"), each owning a TAuxRada with its code,
// keeping the selected series across a rebuild (a series gone leaves the root selected). Moving
// from the root to a series binds the window's document table (and its item table, when the
// window has one) to the window's series table; moving back releases them. A pending document
// is saved first, and a failed save keeps the node.
//
// Completion (when the unit's settings ask for it) fills a data-aware edit with the first text of
// the register that begins with what the user typed, the untyped rest selected, each time the
// text grew by exactly one character (the edit's lastTextLen keeps the length seen last). Enter
// adds a text the register lacks (in any letter case) when the settings ask for that.

#include "forms/FormAbsDbNvg.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QTreeWidgetItem;
class QWidget;
class TDataSource;

// The data of a series node: the series code.
class TAuxRada : public TNavigNodeData {
public:
    explicit TAuxRada(QString rada) : Rada(std::move(rada)) {}
    QString Rada;
};

// The series code of a node; empty for the root or a node without series.
QString RadaUzlu(const QTreeWidgetItem *node);

void NaplnNavigatorRad(TfmAbsDbNvg &form, const QStringList &agendy);
void NaplnNavigatorRadAgendy(TfmAbsDbNvg &form, const QString &agenda);
// The changing rule of a series tree: false refuses the change to node. itemsMaster and
// itemsMasterFields bind the window's item table (its second data source) to a series.
// masterField: the field of the window's tree table its records follow (a navigator of other
// codes than series, the vehicles of the logbook).
bool ZmenaRadyVNavigatoru(TfmAbsDbNvg &form, QTreeWidgetItem *node, TDataSource *itemsMaster,
                          const QString &itemsMasterFields,
                          const QString &masterField = QStringLiteral("Rada"));

// The edit's change handler of completion; the Enter handler that adds a new text.
void DoplnText(QWidget *edit);
void PridejTextDoSeznamu(QWidget *control);
// The first stored text beginning with text (any letter case) replaces it; false when none.
bool NajdiDoplneniTextu(QString &text);
