#include "accounting/PZOpakovani.h"

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/PZTable.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/StoreEvents.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/MasterUpdate.h"

namespace {

// The questions and the save handlers of the table are held back while a copy is made, and come
// back on every path.
class TBezPravidel {
public:
    explicit TBezPravidel(TFTable *pz) : m_pz(pz), m_potvrzeni(SuspendConfirmations(pz)), m_udalosti(pz) {
        // The copy is consistent as it is: the field rules would only ask about its designation
        // and recompute what it copies.
        m_udalosti.DetachFields(se::AllFieldEvents);
        m_udalosti.DetachTable(se::BeforePost | se::AfterPost | se::OnPostError);
    }
    ~TBezPravidel() {
        m_udalosti.AttachAll();
        RestoreConfirmations(m_pz, m_potvrzeni);
    }
    TBezPravidel(const TBezPravidel &) = delete;
    TBezPravidel &operator=(const TBezPravidel &) = delete;

private:
    TFTable *m_pz;
    quint16 m_potvrzeni;
    TStoreEvents m_udalosti;
};

} // namespace

TVzorPZ VzorPZ(const TDataSet *pz) {
    TVzorPZ vzor;
    for (int i = 0; i < pz->FieldCount(); ++i) {
        const TField *f = pz->Fields()[i];
        if (f->FieldKind() != fkData || f->FieldName() == u"DokladS")
            continue;
        vzor.Hodnoty.emplace_back(f->FieldName(), f->Value());
    }
    const TField *dph = pz->FindField(QStringLiteral("DatumDPH"));
    vzor.DatumDPH = dph && !dph->IsNull() && dph->AsDateTime() != 0;
    return vzor;
}

bool VytvorOpakovanyPZ(TdmC &dm, const TVzorPZ &vzor, TDateTime datum, int splatnost, QString &chyba) {
    TdmL *l = dmL();
    TFTable *pz = dm.taPZ;
    if (!l) {
        chyba = QStringLiteral("Není otevřena žádná firma.");
        return false;
    }
    QString rada, cislo;
    bool zapsano = false;
    bool odmitnuto = false;
    {
        const TBezPravidel bezPravidel(pz);
        // The new record goes; an edit the table had open before stays.
        TUkladaciRamec ramec(dm, {.titulek = l->Texty().PohledavkyAZavazky,
                                  .obnovit = {pz},
                                  .zrusit = {{pz, {dsInsert}}},
                                  .poSelhani = TPoSelhani::Nic});
        bool obsazeno = false;
        try {
            zapsano = ramec.Proved([&] {
                pz->Insert();
                // The designation the new record got from its series, else the series' next one.
                QString oznaceni = Pole(pz, "DokladS")->AsString();
                for (const auto &[name, value] : vzor.Hodnoty) {
                    TField *f = pz->FindField(name);
                    if (f && f->CanModify())
                        f->SetAsVariant(value);
                }
                if (oznaceni.isEmpty())
                    l->DalsiOznaceniDokladu(Pole(pz, "DoklSRada")->AsString(), oznaceni);
                if (!l->RozdelOznaceniDokladu(oznaceni, rada, cislo) || rada.isEmpty())
                    throw EDatabaseError(
                        QStringLiteral("Nelze určit označení nového dokladu (%1).").arg(oznaceni));
                Pole(pz, "DokladS")->SetAsString(oznaceni);
                Pole(pz, "DoklSRada")->SetAsString(rada);
                Pole(pz, "DoklSCislo")->SetAsString(cislo);
                for (const char *name : {"KdyVystaveno", "KdyUcPripad"})
                    Pole(pz, name)->SetAsDateTime(datum);
                if (vzor.DatumDPH)
                    Pole(pz, "DatumDPH")->SetAsDateTime(datum);
                Pole(pz, "DatumSpl")->SetAsDateTime(TDateTime(double(datum) + splatnost));
                for (const char *name : {"Uhrazeno", "UhrazVlastni", "UhrazenoDrive", "UhrazenoDriveVlastni"})
                    Pole(pz, name)->SetAsFloat(0);
                Pole(pz, "UhrazenoVse")->SetAsBoolean(false);
                Pole(pz, "DatumPoslUhrady")->Clear();
                Pole(pz, "DatumPrvniUhrady")->Clear();
                Pole(pz, "Uctovano")->SetAsString(QStringLiteral("N"));
                Pole(pz, "Stornovano")->SetAsBoolean(false);
                // Not as a batch: the maintenance run's batch leaves the totals to be rebuilt, while a
                // copy must move them like any saved record.
                if (!PZ(pz).ProvedUctovaniPZ(PZ(pz).RozhodniUctovaniPZ(), false))
                    throw EDatabaseError(QStringLiteral("Záznam %1 nelze zaúčtovat.").arg(oznaceni));
                dm.SetStavUhrad();
                pz->Post();
                QString hlaseni;
                if (!PZ(pz).UpdatePZZ(rada, cislo, Pole(pz, "Mena")->AsString(),
                                      Pole(pz, "SmerPlatby")->AsString(), hlaseni))
                    throw EDatabaseError(hlaseni);
            });
            if (!zapsano) {
                chyba = ramec.Selhani().Duvod();
                obsazeno = ramec.Selhani().duplicita;
            }
        } catch (const std::exception &e) {
            // Raised on by the frame after its rollback: the table's refusal (EAbort), or a failure
            // inside a caller's transaction.
            chyba = DuvodSelhani(e);
            obsazeno = IsKeyViolation(e);
            odmitnuto = dynamic_cast<const EAbort *>(&e) != nullptr;
        }
        if (!zapsano) {
            if (chyba.isEmpty())
                chyba = QStringLiteral("Záznam nebyl uložen.");
            qCWarning(lcAccounting).noquote() << "repeated record" << rada + cislo << ":" << chyba;
            // Someone else has the number: the series goes past it for the next copy.
            if (obsazeno && !rada.isEmpty())
                l->ZvysCisloRady(rada, cislo);
        }
    }
    // The table refused the new record after its own box: so it would refuse every next one.
    if (odmitnuto)
        throw EAbort();
    if (!zapsano)
        return false;
    l->ZvysCisloRady(rada, cislo);
    if (TMarkedRows *oznacene = pz->MarkedRows())
        oznacene->SetCurrentMarked(true);
    return true;
}
