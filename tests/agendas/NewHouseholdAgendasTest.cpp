// A household as the new-unit wizard makes it, in the windows of its agendas: in each agenda of
// the household's menu Ctrl+N in the grid starts a record of the agenda's own series, and the
// save question of the record is captioned by the agenda's name in words.

#include "DataClosingFixture.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "forms/FormAbsDbNvg.h"
#include "lib/FDBGrid.h"
#include "platform/db/TDataSource.h"
#include "registers/SeriesNavigator.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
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

} // namespace
