#pragma once
// The internal documents' table (taIntDokl, CINTDOKL.DB) and the state of its save: whether the
// next write or delete of the row carries the paid amounts and the posting (decided by the
// rules of dmC before it), and whether empty amounts are being set to 0. The module's rules
// keep their names on TdmC and reach the state through TdmC::IntDokl().

#include "accounting/DmC.h"
#include "lib/FTable.h"

// CINTDOKL: the write and the delete of a document whose save asked for paid amounts and
// posting run them in the transaction of that write.
class TTabulkaIntDokl final : public TFTable {
public:
    explicit TTabulkaIntDokl(TdmC *dm) : TFTable(dm), m_dm(dm) {}

    // The next write of the row carries the paid amounts and the posting step krok.
    void UlozitSVazbami(TdmC::TUctovaniIntDokl krok) { m_ulozeni = {true, krok}; }
    // The next write of the row is its own alone.
    void ZrusitUlozeniSVazbami() { m_ulozeni = {}; }
    // Whether the next delete of the row takes its paid amounts and journal rows with it.
    void SmazatSVazbami(bool ano) { m_mazaniSVazbami = ano; }
    // Empty amounts are being set to 0: a VAT already entered stays as it is.
    bool &Nulovani() { return m_nulovani; }

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    struct TUlozeni {
        bool aktivni = false;
        TdmC::TUctovaniIntDokl krok = TdmC::TUctovaniIntDokl::Nic;
    };
    TdmC *m_dm;
    TUlozeni m_ulozeni;
    bool m_mazaniSVazbami = false;
    bool m_nulovani = false;
};
