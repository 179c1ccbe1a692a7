// The internal-documents window and the closing-operations window over the double-entry
// fixture (the tests switch the book-keeping kind): the layout by the kind and the windows that
// close themselves, the remembered date, templates, the series check with the real window, the
// posting command's warning and the settings of the closing operations.

#include "CellEditorSaveKeys.h"
#include "PostingPageFixture.h"

#include "agendas/FormCIntDokl.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/FormZauctovani.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/RecordText.h"
#include "platform/db/TDataSource.h"
#include "registers/LFormulare.h"
#include "system/RightsCatalogue.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QTreeWidget>

namespace {

// The journal window as the internal documents reach it.
class TfmDenikOkno : public TfmAbsMdi {};

// Fixture of both windows. A test sets the book-keeping kind, opens a window by its registered
// name and then works mostly through the data module's tables, which the window shares, so setting
// a field here runs the window's own checks. A window that closes itself leaves its accessor,
// fmCIntDokl() or fmCUzavOp(), answering null.
class IntDoklUzavOpWindowTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is asked for
        // here; otherwise the rows below would be written into a half-built unit.
        if (HasFatalFailure())
            return;
        for (qint32 entita : {EntitaInterniDoklady, EntitaUzaverkoveOperace})
            for (qint32 right : {12, 13, 14, 15})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        vzoryDir = unit + QStringLiteral("/Vzory");
        // The windows keep their date, series and sizes in this file. Removing it keeps the
        // settings stored by one test out of the next.
        QFile::remove(FormsHost().UserIniFileName());
        // ID2 belongs to the same agenda as ID and its name begins with the same letters, which
        // the tree search and the series check both have to tell apart. UO starts at 0001, the
        // number the closing-operation template test expects.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"ID2", "ID", "Zápočty", "0001", "CZK"}, {"UO", "UO", "Uzávěrkové operace", "0001", "CZK"}});
        l->taDoklRady->Refresh();
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
              {{"ZAP", "Zápočet", "V", "02", "604100", "311100"}});
        // The only document starts as not posted (Uctovano is N). The warning about a missing
        // posting and the series check both work on this ID1.
        RowsC(QStringLiteral("CINTDOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Text", "Castka",
               "ZpusobUctovani", "Uctovano"},
              {{"ID", "1", "ID1", "15.3.2024", "15.3.2024", "Zápočet", "300", "N", "N"}});
        // Lists of messages are answered with Ignore without a user and are kept in m_lists.shown,
        // where the series test reads them.
        m_lists.answer = mrIgnore;
        TFormsHost &host = FormsHost();
        RegisterCIntDoklForm(host);
        RegisterCUzavOpForm(host);
        // An empty window stands under the journal's name, so a command that asks the host for
        // TfmCDenik gets a form without the real journal being built.
        host.RegisterAgendaForm(QStringLiteral("TfmCDenik"),
                                [] { return static_cast<TfmAbs *>(CreateForm<TfmDenikOkno>()); });
    }
    void TearDown() override {
        // A failed ASSERT leaves its test at once, possibly with a row still in edit or insert.
        // Such a row is cancelled first, so that closing the windows below does not meet unsaved
        // changes.
        for (TDataSet *d : {static_cast<TDataSet *>(c->taIntDokl), static_cast<TDataSet *>(c->taUzavOp)})
            if (d->State() == dsEdit || d->State() == dsInsert)
                d->Cancel();
        // Closing a form changes the host's list and may destroy other forms, so the loop runs
        // over a copy. A QPointer turns null with its form, and those already gone are skipped.
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form)
                form->CloseForm();
        // No event loop runs between tests, so deferred deletions would stay queued. They are
        // carried out here, while the base fixture's tables still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PostingPageTest::TearDown();
    }

    TfmCIntDokl *IntDokl() {
        ZobrazFormular("TfmCIntDokl");
        return fmCIntDokl();
    }
    TfmCUzavOp *UzavOp() {
        ZobrazFormular("TfmCUzavOp");
        // A window that closed itself while opening may still wait for its deferred deletion.
        // Flushing that first keeps a dying window from being handed to the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return fmCUzavOp();
    }
    // Switches the open unit's book-keeping kind as the unit switch tells the windows.
    void Ucetnictvi(const char *kind) {
        typ = QString::fromLatin1(kind);
        // The texts that vary with the kind are reloaded before any window hears of the change, so
        // a window that reads them in CompanyChanged() finds the new ones.
        l->NactiTextyVarianty();
        // A window's change may free its posting page, a form of its own.
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form)
                form->CompanyChanged();
        QCoreApplication::processEvents();
        // Without a running event loop processEvents() leaves deferred deletions alone, so they
        // are sent separately. Only then can a test expect null from the accessor of a window that
        // closed itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void Zavri(TfmAbs *form) {
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Selects the tree node of a series, as a click would. The separator is part of the
    // comparison: "ID ..." does not match the node of ID2. The search starts at 1, behind the root
    // node, and ends at the first index without a node.
    static void Vyber(TfmCDoklad *f, const char *rada) {
        for (int i = 1; QTreeWidgetItem *node = f->NodeAt(i); ++i)
            if (node->text(0).startsWith(QString::fromUtf8(rada) + QStringLiteral(" ..."))) {
                f->twNavig()->setCurrentItem(node);
                return;
            }
        ADD_FAILURE() << "no node of series " << rada;
    }
    // Asks whether the widget would be visible if the window were shown, so most tests need not
    // show it. An unknown name fails the test and counts as not visible.
    static bool Vidi(TfmAbs *f, const char *name) {
        QWidget *w = f->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w && w->isVisibleTo(f);
    }
    // Stores the template and applies it by name, so the text goes through the storage as well.
    // Answers an empty string on success and the message of an ETemplateError otherwise; other
    // exceptions reach the test.
    QString Pouzij(TfmCDoklad *f, const QString &name, const QString &text) {
        f->SaveTemplate(name, text);
        try {
            f->UseTemplate(name);
        } catch (const ETemplateError &e) {
            return e.Message();
        }
        return QString();
    }
    TField *I(const char *name) { return c->taIntDokl->FieldByName(QString::fromUtf8(name)); }
    TField *U(const char *name) { return c->taUzavOp->FieldByName(QString::fromUtf8(name)); }
};

