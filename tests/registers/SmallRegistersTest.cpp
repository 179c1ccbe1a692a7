// The VAT supply types and VAT record groups, the texts and the three dimensions, the account
// classes, the money-journal columns and the statement algorithms: their rights, refusals,
// calculated fields and checks.

#include "DmLFixture.h"

#include "lib/StoreEvents.h"
#include "registers/StatementCatalogue.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"

namespace {

// Tests the small register tables directly through the data module l, with no window. A test
// grants rights with User, brings rows in by Rows or by Append and Post, and then looks at the
// table's state, its fields and the messages shown. A refused operation throws EAbort after
// telling the user why, so the answer for its message box has to be queued in m_boxes before the
// call. Messages of the checks come in lists instead, gathered in m_lists or in the Errors and
// Tips of the data modules.
const QString kSmazaniZaznamu = QStringLiteral(
    "Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů. Doporučujeme nemazat "
    "záznamy, jejichž klíč byl jinde použit. Chcete záznam ponechat?");

} // namespace

// Adds only shorthands to the base fixture and keeps no state of its own.
class SmallRegistersTest : public DmLTest {
protected:
    // A user with every right on the records of the entities, and nothing else.
    static void User(std::initializer_list<qint32> entities) { UserWithRights(entities); }
    TDataModules &Modules() { return SystemApp().DataModules(); }
};

TEST_F(SmallRegistersTest, VatSupplyTypesNeedTheSettingsRightAndAskBeforeADelete) {
    User({});
    // One row for each kind of supply, so that the calculated side and name are checked for the
    // three known kinds and for X, which gets neither.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"), {"TypDPH", "Nazev", "Plneni"},
         {{"P22", "přijaté", "P"}, {"U22", "uskutečněné", "U"}, {"V22", "vrácená", "V"}, {"X", "jiné", "X"}});
    l->taSDph->Open();
    // The two fields are calculated from Plneni of the current row, so the same pointers give new
    // values after each Locate.
    TField *strana = l->taSDph->FieldByName(QStringLiteral("CaStr"));
    TField *nazev = l->taSDph->FieldByName(QStringLiteral("CaNazevPlneni"));
    const struct {
        const char *typ, *strana, *nazev;
    } cases[] = {{"P22", "M", "přijaté plnění"},
                 {"U22", "D", "uskutečněné plnění"},
                 {"V22", "M", "vrácená daň"},
                 {"X", "", ""}};
    for (const auto &c : cases) {
        ASSERT_TRUE(l->taSDph->Locate(QStringLiteral("TypDPH"), QString::fromUtf8(c.typ)));
        EXPECT_EQ(strana->AsString(), QString::fromUtf8(c.strana)) << c.typ;
        EXPECT_EQ(nazev->AsString(), QString::fromUtf8(c.nazev)) << c.typ;
    }

    // Without the right to change the unit's settings nothing changes.
    for (const auto &operation : {std::function<void()>([&] { l->taSDph->Append(); }),
                                  std::function<void()>([&] { l->taSDph->Edit(); }),
                                  std::function<void()>([&] { l->taSDph->Delete(); })}) {
        m_boxes.push(IDOK);
        EXPECT_THROW(operation(), EAbort);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nemáte přístupové oprávnění")))
            << m_boxes.texts().last().toStdString();
        // A refused operation must leave the table browsing, or the next one would start from a
        // half-open edit.
        EXPECT_EQ(l->taSDph->State(), dsBrowse);
    }

    // The right that counts here is that of the unit's settings, entity 7010, and not one of the
    // VAT register's own.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, true, 102);
    l->taSDph->Edit();
    // SetText takes the value as if typed, and the small letter is stored as a capital. The
    // calculated fields above are tested with capitals only.
    l->taSDph->FieldByName(QStringLiteral("Plneni"))->SetText(QStringLiteral("u"));
    l->taSDph->Post();
    EXPECT_EQ(l->taSDph->FieldByName(QStringLiteral("Plneni"))->AsString(), QStringLiteral("U"));
    // The delete asks; Yes keeps the row, No deletes it.
    m_boxes.push(IDYES);
    // The question is whether to keep the record, so Yes means no delete. The operation ends with
    // EAbort and all four rows remain.
    EXPECT_THROW(l->taSDph->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), kSmazaniZaznamu);
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Skupiny DPH"));
    EXPECT_EQ(l->taSDph->RecordCount(), 4);
    m_boxes.push(IDNO);
    l->taSDph->Delete();
    EXPECT_EQ(l->taSDph->RecordCount(), 3);
}

