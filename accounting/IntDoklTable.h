#pragma once
// The internal documents of dmC (taIntDokl, CINTDOKL.DB). The table holds their rules and the
// state of their save: the calculated fields, the values offered, the field rules and the record
// check with its VAT rules (IntDoklRecord.cpp), the life cycle with the paid amounts of the
// receivable or payable a document settles and its posting (IntDoklSave.cpp). The module's
// members of the same names forward to it.
//
// Writes:
//   - a save of a document in the processed period is one transaction: the paid amounts with the
//     date and the letter of the paid document, the journal rows (found under the designation at
//     the start of the edit and written under the new one) and the document's own row; the
//     questions on rows posted by hand come before it;
//   - a delete reverses the paid amounts and the journal rows in the transaction of the delete.

#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class TdmC;
class TField;

class TTabulkaIntDokl final : public TFTable {
public:
    explicit TTabulkaIntDokl(TdmC *dm);

    // The handlers of the table, after the module's own (row before edit, take-over marker).
    void InstalujPravidlaIntDokl();
    // The fields once they are made: calculated fields, formats, field events.
    void PripravPoleIntDokl();
    static QString TitulekIntDokl();

    // ---- services of other parts (the module's members of the same names forward here) ----
    void VychoziHodnotaIntDokl(TField *field, QVariant &value);
    bool ChybyIntDokl(TCheckList &errors, TField *field, bool kontrola);
    bool VarovaniIntDokl(TCheckList &warnings, TField *field, bool kontrola);
    bool KontrolyIntDokl(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyIntDokl(TField *field);
    bool PrepocetUhradPZIntDokl(bool jenOdebrat);
    bool ZauctujIntDokl(bool vTransakciVolajiciho);
    // An imported document's save (its BeforePost held back by the import): in the processed
    // period with its paid amounts and the posting its save decides, asking nothing (a document
    // posted by hand keeps its journal rows); a failure goes up.
    void UlozImportovanyIntDokl();

protected:
    // The write and the delete of a document whose save asked for paid amounts and posting run
    // them in the transaction of that write.
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    enum class TUctovaniIntDokl { Nic, Zauctovat, Zrusit };
    struct TUlozeni {
        bool aktivni = false;
        TUctovaniIntDokl krok = TUctovaniIntDokl::Nic;
    };

    // ---- field rules (IntDoklRecord.cpp) ----
    void IntDoklCalcFields(TDataSet *d);
    void IntDoklDokladChange();
    void IntDoklDokladSChange();
    void IntDoklVarSymChange();
    void IntDoklDruhChange();
    void IntDoklCastkaChange();
    void IntDoklDatumDPHChange();
    void IntDoklZaklDPHChange(bool zakladni);
    void IntDoklDPHValidate();

    // ---- life cycle (IntDoklSave.cpp) ----
    void IntDoklNewRecord();
    void IntDoklBeforeInsert();
    void IntDoklBeforeEdit();
    void IntDoklBeforePost();
    void IntDoklAfterPost();
    void IntDoklBeforeDelete();
    // The refusal while the journal holds an unsaved row; true when refused (message shown).
    bool DenikRozpracovanIntDokl();
    // The questions on a row posted by hand, asked before anything is written.
    // dotaz false: a document posted by hand keeps its rows without the question.
    TUctovaniIntDokl RozhodniUctovaniIntDokl(bool dotaz = true);
    bool ProvedUctovaniIntDokl(TUctovaniIntDokl krok, bool vTransakci);
    // The save and the delete of a document in the processed period: paid amounts, posting
    // and the row's own write in one transaction.
    void UlozIntDokl(TUctovaniIntDokl krok, const std::function<void()> &zapis);
    void SmazIntDokl(const std::function<void()> &smazani);

    TdmC *m_dm;
    TUlozeni m_ulozeni;            // what the next write of the row carries
    bool m_mazaniSVazbami = false; // the next delete takes its paid amounts and journal rows
    bool m_nulovani = false;       // empty amounts are being set to 0: a VAT entered stays
};
