// Where register codes are used: the refusal of a used series, and the uses of kinds, columns
// and accounts found in module L's settings and registers and module C's documents.

#include "DmCFixture.h"

#include "lib/DataSetUtils.h"
#include "platform/core/Exceptions.h"

// Checks where a code is still in use and what a register does with it. Rows are planted in the
// unit's tables by file name, then module L or the usage provider is asked about a series, kind,
// column or account. Series go through RefusalOf, which reads the message box; the others are
// compared as lists of agenda names, or tried by recoding and deleting in the registers
// themselves. An answer has to be queued in m_boxes before each call expected to show a refusal.
class CodeUsageTest : public DmCTest {
protected:
    // The uses named in the refusal of the series, or empty when it is free (no box).
    QString RefusalOf(const QString &rada) {
        // The count is taken before the call, because a free series is proved by the absence of a
        // new box and not by the return value alone.
        const qsizetype before = m_boxes.shown().size();
        if (!l->RadaPouzita(rada)) {
            EXPECT_EQ(m_boxes.shown().size(), before) << "a free series shows nothing";
            return {};
        }
        const MessageRequest &box = m_boxes.shown().back();
        EXPECT_EQ(box.caption, QStringLiteral("Dokladové řady"));
        const QString lead =
            QStringLiteral("Označení dokladové řady nebo typ agendy nelze změnit ani smazat. "
                           "Dokladová řada (%1) je použita v agendě ")
                .arg(rada);
        EXPECT_TRUE(box.text.startsWith(lead)) << box.text.toStdString();
        // What follows the lead, less the closing full stop: a text ending in "v agendě Pokladna
        // ,Příkazy k úhradě." gives "Pokladna ,Příkazy k úhradě".
        return box.text.mid(lead.size()).chopped(1);
    }
    TPouzitiKoduProvider &Uses() { return PouzitiKoduProvider(); }
};