TEST_F(IntDoklUzavOpWindowTest, TheInternalDocumentsFollowTheBookKeepingKindAndCloseInAHousehold) {
    TfmCIntDokl *f = IntDokl();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Interní doklady"));
    EXPECT_EQ(f->GetReportGroup(), QStringLiteral("InterniDoklady"));
    EXPECT_EQ(f->GetPostingTableName(), QStringLiteral("ZauctID.DB"));
    // P comes twice: the last case proves that the double-entry layout is restored after single
    // entry and not merely set when the window is built.
    const struct {
        const char *kind;
        bool podvojne;
        int sirkaDruhu;
    } cases[] = {{"P", true, 214}, {"J", false, 196}, {"P", true, 214}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.kind);
        Ucetnictvi(k.kind);
        // Between P and J the same window object has to adapt in place; being closed and built
        // again would fail here.
        ASSERT_EQ(fmCIntDokl(), f);
        EXPECT_EQ(Vidi(f, "paPU"), k.podvojne);
        EXPECT_EQ(Vidi(f, "fedUcetMD"), k.podvojne);
        EXPECT_EQ(Vidi(f, "fedParZnak"), k.podvojne);
        EXPECT_EQ(Vidi(f, "laParZnak"), k.podvojne);
        EXPECT_EQ(Vidi(f, "paJU"), !k.podvojne);
        EXPECT_EQ(Vidi(f, "fedSmerPlatby"), !k.podvojne);
        EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("fedDruhNazev"))->width(), k.sirkaDruhu);
        // The posting tab only in double entry, and then the tab set shows.
        EXPECT_EQ(f->TabSet1()->isVisibleTo(f), k.podvojne);
        EXPECT_EQ(f->ZalozkaZauctovani() >= 0, k.podvojne);
        EXPECT_EQ(f->Stranka(), 0);
    }
    // A household has no internal documents, so the open window closes itself. Ucetnictvi() has
    // already flushed the deletion when the accessor is read.
    Ucetnictvi("H");
    EXPECT_EQ(fmCIntDokl(), nullptr);
}

