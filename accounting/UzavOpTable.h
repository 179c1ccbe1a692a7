#pragma once
// The closing operations of single-entry units (taUzavOp, CUZAVOP.DB) and their rules: rights,
// numbering from the series of the closing-operations window, the designation rules, the record
// check and its warnings before a save, and the journal's change time stamped after every save
// and delete. Closing operations are never posted, so a save is the row's own write and the
// rules keep no state of their own. TdmC offers the checks and the type names under its own
// names and forwards them here.

#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>

class TdmC;
class TField;

class TTabulkaUzavOp final : public TFTable {
public:
    explicit TTabulkaUzavOp(TdmC *dm) : TFTable(dm), m_dm(dm) {}

    // The handlers of the table (once, when the module is made); the fields get theirs when the
    // table opens the first time.
    void Instaluj();
    static QString Titulek();

    // The name of a type of closing operation; empty for an unknown one.
    static QString NazevTypuUzavOp(const QString &typ);
    // The checks of the current closing operation: errors and warnings into the collector, the
    // field's own checks (null: the whole record); true when lines were added.
    bool CheckUzavOp(TCheckList &errors, TField *field);
    bool CheckUzavOpWarnings(TCheckList &warnings, TField *field);
    // Empties the three collectors and runs both checks into the first two (wait cursor).
    bool RunUzavOpChecks(TCheckList &errors, TCheckList &warnings, TCheckList &third, TField *field);

private:
    void PripravPole();
    void taUzavOpNewRecord(TDataSet *dataSet);
    void taUzavOpBeforeInsert(TDataSet *dataSet);
    void taUzavOpBeforeEdit(TDataSet *dataSet);
    void taUzavOpBeforePost(TDataSet *dataSet);
    void taUzavOpAfterPost(TDataSet *dataSet);
    void taUzavOpBeforeDelete(TDataSet *dataSet);
    void taUzavOpAfterDelete(TDataSet *dataSet);
    void taUzavOpCalcFields(TDataSet *dataSet);
    void taUzavOpIsInDTInterval(TFTable *sender, bool &isIn);
    void taUzavOpDokladChange(TField *sender);
    void taUzavOpDokladValidate(TField *sender);
    void taUzavOpTypUzavOpChange(TField *sender);
    // The series the table is linked to (the node of the window's tree); empty without a link.
    QString PropojenaRada() const;
    bool Propojena() const;

    TdmC *m_dm;
};

// The rules of the module's taUzavOp.
inline TTabulkaUzavOp &UzavOp(TFTable *taUzavOp) {
    return *static_cast<TTabulkaUzavOp *>(taUzavOp);
}
