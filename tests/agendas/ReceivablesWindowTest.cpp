// The receivables and payables window over the double-entry journal fixture: its layouts by the
// unit's kind, the row colours by payment state, the payments of a document from cash, bank and
// internal documents with the jump to the bank item, and the partner's accounts and related
// records as lookups, apostrophes included.

#include "ReceivablesFixture.h"

#include "agendas/OpakovaneZaznamy.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

TEST_F(ReceivablesWindowTest, TheLayoutFollowsTheKindOfBooks) {
    const struct {
        const char *kind;
        bool podvojne, domacnost;
        const char *caption;
        int sirka;
    } cases[] = {{"P", true, false, "Pohledávky a závazky", 628},
                 {"J", false, false, "Pohledávky a závazky", 628},
                 {"H", false, true, "Plánované příjmy a výdaje", 588}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.kind);
        Ucetnictvi(k.kind);
        TfmCPZ *f = Okno();
        ASSERT_NE(f, nullptr);
        auto w = [f](const char *name) { return f->findChild<QWidget *>(QLatin1String(name)); };
        EXPECT_EQ(f->BaseCaption(), QString::fromUtf8(k.caption));
        EXPECT_EQ(Videt(w("paPU")), k.podvojne);
        EXPECT_EQ(Videt(w("paJU")), !k.podvojne && !k.domacnost)
            << "shown, inside the household's hidden box";
        EXPECT_EQ(Videt(f->TabSet1()), k.podvojne);
        EXPECT_EQ(f->ZalozkaZauctovani() >= 0, k.podvojne);
        EXPECT_EQ(Videt(w("ScrollBox1")), !k.domacnost);
        EXPECT_EQ(Videt(w("ScrollBoxDU")), k.domacnost);
        EXPECT_EQ(Videt(w("fedParZnak")), k.podvojne);
        EXPECT_EQ(f->miSouvisejiciPZ()->isVisible(), !k.domacnost);
        EXPECT_EQ(f->miZauctovat()->isVisible(), k.podvojne);
        EXPECT_EQ(f->miOpenDenik()->isVisible(), k.podvojne);
        EXPECT_FALSE(f->miPrvotniDokladFaktura()->isVisible()) << "nothing to open in this program";
        EXPECT_EQ(w("fedSmerPlatby")->property("readOnly").toBool(), !k.podvojne);
        EXPECT_EQ(f->miZuctovatZalohy()->isVisible(), k.podvojne);
        EXPECT_EQ(f->miZuctovatRozdilyPlateb()->isVisible(), k.podvojne);
        // The posting command under the window's own name; the default width of the layout; a
        // split that shows the detail whole.
        EXPECT_EQ(f->miZauctovani()->objectName(), QStringLiteral("miZauctovani"));
        EXPECT_EQ(f->miZauctovani()->statusTip(),
                  QStringLiteral("Zaúčtovat záznam do deníku nebo aktualizovat zaúčtování"));
        EXPECT_EQ(f->GetDefaultWidth(), k.sirka);
        EXPECT_GE(f->DesignSplit(), k.domacnost ? 129 : 259);
        f->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Planned payments carried into the next year partly paid, as the year-end stores them (the
// paid part in the amounts paid before, nothing paid this year): the household's detail and
// grid show what is settled and what remains.
TEST_F(ReceivablesWindowTest, ACarriedPartlyPaidRecordShowsWhatWasPaidBeforeAndWhatRemains) {
    Ucetnictvi("H");
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyVystaveno",
           "DatumSpl", "Text", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "UhrazenoDrive",
           "UhrazenoDriveVlastni", "Mena", "Stornovano", "Uctovano"},
          {{"F", "0005", "F0005", "PZ", "", "P", "2.1.2025", "31.12.2099", "Příjem", "10000", "10000", "0",
            "0", "6000", "6000", "CZK", "False", "M"},
           {"F", "0006", "F0006", "PZ", "", "V", "2.1.2025", "31.12.2099", "Výdaj", "4000", "4000", "0", "0",
            "1500", "1500", "CZK", "False", "M"}});
    TfmCPZ *f = OknoRady("F0005");
    ASSERT_NE(f, nullptr);
    const auto edit = [f](const char *name) {
        auto *e = f->findChild<QLineEdit *>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<none>");
    };
    TFDBGrid *grid = f->FDBGrid1();
    const auto sloupec = [grid](const QString &titulek) {
        const TDBGridModel *model = grid->GridModel();
        for (int i = 0; i < model->ColumnCount(); ++i)
            if (model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == titulek)
                return model->index(model->CurrentRow(), i).data().toString();
        return QStringLiteral("<no column %1>").arg(titulek);
    };
    const struct {
        const char *dokladS, *uhrazeno, *stav;
    } cases[] = {
        {"F0005", "6000,00", "Částečně uhrazeno, zbývá 4000,00 CZK (placeno v dřívějším období)"},
        {"F0006", "1500,00", "Částečně uhrazeno, zbývá 2500,00 CZK (placeno v dřívějším období)"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.dokladS);
        ASSERT_TRUE(Najdi(k.dokladS));
        EXPECT_TRUE(Videt(f->findChild<QWidget *>(QStringLiteral("fedCaStavUhradH"))));
        EXPECT_EQ(edit("fedCaVyrovnanoVlastniH"), QString::fromUtf8(k.uhrazeno));
        EXPECT_EQ(edit("fedCaStavUhradH"), QString::fromUtf8(k.stav));
        EXPECT_EQ(sloupec(QStringLiteral("Uhrazeno celkem")), QString::fromUtf8(k.uhrazeno));
        EXPECT_EQ(sloupec(QStringLiteral("Stav úhrad")), QString::fromUtf8(k.stav));
    }
}