TEST_F(IntDoklUzavOpWindowTest, TheRowsCellEditorSavesOrKeepsTheTypedTextByEverySavingKey) {
    TfmCIntDokl *f = IntDokl();
    ASSERT_NE(f, nullptr);
    // Qt gives keyboard focus only within the active window, and the cell editor needs it to
    // receive the keys sent below.
    f->show();
    QApplication::setActiveWindow(f->window());
    Vyber(f, "ID");
    // The posting page shows the rows of the current document, so the table stands on ID1 before
    // the tab is switched.
    ASSERT_TRUE(c->taIntDokl->Locate(QStringLiteral("Doklad"), QStringLiteral("ID1")));
    ASSERT_TRUE(f->TabSet1Change(f->ZalozkaZauctovani()));
    TfmZauctovani *stranka = f->Zauctovani();
    ASSERT_NE(stranka, nullptr);
    TFTable *radky = stranka->taZauctovani();
    radky->Append();
    radky->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
    radky->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
    radky->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(300);
    radky->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Zápočet"));
    radky->Post();
    // The callback reads the text from the journal's file and not from the open table, so text
    // that only reached the edit buffer does not pass for saved.
    ZkusUkladaciKlavesy(stranka->FDBGridZauctovani(), radky, "Text", QStringLiteral("Zapocet "), [this] {
        return Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("Doklad"),
                       QStringLiteral("ID1"), "Text")
            .toString();
    });
}

TEST_F(IntDoklUzavOpWindowTest, ANewDocumentIsIssuedOnTheEventDateTypedLastAlsoAfterReopening) {
    TfmCIntDokl *f = IntDokl();
    Vyber(f, "ID");
    c->taIntDokl->Append();
    // The date is remembered at the moment it is set in the field. That is why the row can be
    // cancelled on the next step and the window still knows 7.2.2024.
    I("KdyUcPripad")->SetAsDateTime(TDateTime::encodeDate(2024, 2, 7));
    c->taIntDokl->Cancel();
    EXPECT_EQ(f->Datum().toDate(), QDate(2024, 2, 7));
    Zavri(f);
    {
        // Closing the window has written the date. The block ends this reader before the window is
        // opened again over the same file.
        TExIniFile ini(FormsHost().UserIniFileName());
        EXPECT_EQ(ini.ReadDate(QStringLiteral("CIntDokl"), QStringLiteral("Datum"), TDateTime()).toDate(),
                  QDate(2024, 2, 7))
            << ini.ReadSections().join(u',').toStdString();
    }
    f = IntDokl();
    Vyber(f, "ID");
    c->taIntDokl->Append();
    // The event date typed into the cancelled row comes back as the issue date of a new one,
    // through the grid's default value for that field.
    f->FDBGrid1()->DoDefaultDBValue(I("KdyVystaveno"));
    EXPECT_EQ(I("KdyVystaveno")->AsDateTime().toDate(), QDate(2024, 2, 7));
    c->taIntDokl->Cancel();
}

