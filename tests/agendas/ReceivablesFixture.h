/*
 * Sets up a unit's tables, user rights and form registrations, then opens the receivables and
 * payables window over them and answers its dialogs from code. The two sides meet in the shared
 * table taPZ: the helpers store rows and refresh it, and the window's commands are run with its
 * cursor on the wanted record. A test therefore opens the window, locates a record and only then
 * runs a command. Results are read back from the stored tables, so they show what was really
 * saved.
 */
#pragma once
// The receivables and payables window over the double-entry journal fixture: series "F" (its
// next number 0010) and "FP" of received invoices, two partners (one with an apostrophe), four
// records (an open one, a cancelled one, a paid one and an invoice) and the record-list dialogs
// answered by a chosen value.

#include "PostingPageFixture.h"
#include "ZkusebniOkna.h"

#include "agendas/AgendasSetup.h"
#include "agendas/CFormulare.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "forms/FormLOpakovani.h"
#include "forms/RecordList.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"
#include "tests/support/DialogDriver.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace {

// An empty window registered under the name TfmCDenik, so a request for that form gets a window
// without any behaviour of its own.
class TfmDenikPZ : public TfmAbsMdi {};

// What a record-list dialog showed: its caption and the rows' values as text.
struct Seznam {
    QString caption;
    // One list per row, holding the query's fields in field order. When a command shows several
    // record lists, their rows add up here while the caption keeps the last one.
    QList<QStringList> radky;
};

} // namespace

class ReceivablesWindowTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // rest would run on a half-built unit.
        if (HasFatalFailure())
            return;
        for (qint32 entita : {1020, 1040, 1050})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        // Settings stored by an earlier run must not shape the windows opened here.
        QFile::remove(FormsHost().UserIniFileName());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"F", "PZ", "Pohledávky", "0010", "CZK"},
              {"FP", "PF", "Přijaté faktury", "0002", "CZK"},
              {"B", "B", "Banka", "0002", "CZK"}});
        // The rows were written to the stored table, so the shared one has to read them again
        // before anything looks a series up.
        l->taDoklRady->Refresh();
        RowsL("LADRESY.DB", {"Firma", "Nazev", "Misto", "BaUcet", "KodBanky", "SpecSym"},
              {{"ALFA", "Alfa s.r.o.", "Brno", "123-456", "0100", "1"},
               {"O'B", "O'Brien", "Praha", "999", "0300", ""}});
        RowsL("LADRUCT.DB", {"Firma", "BaUcet", "KodBanky", "SpecSym"},
              {{"ALFA", "777-888", "0800", "2"}, {"BETA", "555", "0600", ""}});
        l->taAdresy->Refresh();
        // The amounts give each state of payment: F0001 has 0 of 1000 paid, F0003 has 300 of 300.
        // F0002 and F0003 both name F0001 as their related document, and X'Y brings an apostrophe
        // into that column too.
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyVystaveno",
               "Text", "Firma", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "Mena", "Stornovano",
               "SouvisejiciDoklad"},
              {{"F", "0001", "F0001", "PZ", "F", "P", "1.3.2024", "Prodej", "ALFA", "1000", "1000", "0", "0",
                "CZK", "False", ""},
               {"F", "0002", "F0002", "PZ", "F", "P", "2.3.2024", "Storno", "ALFA", "500", "500", "0", "0",
                "CZK", "True", "F0001"},
               {"F", "0003", "F0003", "PZ", "F", "V", "3.3.2024", "Zaplaceno", "O'B", "300", "300", "300",
                "300", "CZK", "False", "F0001"},
               {"FP", "0001", "FP0001", "PF", "F", "V", "4.3.2024", "Faktura", "ALFA", "200", "200", "0", "0",
                "CZK", "False", "X'Y"}});
        // Without a master link the table covers the records of both series. Choosing a series
        // node in the window sets the link again, which OknoRady checks.
        c->taPZ->SetMasterFields(QString());
        c->taPZ->Refresh();
        TFormsHost &host = FormsHost();
        RegisterCPZForm(host);
        host.RegisterAgendaForm(QStringLiteral("TfmCDenik"),
                                [] { return static_cast<TfmAbs *>(CreateForm<TfmDenikPZ>()); });
        RegisterCBankaForm(host);
        RegisterAgendas();
    }
    void TearDown() override {
        // The windows go first, while the agendas provider and the tables they use still exist;
        // the base teardown comes last.
        ZavriOkna();
        RegisterAgendyProvider(nullptr);
        PostingPageTest::TearDown();
    }

    // Opens the window on the first node of its tree. The result is null when no window came up,
    // so callers check it before use.
    TfmCPZ *Okno() {
        ShowCPZ();
        TfmCPZ *f = fmCPZ();
        if (f)
            f->twNavig()->setCurrentItem(f->NodeAt(0));
        return f;
    }
    void Ucetnictvi(const char *kind) {
        typ = QString::fromLatin1(kind);
        l->NactiTextyVarianty();
    }
    // Moves the cursor of the shared table, which makes the found record the one the next command
    // works on. It gives false when the record is absent or outside the series the window is
    // narrowed to.
    bool Najdi(const char *dokladS) {
        return c->taPZ->Locate(QStringLiteral("DokladS"), QString::fromUtf8(dokladS));
    }
    // Runs the command with every record-list dialog answered: the rows seen, and the row of
    // the chosen first column (none: Cancel).
    Seznam Vyber(const std::function<void()> &prikaz, const QString &vybrat = QString()) {
        Seznam s;
        // The handler answers by returning a modal result, and a dialog of another kind is
        // cancelled. It captures by reference, so the result is declared before the driver and
        // outlives it.
        DialogDriver driver([&](QWidget &w) {
            auto *list = qobject_cast<TfmRecordList *>(&w);
            if (!list)
                return int(mrCancel);
            s.caption = list->windowTitle();
            TQuery *q = list->Q();
            for (q->First(); !q->Eof(); q->Next()) {
                QStringList radek;
                for (int i = 0; i < q->FieldCount(); ++i)
                    radek << q->Fields()[i]->AsString();
                s.radky << radek;
            }
            if (vybrat.isEmpty())
                return int(mrCancel);
            // The reading pass above left the query at its end, hence the new First. Returning OK
            // at once leaves the query on the matching row, and that position is the choice.
            for (q->First(); !q->Eof(); q->Next())
                for (int i = 0; i < q->FieldCount(); ++i)
                    if (q->Fields()[i]->AsString() == vybrat)
                        return int(mrOk);
            return int(mrCancel);
        });
        prikaz();
        return s;
    }
    // Asks whether the widget would show inside its window, so the answer does not depend on the
    // window itself being on screen. A null widget counts as not visible.
    static bool Videt(QWidget *w) { return w && w->isVisibleTo(w->window()); }

    // The window on the series "F" (its first node after the root), its record located.
    TfmCPZ *OknoRady(const char *dokladS = "F0001") {
        TfmCPZ *f = Okno();
        if (!f)
            return nullptr;
        // The search starts after the root and ends at the first missing node. The blank in the
        // prefix matters: a bare "F" would also match the series FP.
        for (int i = 1; f->NodeAt(i); ++i)
            if (f->NodeAt(i)->text(0).startsWith(QStringLiteral("F "))) {
                f->twNavig()->setCurrentItem(f->NodeAt(i));
                break;
            }
        // The node texts are collected only for the failure message, to show which nodes were
        // there if none narrowed the table.
        QStringList uzly;
        for (int i = 0; f->NodeAt(i); ++i)
            uzly << f->NodeAt(i)->text(0);
        EXPECT_EQ(c->taPZ->MasterFields().isEmpty(), false) << uzly.join(u'|').toStdString();
        EXPECT_TRUE(Najdi(dokladS));
        return f;
    }
    // F0001 as a pattern that passes the record checks, with further stored values.
    void Vzor(std::initializer_list<std::pair<const char *, QVariant>> hodnoty) {
        // Writes through a table of its own, so the cursor and state of the shared one are not
        // used for the edit. The shared table is refreshed at the end, and a caller locates its
        // record again afterwards.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("DokladS"), QStringLiteral("F0001")));
        t.Edit();
        t.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsVariant(QDate(2024, 3, 1));
        t.FieldByName(QStringLiteral("DatumSpl"))->SetAsVariant(QDate(2024, 3, 15));
        t.FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRI"));
        t.FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("N"));
        // Applied last, so a caller's value replaces one of the defaults set above.
        for (const auto &[pole, hodnota] : hodnoty)
            t.FieldByName(QString::fromUtf8(pole))->SetAsVariant(hodnota);
        t.Post();
        c->taPZ->Refresh();
    }
    // Repeats the current record monthly from the first date for the number of times; the
    // recurrence dialog answered by OK (after the work, when given, is done in it).
    void Opakuj(TfmCPZ *f, const char *od, int pocet, const std::function<void()> &vDialogu = {}) {
        DialogDriver driver([&](QWidget &w) {
            auto *dialog = qobject_cast<TfmLOpakovani *>(&w);
            if (!dialog)
                return int(mrCancel);
            // The controls are found by object name, and findChild gives null for an unknown one,
            // so renaming them in the dialog breaks this helper.
            dialog->findChild<QAbstractButton *>(QStringLiteral("rbMesic"))->setChecked(true);
            dialog->findChild<QLineEdit *>(QStringLiteral("ebZacatek"))->setText(QString::fromUtf8(od));
            dialog->findChild<QAbstractButton *>(QStringLiteral("rbKonecXtyVyskyt"))->setChecked(true);
            dialog->findChild<QLineEdit *>(QStringLiteral("ebKonecXtyVyskyt"))
                ->setText(QString::number(pocet));
            // The dialog's own OK handler runs and its result is passed on, so input the dialog
            // does not accept is not turned into an OK. The optional work runs after that handler,
            // while the dialog still exists.
            dialog->btOKClick();
            if (vDialogu)
                vDialogu();
            return dialog->ModalResult();
        });
        f->miOpakovaneZaznamyClick();
    }
    // Reads the stored record by its designation, not the shared table, so neither the cursor nor
    // a narrowed series affects it.
    QVariant Zaznam(const char *dokladS, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DokladS"),
                       QString::fromUtf8(dokladS), pole);
    }
    QStringList Oznaceni() {
        QStringList out;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("DokladS"))->AsString();
        return out;
    }
};