TEST_F(CodeUsageTest, AUsedSeriesIsRefusedWithItsAgendasInOrder) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo"}, {{"P", "0001"}});
    // Two payment orders carry series P, yet their agenda is expected once in the refusal.
    RowsC(QStringLiteral("CPREPR.DB"), {"DoklRada", "DoklCislo"}, {{"P", "0002"}, {"P", "0003"}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo"}, {{"B", "01"}});
    // Here the series stands in DoklSRada, not in DoklRada, so the search has to know the field of
    // each table.
    RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo"}, {{"B", "02"}});
    // Internal documents and closing operations are searched although dmC keeps them closed.
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo"}, {{"ID", "1"}});
    // ID stands in both closed tables and UO only in this one, so each table's search is proved
    // separately.
    RowsC(QStringLiteral("CUZAVOP.DB"), {"DoklRada", "DoklCislo"}, {{"ID", "2"}, {"UO", "1"}});
    // Without this the ID and UO cases would not show that a closed table is searched.
    ASSERT_FALSE(c->taIntDokl->Active());

    struct Case {
        const char *rada, *uses;
    } cases[] = {
        {"P", "Pokladna ,Příkazy k úhradě"},
        {"B", "Bankovní výpisy ,Pohledávky a závazky"},
        {"ID", "Interní doklady ,Uzávěrkové operace"},
        {"UO", "Uzávěrkové operace"},
        {"p", ""}, // letter case counts
        {"Q", ""},
    };
    for (const Case &k : cases) {
        // Only a used series gets an answer queued; RefusalOf checks that a free one shows no box.
        if (*k.uses)
            m_boxes.push(IDOK);
        EXPECT_EQ(RefusalOf(QString::fromUtf8(k.rada)), QString::fromUtf8(k.uses)) << k.rada;
    }

    // With the other unit type the same cash rows are named "Hotovost"; the name of the second
    // agenda stays.
    typ = QStringLiteral("H");
    l->FirmaChanged();
    m_boxes.push(IDOK);
    EXPECT_EQ(RefusalOf(QStringLiteral("P")), QStringLiteral("Hotovost ,Příkazy k úhradě"));
}

TEST_F(CodeUsageTest, ARecodedOrDeletedUsedSeriesKeepsItsCode) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo"}, {{"P", "0001"}});
    TFTable *rady = l->taDoklRady;
    ASSERT_TRUE(rady->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
    rady->Edit();
    m_boxes.push(IDOK);
    // The refusal comes during the assignment, so the old code is back in the field before any
    // Post.
    Rada("Rada")->SetAsString(QStringLiteral("PX"));
    EXPECT_EQ(Rada("Rada")->AsString(), QStringLiteral("P"));
    rady->Cancel();

    // The delete asks again on its own and needs a second answer; its refusal arrives as EAbort.
    m_boxes.push(IDOK);
    EXPECT_THROW(rady->Delete(), EAbort);
    EXPECT_TRUE(RecExists(rady, QStringLiteral("Rada"), QStringLiteral("P")));
    // A series no document uses goes.
    ASSERT_TRUE(rady->Locate(QStringLiteral("Rada"), QStringLiteral("FAV")));
    rady->Delete();
    EXPECT_FALSE(RecExists(rady, QStringLiteral("Rada"), QStringLiteral("FAV")));
}

TEST_F(CodeUsageTest, AClosedSearchedTableFailsTheGuardInsteadOfPassingAsFree) {
    c->taPokladna->Close();
    // An exception, not false: false would mean a free series and let its code be changed while
    // documents still carry it.
    EXPECT_THROW(l->RadaPouzita(QStringLiteral("P")), ELocateEx);
}

TEST_F(CodeUsageTest, KindsColumnsAndAccountsNameTheirUses) {
    SetFirma("DruhPS", QStringLiteral("PS"));
    SetFirma("UcetHV", QStringLiteral("431000"));
    // One row gives two uses, column A and account 211000. It is no use of kind PRI itself, whose
    // only expected use is the cash desk.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Sloupec", "UcetMD"},
         {{"PRI", "A", "211000"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"), {"TypDPH", "UcetDPHs"}, {{"U5", "343005"}});
    l->taDruhy->Refresh();
    l->taSDph->Open();
    // The document's column B differs from the A set for its kind, so B can be found only through
    // the document.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Druh", "Sloupec"}, {{"P", "1", "PRI", "B"}});
    // The journal row counts as a use of kind VYD but not of account 518000.
    RowsC(QStringLiteral("CDENIK.DB"), {"DoklRada", "DoklCislo", "Klic", "Poradi", "Druh", "UcetMD"},
          {{"P", "1", "0", "0", "VYD", "518000"}});
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Druh", "Sloupec"},
          {{"ID", "1", "INT", "C"}});
    RowsC(QStringLiteral("CUZAVOP.DB"), {"DoklRada", "DoklCislo", "Sloupec"}, {{"UO", "1", "C"}});

    const QStringList firma{QStringLiteral("Nastavení firmy")};
    EXPECT_EQ(Uses().DruhPouzit(QStringLiteral("PS")), firma) << "a kind named only as the opening kind";
    EXPECT_EQ(Uses().DruhPouzit(QStringLiteral("PRI")), QStringList{QStringLiteral("Pokladna")});
    EXPECT_EQ(Uses().DruhPouzit(QStringLiteral("VYD")), QStringList{QStringLiteral("Účetní deník")});
    EXPECT_EQ(Uses().DruhPouzit(QStringLiteral("INT")), QStringList{QStringLiteral("Interní doklady")});
    EXPECT_EQ(Uses().SloupecPouzit(QStringLiteral("A")), QStringList{QStringLiteral("Druhy účtování")});
    EXPECT_EQ(Uses().SloupecPouzit(QStringLiteral("B")), QStringList{QStringLiteral("Pokladna")});
    // A code used in several agendas gives one list entry for each, internal documents before
    // closing operations.
    EXPECT_EQ(Uses().SloupecPouzit(QStringLiteral("C")),
              (QStringList{QStringLiteral("Interní doklady"), QStringLiteral("Uzávěrkové operace")}));
    EXPECT_EQ(Uses().UcetPouzit(QStringLiteral("431000")), firma);
    EXPECT_EQ(Uses().UcetPouzit(QStringLiteral("211000")), QStringList{QStringLiteral("Druhy účtování")});
    EXPECT_EQ(Uses().UcetPouzit(QStringLiteral("343005")), QStringList{QStringLiteral("Skupiny DPH")});
    EXPECT_TRUE(Uses().UcetPouzit(QStringLiteral("518000")).isEmpty())
        << "journal rows do not hold an account";
}

TEST_F(CodeUsageTest, UsedKindsColumnsAndAccountsAreRefusedByTheirRegisters) {
    UserWithRights({7110, 1100, 1110, 1170});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Typ"}, {{"B", "P"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Sloupec"}, {{"PRI", "B"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu"},
         {{"211", "A"}, {"211000", "A"}});
    // The settings are the only place that uses 211000: the kind planted above has no account. The
    // refusal therefore has one name to show.
    SetFirma("UcetHV", QStringLiteral("211000"));
    for (TFTable *t : {l->taDruhy, l->taSloupce, l->taRozvrh}) {
        if (t->Active())
            t->Refresh();
        else
            t->Open();
    }
    // The cash document holds both PRI and B, so one row blocks both deletes below.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Druh", "Sloupec"}, {{"P", "1", "PRI", "B"}});

    // Recoding: the refusal names the uses and the old code comes back.
    struct Recode {
        TFTable *table;
        const char *field, *code, *uses;
    } recodes[] = {{l->taRozvrh, "Ucet", "211000", "Nastavení firmy"}};
    for (const Recode &k : recodes) {
        SCOPED_TRACE(k.field);
        ASSERT_TRUE(k.table->Locate(QLatin1String(k.field), QString::fromUtf8(k.code)));
        k.table->Edit();
        m_boxes.push(IDOK);
        // The new code is not in use anywhere; it is the use of the old one that stops the change.
        k.table->FieldByName(QLatin1String(k.field))->SetAsString(QStringLiteral("211100"));
        EXPECT_EQ(k.table->FieldByName(QLatin1String(k.field))->AsString(), QString::fromUtf8(k.code));
        // Stops the test here when no box was shown, since back() on an empty list is undefined.
        ASSERT_FALSE(m_boxes.shown().empty());
        EXPECT_TRUE(m_boxes.shown().back().text.endsWith(QString::fromUtf8(k.uses) + u'.'))
            << m_boxes.shown().back().text.toStdString();
        k.table->Cancel();
    }
    // Deleting: refused, the row stays.
    struct Delete {
        TFTable *table;
        const char *field, *code;
    } deletes[] = {{l->taDruhy, "Druh", "PRI"}, {l->taSloupce, "Sloupec", "B"}};
    // The kind goes first and has to survive, as its row is also a use of column B.
    for (const Delete &k : deletes) {
        SCOPED_TRACE(k.field);
        ASSERT_TRUE(k.table->Locate(QLatin1String(k.field), QString::fromUtf8(k.code)));
        m_boxes.push(IDOK);
        EXPECT_THROW(k.table->Delete(), EAbort);
        EXPECT_TRUE(RecExists(k.table, QLatin1String(k.field), QString::fromUtf8(k.code)));
    }
}