TEST_F(IntDoklUzavOpWindowTest, AnInternalDocumentTemplateFillsAnUnsavedDocumentButNotItsKeyOrDates) {
    TfmCIntDokl *f = IntDokl();
    Vyber(f, "ID");
    // The template also carries fields it must not set: the designation ID77 with its series and
    // number, both dates and the posted flag A. The amount has a decimal comma, so 1250,5 has to
    // arrive as 1250.5.
    const QString text = QStringLiteral(
        "Doklad=ID77\r\nDoklRada=ID\r\nDoklCislo=77\r\nKdyVystaveno=1.1.2000\r\nKdyUcPripad=1.1.2000\r\n"
        "Druh=ZAP\r\nText=Zápočet záloh\r\nPoznamka=čtvrtletně\r\nUcetMD=311100\r\nUcetD=604100\r\n"
        "Castka=1250,5\r\nUctovano=A");
    EXPECT_EQ(Pouzij(f, QStringLiteral("zápočet"), text), QString());
    EXPECT_EQ(c->taIntDokl->State(), dsInsert);
    EXPECT_EQ(I("Druh")->AsString(), QStringLiteral("ZAP"));
    EXPECT_EQ(I("Text")->AsString(), QStringLiteral("Zápočet záloh"));
    EXPECT_EQ(I("Poznamka")->AsString(), QStringLiteral("čtvrtletně"));
    EXPECT_EQ(I("UcetMD")->AsString(), QStringLiteral("311100"));
    EXPECT_EQ(I("UcetD")->AsString(), QStringLiteral("604100"));
    EXPECT_DOUBLE_EQ(I("Castka")->AsFloat(), 1250.5);
    // The number comes from the series, not from the template's 77.
    EXPECT_EQ(I("Doklad")->AsString(), QStringLiteral("ID9"));
    EXPECT_NE(I("KdyUcPripad")->AsDateTime().toDate(), QDate(2000, 1, 1));
    EXPECT_NE(I("KdyVystaveno")->AsDateTime().toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(I("Uctovano")->AsString(), QStringLiteral("N"));
    c->taIntDokl->Cancel();
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                      QStringLiteral("ID9"), "Text")
                  .toString(),
              QStringLiteral("<none>"));
}

