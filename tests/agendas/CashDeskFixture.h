#pragma once
// The cash desk of a unit of the agendas' tests as a user meets it: logged on, the data
// dictionary's rows of the test's tables, records saved without asking, the home currency "Kč",
// the expense kind VYD, the columns 01 (Příjmy) and 02 (Výdaje), and the cash table free of a
// master. The window opens as the user opens it, a series or the root chosen in its tree.

#include "AgendasFixture.h"

#include "agendas/FormCPokladna.h"
#include "forms/FormsHost.h"
#include "registers/SeriesNavigator.h"
#include "system/DictionaryRows.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

class CashDeskFixture : public AgendasTest {
protected:
    void SetUp() override {
        typ = Typ();
        AgendasTest::SetUp();
        if (HasFatalFailure())
            return;
        SystemApp().BoUser().SetPrihlasen(true);
        g->taFields->Close();
        g->taTables->Close();
        FillDictionaryRows(Param().GetGDataLDir(), DictionaryTables());
        QFile::remove(FormsHost().UserIniFileName());
        FormsHost().Settings().SetConfPost(false);
        SetFirma("Mena", QStringLiteral("Kč"));
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec"}, {{"VYD", "Výdaj", "V", "02"}});
        l->taDruhy->Refresh();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
             {{"01", "Příjmy"}, {"02", "Výdaje"}});
        l->taSloupce->Refresh();
        c->taPokladna->SetMasterFields(QString());
    }
    // The kind of books of the unit ("H": a household).
    virtual QString Typ() const { return QStringLiteral("H"); }
    // The tables whose rows of the data dictionary the test needs.
    virtual QStringList DictionaryTables() const = 0;

    // The cash window, shown and active.
    TfmCPokladna *Okno() {
        RegisterCPokladnaForm(FormsHost());
        FormsHost().FindAgendaForm(QStringLiteral("TfmCPokladna"), true);
        TfmCPokladna *f = fmCPokladna();
        if (f) {
            f->show();
            f->activateWindow();
            QApplication::setActiveWindow(f);
        }
        return f;
    }
    static void Vyber(TfmCPokladna *f, const char *rada) {
        for (int i = 0; QTreeWidgetItem *node = f->NodeAt(i); ++i)
            if (RadaUzlu(node) == QLatin1String(rada)) {
                f->twNavig()->setCurrentItem(node);
                return;
            }
        ADD_FAILURE() << "no node " << rada;
    }
    static void Koren(TfmCPokladna *f) { f->twNavig()->setCurrentItem(f->NodeAt(0)); }
};
