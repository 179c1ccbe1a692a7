// The items of a summary cash document (taPokladnaSD, CPOKLSD.DB): their fields, checks and
// values offered, the lock of their header, and the recount of the header from them. An item's
// save or delete, the header's recount, totals and posting and the header's save are one
// transaction, saved whole or refused whole: a failure rolls all of it back, names the record
// or table that stopped it, and leaves a typed item in its edit. Only the series row another
// user holds past the lock wait is left out, told, for the data maintenance.

#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
#include "accounting/ItemDocument.h"
#include "accounting/Logging.h"
#include "accounting/RecordChecks.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/RecordHold.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/GenUtils.h"
#include "system/GlobalLookups.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>
#include <utility>

namespace {

const QString kPolozkyDokladu = QStringLiteral("Položky souhrnného pokladního dokladu");
const char *const kCastkyDPH[] = {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};

} // namespace

// ---- the table ---------------------------------------------------------------------------------

TTabulkaPolozekPokladny::TTabulkaPolozekPokladny(TdmC *dm, TTabulkaPokladny *hlavicka)
    : TFTable(dm), m_hlavicka(hlavicka) {}

void TTabulkaPolozekPokladny::InternalPost(TRecordBuffer &record, bool inserting) {
    m_hlavicka->ZapisPolozkuPokladny(false, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaPolozekPokladny::InternalDelete() {
    m_hlavicka->ZapisPolozkuPokladny(true, [&] { TFTable::InternalDelete(); });
}

// ---- link to the header ------------------------------------------------------------------------

bool TTabulkaPokladny::PripojPolozkyPokladny() {
    const bool bezVazby = m_dm->taPokladnaSD->MasterSource() == nullptr;
    if (bezVazby) {
        m_dm->taPokladnaSD->SetMasterFields(QStringLiteral("DoklRada;DoklCislo"));
        m_dm->taPokladnaSD->SetMasterSource(m_dm->dsPokladna);
    }
    return bezVazby;
}

bool TTabulkaPokladny::OdpojPolozkyPokladny() {
    const bool mela = m_dm->taPokladnaSD->MasterSource() != nullptr;
    m_dm->taPokladnaSD->SetMasterSource(nullptr);
    m_dm->taPokladnaSD->SetMasterFields(QString());
    return mela;
}

// ---- fields ------------------------------------------------------------------------------------

void TTabulkaPokladny::PripravPolePolozekPokladny() {
    TFTable *t = m_dm->taPokladnaSD;
    for (const char *name : {"CaCelkemV", "CaSazbaDPHz", "CaSazbaDPHs"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    for (const char *name : {"CaOznDPHz", "CaOznDPHs", "CaOznDPH0"})
        AddCalcField(t, ftString, QLatin1String(name), 6);
    AddCalcField(t, ftString, QStringLiteral("CaNazevTypuDPH"), 20);
    for (const char *name :
         {"Castka", "CastkaVlastni", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "CaCelkemV"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));
    t->OnCalcFields = [](TDataSet *d) { SpocitejPoleDPH(d); };
    Pole(t, "Firma")->OnChange = [this](TField *) { NactiAdresuFirmy(m_dm->taPokladnaSD); };
    Pole(t, "Castka")->OnChange = [this](TField *) { PolozkaPokladnyCastkaChange(); };
    Pole(t, "DatumDPH")->OnChange = [this](TField *) { PolozkaPokladnyDatumChange(); };
    for (const bool zakladni : {true, false})
        Pole(t, zakladni ? "ZaklDPHz" : "ZaklDPHs")->OnChange = [this, zakladni](TField *) {
            if (!m_nulovaniCastek)
                DPHZeZakladu(m_dm->taPokladnaSD, zakladni);
        };
    for (const char *name :
         {"DatumDPH", "TypDPH", "ZpracovatDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        Pole(t, name)->OnValidate = [this](TField *field) { PokladnaDPHValidate(field); };
}

void TTabulkaPokladny::PolozkaPokladnyCastkaChange() {
    TdmL *l = dmL();
    TDataSet *d = m_dm->taPokladnaSD;
    const QString mena = MenaRady(Pole(m_dm->taPokladna, "DoklRada")->AsString());
    if (!l || mena.isEmpty() || mena == DomaciMena()) {
        Pole(d, "CastkaVlastni")->SetAsVariant(Pole(d, "Castka")->Value());
        return;
    }
    QString zprava;
    double vysledek = 0;
    if (l->PrepocetMeny(mena, Pole(m_dm->taPokladna, "KurzMn")->AsInteger(), zprava, vysledek,
                        Pole(d, "Castka")->AsFloat(), Pole(m_dm->taPokladna, "Kurz")->AsFloat()))
        Pole(d, "CastkaVlastni")->SetAsFloat(vysledek);
    else
        MsgWarning(TitulekPokladny(), zprava);
}

void TTabulkaPokladny::PolozkaPokladnyDatumChange() {
    TDataSet *d = m_dm->taPokladnaSD;
    if (DnyPole(Pole(d, "DatumDPH")) != 0) {
        // An empty base becoming 0 leaves a VAT already entered alone.
        const QScopedValueRollback nulovani(m_nulovaniCastek, true);
        NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, kCastkyDPH[0]),
                           Pole(d, kCastkyDPH[1]), Pole(d, kCastkyDPH[2]), Pole(d, kCastkyDPH[3]),
                           Pole(d, kCastkyDPH[4]));
        Pole(d, "ZpracovatDPH")->SetAsBoolean(true);
        return;
    }
    Pole(d, "TypDPH")->Clear();
    for (const char *name : kCastkyDPH)
        Pole(d, name)->Clear();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

void TTabulkaPokladny::VychoziHodnotaPolozkyPokladny(TField *field, QVariant &value) {
    value = field->Value();
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taPokladnaSD;
    const QString name = field->FieldName();
    const QString druh = Pole(m_dm->taPokladna, "Druh")->AsString();
    const QString typDruhu = HodnotaRegistru(l->taDruhy, "Druh", druh, "TypDPH").toString();
    if (name == u"FirmaMisto") {
        QString misto;
        GetObecNazev(Pole(d, "FirmaPSC")->AsString(), misto);
        value = misto;
    } else if (name == u"DatumDPH") {
        if (JePlatceDPH() && !typDruhu.isEmpty() && Pole(m_dm->taPokladna, "DokladS")->AsString().isEmpty())
            value = Pole(m_dm->taPokladna, "KdyUcPripad")->Value();
    } else if (name == u"TypDPH") {
        if (DnyPole(Pole(d, "DatumDPH")) > 0)
            value = typDruhu;
    } else if (name == u"DPHz" || name == u"DPHs") {
        const bool zakladni = name == u"DPHz";
        const double zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs")->AsFloat();
        if (zaklad != 0)
            value = DPHZakladuKDatu(zaklad, Pole(d, "DatumDPH")->AsDateTime(), zakladni);
    } else if (name == u"Castka") {
        value = Pole(d, "CaCelkemV")->Value();
    }
}

// ---- checks ------------------------------------------------------------------------------------

bool TTabulkaPokladny::VarovaniPolozkyPokladny(TCheckList &warnings, TField *field, bool aktivni) {
    TdmL *l = dmL();
    if (!aktivni || !l)
        return false;
    const std::size_t pred = warnings.size();
    TDataSet *d = m_dm->taPokladnaSD;
    const auto castka = [d](const char *name) { return Pole(d, name)->AsFloat(); };
    if (Kontrolovat(field, "Castka") && DnyPole(Pole(d, "DatumDPH")) > 0 &&
        (castka("ZaklDPHz") != 0 || castka("ZaklDPHs") != 0) &&
        !HodnotaRegistru(l->taSDph, "TypDPH", Pole(d, "TypDPH")->AsString(), "Zahranicni").toBool() &&
        JeRozdilAlesponJedna(std::fabs(castka("CaCelkemV")), std::fabs(castka("Castka"))))
        warnings.push_back(
            CheckLine("CS01",
                      QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a "
                                     "nezdanitelného plnění. Zkontrolujte zda chcete záznam takto "
                                     "ponechat."),
                      Pole(d, "Castka")));
    if (!field && castka("Castka") == 0)
        warnings.push_back(CheckLine("CS02", QStringLiteral("Nulová častka."), Pole(d, "CastkaVlastni")));
    return warnings.size() > pred;
}

bool TTabulkaPokladny::KontrolyPolozkyPokladny(TCheckList &errors, TCheckList &warnings, TField *field) {
    return KontrolyZaznamu(
        errors, warnings, field,
        [this](TCheckList &l, TField *f) { return m_dm->ChybyPolozkyPokladny(l, f, true); },
        [this](TCheckList &l, TField *f) { return VarovaniPolozkyPokladny(l, f, true); });
}

bool TTabulkaPokladny::ProvedKontrolyPolozkyPokladny(TField *field) {
    return ProvedKontrolyZaznamu(
        [&](TCheckList &e, TCheckList &w) { return KontrolyPolozkyPokladny(e, w, field); });
}

// ---- insert, edit, delete, save ----------------------------------------------------------------

void TTabulkaPokladny::InstalujPolozkyPokladny() {
    TFTable *t = m_dm->taPokladnaSD;
    const TDataSetNotifyEvent novy = t->OnNewRecord;
    t->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        if (auto *lsys =
                qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
            Pole(d, "Klic")->SetAsInteger(lsys->KeyGenNext(m_dm->taPokladnaSD->TableName()));
    };
    t->BeforeInsert = [this](TDataSet *) {
        m_dm->CheckRights(m_dm->taPokladnaSD, true);
        PolozkaPokladnyZamkniHlavicku(
            QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období"));
    };
    const TDataSetNotifyEvent editace = t->BeforeEdit;
    t->BeforeEdit = [this, editace](TDataSet *d) {
        m_dm->CheckRights(m_dm->taPokladnaSD, false);
        PolozkaPokladnyZamkniHlavicku(
            QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období"));
        if (editace)
            editace(d);
    };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        if (mazani)
            mazani(d);
        SystemApp().BoUser().CheckDelete(EntitaPokladna);
        PolozkaPokladnyZamkniHlavicku(
            QStringLiteral("Záznam nelze smazat, protože doklad není ve zpracovávaném období."));
        m_polozkaSVazbami = true;
    };
    t->BeforePost = [this](TDataSet *) { PolozkaPokladnyBeforePost(); };
    // The header's lock goes with the dropped item: a header changed meanwhile is saved, one the
    // item's edit only locked is let go unsaved (there is nothing of the item to save, and a row
    // that refused the item would refuse the header's save too).
    t->AfterCancel = [this](TDataSet *) {
        m_polozkaSVazbami = false;
        TFTable *h = m_dm->taPokladna;
        if (h->State() != dsEdit)
            return;
        if (h->Modified())
            PostNoConfirm(h);
        else
            h->Cancel();
    };
}

void TTabulkaPokladny::PolozkaPokladnyZamkniHlavicku(const QString &mimoObdobi) {
    if (TdmL *l = dmL(); l && l->KontrolaNeulozenych())
        throw EAbort();
    if (!m_dm->taPokladna->DoIsInDTInterval()) {
        MsgInfo(kPolozkyDokladu, mimoObdobi);
        throw EAbort();
    }
    if (!ZamkniHlavickuPokladny())
        throw EAbort();
}

bool TTabulkaPokladny::ZamkniHlavickuPokladny() {
    const std::optional<QString> drzitel = DrzitelHlavickyPokladny();
    if (drzitel)
        MsgError(TitulekPokladny(),
                 QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem "
                                "%1. Položky můžete editovat až bude doklad uvolněn.")
                     .arg(*drzitel));
    return !drzitel;
}

std::optional<QString> TTabulkaPokladny::DrzitelHlavickyPokladny() {
    if (m_dm->taPokladna->State() != dsBrowse)
        return std::nullopt;
    try {
        EditNamingLockHolder(m_dm->taPokladna);
        return std::nullopt;
    } catch (const ERecordLockedBy &e) {
        return e.User();
    }
}

void TTabulkaPokladny::PolozkaPokladnyBeforePost() {
    if (TdmL *l = dmL(); l && l->KontrolaNeulozenych())
        throw EAbort();
    ProvedKontrolyPolozkyPokladny(nullptr);
    const TOknoPokladny okno;
    TDataModules &seznamy = SystemApp().DataModules();
    if (okno.Existuje() &&
        ShowNesrovnalosti(kPolozkyDokladu, seznamy.Errors, seznamy.Warnings, {TOknoPokladny::Trida()}))
        throw EAbort();
    // The write that follows takes the related updates.
    m_polozkaSVazbami = true;
}

void TTabulkaPokladny::ZapisPolozkuPokladny(bool mazani, const std::function<void()> &zapis) {
    // The mark of the rules' BeforePost or BeforeDelete holds for this write only: a write past
    // the rules (the header's own save or delete of its items) is the row alone.
    if (!std::exchange(m_polozkaSVazbami, false)) {
        zapis();
        return;
    }
    TFTable *sd = m_dm->taPokladnaSD;
    const QString polozkyRada = m_polozkyRada, polozkyCislo = m_polozkyCislo;
    const QString uctovano = Pole(m_dm->taPokladna, "Uctovano")->AsString();
    TdmL *l = dmL();
    // The row, then the header's recount, totals and posting and the header, in one frame: all
    // of it is saved, or nothing. The row's own failure ends the frame as failed (rollback,
    // restore) and goes on to the write's error handler.
    TUkladaciRamec ramec(*m_dm, {.titulek = TitulekPokladny(),
                                 .navrat =
                                     [this, polozkyRada, polozkyCislo, uctovano] {
                                         m_polozkyRada = polozkyRada;
                                         m_polozkyCislo = polozkyCislo;
                                         if (m_dm->taPokladna->State() == dsEdit)
                                             Pole(m_dm->taPokladna, "Uctovano")->SetAsString(uctovano);
                                     },
                                 // The header the recount saved shows what is stored again.
                                 .obnovit = {l ? l->taDoklRady : nullptr, m_dm->taPokladna},
                                 .poSelhani = TPoSelhani::Nic});
    zapis();
    // A delete runs while the items browse: their dataset is read anew after a rollback (its
    // cursor would keep the delete the rollback undid). A save's own Post reads the item when it
    // ends.
    if (mazani)
        ramec.Popis().obnovit.push_back(sd);
    // A failure that names no table of its own (a failed commit) names the items.
    ramec.Etapa(kPolozkyDokladu);
    bool ulozeno = false;
    try {
        ulozeno = ramec.Proved([&] {
            PresunPolozkyPokladny();
            SoucetPolozekPokladny();
        });
    } catch (const EAbort &) {
        // A step refused it and told why (a refused posting).
        OdmitniPolozku(mazani, QString());
    }
    // A record another user still holds after the lock wait, a table another station writes,
    // a failed write: nothing was saved, and the message names the record or the table.
    if (!ulozeno)
        OdmitniPolozku(mazani, ramec.Selhani().DuvodSTabulkou());
}

void TTabulkaPokladny::UlozImportovanouPolozkuPokladny() {
    TFTable *h = m_dm->taPokladna;
    // An item of a document the header does not show is saved with that document, as a typed
    // one is.
    const TDokladPolozky doklad(h, m_dm->taPokladnaSD);
    // The import refuses an item whose document is not stored or lies outside the processed
    // period (DoplnPolozkuImportu); one that still meets either is written alone.
    if (!doklad.NaDokladu() || !h->DoIsInDTInterval()) {
        m_dm->taPokladnaSD->Post();
        return;
    }
    // Locked first, as a typed item's edit locks it.
    if (const std::optional<QString> drzitel = DrzitelHlavickyPokladny())
        TDokladPolozky::OdmitniDrzenyDoklad(TitulekPokladny(), *drzitel);
    m_polozkaSVazbami = true;
    // A refused write leaves no mark for the next one.
    const TScopeCleanup znacka([this] { m_polozkaSVazbami = false; });
    m_dm->taPokladnaSD->Post();
}

void TTabulkaPokladny::OdmitniPolozku(bool mazani, const QString &duvod) {
    // The header's recount went with the rollback: it shows what is stored.
    if (m_dm->taPokladna->State() == dsEdit)
        m_dm->taPokladna->Cancel();
    if (!duvod.isEmpty())
        MsgError(kPolozkyDokladu,
                 (mazani ? QStringLiteral("Položku nelze smazat. %1 Položka ani doklad nebyly změněny.")
                         : QStringLiteral("Položku nelze uložit. %1 Položka ani doklad nebyly změněny."))
                     .arg(duvod));
    // The item stays in the edit its write leaves unfinished, as typed, and holds its header
    // again.
    if (!mazani)
        ZamkniHlavickuPokladny();
    throw EAbort();
}

// ---- recount of the header ---------------------------------------------------------------------

void TTabulkaPokladny::SectiPolozkyPokladny() {
    TDataSet *h = m_dm->taPokladna;
    TStoreEvents pravidla(h);
    pravidla.DetachFields(se::OnChange | se::OnValidate);
    const TScopeCleanup obnov([&] { pravidla.AttachFields(); });
    // The items as stored, read by a cursor of their own: the items' dataset may be in the
    // middle of its own write. The items stand under the header's designation (moved to it
    // before the recount); in key order, the last item with VAT gives the header's VAT date.
    bool slozeny = false;
    long double castka = 0;
    long double sumy[5] = {0, 0, 0, 0, 0};
    QVariant datumDPH, typDPH;
    TQuery query;
    query.SQL().SetText(
        QStringLiteral("SELECT Castka,ZpracovatDPH,DatumDPH,TypDPH,%1 FROM %2 WHERE DoklRada "
                       "= :Rada AND DoklCislo = :Cislo ORDER BY Klic")
            .arg(QStringList{kCastkyDPH[0], kCastkyDPH[1], kCastkyDPH[2], kCastkyDPH[3], kCastkyDPH[4]}.join(
                     u','),
                 SQLTableName(m_dm->taPokladnaSD)));
    query.ParamByName(QStringLiteral("Rada")).SetAsString(Pole(h, "DoklRada")->AsString());
    query.ParamByName(QStringLiteral("Cislo")).SetAsString(Pole(h, "DoklCislo")->AsString());
    query.Open();
    const TFields &pole = query.Fields();
    for (; !query.Eof(); query.Next()) {
        slozeny = true;
        castka += FieldAsFloat(pole[0]);
        if (pole[1]->AsBoolean() && DnyPole(pole[2]) != 0) {
            for (int i = 0; i < 5; ++i)
                sumy[i] += FieldAsFloat(pole[4 + i]);
            datumDPH = pole[2]->Value();
            typDPH = pole[3]->Value();
        }
    }
    query.Close();
    const QString mena = MenaRady(Pole(h, "DoklRada")->AsString());
    const bool cizi = !mena.isEmpty() && mena != DomaciMena();
    Pole(h, "Castka")->SetAsFloat(0);
    Pole(h, "CastkaVlastni")->SetAsFloat(0);
    Pole(h, cizi ? "Castka" : "CastkaVlastni")->SetAsFloat(double(RoundEx(-2, castka)));
    Pole(h, "SlozenyDokl")->SetAsBoolean(slozeny);
    Pole(h, "DatumDPH")->SetAsVariant(datumDPH);
    Pole(h, "TypDPH")->SetAsVariant(typDPH);
    const bool sDPH = DnyPole(Pole(h, "DatumDPH")) != 0;
    for (int i = 0; i < 5; ++i) {
        if (sDPH)
            Pole(h, kCastkyDPH[i])->SetAsFloat(double(RoundEx(-2, sumy[i])));
        else
            Pole(h, kCastkyDPH[i])->Clear();
    }
    Pole(h, "ZpracovatDPH")->SetAsBoolean(false);
    if (cizi) {
        QString zprava;
        double vysledek = 0;
        TdmL *l = dmL();
        if (l && l->PrepocetMeny(mena, Pole(h, "KurzMn")->AsInteger(), zprava, vysledek,
                                 Pole(h, "Castka")->AsFloat(), Pole(h, "Kurz")->AsFloat()))
            Pole(h, "CastkaVlastni")->SetAsFloat(vysledek);
        else if (l)
            MsgWarning(TitulekPokladny(), zprava);
    } else {
        Pole(h, "Castka")->SetAsVariant(Pole(h, "CastkaVlastni")->Value());
    }
}

bool TTabulkaPokladny::MaPolozkyPokladny() {
    // One seek on the items' key, which begins with the designation, by a cursor of its own (the
    // items' dataset may be in the middle of its own write), kept from save to save as the
    // totals' cursors are: an import asks for every document. It first sees what other stations
    // committed since.
    TTable *polozky = KeptTableLike(m_ulozenePolozky, m_dm->taPokladnaSD);
    CatchUpTable(*polozky);
    return polozky->FindKey(
        {Pole(m_dm->taPokladna, "DoklRada")->AsString(), Pole(m_dm->taPokladna, "DoklCislo")->AsString()});
}

void TTabulkaPokladny::ZavriUlozenePolozky() {
    if (m_ulozenePolozky && m_ulozenePolozky->Active())
        m_ulozenePolozky->Close();
}

void TTabulkaPokladny::PrepoctiPolozkyPokladny() {
    TDataSet *h = m_dm->taPokladna;
    TdmL *l = dmL();
    const QString mena = MenaRady(Pole(h, "DoklRada")->AsString());
    if (!l || !Pole(h, "SlozenyDokl")->AsBoolean() || mena.isEmpty() || mena == DomaciMena())
        return;
    TFTable *sd = m_dm->taPokladnaSD;
    // The items are written as they stand: their own save would lock and re-sum this header.
    TStoreEvents pravidla(sd);
    pravidla.DetachTable(se::BeforeEdit | se::BeforePost | se::AfterPost | se::BeforeCancel |
                         se::OnPostError);
    pravidla.DetachFields(se::OnChange | se::OnValidate);
    const bool pripojeno = PripojPolozkyPokladny();
    sd->DisableControls();
    const TBookmark pozice = sd->GetBookmark();
    const TScopeCleanup obnov([&] {
        if (sd->State() == dsEdit)
            sd->Cancel();
        if (pripojeno)
            OdpojPolozkyPokladny();
        else if (!pozice.isEmpty() && sd->BookmarkValid(pozice))
            sd->GotoBookmark(pozice);
        sd->EnableControls();
        pravidla.AttachFields();
        pravidla.AttachTable();
    });
    const int mnozstvi = Pole(h, "KurzMn")->AsInteger();
    const double kurz = Pole(h, "Kurz")->AsFloat();
    for (sd->First(); !sd->Eof(); sd->Next()) {
        QString zprava;
        double vysledek = 0;
        // A rate that does not convert was reported with the header's amount.
        if (!l->PrepocetMeny(mena, mnozstvi, zprava, vysledek, Pole(sd, "Castka")->AsFloat(), kurz))
            break;
        if (double(RoundEx(-2, FieldAsFloat(Pole(sd, "CastkaVlastni")))) == double(RoundEx(-2, vysledek)))
            continue;
        sd->Edit();
        Pole(sd, "CastkaVlastni")->SetAsFloat(vysledek);
        sd->Post();
    }
}

void TTabulkaPokladny::SoucetPolozekPokladny() {
    const WaitCursor wait;
    if (!ZamkniHlavickuPokladny())
        return;
    const bool vTransakci = m_dm->BeziUkladaciTransakce();
    SectiPolozkyPokladny();
    // Alone, the totals' error is shown and the recount goes on. Inside a save transaction a
    // failure goes up to it, and the save is refused whole, but for the document's series row
    // that another user still holds after the lock wait: its error is shown and the recount goes
    // on without the series' totals (the data maintenance adds them), with the posting and the
    // rest of the save.
    try {
        AktualizujSouctyPokladny(false, false);
    } catch (const EChybaUlozeni &e) {
        if (!vTransakci || e.Etapa() != kRadyDokladu || e.Drzitel().isEmpty())
            throw;
        HlaseniBezVazeb(TitulekPokladny(), e.Etapa(), DuvodSelhani(e));
    }
    if (!PostPokladna(false) && vTransakci)
        throw EAbort();
    UlozHlavickuPolozek();
}

void TTabulkaPokladny::UlozHlavickuPolozek() {
    TStoreEvents udalosti(m_dm->taPokladna);
    udalosti.DetachTable(se::BeforePost);
    const QScopedValueRollback prepocet(m_prepocetPolozek, true);
    m_dm->OznaceniDokladu().Zapamatuj(Pole(m_dm->taPokladna, "DoklRada")->AsString(),
                                      Pole(m_dm->taPokladna, "DoklCislo")->AsString());
    const TScopeCleanup zpet([&] { udalosti.AttachTable(); });
    PostNoConfirm(m_dm->taPokladna);
}
