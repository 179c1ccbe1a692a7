#pragma once
// A document window as the posting page sees its host: a navigator window over one table of
// dmC whose tab set shows the documents and the page, with the page made in paZauctovani when
// the window is made and again when the unit changes, reloaded on every posting change and freed
// with the window. The roles of the page are the table's fields of the Part's names (a field the
// table lacks is none); the series, number, item key and amount fields are named by the host.

#include "agendas/FormZauctovani.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/StatusPanels.h"
#include "lib/FDBGrid.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLayout>

struct TPostingHostSetup {
    TDataSource *source = nullptr;
    QString agenda;
    QString tableName; // the posting table, "ZauctP.DB"
    const char *rada = "DoklRada";
    const char *cislo = "DoklCislo";
    const char *klic = nullptr; // the item key field, none for a document
    const char *castka = "CastkaVlastni";
    bool settled = true; // the settled-document roles (none for receivables)
};

class TfmPostingHost : public TfmAbsDbNvg {
public:
    explicit TfmPostingHost(const TPostingHostSetup &setup) : m_setup(setup) {
        setObjectName(QStringLiteral("fmDoklady"));
        setWindowTitle(QStringLiteral("Pokladna"));
    }

    TfmZauctovani *Stranka() const { return m_stranka; }
    int postingChanges = 0;

    QString GetPostingTableName() const override { return m_setup.tableName; }
    void PostingChanged() override {
        ++postingChanges;
        if (m_stranka)
            m_stranka->RefreshData();
        TabSet1()->update();
    }
    void CompanyChanged() override {
        TfmAbsDbNvg::CompanyChanged();
        VytvorStranku();
    }
    // The page's tab: the grid of the documents gives way to the page.
    void UkazStranku(bool stranka) {
        FDBGrid1()->setVisible(!stranka);
        paZauctovani()->setVisible(stranka);
        TabSet1()->setCurrentIndex(stranka ? 1 : 0);
        if (stranka && m_stranka)
            m_stranka->RefreshData();
    }
    void VytvorStranku() {
        TDataSet *d = m_setup.source->DataSet();
        const auto pole = [d](const char *name) {
            return name ? d->FindField(QLatin1String(name)) : nullptr;
        };
        TPoleZauctovani p;
        p.Rada = pole(m_setup.rada);
        p.Cislo = pole(m_setup.cislo);
        p.Klic = pole(m_setup.klic);
        p.KdyUcPripad = pole("KdyUcPripad");
        if (m_setup.settled) {
            p.DoklSRada = pole("DoklSRada");
            p.DoklSCislo = pole("DoklSCislo");
            p.TypDokladuS = pole("TypDokladuS");
        }
        p.VarSym = pole("VarSym");
        p.ParZnak = pole("ParZnak");
        p.Druh = pole("Druh");
        p.Firma = pole("Firma");
        p.UcetMD = pole("UcetMD");
        p.UcetD = pole("UcetD");
        p.Castka = pole(m_setup.castka);
        p.Stredisko = pole("Stredisko");
        p.Vykon = pole("Vykon");
        p.Zakazka = pole("Zakazka");
        p.Text = pole("Text");
        p.Poznamka = pole("Poznamka");
        VytvorZauctovani(this, m_stranka, paZauctovani(), m_setup.agenda, qobject_cast<TTable *>(d), p);
    }

protected:
    void SetupDesign() override {
        TfmAbsDbNvg::SetupDesign();
        resize(640, 420);
        TabSet1()->addTab(QStringLiteral("Seznam"));
        TabSet1()->addTab(QStringLiteral("Zaúčtování"));
        TabSet1()->show();
    }
    void FormCreate() override {
        AddDataSource(m_setup.source);
        TfmAbsDbNvg::FormCreate();
        VytvorStranku();
    }
    void FormDestroy() override {
        ZrusZauctovani(m_stranka);
        TfmAbsDbNvg::FormDestroy();
    }

private:
    TPostingHostSetup m_setup;
    QPointer<TfmZauctovani> m_stranka;
};
