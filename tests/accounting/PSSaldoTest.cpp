// The subledger's opening balances: the right to change the unit's settings, the checks of side,
// account and designation, the numbering of a new row and a used number; and module C's hooks of
// the import of older installations.

#include "JournalFixture.h"

#include "registers/OlderImport.h"
#include "registers/RegistersProviders.h"

#include <QtCore/QFile>

namespace {

// Drives one dataset, t, over CPSSALDO.DB and compares what it, the message boxes and the error
// lists show with what reached the disk. SetUp creates the series FV before opening t; Radky puts
// rows straight into the file, Novy begins an unsaved row through the dataset, and Soubor and
// Pocet read the files past t. Answers to boxes are queued in m_boxes before the step that asks,
// and typ, which may change in the middle of a test, sets the kind of unit. The last test turns to
// the import calls of c, first without a provider, then with one that logs its calls.
class PSSaldoTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; going on here
        // would use l and c although they may not be set.
        if (HasFatalFailure())
            return;
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"FV", "VF", "0001", "CZK"}});
        l->taDoklRady->Refresh();
        t = c->taPSSaldo;
        // With the confirmations off, Post and Delete put no question of their own, so the answers
        // a test queues go to the messages it is about.
        t->SetConfirmUsrPost(false);
        t->SetConfirmUsrDelete(false);
        t->Open();
    }
    // The rows go to the file past the dataset and its checks, so t has to be refreshed to show
    // them.
    void Radky(std::initializer_list<std::initializer_list<const char *>> rows) {
        RowsC(QStringLiteral("CPSSALDO.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "Strana"}, rows);
        t->Refresh();
    }
    TField *P(const char *name) { return t->FieldByName(QString::fromUtf8(name)); }
    // A new row with the designation, date and side (and account when given); not saved.
    void Novy(const char *doklad, const char *strana = "M", const char *ucet = nullptr) {
        t->Append();
        P("Doklad")->SetAsString(QString::fromUtf8(doklad));
        P("KdyUcPripad")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1)));
        // The side goes in as typed text, which is how the lower-case m of the second test becomes
        // M.
        P("Strana")->SetText(QString::fromUtf8(strana));
        if (ucet)
            P("Ucet")->SetAsString(QString::fromUtf8(ucet));
    }
    // The whole file as bytes, so that two reads around a step reveal a change on disk; a file
    // that cannot be opened gives an empty array.
    QByteArray Soubor(const char *file) {
        QFile f(unit + QStringLiteral("/CDATA/S/") + QString::fromUtf8(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts through a table of its own, so a row still being edited in t is left out and a
    // counted row is really in the file.
    int Pocet() {
        TTable s;
        s.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        s.SetTableName(QStringLiteral("CPSSALDO.DB"));
        s.Open();
        return s.RecordCount();
    }
    TFTable *t = nullptr;
};

TEST_F(PSSaldoTest, WithoutTheRightToChangeTheSettingsNothingIsWritten) {
    // Edit and Delete need a record to stand on, hence one stored row.
    Radky({{"FV", "0001", "1", "FV0001", "1.1.2024", "M"}});
    const QByteArray pred = Soubor("CPSSALDO.DB");
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, false, RightZmenit);
    for (const auto &[kind, noun] : {std::pair{"P", "firmy"}, std::pair{"H", "domácnosti"}}) {
        typ = QString::fromLatin1(kind);
        const QString text = QStringLiteral("Nemáte přístupové oprávnění pro změnu nastavení %1.")
                                 .arg(QString::fromUtf8(noun));
        // Three ways into a change, run for two kinds of unit, make six refusals. Each needs its
        // own IDOK queued beforehand, and t must be back in dsBrowse afterwards, or the next step
        // would start inside an unfinished edit.
        for (const auto &krok : std::initializer_list<std::function<void()>>{
                 [&] { t->Append(); }, [&] { t->Edit(); }, [&] { t->Delete(); }}) {
            m_boxes.push(IDOK);
            EXPECT_THROW(krok(), EAbort) << kind;
            EXPECT_EQ(m_boxes.texts().last(), text);
            EXPECT_EQ(t->State(), dsBrowse);
        }
    }
    EXPECT_EQ(Soubor("CPSSALDO.DB"), pred);
}

TEST_F(PSSaldoTest, SideAccountAndDesignationAreCheckedByTheKindOfUnit) {
    // The side in lower case is stored in upper case; another letter is refused.
    Novy("FV0001", "m", "311100");
    EXPECT_EQ(P("Strana")->AsString(), QStringLiteral("M"));
    // Novy does not set these two fields: FV0001 written to Doklad is split into the series FV and
    // the number 0001.
    EXPECT_EQ(P("DoklRada")->AsString(), QStringLiteral("FV"));
    EXPECT_EQ(P("DoklCislo")->AsString(), QStringLiteral("0001"));
    EXPECT_THROW(P("Strana")->SetText(QStringLiteral("X")), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_EQ(m_lists.shown.back().caption, QStringLiteral("Nesrovnalosti - Počáteční stavy saldokonta"));
    EXPECT_EQ(
        m_lists.shown.back().lines,
        QStringList{QStringLiteral("PS03 Chybná strana účtu. Platné hodnoty jsou M - Má dáti, D - Dal.")});
    EXPECT_EQ(P("Strana")->AsString(), QStringLiteral("M"));
    // Double entry: an account missing from the chart is refused, an empty one too on save.
    EXPECT_THROW(P("Ucet")->SetAsString(QStringLiteral("999999")), EAbort);
    EXPECT_EQ(
        m_lists.shown.back().lines,
        QStringList{QStringLiteral(
            "PS02 Účet 999999 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do účtového rozvrhu.")});
    // Clearing the account is accepted; the gap is found at Post, which adds one list and keeps
    // the row in dsInsert, so the same row can be completed and saved below.
    P("Ucet")->Clear();
    const std::size_t seznamy = m_lists.shown.size();
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(m_lists.shown.size(), seznamy + 1) << "the empty account is listed";
    EXPECT_EQ(t->State(), dsInsert) << "the record stays in edit";
    P("Ucet")->SetAsString(QStringLiteral("311100"));
    t->Post();
    // One row after two calls of Post: the refused one wrote nothing.
    EXPECT_EQ(Pocet(), 1);

    // Single entry: an empty account is accepted; an empty designation is listed.
    typ = QStringLiteral("J");
    Novy("FV0002", "D");
    t->Post();
    EXPECT_EQ(Pocet(), 2);
    // Novy is not used here because it would fill in Doklad, the very field that has to stay
    // empty.
    t->Append();
    P("KdyUcPripad")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1)));
    P("Strana")->SetAsString(QStringLiteral("D"));
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_TRUE(m_lists.shown.back().lines.join(u'|').contains(QStringLiteral("Nezadané označení dokladu.")));
    t->Cancel();
    EXPECT_EQ(Pocet(), 2);
}

