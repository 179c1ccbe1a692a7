/*
 * Saves or removes one journal row from a document's posting page and keeps the document's posted
 * state in step. Proved asks Odmitnuti for the rights, then works in a save frame: it holds the
 * document, posts or unposts the row, sets the state and lets the document go. A failure the frame
 * has recorded is turned into the page's message. VytvorTabulkuZauctovani builds the page's table
 * from the journal's definition, which is why Proved can read journal field names from it.
 */
#include "agendas/ZapisZauctovani.h"

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PostingEngine.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/RegisterServices.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"

void VytvorTabulkuZauctovani(const QString &folder, const QString &name) {
    const TableDefinition *denik = FindTableDefinition(QStringLiteral("CDENIK.DB"));
    if (!denik)
        throw EAssertionFailed(QStringLiteral("Tabulka CDENIK.DB nemá definici"));
    const std::unique_ptr<TTblInfo> radky = TblInfoOf(*denik);
    TTblInfo stranka(folder, name);
    for (const TTblFieldInfo &field : radky->Fields())
        stranka.AddField(field.Name, field.DataType, field.Size);
    // The primary index is the one with an empty name, so this test is what drops the secondary
    // ones.
    for (const TTblIndexInfo &index : radky->Indexes())
        if (index.Name.isEmpty())
            stranka.AddIndex(index.Name, index.Fields, index.Options);
    stranka.MakeTable();
}

QString TZapisZauctovani::Odmitnuti(const TZapisZauctovaniVstup &v) const {
    TFTable *denik = m_c.taDenik;
    if (v.Mazani)
        return m_c.DeleteRightsRefusal(denik);
    const auto pole = [&v](const char *name) { return v.Radky->FieldByName(QLatin1String(name)); };
    // The four fields together pick out the journal row; klic lists their values in the order the
    // condition names them.
    const QString podminka =
        QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic AND Poradi = :Poradi");
    const QVariantList klic{pole("DoklRada")->AsString(), pole("DoklCislo")->AsString(),
                            pole("Klic")->AsInteger(), pole("Poradi")->AsInteger()};
    // A failed count is taken as a stored row: its change asks the most.
    if (PocetZaznamuSQL(denik, podminka, klic) != 0)
        return m_c.RewriteRightsRefusal(denik, podminka, klic);
    return OdmitnutiNoveho();
}

QString TZapisZauctovani::OdmitnutiNoveho() const {
    return m_c.RightsRefusal(m_c.taDenik, true);
}

TProtokolZauctovani TZapisZauctovani::Proved(const TZapisZauctovaniVstup &v) {
    TProtokolZauctovani p;
    if (p.Zprava = Odmitnuti(v); !p.Zprava.isEmpty())
        return p;
    TdmC *c = &m_c;
    TTable *t = v.Radky;
    const auto pole = [t](const char *name) { return t->FieldByName(QLatin1String(name)); };
    const QString rada = pole("DoklRada")->AsString(), cislo = pole("DoklCislo")->AsString();
    const int klic = pole("Klic")->AsInteger(), poradi = pole("Poradi")->AsInteger();
    // The page says itself why the row was not saved: nothing of it stays.
    TUkladaciRamec ramec(
        *c, {.titulek = v.Titulek, .navrat = [c] { c->EndUctovano(); }, .poSelhani = TPoSelhani::Nic});
    // A throw skips the EndUctovano at the end of the work, so the frame is given the same call as
    // navrat.
    p.Ulozeno = ramec.Proved([&] {
        // The document first: held elsewhere, nothing is written.
        c->BeginUctovano(v.Agenda, rada, cislo, klic, false);
        bool zapsano = false;
        // With three rows in the page, deleting one counts 3 and the state stays R; with a single
        // row the count is 1 and it becomes N.
        QString stav = QStringLiteral("R");
        if (v.Mazani) {
            zapsano = c->UnpostDocument(rada, cislo, klic, false, poradi);
            // The row being deleted still stands in the page: the last one leaves nothing posted.
            if (PocetZaznamuSQL(t, QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic"),
                                {rada, cislo, klic}) == 1)
                stav = QStringLiteral("N");
        } else {
            TPodvojnyRadekUctovani r;
            TField *datum = pole("KdyUcPripad");
            // A Null date is passed on as an empty TDateTime instead of being read as a value.
            RadekZDokladu(r, t, rada, cislo, datum->IsNull() ? TDateTime() : datum->AsDateTime(),
                          pole("Agenda")->AsString(), pole("Doklad")->AsString(),
                          FieldAsFloat(pole("Celkem")), false);
            // The row keeps its key, so old and new are the same; Poradi below tells which row
            // under that key is meant.
            r.StaryKlic = r.Klic = klic;
            r.ParZnak = pole("ParZnak")->AsString();
            r.UcetMD = pole("UcetMD")->AsString();
            r.UcetD = pole("UcetD")->AsString();
            r.ZpracovatDPH = false;
            r.VsechnyRadky = false;
            r.Poradi = poradi;
            r.Uhrada = pole("Uhrada")->AsBoolean();
            // When this returns false, SetUctovano is not called and the EAbort below ends the
            // work with the state not set.
            zapsano = c->Zauctuj(r);
        }
        // The engine refused with its own message (a journal row being edited).
        if (!zapsano || !c->SetUctovano(stav, v.Agenda))
            throw EAbort();
        c->EndUctovano();
    });
    if (p.Ulozeno)
        return p;
    // Another station's lock, wherever it stopped the save, names its holder; a stage of the
    // posting names its table.
    const TSelhaniUlozeni &selhani = ramec.Selhani();
    // A lock takes precedence over the stage, so etapa is looked at only for other failures;
    // without a stage the cause stands alone.
    if (selhani.zamek)
        p.Zprava = QStringLiteral("Zaúčtování nelze uložit. %1 Deník ani doklad nebyly změněny.")
                       .arg(selhani.pricina);
    else
        p.Zprava = selhani.etapa.isEmpty() ? selhani.pricina
                                           : QStringLiteral("Nelze aktualizovat údaje v tabulce %1. %2")
                                                 .arg(selhani.etapa, selhani.pricina);
    return p;
}