TEST_F(ReceivablesWindowTest, RowsAreColouredByPaymentStateAndCancelledOnesStruckOut) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    TFDBGrid *grid = f->FDBGrid1();
    ASSERT_TRUE(Najdi("FP0001")) << "the current row off the others";
    const struct {
        const char *dokladS;
        QColor barva;
        bool preskrtnuto;
    } cases[] = {{"F0001", Qt::white, false},
                 {"F0002", QColor(192, 192, 192), true},
                 {"F0003", QColor(192, 192, 192), false},
                 {"FP0001", QColor(240, 240, 240), false}};
    ASSERT_TRUE(Najdi("F0001"));
    for (int row = 0; row < 4; ++row) {
        const auto &k = cases[row];
        SCOPED_TRACE(k.dokladS);
        ASSERT_EQ(grid->GridModel()->index(row, 0).data().toString(), QString::fromUtf8(k.dokladS));
        if (row == grid->GridModel()->CurrentRow())
            continue;
        QColor color = Qt::white, font = Qt::black;
        f->CalcCellColor(grid, row, false, color, font);
        EXPECT_EQ(color, k.barva);
        QFont pismo;
        grid->OnCellFont(grid, row, pismo);
        EXPECT_EQ(pismo.strikeOut(), k.preskrtnuto);
        // The highlighted cell keeps the family's colours.
        QColor highlighted = Qt::white;
        f->CalcCellColor(grid, row, true, highlighted, font);
        EXPECT_EQ(highlighted, QColor(Qt::white));
    }
    // The state straight from the record, the current one included.
    ASSERT_TRUE(Najdi("FP0001"));
    const TStavRadkuPZ s = StavRadkuPZ(c->taPZ);
    EXPECT_TRUE(s.Faktura);
    EXPECT_FALSE(s.Vyrovnano);
    EXPECT_FALSE(s.Stornovano);
}