// Each table is tried twice: first by a user who holds only the right to another entity, then by
// one who holds just the right it needs. A table tied to the wrong entity would fail one of the
// two steps.
TEST_F(SmallRegistersTest, EachRegisterAsksTheRightsOfItsOwnEntity) {
    // The VAT record groups and the statement algorithms have entities of their own in the
    // rights tree, so a user granted them may work with the tables and one without may not.
    EXPECT_NE(EntityTree().FindById(1140), nullptr);
    EXPECT_NE(EntityTree().FindById(1150), nullptr);
    l->taSkZazPv->Open();
    l->taSkZPv11->Open();
    l->taAlgoritmy->Open();
    // Both tables of VAT record groups share entity 1150; each of the other tables has its own
    // number.
    const struct {
        TFTable *table;
        qint32 entita;
    } cases[] = {{l->taSkZazPv, 1150}, {l->taSkZPv11, 1150}, {l->taAlgoritmy, 1140}, {l->taTexty, 7170},
                 {l->taStred, 7140},   {l->taVykony, 7150},  {l->taZakazky, 7160},   {l->taTridy, 1120}};
    for (const auto &c : cases) {
        // User replaces the rights granted before, so the right from the previous pass is gone and
        // the refusal is genuine.
        User({7110});
        m_boxes.push(IDOK);
        EXPECT_THROW(c.table->Append(), EAbort) << c.entita;
        // The message must name the entity by its caption in the rights tree, which ties the
        // refusal to the right expected for this table.
        EXPECT_EQ(m_boxes.texts().last(), NoRightMessage(12, EntityTree().FindById(c.entita)->GetCaption()))
            << c.entita;
        User({c.entita});
        c.table->Append();
        EXPECT_EQ(c.table->State(), dsInsert) << c.entita;
        // The insert only shows that the right suffices; it is dropped so that the table is left
        // browsing and without a new row.
        c.table->Cancel();
    }
}