TEST_F(PSSaldoTest, ANewRowIsNumberedAndAUsedNumberIsRaisedOnRequest) {
    Radky({{"FV", "0001", "1", "FV0001", "1.1.2024", "M"},
           {"FV", "0002", "1", "FV0002", "1.1.2024", "M"},
           {"FV", "0003", "1", "FV0003", "1.1.2024", "D"}});
    // Klic is proposed as the number of rows plus one, 3 + 1 = 4. The stored FV0002 has Klic 1, so
    // the clash at Post comes from the document number and not from Klic.
    Novy("FV0002", "M", "311100");
    EXPECT_EQ(P("Klic")->AsInteger(), 4) << "three rows shown";
    // The used number: the question, Yes proposes the next one and the save is abandoned.
    m_boxes.push(IDYES);
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
    // Yes adds one without looking for a free number: FV0003 is stored too, so the next Post asks
    // again. That stored row has side D and the new one M, so a different side does not make the
    // number free.
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("FV0003"));
    EXPECT_EQ(Pocet(), 3);
    // No keeps it.
    m_boxes.push(IDNO);
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("FV0003"));
    P("Doklad")->SetAsString(QStringLiteral("FV0004"));
    t->Post();
    EXPECT_EQ(Pocet(), 4);

    // Another station saves the same number between the check and the write: the engine's key
    // violation asks the same question.
    Novy("FV0005", "M", "311100");
    // The rival row must carry the same Klic as the pending one, otherwise the two would not
    // collide in the engine's key.
    const int klic = P("Klic")->AsInteger();
    const auto kontrola = t->BeforePost;
    // The original check runs first and still finds FV0005 free; the rival row is written right
    // after it, so the clash arises in the write itself. The lambda refers to locals of this test
    // and must not stay attached beyond it.
    t->BeforePost = [&](TDataSet *d) {
        kontrola(d);
        RowsC(QStringLiteral("CPSSALDO.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "Strana"},
              {{"FV", "0005", QByteArray::number(klic).constData(), "FV0005", "1.1.2024", "M"}});
    };
    m_boxes.push(IDYES);
    EXPECT_THROW(t->Post(), EAbort);
    // Put back before the next Post, which would otherwise write the rival row a second time.
    t->BeforePost = kontrola;
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("FV0006"));
    t->Post();
    // Four rows from before, the rival FV0005 and the new FV0006 make six.
    EXPECT_EQ(Pocet(), 6);
}