TEST_F(ReceivablesWindowTest, PaymentsOfADocumentComeFromCashBankAndInternalDocumentsByDate) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "DokladS"},
          {{"P", "0002", "P0002", "10.3.2024", "100", "F0001"},
           {"P", "0003", "P0003", "11.3.2024", "50", "F0003"}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "0001", "B0001", "5.3.2024"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic", "Castka", "DokladS"},
          {{"B", "0001", "1", "70", "F0003"}, {"B", "0001", "2", "200", "F0001"}});
    RowsC(QStringLiteral("CINTDOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "DokladS"},
          {{"ID", "0001", "ID0001", "20.3.2024", "300", "F0001"}});
    c->taBanka->Refresh();
    c->taBankaP->Refresh();
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Najdi("F0001"));
    Seznam s = Vyber([f] { f->miZobrazitPlatbyClick(); });
    EXPECT_EQ(s.caption, QStringLiteral("Úhrady"));
    QStringList doklady;
    for (const QStringList &r : s.radky)
        doklady << r.value(2);
    EXPECT_EQ(doklady, (QStringList{"B0001", "P0002", "ID0001"}));
    ASSERT_EQ(s.radky.size(), 3);
    EXPECT_DOUBLE_EQ(s.radky[0].value(1).replace(u',', u'.').toDouble(), 200);

    // "Otevřít záznam" on the bank row: the statement's window on the item paying F0001.
    Vyber([f] { f->miZobrazitPlatbyClick(); }, QStringLiteral("B0001"));
    TfmAbs *banka = OtevrenyFormular(QStringLiteral("TfmCBanka"));
    ASSERT_NE(banka, nullptr);
    EXPECT_EQ(c->taBanka->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("B0001"));
    EXPECT_EQ(c->taBankaP->FieldByName(QStringLiteral("Klic"))->AsInteger(), 2);
}

TEST_F(ReceivablesWindowTest, AccountsOfThePartnerOrOfTheUnitAndRelatedRecords) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    auto *baUcet = f->findChild<QWidget *>(QStringLiteral("feBaUcet"));
    const auto f12 = [f, baUcet] {
        baUcet->setFocus();
        f->LookupOpenByKey();
    };
    // A payable of type "F" and a receivable credit note "D" pick from the partner's accounts:
    // the address book's and the further ones.
    const struct {
        const char *dokladS, *smer, *typ;
        bool partner;
    } cases[] = {{"FP0001", "V", "F", true}, {"F0001", "P", "D", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.dokladS);
        ASSERT_TRUE(Najdi(k.dokladS));
        c->taPZ->Edit();
        c->taPZ->FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QString::fromUtf8(k.smer));
        c->taPZ->FieldByName(QStringLiteral("TypDokladu"))->SetAsString(QString::fromUtf8(k.typ));
        Seznam s = Vyber(f12, QStringLiteral("777-888"));
        EXPECT_TRUE(s.caption.startsWith(QStringLiteral("Vyberte účet firmy ALFA ")))
            << s.caption.toStdString();
        QStringList ucty;
        for (const QStringList &r : s.radky)
            ucty << r.value(0);
        EXPECT_EQ(ucty, (QStringList{"123-456", "777-888"}));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("BaUcet"))->AsString(), QStringLiteral("777-888"));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("KodBanky"))->AsString(), QStringLiteral("0800"));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("SpecSym"))->AsString(), QStringLiteral("2"));
        c->taPZ->Cancel();
    }
    // A partner code with an apostrophe is a value, never SQL text.
    ASSERT_TRUE(Najdi("F0003"));
    Seznam o = Vyber(f12);
    ASSERT_EQ(o.radky.size(), 1);
    EXPECT_EQ(o.radky[0].value(0), QStringLiteral("999"));
    if (c->taPZ->State() != dsBrowse)
        c->taPZ->Cancel();

    // Related records of F0001: the two that name it, never F0001 itself; of FP0001 ("X'Y"):
    // none, and no error.
    ASSERT_TRUE(Najdi("F0001"));
    Seznam r = Vyber([f] { f->miSouvisejiciPZClick(); }, QStringLiteral("F0003"));
    EXPECT_EQ(r.caption, QStringLiteral("Související pohledávky a závazky"));
    QStringList souvisejici;
    for (const QStringList &row : r.radky)
        souvisejici << row.value(0);
    EXPECT_EQ(souvisejici, (QStringList{"F0002", "F0003"}));
    EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("DokladS"))->AsString(), QStringLiteral("F0003"));
    ASSERT_TRUE(Najdi("FP0001"));
    EXPECT_TRUE(Vyber([f] { f->miSouvisejiciPZClick(); }).radky.isEmpty());
}

