// The grids of the agenda windows title their columns in Czech: the installation's field
// dictionary labels the stored fields, the data module the calculated ones. A column titled by
// its field name ("VarSym", "CastkaVlastni") is a field the dictionary does not know.

#include "PostingPageFixture.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "forms/HelpKey.h"
#include "lib/FDBGrid.h"
#include "lib/StdControls.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"
#include "system/InstallationFiles.h"
#include "system/RightsCatalogue.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

// Catches the help pages handed to the desktop's viewer.
class HelpPageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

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
                            QStringLiteral("CPREPRP.DB"), QStringLiteral("CUZAVOP.DB"),
                            QStringLiteral("CPOKL.DB"), QStringLiteral("CPOKLSD.DB")});
        TFormsHost &host = FormsHost();
        RegisterCBankaForm(host);
        RegisterCDenikForm(host);
        RegisterCIntDoklForm(host);
        RegisterCPZForm(host);
        RegisterCPokladnaForm(host);
        RegisterCPrevPrikForm(host);
        RegisterCUzavOpForm(host);
        RegisterAgendas();
    }
    void TearDown() override {
        ZavriOkna();
        RegisterAgendyProvider(nullptr);
        PostingPageTest::TearDown();
    }
    // The edge of the label's inside (its frame left out) that a stroke of its caption touches:
    // the top, the side the text grows towards. Empty when none.
    static QString OrezanaHrana(QLabel *label) {
        const QImage obraz = label->grab(label->contentsRect()).toImage();
        const QColor pozadi = label->palette().color(label->backgroundRole());
        const auto inkoust = [&](int x, int y) {
            const QColor c = obraz.pixelColor(x, y);
            return std::abs(c.red() - pozadi.red()) + std::abs(c.green() - pozadi.green()) +
                       std::abs(c.blue() - pozadi.blue()) >
                   96;
        };
        const auto radek = [&](int y) {
            for (int x = 0; x < obraz.width(); ++x)
                if (inkoust(x, y))
                    return true;
            return false;
        };
        const auto sloupec = [&](int x) {
            for (int y = 0; y < obraz.height(); ++y)
                if (inkoust(x, y))
                    return true;
            return false;
        };
        const Qt::Alignment a = label->alignment();
        if (radek(0))
            return QStringLiteral("nahoře");
        // A label sized to its caption is as large as the caption needs, its text touching its edges.
        if (const auto *fl = qobject_cast<TFLabel *>(label); fl && fl->AutoSize())
            return fl->width() < fl->sizeHint().width()     ? QStringLiteral("úzký")
                   : fl->height() < fl->sizeHint().height() ? QStringLiteral("nízký")
                                                            : QString();
        if (!(a & Qt::AlignLeft) && sloupec(0))
            return QStringLiteral("vlevo");
        if (!(a & Qt::AlignRight) && sloupec(obraz.width() - 1))
            return QStringLiteral("vpravo");
        return {};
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
        {"P", "TfmCPokladna", []() -> TfmCDoklad * { return fmCPokladna(); }, false,
         "Doklad|Datum|Text|Druh|Částka|Částka v měně|Kurz|Firma|Sloupec|Středisko|Uhraz. doklad"},
        {"H", "TfmCPokladna", []() -> TfmCDoklad * { return fmCPokladna(); }, false,
         "Doklad|Datum|Text|Druh|Částka|Částka v měně|Kurz|Firma|Skupina|Místo|Uhraz. doklad"},
        {"P", "TfmCPokladna", []() -> TfmCDoklad * { return fmCPokladna(); }, true,
         "Text|Firma|Částka v měně|Částka|Datum DPH|Typ|Základ z.|DPH z.|Základ s.|DPH s.|Bez daně|Poznámka"},
        {"P", "TfmCBanka", []() -> TfmCDoklad * { return fmCBanka(); }, false,
         "Doklad|Datum|Měna|Kredit|Debet|Položek|Poznámka"},
        {"P", "TfmCBanka", []() -> TfmCDoklad * { return fmCBanka(); }, true,
         "Var. symbol|Uhr. doklad|Text|Druh|Směr|Částka v měně|Částka|Účtovat|Zaúčtováno|Úč. případ"},
        {"P", "TfmCPZ", []() -> TfmCDoklad * { return fmCPZ(); }, false,
         "Doklad|Datum zápisu|Datum splatnosti|Text|Firma|Částka|Uhrazeno celkem|Var.sym.|Zaúčtováno|Stav "
         "úhrad"},
        {"P", "TfmCPrevPrik", []() -> TfmCDoklad * { return fmCPrevPrik(); }, false,
         "Doklad|Vystaveno|Splatnost|Účet|Celkem|Položek|Text|Příkaz k inkasu"},
        {"P", "TfmCPrevPrik", []() -> TfmCDoklad * { return fmCPrevPrik(); }, true,
         "Firma|Číslo účtu|Kód banky|Částka|Var. symbol|Konst. symbol|Spec. symbol|Zpráva|Poznámka|Uhraz. "
         "doklad"},
        {"P", "TfmCIntDokl", []() -> TfmCDoklad * { return fmCIntDokl(); }, false,
         "Doklad|Usk.|Text|Částka|Zaúčtováno"},
        // Double entry: the accounts tell the direction of the money.
        {"P", "TfmCDenik", []() -> TfmCDoklad * { return fmCDenik(); }, false,
         "Doklad|Datum|Druh|Text|Má dáti|Dal|Částka|Uhrazovaný doklad|Firma|Jméno"},
        // A household has no accounts to post to.
        {"H", "TfmCDenik", []() -> TfmCDoklad * { return fmCDenik(); }, false,
         "Doklad|Datum|Druh|Text|Směr|Částka|Uhrazovaný doklad|Firma|Jméno"},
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

// A caption larger than its label is cut off: a háček over a capital loses its top ("Ċinnost"),
// a right-aligned caption its first letters ("hrazeno" for "Uhrazeno"). Every label of the
// agenda windows, shown or kept for another kind of book-keeping, keeps its accents; every label
// shown lies inside its panel at the window's default size (the household cash desk's currency
// beside its amount ran past the panel's edge); the labels below, once cut, keep their whole
// caption clear of their neighbours.
TEST_F(GridCaptionsTest, EveryLabelOfTheAgendaWindowsHoldsItsWholeCaption) {
    const struct {
        const char *kind;
        const char *okno;
        std::initializer_list<const char *> popisky; // labels that once ran out of their place
        bool ciziMeny = false;                       // the unit uses foreign currencies
    } cases[] = {
        {"P", "TfmCPokladna", {"laUcetMD"}},
        {"P", "TfmCPokladna", {"laMenaVlastni"}, true},
        {"H", "TfmCPokladna", {"laKdyVystavenoH", "laDokladSH", "laStrediskoH", "laVykonH", "laZakazkaH"}},
        {"H", "TfmCPokladna", {"laMenaVlastniH"}, true},
        {"P", "TfmCBanka", {"laMenaCizi", "laDokladS", "laParZnak", "laCleneni", "laDPHz", "laDebet"}},
        {"H", "TfmCBanka", {"laMenaCizi", "laDokladS", "laParZnak", "laCleneni", "laDPHz", "laDebet"}},
        {"P",
         "TfmCPZ",
         {"laCelkemVlastni", "laUhrazeno", "laMena", "laVarSym", "laSouvisejiciDoklad2", "laDatumDPH"}},
        {"H", "TfmCPZ", {"laCelkemVlastniH", "laUhrazenoH", "laMenaH"}},
        {"P", "TfmCPrevPrik", {}},
        {"P", "TfmCIntDokl", {"laMisto", "laDatumDPH"}},
        {"P", "TfmCDenik", {"laDokladS", "laStredisko"}},
        {"H", "TfmCDenik", {"laZakazkaH"}},
        {"J", "TfmCUzavOp", {"laDatum"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.okno) + " " + k.kind + (k.ciziMeny ? " foreign currencies" : ""));
        typ = QString::fromLatin1(k.kind);
        SetFirma("PouzitCiziMeny", k.ciziMeny);
        l->NactiTextyVarianty();
        g->NastavPopiskyModulu();
        ZobrazFormular(k.okno);
        // The window and its posting page.
        const std::vector<TfmAbs *> okna = FormsHost().OpenForms();
        ASSERT_FALSE(okna.empty());
        QList<QLabel *> popisky;
        for (TfmAbs *okno : okna)
            popisky << okno->findChildren<QLabel *>();
        QStringList orezane;
        for (QLabel *label : popisky) {
            if (label->wordWrap() || label->text().trimmed().isEmpty() || label->width() <= 0 ||
                label->height() <= 0)
                continue;
            // The status line's panels and the standard dialogs' labels are not the window's.
            bool cizi = false;
            for (QWidget *w = label->parentWidget(); w && !cizi; w = w->parentWidget())
                cizi = qobject_cast<QStatusBar *>(w) || qobject_cast<QFileDialog *>(w);
            if (cizi)
                continue;
            const bool sledovany = std::find(k.popisky.begin(), k.popisky.end(),
                                             label->objectName().toStdString()) != k.popisky.end();
            const QString hrana = OrezanaHrana(label);
            if (hrana == u"nahoře" || (sledovany && !hrana.isEmpty()))
                orezane << QStringLiteral("%1 \"%2\" %3").arg(label->objectName(), label->text(), hrana);
            // A label that sizes itself to its caption, or a panel narrower than its window
            // was laid out for, leaves a caption outside the panel.
            if (label->isVisibleTo(label->window()) &&
                !label->parentWidget()->rect().contains(label->geometry()))
                orezane << QStringLiteral("%1 \"%2\" mimo %3 (%4,%5 %6×%7 v %8×%9)")
                               .arg(label->objectName(), label->text(), label->parentWidget()->objectName())
                               .arg(label->x())
                               .arg(label->y())
                               .arg(label->width())
                               .arg(label->height())
                               .arg(label->parentWidget()->width())
                               .arg(label->parentWidget()->height());
            if (!sledovany)
                continue;
            // A label may grow under a control beside it.
            for (QObject *o : label->parentWidget()->children()) {
                auto *soused = qobject_cast<QWidget *>(o);
                if (soused && soused != label && !soused->isHidden() && !qobject_cast<QLabel *>(soused) &&
                    soused->geometry().intersects(label->geometry()))
                    orezane << QStringLiteral("%1 \"%2\" pod %3")
                                   .arg(label->objectName(), label->text(), soused->objectName());
            }
        }
        EXPECT_EQ(orezane.join(u'\n'), QString());
        ZavriOkna();
    }
}

// Amount columns show their hundredths in every agenda grid, the journal's as the documents'.
TEST_F(GridCaptionsTest, AmountColumnsShowTheirHundredths) {
    RadekDeniku("P", "0001", 1, 1, 1000);
    const struct {
        const char *okno;
        TfmCDoklad *(*najdi)();
        const char *sloupec; // the column's title
    } cases[] = {
        {"TfmCPokladna", []() -> TfmCDoklad * { return fmCPokladna(); }, "Částka"},
        {"TfmCDenik", []() -> TfmCDoklad * { return fmCDenik(); }, "Částka"},
    };
    typ = QStringLiteral("P");
    l->NactiTextyVarianty();
    g->NastavPopiskyModulu();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.okno);
        ZobrazFormular(k.okno);
        TfmCDoklad *f = k.najdi();
        ASSERT_NE(f, nullptr);
        // Every series.
        f->twNavig()->setCurrentItem(f->NodeAt(0));
        c->taDenik->Refresh();
        c->taPokladna->Refresh();
        const TDBGridModel *model = f->FDBGrid1()->GridModel();
        const int sloupec = Titulky(f->FDBGrid1()).indexOf(QString::fromUtf8(k.sloupec));
        ASSERT_GE(sloupec, 0);
        ASSERT_GT(model->rowCount(), 0);
        EXPECT_EQ(model->data(model->index(0, sloupec), Qt::DisplayRole).toString(),
                  QStringLiteral("1000,00"));
        ZavriOkna();
    }
}

// F1 in an agenda window opens the help page of its help context; the grid's focus is no
// window of its own.
TEST_F(GridCaptionsTest, F1OpensTheHelpPageOfTheWindowAtHand) {
    InstallMissingFiles(Param());
    HelpPageCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    THelpKey key;
    qApp->installEventFilter(&key);
    typ = QStringLiteral("J");
    ZobrazFormular("TfmCUzavOp");
    TfmCDoklad *f = fmCUzavOp();
    ASSERT_NE(f, nullptr);
    f->FDBGrid1()->setFocus();
    QTest::keyClick(f->FDBGrid1(), Qt::Key_F1);
    qApp->removeEventFilter(&key);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].toLocalFile().endsWith(QStringLiteral("/UzaverkoveOperace.htm")))
        << catcher.urls[0].toLocalFile().toStdString();
}

#include "GridCaptionsTest.moc"