TEST_F(SmallRegistersTest, TextsTakeKeysFromTheGeneratorAndCodesInUseMayGo) {
    // The second entity is for the cost centre deleted at the end of the test.
    User({7170, 7140});
    for (const char *text : {"první", "druhý"}) {
        l->taTexty->Append();
        l->taTexty->FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
        l->taTexty->Post();
    }
    // The test never sets Klic, so the values read here come from the table's own handling of a
    // new row. They must differ from each other and must not be zero.
    QList<int> keys;
    for (l->taTexty->First(); !l->taTexty->Eof(); l->taTexty->Next())
        keys << l->taTexty->FieldByName(QStringLiteral("Klic"))->AsInteger();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_FALSE(keys.contains(0));

    // Without its generator a text gets no key at all: the insert fails with the error.
    auto *lsys = static_cast<TdmLsys *>(Modules().dmLsys());
    lsys->taKlice->Open();
    // The confirmation is turned off because deleting the generator is only preparation and should
    // not ask.
    lsys->taKlice->SetConfirmUsrDelete(false);
    ASSERT_TRUE(lsys->taKlice->Locate(QStringLiteral("Nazev"), QStringLiteral("LTEXTY.DB")));
    lsys->taKlice->Delete();
    m_boxes.push(IDOK);
    // The failure comes at Append and not at Post, since the key is fetched when the insert
    // begins. The user learns of it before typing a text that could not be saved.
    EXPECT_THROW(l->taTexty->Append(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Systémová chyba KeyGenNext\nGenerátor pro LTEXTY.DB nenalezen."));
    // The failed insert leaves nothing behind: the table browses and still has the two earlier
    // texts.
    EXPECT_EQ(l->taTexty->State(), dsBrowse);
    EXPECT_EQ(l->taTexty->RecordCount(), 2);

    // A cost centre goes even when documents name it.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"}, {{"S1", "dílna"}});
    // Rows writes past the open table, which has to read the file again before the row can be
    // located.
    l->taStred->Refresh();
    ASSERT_TRUE(l->taStred->Locate(QStringLiteral("Stredisko"), QStringLiteral("S1")));
    l->taStred->Delete();
    EXPECT_TRUE(l->taStred->IsEmpty());
}

// The check tells errors from tips. An unknown class or type is an error and blocks the save,
// while an empty name only gives a tip.
TEST_F(SmallRegistersTest, AccountClasses) {
    User({1120});
    const QString chybaTypu =
        QStringLiteral("Chybný typ účtu (seznam možných hodnot zobrazíte klávesou F12).");
    const struct {
        const char *trida, *typ, *nazev;
        QStringList errors;
        int tips;
    } cases[] = {
        {"5", "N", "Náklady", {}, 0},
        {"3", "r", "Zúčtování", {}, 0},
        {"1", "", "Dlouhodobý majetek", {}, 0},
        {"2", "A", "Finanční účty", {chybaTypu}, 0},
        {"X",
         "N",
         "Nic",
         {QStringLiteral("Chybná účtová třída (seznam možných hodnot zobrazíte klávesou F12).")},
         0},
        {"6", "V", "", {}, 1},
    };
    for (const auto &c : cases) {
        l->taTridy->Append();
        l->taTridy->FieldByName(QStringLiteral("Trida"))->SetAsString(QString::fromUtf8(c.trida));
        l->taTridy->FieldByName(QStringLiteral("TypUctu"))->SetAsString(QString::fromUtf8(c.typ));
        l->taTridy->FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(c.nazev));
        // The check is called without posting, so its messages can be read straight from the
        // lists. Each pass expects only its own messages, so nothing may be left over from the row
        // before.
        l->ProvedKontrolyTridy(nullptr);
        EXPECT_EQ(Texts(Modules().Errors), c.errors) << c.trida;
        EXPECT_EQ(int(Modules().Tips.size()), c.tips) << c.trida;
        l->taTridy->Cancel();
    }
    // A refused class is never silent; a note does not stop the save.
    l->taTridy->Append();
    l->taTridy->FieldByName(QStringLiteral("Trida"))->SetAsString(QStringLiteral("2"));
    l->taTridy->FieldByName(QStringLiteral("TypUctu"))->SetAsString(QStringLiteral("A"));
    // The same faulty type now goes through a real save: Post runs the check, shows the list and
    // aborts.
    EXPECT_THROW(l->taTridy->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Účtové třídy"));
    // The row stays in its insert, so the user can correct the type and post again without typing
    // everything anew.
    EXPECT_EQ(l->taTridy->State(), dsInsert);
    l->taTridy->FieldByName(QStringLiteral("TypUctu"))->Clear();
    l->taTridy->Post();
    // Only this row was saved; those of the loop were cancelled.
    EXPECT_EQ(l->taTridy->RecordCount(), 1);
}

TEST_F(SmallRegistersTest, JournalColumns) {
    User({1170});
    TFTable *t = l->taSloupce;
    const auto field = [t](const char *name) { return t->FieldByName(QString::fromUtf8(name)); };
    // Starts a new row and leaves it unposted, so that the caller can post it or try further
    // changes. Code and type go in through SetText, because the handling of typed values is part
    // of what is tested.
    const auto newColumn = [&](const char *sloupec, const char *typ) {
        t->Append();
        field("Sloupec")->SetText(QString::fromUtf8(sloupec));
        field("Nazev")->SetAsString(QStringLiteral("sloupec"));
        field("Typ")->SetText(QString::fromUtf8(typ));
    };
    // A unit of type J keeps its journal's structure; a unit of type C and a household do not.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
         {{"P1", "Tržby", "P"}});
    t->Refresh();
    typ = QStringLiteral("J");
    // l takes up a changed unit type only when FirmaChanged is called, so each change of typ is
    // followed by it.
    l->FirmaChanged();
    const QString pevna = QStringLiteral("Změny do seznamu sloupců peněžního deníku nejsou povoleny. "
                                         "Struktura peněžního deníku je pevně daná.");
    // The user does hold the right to the columns, so the refusal comes from the type of the unit
    // alone.
    for (const auto &operation :
         {std::function<void()>([&] { t->Append(); }), std::function<void()>([&] { t->Edit(); }),
          std::function<void()>([&] { t->Delete(); })}) {
        m_boxes.push(IDOK);
        EXPECT_THROW(operation(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(), pevna);
    }
    EXPECT_EQ(t->RecordCount(), 1);
    for (const char *kind : {"C", "H"}) {
        typ = QString::fromUtf8(kind);
        l->FirmaChanged();
        newColumn("v1", "v");
        t->Post();
        ASSERT_TRUE(t->Locate(QStringLiteral("Sloupec"), QStringLiteral("V1")));
        // No to the question of keeping the record lets the delete go on. The count then returns
        // to 1, the P1 row written at the start.
        m_boxes.push(IDNO);
        t->Delete();
        EXPECT_EQ(m_boxes.shown().back().caption, l->Texty().SloupcePD);
        EXPECT_EQ(t->RecordCount(), 1) << kind;
    }
    // The loop ended with a household, so the type is set back for the rest of the test.
    typ = QStringLiteral("C");
    l->FirmaChanged();

    // No budget is stored as none: difference and fulfilment stay empty.
    newColumn("v2", "ov");
    EXPECT_EQ(field("Typ")->AsString(), QStringLiteral("OV"));
    t->Post();
    ASSERT_TRUE(t->Locate(QStringLiteral("Sloupec"), QStringLiteral("V2")));
    EXPECT_TRUE(field("Rozpocet")->IsNull());
    EXPECT_TRUE(field("CaRozdil")->IsNull());
    EXPECT_TRUE(field("CaPlneni")->IsNull());
    EXPECT_EQ(field("CaNazevTypu")->AsString(), QStringLiteral("Ostatní výdaje"));
    t->Edit();
    // With a budget of 1000 and a turnover of 250 the fulfilment is 250 / 1000 * 100 = 25 percent
    // and the difference 1000 - 250 = 750.
    field("Rozpocet")->SetAsFloat(1000);
    field("Obrat")->SetAsFloat(250);
    t->Post();
    EXPECT_DOUBLE_EQ(field("CaPlneni")->AsFloat(), 25);
    EXPECT_DOUBLE_EQ(field("CaRozdil")->AsFloat(), 750);

    // A changed code: Yes keeps the old one, No the new one with no turnover.
    t->Edit();
    // The question comes as soon as the code is typed and not at the save, so the answer has to be
    // queued before SetText.
    m_boxes.push(IDYES);
    field("Sloupec")->SetText(QStringLiteral("v3"));
    EXPECT_EQ(field("Sloupec")->AsString(), QStringLiteral("V2"));
    EXPECT_DOUBLE_EQ(field("Obrat")->AsFloat(), 250);
    m_boxes.push(IDNO);
    field("Sloupec")->SetText(QStringLiteral("v3"));
    EXPECT_EQ(field("Sloupec")->AsString(), QStringLiteral("V3"));
    // The turnover belongs to the old code, so it goes back from 250 to 0 once the column takes
    // another one.
    EXPECT_DOUBLE_EQ(field("Obrat")->AsFloat(), 0);
    t->Post();

    // A type not in the list is refused as typed and at the save.
    newColumn("v4", "p");
    m_lists.shown.clear();
    EXPECT_THROW(field("Typ")->SetText(QStringLiteral("xy")), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    // The first five characters of the line are skipped, so that only the message itself is
    // compared.
    EXPECT_EQ(m_lists.shown[0].lines.value(0).mid(5),
              QStringLiteral("Chybný typ XY (seznam možných hodnot zobrazíte klávesou F12)."));
    // The refused text does not replace the valid type entered before.
    EXPECT_EQ(field("Typ")->AsString(), QStringLiteral("P"));
    field("Typ")->Clear();
    // An empty type is refused as well, although nothing was typed this time. The check at the
    // save catches what the check of typed text never sees.
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();
}

namespace {

// A minimal catalogue that knows a single statement, RZV, and answers any other with an empty
// name.
class TestKatalog : public TKatalogVykazuProvider {
public:
    bool Dostupny() const override { return true; }
    QString NazevVykazu(const QString &vykazId) const override {
        return vykazId == u"RZV" ? QStringLiteral("Rozvaha") : QString();
    }
    QStringList KodyRoku(int) const override { return {}; }
};

} // namespace

// Covers three rules of the algorithms: how the codes are stored, where the statement's name comes
// from, and when values may be written without the right.
TEST_F(SmallRegistersTest, StatementAlgorithms) {
    User({1140});
    TFTable *t = l->taAlgoritmy;
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("VykazId"))->SetAsString(QStringLiteral("rzv"));
    t->FieldByName(QStringLiteral("Radek"))->SetAsInteger(1);
    t->FieldByName(QStringLiteral("Spec"))->SetAsString(QStringLiteral("s"));
    t->FieldByName(QStringLiteral("Vzorec"))->SetAsString(QStringLiteral("ud311"));
    t->Post();
    // The id was set as rzv and is found as RZV, so it is stored in capitals, just like the part s
    // below.
    ASSERT_TRUE(t->Locate(QStringLiteral("VykazId"), QStringLiteral("RZV")));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Spec"))->AsString(), QStringLiteral("S"));

    // A digit as the part would name the row of another number: row 5 of part "1" is R15.
    t->Append();
    t->FieldByName(QStringLiteral("VykazId"))->SetAsString(QStringLiteral("RZV"));
    t->FieldByName(QStringLiteral("Radek"))->SetAsInteger(5);
    t->FieldByName(QStringLiteral("Spec"))->SetAsString(QStringLiteral("1"));
    m_boxes.push(IDOK);
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Část řádku musí být písmeno."));
    EXPECT_EQ(t->State(), dsInsert) << "the row stays in its edit";
    t->Cancel();
    ASSERT_TRUE(t->Locate(QStringLiteral("VykazId"), QStringLiteral("RZV")));
    // Without a provider the calculated name is simply empty; a missing catalogue is not an error.
    EXPECT_EQ(t->FieldByName(QStringLiteral("CaNazevVykazu"))->AsString(), QString()) << "no catalogue";
    RegisterKatalogVykazuProvider(std::make_unique<TestKatalog>());
    // The name is calculated when the row is read, so the provider registered just now shows only
    // after a refresh.
    t->Refresh();
    EXPECT_EQ(t->FieldByName(QStringLiteral("CaNazevVykazu"))->AsString(), QStringLiteral("Rozvaha"));
    // The provider is registered globally and would otherwise stay in force for later tests.
    RegisterKatalogVykazuProvider(nullptr);

    // The recalculation stores its values without the user's right to edit algorithms.
    User({7110});
    m_boxes.push(IDOK);
    EXPECT_THROW(t->Edit(), EAbort);
    // The recalculation may be nested: two starts need two ends. After a single end one level is
    // still open, so the Edit below passes without the right, while the second end brings the
    // refusal back.
    l->ZacniPrepocetVykazu();
    l->ZacniPrepocetVykazu();
    l->UkonciPrepocetVykazu(); // nested: still running
    t->Edit();
    t->FieldByName(QStringLiteral("Hodnota"))->SetAsFloat(1234.5);
    t->FieldByName(QStringLiteral("MinulaHodnota"))->SetAsFloat(1000);
    t->Post();
    l->UkonciPrepocetVykazu();
    // The value is read again from the table, to show that it was really saved and not just held
    // in the edited row.
    t->Refresh();
    EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("Hodnota"))->AsFloat(), 1234.5);
    m_boxes.push(IDOK);
    EXPECT_THROW(t->Edit(), EAbort) << "the right counts again after the recalculation";
}