TEST_F(ReceivablesWindowTest, RepeatingNeedsASavedRecordOfTheSelectedSeries) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    // The root of the tree: no series for the copies.
    ASSERT_TRUE(Najdi("F0001"));
    m_boxes.push(IDOK);
    f->miOpakovaneZaznamyClick();
    EXPECT_TRUE(m_boxes.texts().last().startsWith(
        QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady.")));
    // A record that fails its checks (no date of the accounting event) is corrected first.
    ASSERT_NE(OknoRady(), nullptr);
    m_boxes.push(IDOK);
    f->miOpakovaneZaznamyClick();
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Aktuální záznam obsahuje chyby, před vytvořením opakovaných záznamů je třeba chyby "
                       "opravit.\r\n\r\nChyba: Nezadaná hodnota údaje KdyUcPripad. Údaj musí obsahovat "
                       "nějakou hodnotu, zadejte ji."));
    // A user who may not add records is refused once, before the dates are asked.
    ASSERT_TRUE(Najdi("F0001"));
    for (qint32 right : {12, 13, 14, 15})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 1050, false, right);
    m_boxes.push(IDOK);
    DialogDriver zadnyDialog([](QWidget &w) {
        ADD_FAILURE() << "no dialog expected: " << w.objectName().toStdString();
        return int(mrCancel);
    });
    EXPECT_THROW(f->miOpakovaneZaznamyClick(), std::exception);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nemáte přístupové oprávnění")))
        << m_boxes.texts().last().toStdString();
    for (qint32 right : {12, 13, 14, 15})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 1050, true, right);
    // A record being edited is not saved yet.
    c->taPZ->Edit();
    m_boxes.push(IDOK);
    f->miOpakovaneZaznamyClick();
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Opakovaný záznam lze vytvořit jen podle nějakého již zadaného a uloženého záznamu."));
    c->taPZ->Cancel();
    // Invoices of the invoice agendas are not repeated here.
    f->twNavig()->setCurrentItem(f->NodeAt(0));
    ASSERT_TRUE(Najdi("FP0001"));
    f->UpdateMenus();
    EXPECT_FALSE(f->miOpakovaneZaznamy()->isEnabled());
    ASSERT_TRUE(Najdi("F0001"));
    f->UpdateMenus();
    EXPECT_TRUE(f->miOpakovaneZaznamy()->isEnabled());
    EXPECT_EQ(Oznaceni(), (QStringList{"F0001", "F0002", "F0003", "FP0001"}));
}