TEST_F(IntDoklUzavOpWindowTest, TheRealWindowChecksTheSeriesAndWarnsOfAnUnpostedDocument) {
    TfmCIntDokl *f = IntDokl();
    Vyber(f, "ID");
    ASSERT_TRUE(c->taIntDokl->Locate(QStringLiteral("Doklad"), QStringLiteral("ID1")));
    c->taIntDokl->Edit();
    m_lists.shown.clear();
    // ID20001 is number 0001 of series ID2. It begins with "ID" too, so comparing only the first
    // letters would let it through. The setter shows the list, throws EAbort and leaves the field
    // at ID1.
    EXPECT_THROW(I("Doklad")->SetAsString(QStringLiteral("ID20001")), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_TRUE(m_lists.shown.back().lines.join(u'|').contains(
        QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu ID nastavenou v obsahu.")))
        << m_lists.shown.back().lines.join(u'|').toStdString();
    EXPECT_EQ(I("Doklad")->AsString(), QStringLiteral("ID1"));
    c->taIntDokl->Cancel();

    // The answer is queued before the command, because the box is modal and the click returns only
    // after it is answered.
    m_boxes.push(IDOK);
    f->miOpenDenikClick();
    ASSERT_FALSE(m_boxes.shown().empty());
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Nelze otevřít zaúčtování. Doklad nebyl dosud zaúčtován."));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Interní doklady"));
}

TEST_F(IntDoklUzavOpWindowTest, TheClosingOperationsBelongToSingleEntryAndPostNothing) {
    // The kind is switched before the window is opened, since under the other two kinds the window
    // closes itself.
    Ucetnictvi("J");
    TfmCUzavOp *f = UzavOp();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Uzávěrkové operace"));
    EXPECT_EQ(f->GetReportGroup(), QStringLiteral("UzaverkoveOperace"));
    EXPECT_EQ(f->property("helpContext").toInt(), -20701010);
    // The posting commands do not exist in this window at all, they are not just hidden. Code
    // shared with the other document windows has to expect null here.
    EXPECT_EQ(f->miZauctovat(), nullptr);
    EXPECT_EQ(f->miOpenDenik(), nullptr);
    EXPECT_EQ(f->ZalozkaZauctovani(), -1);
    EXPECT_FALSE(f->TabSet1()->isVisibleTo(f));
    EXPECT_FALSE(Vidi(f, "fedKod"));
    EXPECT_FALSE(Vidi(f, "fedNazevKodu"));
    EXPECT_TRUE(Vidi(f, "fedTyp"));
    // Preparing the popup menu must get by without the posting commands, which are null.
    f->PopupPrepare();
    for (const char *kind : {"P", "H"}) {
        SCOPED_TRACE(kind);
        Ucetnictvi(kind);
        EXPECT_EQ(fmCUzavOp(), nullptr);
        // Back to single entry and a new window, so that the next kind again finds one open to
        // close.
        Ucetnictvi("J");
        ASSERT_NE(UzavOp(), nullptr);
    }
}

TEST_F(IntDoklUzavOpWindowTest, AClosingOperationTemplateKeepsTheSeriesNumberAndDate) {
    Ucetnictvi("J");
    TfmCUzavOp *f = UzavOp();
    Vyber(f, "UO");
    const QString text = QStringLiteral(
        "Doklad=UO0099\r\nDoklRada=XX\r\nDoklCislo=0099\r\nKdyUcPripad=1.1.2000\r\nText=Odpis pily\r\n"
        "TypUzavOp=H\r\nCastka=500\r\nPoznamka=rovnoměrně");
    EXPECT_EQ(Pouzij(f, QStringLiteral("odpis"), text), QString());
    EXPECT_EQ(c->taUzavOp->State(), dsInsert);
    // UO0001 is the next number of the series chosen in the tree; the template's XX and 0099 are
    // passed over.
    EXPECT_EQ(U("Doklad")->AsString(), QStringLiteral("UO0001"));
    EXPECT_EQ(U("DoklRada")->AsString(), QStringLiteral("UO"));
    EXPECT_EQ(U("DoklCislo")->AsString(), QStringLiteral("0001"));
    // The template's date is dropped and nothing takes its place, so the user has to enter one
    // before saving.
    EXPECT_TRUE(U("KdyUcPripad")->IsNull());
    EXPECT_EQ(U("Text")->AsString(), QStringLiteral("Odpis pily"));
    EXPECT_EQ(U("TypUzavOp")->AsString(), QStringLiteral("H"));
    // The name is not in the template; it follows from the type H.
    EXPECT_EQ(U("CaNazevTypu")->AsString(), QStringLiteral("Odpisy HIM"));
    EXPECT_DOUBLE_EQ(U("Castka")->AsFloat(), 500);
    // Finished by the user, it saves.
    U("KdyUcPripad")->SetAsDateTime(TDateTime::encodeDate(2024, 12, 31));
    c->taUzavOp->Post();
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CUZAVOP.DB", QStringLiteral("Doklad"),
                      QStringLiteral("UO0001"), "Text")
                  .toString(),
              QStringLiteral("Odpis pily"));
}

TEST_F(IntDoklUzavOpWindowTest, TheClosingOperationsKeepOnlyTheirSeriesAndTreeWidth) {
    Ucetnictvi("J");
    TfmCUzavOp *f = UzavOp();
    Vyber(f, "UO");
    // The section name is read while the window lives, as f is destroyed by the closing on the
    // next step.
    const QString section = f->GetIniSection();
    Zavri(f);
    TExIniFile ini(FormsHost().UserIniFileName());
    const QStringList keys = ini.ReadSection(section);
    EXPECT_TRUE(keys.contains(QStringLiteral("SelectedRada"))) << keys.join(u',').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("SplitbarPos"))) << keys.join(u',').toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral("Datum"))) << keys.join(u',').toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral("DefBoxHeight"))) << keys.join(u',').toStdString();
    // The series is stored as its index in the tree, not by its name: the root is node 0 and UO is
    // node 1.
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("SelectedRada"), QString()), QStringLiteral("1"));
}

} // namespace
