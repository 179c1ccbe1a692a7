// The grids of the agenda windows title their columns in Czech: the installation's field
// dictionary labels the stored fields, the data module the calculated ones. A column titled by
// its field name ("VarSym", "CastkaVlastni") is a field the dictionary does not know.

#include "PostingPageFixture.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "lib/FDBGrid.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"
#include "system/RightsCatalogue.h"

class GridCaptionsTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        if (HasFatalFailure())
            return;
        for (qint32 entita : {1020, 1030, 1040, 1050, 1070, EntitaInterniDoklady, EntitaUzaverkoveOperace})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        QFile::remove(FormsHost().UserIniFileName());
        g->taFields->Close();
        g->taTables->Close();
        FillDictionaryRows(Param().GetGDataLDir(),
                           {QStringLiteral("CBANKA.DB"), QStringLiteral("CBANKAP.DB"),
                            QStringLiteral("CDENIK.DB"), QStringLiteral("CINTDOKL.DB"),
                            QStringLiteral("CPZ.DB"), QStringLiteral("CPREPR.DB"),
                            QStringLiteral("CPREPRP.DB"), QStringLiteral("CUZAVOP.DB")});
        TFormsHost &host = FormsHost();
        RegisterCBankaForm(host);
        RegisterCDenikForm(host);
        RegisterCIntDoklForm(host);
        RegisterCPZForm(host);
        RegisterCPrevPrikForm(host);
        RegisterCUzavOpForm(host);
        RegisterAgendas();
    }
    void TearDown() override {
        ZavriOkna();
        RegisterAgendyProvider(nullptr);
        PostingPageTest::TearDown();
    }
    static QStringList Titulky(TFDBGrid *grid) {
        QStringList out;
        if (!grid)
            return out;
        const TDBGridModel *model = grid->GridModel();
        for (int i = 0; i < model->ColumnCount(); ++i)
            out << model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
};

TEST_F(GridCaptionsTest, EveryColumnOfTheAgendaGridsHasItsCzechCaption) {
    const struct {
        const char *kind; // book-keeping kind of the unit the window is opened in
        const char *okno; // the window's class
        TfmCDoklad *(*najdi)();
        bool polozky; // the items grid (FDBGrid2) instead of the documents grid
        const char *sloupce;
    } cases[] = {
        {"P", "TfmCBanka", []() -> TfmCDoklad * { return fmCBanka(); }, false,
         "Doklad|Datum|Měna|Kredit|Debet|Položek|Poznámka"},
        {"P", "TfmCBanka", []() -> TfmCDoklad * { return fmCBanka(); }, true,
         "Var. symbol|Uhr. doklad|Text|Druh|Směr|Částka v měně|Částka|Účtovat|Zaúčtováno|Úč. případ"},
        {"P", "TfmCPZ", []() -> TfmCDoklad * { return fmCPZ(); }, false,
         "Doklad|Datum zápisu|Datum splatnosti|Text|Firma|Částka|Uhrazeno|Var.sym.|Zaúčtováno"},
        {"P", "TfmCPrevPrik", []() -> TfmCDoklad * { return fmCPrevPrik(); }, false,
         "Doklad|Vystaveno|Splatnost|Účet|Celkem|Položek|Text|Příkaz k inkasu"},
        {"P", "TfmCPrevPrik", []() -> TfmCDoklad * { return fmCPrevPrik(); }, true,
         "Firma|Číslo účtu|Kód banky|Částka|Var. symbol|Konst. symbol|Spec. symbol|Zpráva|Poznámka|Uhraz. "
         "doklad"},
        {"P", "TfmCIntDokl", []() -> TfmCDoklad * { return fmCIntDokl(); }, false,
         "Doklad|Usk.|Text|Částka|Zaúčtováno"},
        {"P", "TfmCDenik", []() -> TfmCDoklad * { return fmCDenik(); }, false,
         "Doklad|Datum|Druh|Text|Má dáti|Dal|Částka|Uhrazovaný doklad|Firma|Jméno"},
        {"J", "TfmCUzavOp", []() -> TfmCDoklad * { return fmCUzavOp(); }, false,
         "Doklad|Uskutečnění|Text|Typ|Částka"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.okno) + (k.polozky ? " items" : ""));
        typ = QString::fromLatin1(k.kind);
        l->NactiTextyVarianty();
        g->NastavPopiskyModulu();
        ZobrazFormular(k.okno);
        TfmCDoklad *f = k.najdi();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Titulky(k.polozky ? f->FDBGrid2() : f->FDBGrid1()).join(u'|'),
                  QString::fromUtf8(k.sloupce));
        ZavriOkna();
    }
}