TEST_F(ReceivablesWindowTest, EachDateGetsAnUnpaidCopyDueAfterTheSetDays) {
    SetFirma("SplatnostPohl", 14);
    // The pattern was paid in part and posted by hand; its copies start afresh.
    Vzor({{"Uhrazeno", 300},
          {"UhrazVlastni", 300},
          {"UhrazenoDrive", 5},
          {"Uctovano", QStringLiteral("R")},
          {"ZpusobUctovani", QStringLiteral("N")},
          {"DatumPoslUhrady", QDate(2024, 3, 10)}});
    TfmCPZ *f = OknoRady();
    ASSERT_NE(f, nullptr);
    m_boxes.push(IDYES);
    Opakuj(f, "1.4.2024", 3);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Vytvořit nové záznamy (3) podle aktuálního záznamu a zadaného opakovaní?"));
    EXPECT_EQ(Oznaceni(), (QStringList{"F0001", "F0002", "F0003", "F0010", "F0011", "F0012", "FP0001"}));
    const struct {
        const char *dokladS;
        QDate datum;
    } kopie[] = {{"F0010", QDate(2024, 4, 1)}, {"F0011", QDate(2024, 5, 1)}, {"F0012", QDate(2024, 6, 1)}};
    for (const auto &k : kopie) {
        SCOPED_TRACE(k.dokladS);
        const auto pole = [&](const char *name) { return Zaznam(k.dokladS, name); };
        EXPECT_EQ(pole("KdyVystaveno").toDate(), k.datum);
        EXPECT_EQ(pole("KdyUcPripad").toDate(), k.datum);
        EXPECT_EQ(pole("DatumSpl").toDate(), k.datum.addDays(14));
        EXPECT_EQ(pole("Text").toString(), QStringLiteral("Prodej"));
        EXPECT_EQ(pole("Firma").toString(), QStringLiteral("ALFA"));
        EXPECT_DOUBLE_EQ(pole("CelkemVlastni").toDouble(), 1000);
        EXPECT_DOUBLE_EQ(pole("Uhrazeno").toDouble(), 0);
        EXPECT_DOUBLE_EQ(pole("UhrazVlastni").toDouble(), 0);
        EXPECT_DOUBLE_EQ(pole("UhrazenoDrive").toDouble(), 0);
        EXPECT_TRUE(pole("DatumPoslUhrady").isNull());
        EXPECT_EQ(pole("Uctovano").toString(), QStringLiteral("N"));
        EXPECT_FALSE(pole("Stornovano").toBool());
        EXPECT_EQ(pole("DoklSRada").toString() + pole("DoklSCislo").toString(), QString::fromUtf8(k.dokladS));
        // In the work list of paid documents, and marked in the window.
        EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CPZZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                          QVariantList{QStringLiteral("F"), pole("DoklSCislo")}, "DoklSCislo")
                      .toString(),
                  pole("DoklSCislo").toString());
        ASSERT_TRUE(Najdi(k.dokladS));
        EXPECT_TRUE(c->taPZ->MarkedRows()->IsCurrentMarked());
    }
    EXPECT_EQ(PristiCislo(QStringLiteral("F")), QStringLiteral("0013"));
    EXPECT_TRUE(JournalTest::Radky().empty()) << "the pattern posts nothing";

    // A pattern posted automatically: its copy has its own journal row in the same save.
    Vzor({{"ZpusobUctovani", QStringLiteral("A")},
          {"Uctovano", QStringLiteral("N")},
          {"UcetMD", QStringLiteral("311100")},
          {"UcetD", QStringLiteral("604100")}});
    ASSERT_TRUE(Najdi("F0001"));
    m_boxes.push(IDYES);
    Opakuj(f, "1.7.2024", 1);
    EXPECT_EQ(Zaznam("F0013", "Uctovano").toString(), QStringLiteral("A"));
    EXPECT_EQ(JournalTest::Radky(QStringLiteral("0013")),
              (std::vector<Radek>{
                  {0, QStringLiteral("311100"), QStringLiteral("604100"), 1000, QStringLiteral("Prodej")}}));
    // Its row moved the accounts' turnovers at once, as any saved record's does.
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 1000);
    EXPECT_DOUBLE_EQ(Ucet("604100", "ObratD"), 1000);
}

// Repeated records as a rule, no window: each copy saved under its date, the listener told after
// each and stopping the run; a date outside the processed period refused before any copy.
TEST_F(ReceivablesWindowTest, RepeatedRecordsRunWithoutTheWindow) {
    Vzor({});
    // The records of series F, as the window's tree binds them.
    TTable rady;
    rady.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rady.SetTableName(QStringLiteral("LDOKLADY.DB"));
    rady.Open();
    ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("F")));
    TDataSource zdroj;
    zdroj.SetDataSet(&rady);
    c->taPZ->SetIndexName(QString());
    c->taPZ->SetMasterFields(QStringLiteral("Rada"));
    c->taPZ->SetMasterSource(&zdroj);
    ASSERT_TRUE(Najdi("F0001"));
    TOpakovanePZVstup vstup;
    vstup.Vzor = VzorPZ(c->taPZ);
    vstup.Data = {TDateTime::encodeDate(2024, 4, 1), TDateTime::encodeDate(2024, 5, 1),
                  TDateTime::encodeDate(2024, 6, 1)};
    vstup.Splatnost = 10;
    EXPECT_EQ(TOpakovanePZ::ChybaData(vstup), QString());
    struct TPrubeh : TPrubehOpakovani {
        QList<int> hotovo;
        bool Dalsi(int pocet) override {
            hotovo << pocet;
            return pocet < 2;
        }
    } prubeh;
    const TProtokolOpakovani p = TOpakovanePZ(*c).Proved(vstup, prubeh);
    EXPECT_EQ(p.Pokusy, 2);
    EXPECT_EQ(p.Chyby, 0);
    EXPECT_TRUE(p.Preruseno);
    EXPECT_EQ(prubeh.hotovo, (QList<int>{1, 2}));
    EXPECT_EQ(Oznaceni(), (QStringList{"F0001", "F0002", "F0003", "F0010", "F0011", "FP0001"}));
    EXPECT_EQ(Zaznam("F0011", "DatumSpl").toDate(), QDate(2024, 5, 11));

    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 4, 30)));
    l->SetPeriodCheck(true);
    EXPECT_TRUE(TOpakovanePZ::ChybaData(vstup).startsWith(
        QStringLiteral("Datum (okamžik) některého záznamu je mimo zpracovávané období (")));
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    EXPECT_EQ(m_boxes.texts(), QStringList());
    c->taPZ->SetMasterSource(nullptr);
    c->taPZ->SetMasterFields(QString());
}

