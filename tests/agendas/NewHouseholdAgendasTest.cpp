// A household as the new-unit wizard makes it, in the windows of its agendas: in each agenda of
// the household's menu Ctrl+N in the grid starts a record of the agenda's own series, and the
// save question of the record is captioned by the agenda's name in words. The wizard that makes
// another unit while the household is open and ends without it leaves the household working.

#include "DataClosingFixture.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormFirmaPruvA.h"
#include "forms/FormFirmy.h"
#include "lib/FDBGrid.h"
#include "platform/db/TDataSource.h"
#include "registers/SeriesNavigator.h"
#include "system/DmG.h"
#include "system/RightsCatalogue.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "tests/support/DialogDriver.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace {

TEST_F(DataClosingTest, EveryAgendaOfANewHouseholdStartsARecordWithCtrlN) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    TFormsHost &host = FormsHost();
    RegisterCPokladnaForm(host);
    RegisterCBankaForm(host);
    RegisterCPrevPrikForm(host);
    RegisterCPZForm(host);
    c->NastavPotvrzovani(true, false);
    // A user who may write every agenda of the household.
    for (qint32 entita :
         {EntitaPokladna, EntitaBankovniVypisy, EntitaPrikazyKUhrade, EntitaPohledavkyAZavazky})
        for (qint32 pravo : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
    const struct {
        const char *okno, *rada, *poleRady, *popisek;
        TDataSet *data;
    } agendy[] = {
        {"TfmCPokladna", "HOT", "DoklRada", "Hotovost", c->taPokladna},
        {"TfmCBanka", "BU", "DoklRada", "Bankovní výpisy", c->taBanka},
        {"TfmCPrevPrik", "PRIK", "DoklRada", "Příkazy k úhradě", c->taPrevPrik},
        {"TfmCPZ", "PLAN", "DoklSRada", "Plánované příjmy a výdaje", c->taPZ},
    };
    for (const auto &a : agendy) {
        SCOPED_TRACE(a.okno);
        auto *f = qobject_cast<TfmAbsDbNvg *>(host.FindAgendaForm(QLatin1String(a.okno), true));
        ASSERT_NE(f, nullptr);
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        bool vybrana = false;
        for (int i = 0; QTreeWidgetItem *uzel = f->NodeAt(i); ++i)
            if (RadaUzlu(uzel) == QLatin1String(a.rada)) {
                f->twNavig()->setCurrentItem(uzel);
                vybrana = true;
            }
        ASSERT_TRUE(vybrana) << "no series " << a.rada;
        TFDBGrid *grid = nullptr;
        for (TFDBGrid *g : f->findChildren<TFDBGrid *>())
            if (!grid && g->DataSource() && g->DataSource()->DataSet() == a.data)
                grid = g;
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        const qsizetype pred = m_boxes.texts().size();
        QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(m_boxes.texts().size(), pred) << m_boxes.texts().join(u'|').toStdString();
        ASSERT_EQ(a.data->State(), dsInsert);
        EXPECT_EQ(a.data->FieldByName(QLatin1String(a.poleRady))->AsString(), QLatin1String(a.rada));
        // The save question names the agenda in words.
        m_boxes.push(IDNO);
        EXPECT_ANY_THROW(a.data->Post());
        ASSERT_FALSE(m_boxes.shown().empty());
        EXPECT_EQ(m_boxes.shown().back().caption, QString::fromUtf8(a.popisek));
        a.data->Cancel();
        f->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Making the tables of a unit disconnects the modules' databases: Storno while the wizard makes
// them, or a failure on the way (a file where the unit's folder of module K goes), and the open
// household is open again with its cash desk working, not left with its tables closed.
TEST_F(DataClosingTest, TheNewUnitWizardEndingWithoutAUnitLeavesTheOpenHouseholdWorking) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    // The modules' databases as the program disconnects them before a unit's tables are made.
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    const auto pokladnaFunguje = [this] {
        ASSERT_TRUE(c->taPokladna->Active());
        c->taPokladna->Refresh();
        c->taPokladna->Append();
        c->taPokladna->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("zkouška"));
        c->taPokladna->Cancel();
    };
    pokladnaFunguje();
    const QDir data = QFileInfo(unit).dir();
    const struct {
        const char *oznaceni;
        bool storno;
        std::initializer_list<int> odpovedi;
        const char *hlaseni;
    } pripady[] = {
        {"Chata", true, {IDOK}, "Příprava dat byla přerušena."},
        // The folder holds a file: the question whether to write over it, then the failure.
        {"Garaz", false, {IDYES, IDOK}, "Chyba při přípravě dat."},
    };
    QFile kdata(data.filePath(QStringLiteral("Garaz/KDATA")));
    ASSERT_TRUE(data.mkpath(QStringLiteral("Garaz")));
    ASSERT_TRUE(kdata.open(QIODevice::WriteOnly));
    kdata.close();
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.oznaceni);
        for (int odpoved : p.odpovedi)
            m_boxes.push(odpoved);
        const qsizetype pred = m_boxes.texts().size();
        const DialogDriver driver([&](QWidget &okno) {
            auto &w = dynamic_cast<TfmFirmaPruvA &>(okno);
            w.bibDalsi()->click();
            w.findChild<QLineEdit *>(QStringLiteral("edOznaceniFirmy"))
                ->setText(QString::fromUtf8(p.oznaceni));
            w.bibDalsi()->click();
            if (p.storno)
                QTimer::singleShot(0, &w, [&w] { w.bibStorno()->click(); });
            w.bibDalsi()->click();
            EXPECT_EQ(w.PageIndex(), 2) << "the wizard stays";
            w.bibStorno()->click();
            return w.ModalResult();
        });
        ZalozFirmu();
        ASSERT_GT(m_boxes.texts().size(), pred);
        EXPECT_TRUE(m_boxes.texts().back().startsWith(QString::fromUtf8(p.hlaseni)))
            << m_boxes.texts().back().toStdString();
        ASSERT_NE(CurrentFirma(), nullptr);
        EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        pokladnaFunguje();
    }
}

} // namespace
