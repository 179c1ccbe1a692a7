// Settlement of advances and of payment differences of the receivables and payables window: the
// window asks for the advance, the series and the limit, the rules of agendas/ZuctovaniPZ.h
// settle, and the window shows their protocol.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "agendas/FormCPZ.h"
#include "agendas/ZuctovaniPZ.h"
#include "forms/FormShowRTF.h"
#include "forms/RecordList.h"
#include "forms/SmallDialogs.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

namespace {

QString TextPole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsString();
}

QString Firma(const char *name) {
    TdmL *l = dmL();
    return l && l->taFirma->Active() && !l->taFirma->IsEmpty() ? TextPole(l->taFirma, name) : QString();
}

const QString kBezRady = QStringLiteral("Nebyla vybrána dokladová řada, zúčtování nebylo provedeno.");

} // namespace

// Both commands write internal documents past their window: the user must be allowed to add them.
void TfmCPZ::miZuctovatZalohyClick() {
    if (!TdmL::JePodvojne())
        return;
    SystemApp().BoUser().CheckInsert(EntitaInterniDoklady);
    ZuctujZalohu();
}

void TfmCPZ::miZuctovatRozdilyPlatebClick() {
    if (!TdmL::JePodvojne())
        return;
    SystemApp().BoUser().CheckInsert(EntitaInterniDoklady);
    ZuctujRozdilyPlateb();
}

// ---- advance settlement ------------------------------------------------------------------------

void TfmCPZ::ZuctujZalohu() {
    TdmC *c = dmC();
    TdmL *l = dmL();
    TTable *pz = PZ();
    if (!c || !l || !pz || !pz->Active() || pz->IsEmpty() || TextPole(pz, "TypDokladu") != u"F")
        return;
    const QString titulek = l->Texty().PohledavkyAZavazky;
    const bool pohledavka = TextPole(pz, "SmerPlatby") == u"P";
    const QString ucetZalohy = Firma(pohledavka ? "UcetZalohyPrijate" : "UcetZalohyPoskytnute");
    if (ucetZalohy.isEmpty()) {
        MsgError(titulek, QStringLiteral("V nastavení firmy není zadán účet pro zúčtování záloh."));
        return;
    }
    const QString firma = TextPole(pz, "Firma");
    const QString sql =
        QStringLiteral(
            "SELECT Doklad,KdyUcPripad,Text,UcetMD,UcetD,Celkem,Firma,Agenda,Klic FROM %1 WHERE "
            "(Firma='' OR Firma=:Firma) AND ParZnak='' AND (SUBSTRING(UcetMD FROM 1 FOR 3)="
            "SUBSTRING(:Ucet1 FROM 1 FOR 3) OR SUBSTRING(UcetD FROM 1 FOR 3)=SUBSTRING(:Ucet2 FROM 1 "
            "FOR 3)) ORDER BY KdyUcPripad")
            .arg(SQLTableName(c->taDenik));
    QVariantList zaloha;
    if (!ShowRecordList(QStringLiteral("Vyberte zaplacenou zálohu pro zúčtování"), sql,
                        {firma, ucetZalohy, ucetZalohy}, {c->taDenik}, false, zaloha) ||
        zaloha.size() < 9)
        return;
    const QString ucetZaznamu = TextPole(pz, pohledavka ? "UcetMD" : "UcetD");
    if (ucetZaznamu.isEmpty()) {
        MsgError(titulek,
                 QStringLiteral("V aktuálním záznamu pohledávek a závazků není vyplněn účet. Zadejte "
                                "nejprve učty nebo záznam zaúčtujte."));
        return;
    }
    QString rada;
    if (!VyberDokladovouRadu(QStringLiteral("interních dokladů pro zúčtování zálohy"), QStringLiteral("ID"),
                             rada)) {
        MsgInfo(titulek, kBezRady);
        return;
    }
    TZuctovaniZalohyVstup vstup;
    vstup.Titulek = titulek;
    vstup.Rada = rada;
    vstup.Pohledavka = pohledavka;
    vstup.UcetZalohy = ucetZalohy;
    vstup.UcetZaznamu = ucetZaznamu;
    vstup.Firma = firma;
    vstup.Zakazka = TextPole(pz, "Zakazka");
    vstup.Vykon = TextPole(pz, "Vykon");
    vstup.Stredisko = TextPole(pz, "Stredisko");
    vstup.ParZnak = TextPole(pz, "ParZnak");
    vstup.DokladS = TextPole(pz, "DokladS");
    vstup.Doklad = zaloha[0].toString();
    vstup.Agenda = zaloha[7].toString();
    vstup.Klic = zaloha[8].toInt();
    vstup.Castka = zaloha[5].toDouble();
    vstup.Datum = TDateTime::today();
    TProtokolZuctovani protokol;
    {
        const WaitCursor wait;
        protokol = TZuctovaniZalohy(*c).Proved(vstup);
    }
    if (protokol.Provedeno)
        MsgInfo(titulek, protokol.Radky.join(u'\n'));
    else
        MsgError(titulek, protokol.Radky.join(u'\n'));
}

// ---- payment differences -----------------------------------------------------------------------

void TfmCPZ::ZuctujRozdilyPlateb() {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || !IsFirmaOpen())
        return;
    const QString titulek = l->Texty().PohledavkyAZavazky;
    if (MsgQuestion(titulek, QStringLiteral("Zúčtovat haléřové vyrovnání a kurzové rozdíly?"), mb::YESNO) !=
        IDYES)
        return;
    QString rada;
    if (!VyberDokladovouRadu(QStringLiteral("interních dokladů pro zúčtování rozdílů plateb"),
                             QStringLiteral("ID"), rada)) {
        MsgInfo(titulek, kBezRady);
        return;
    }
    const QString domaci = DomaciMena();
    int limit = 1;
    if (!AskInteger(
            limit, 0, 999999, -1, -1,
            QStringLiteral("Maximální nedoplatek nebo přeplatek, který se má automaticky zúčtovat (%1)")
                .arg(domaci),
            titulek))
        return;
    // The run's progress in the status line and the kind of difference in the caption.
    class TPrubeh : public TPrubehZuctovani {
    public:
        explicit TPrubeh(TfmCPZ &okno) : m_okno(okno) {}
        void Zaznam(int poradi, int pocet) override {
            m_okno.StatusPanel(2)->setText(
                QStringLiteral("Probíhá zúčtování rozdílů plateb ... %1/%2").arg(poradi).arg(pocet));
            QCoreApplication::processEvents();
        }
        void Druh(const QString &druh) override { m_okno.SetCaption(druh); }

    private:
        TfmCPZ &m_okno;
    } prubeh(*this);
    TZuctovaniRozdiluVstup vstup;
    vstup.Titulek = titulek;
    vstup.Rada = rada;
    vstup.Limit = limit;
    vstup.DomaciMena = domaci;
    vstup.Dnes = TDateTime::today();
    vstup.Zaznamy = PZ();
    TProtokolZuctovani protokol;
    {
        const WaitCursor wait;
        protokol = TZuctovaniRozdiluPlateb(*c).Proved(vstup, &prubeh);
    }
    SetCaption(titulek);
    ZobrazStavAgendy();
    if (MsgQuestion(
            titulek,
            QStringLiteral("Haléřové vyrovnání a kurzové rozdíly byly zúčtovány v interních dokladech, řada "
                           "%1. Zobrazit protokol o zúčtování?")
                .arg(rada),
            mb::YESNO) == IDYES)
        ShowRtfText(titulek, protokol.Radky.join(u'\n'));
}