// Reports itself as available and, instead of importing, logs one entry for each table it is asked
// for. The log is held by reference, so it must outlive the provider.
class ZaznamImportuSalda : public TImportTabulekProvider {
public:
    explicit ZaznamImportuSalda(QStringList &log) : m_log(log) {}
    bool Dostupny() const override { return true; }
    bool ImportTabulky(const QString &catalog, int version, const TImportSlozky &, const QString &table,
                       TImportRutina rutina, const TImportProgress &) override {
        m_log << QStringLiteral("%1 %2 %3 %4").arg(catalog).arg(version).arg(table).arg(int(rutina));
        return true;
    }

private:
    QStringList &m_log;
};

TEST_F(PSSaldoTest, OldBatchesGoThroughTheTableImport) {
    const QByteArray denik = Soubor("CDENIK.DB");
    const QByteArray pz = Soubor("CPZ.DB");
    // No provider is registered yet, so both calls end in a message box and must leave the two
    // files as they were.
    m_boxes.push(IDOK);
    c->ImportDAVPZ(QStringLiteral("v.rdb"), 8, {});
    EXPECT_EQ(m_boxes.texts().last(), ImportNedostupnyText());
    m_boxes.push(IDOK);
    c->ImportDAVDEN(QStringLiteral("v.rdb"), 8, {});
    EXPECT_EQ(m_boxes.texts().last(), ImportNedostupnyText());
    EXPECT_EQ(Soubor("CDENIK.DB"), denik);
    EXPECT_EQ(Soubor("CPZ.DB"), pz);

    QStringList log;
    RegisterImportTabulekProvider(std::make_unique<ZaznamImportuSalda>(log));
    // DAVPZ asks for one table, DAVDEN for two, and comparing the whole list checks their order as
    // well. No answers are queued, as no box is expected now.
    c->ImportDAVPZ(QStringLiteral("v.rdb"), 8, {});
    c->ImportDAVDEN(QStringLiteral("v.rdb"), 8, {});
    EXPECT_EQ(log, (QStringList{QStringLiteral("v.rdb 8 DAVPZ %1").arg(int(TImportRutina::DavkaPZ)),
                                QStringLiteral("v.rdb 8 DAVDEN %1").arg(int(TImportRutina::DavkaDeniku)),
                                QStringLiteral("v.rdb 8 DAVDEN1 %1").arg(int(TImportRutina::DavkaDeniku1))}));
    // The registration would outlast the test while the provider refers to the local log, so it is
    // removed here.
    RegisterImportTabulekProvider(nullptr);

    // The import of whole units: module C takes nothing and reports no progress.
    int hlaseni = 0;
    // One counter serves both progress parameters, so a report through either of them would show.
    const TImportProgress progress = [&](int, int, const QString &) { ++hlaseni; };
    c->ImportZorv(QString(), 0, {}, {}, {}, false, progress, progress, 0);
    c->ImportVarnel5x(QString(), 0, {}, {}, {}, false, progress, progress, 0);
    EXPECT_EQ(hlaseni, 0);
}

} // namespace