TEST_F(ReceivablesWindowTest, ADateOutsideTheProcessedOrVatPeriodRefusesTheWholeRun) {
    Vzor({});
    TfmCPZ *f = OknoRady();
    ASSERT_NE(f, nullptr);
    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 4, 30)));
    l->SetPeriodCheck(true);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    Opakuj(f, "1.3.2024", 3);
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Datum (okamžik) některého záznamu je mimo zpracovávané období (1.1.2024 - 30.4.2024)."
                       "\r\nZadejte znovu způsob a rozsah opakování záznamu."));
    l->SetPeriodCheck(false);
    // A record with a VAT date keeps its copies within the VAT period.
    ASSERT_TRUE(Najdi("F0001"));
    c->taPZ->Edit();
    c->taPZ->FieldByName(QStringLiteral("DatumDPH"))->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 1)));
    c->taPZ->Post();
    SetFirma("ObdobiDPHOd", QDate(2024, 1, 1));
    SetFirma("ObdobiDPHDo", QDate(2024, 3, 31));
    ASSERT_TRUE(Najdi("F0001"));
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    Opakuj(f, "1.3.2024", 2);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Datum některého záznamu je mimo zpracovávané období DPH (1.1.2024 - 31.3.2024)."
                             "\r\nZadejte znovu způsob a rozsah opakování záznamu."));
    EXPECT_EQ(Oznaceni(), (QStringList{"F0001", "F0002", "F0003", "FP0001"}));
    EXPECT_EQ(PristiCislo(QStringLiteral("F")), QStringLiteral("0010"));
}

TEST_F(ReceivablesWindowTest, EscStopsAfterTheCurrentCopyAndFailedCopiesAreNamed) {
    Vzor({});
    TfmCPZ *f = OknoRady();
    ASSERT_NE(f, nullptr);
    // Esc pressed while the first copy is made: it stays, marked; no other is made.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    Opakuj(f, "1.4.2024", 3, [f] {
        QCoreApplication::postEvent(f->FDBGrid1(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Vytváření opakovaných záznamů bylo přerušeno uživatelem"));
    EXPECT_EQ(Oznaceni(), (QStringList{"F0001", "F0002", "F0003", "F0010", "FP0001"}));
    ASSERT_TRUE(Najdi("F0010"));
    EXPECT_TRUE(c->taPZ->MarkedRows()->IsCurrentMarked());
    EXPECT_FALSE(f->OpakovaniBezi());

    // Another station takes the next number while the first copy is made: that copy fails and
    // is named at the end, the others take the numbers after it.
    ASSERT_TRUE(Najdi("F0001"));
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    Opakuj(f, "1.5.2024", 3, [this] {
        QTimer::singleShot(0, [this] {
            RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "Text"},
                  {{"F", "0012", "F0012", "PZ", "Cizí"}});
        });
    });
    ASSERT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nepodařilo se vytvořit 1 z 3 opakovaných "
                                                                 "záznamů. ")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(Oznaceni(),
              (QStringList{"F0001", "F0002", "F0003", "F0010", "F0011", "F0012", "F0013", "FP0001"}));
    EXPECT_EQ(Zaznam("F0012", "Text").toString(), QStringLiteral("Cizí"));
    EXPECT_EQ(Zaznam("F0013", "KdyVystaveno").toDate(), QDate(2024, 7, 1));
    EXPECT_EQ(PristiCislo(QStringLiteral("F")), QStringLiteral("0014"));
}
