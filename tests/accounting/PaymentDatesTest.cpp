// The first and the last payment date of receivables after every kind of change of their
// payments: the stored dates always equal those recomputed from the payment rows.

#include "JournalFixture.h"

namespace {

// Dates as text: a failure names them.
std::string Iso(const QDate &d) {
    // An invalid date becomes "none", so two missing dates compare equal and a missing one reads
    // clearly in a failure.
    return d.isValid() ? d.toString(Qt::ISODate).toStdString() : "none";
}

enum Jak { Zauctovat, Zmenit, Odebrat };

// The steps are filled in by position, so the order of these fields is the order of the columns in
// the tests' tables.
struct Krok {
    const char *nazev;
    // The payment document B<doklad> posted (again: its former row goes) paying FV<zaznam>, its
    // row changed in the journal to these values, or unposted.
    Jak jak;
    // For Odebrat zaznam is null and the amount, direction and date are placeholders, as unposting
    // reads the document number alone.
    const char *doklad, *zaznam;
    double castka;
    const char *smer;
    QDate datum;
    // The receivable to look at and its dates after the step (invalid: none).
    const char *sleduj;
    QDate prvni, posledni;
};

} // namespace

// Two overloads of Proved share the work: one carries out a single step, the other runs a list of
// them and compares the stored dates after each, so a failure names the step that caused it.
class PaymentDatesTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the rows would be written into a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The series of the receivables, for a journal row that names another one.
        RowsL("LDOKLADY.DB", {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"FV", "FV", "1", "CZK"}});
        // The table the data module holds is reread after the row is written, before a step relies
        // on it.
        l->taDoklRady->Refresh();
    }

    // The assertions here leave this function only, so the caller has to ask HasFatalFailure
    // before it looks at the dates.
    void Proved(const Krok &k) {
        switch (k.jak) {
        case Zauctovat:
            ASSERT_TRUE(c->Zauctuj(Platba(k.doklad, k.zaznam, k.castka, k.smer, k.datum))) << k.nazev;
            break;
        case Zmenit: {
            TFTable *d = c->taDenik;
            // Earlier steps have posted and unposted rows, so the journal is reread before the
            // bank document is looked up by series and number.
            d->Refresh();
            ASSERT_TRUE(d->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                  QVariantList{QStringLiteral("B"), QString::fromUtf8(k.doklad)}))
                << k.nazev;
            // The answer has to be queued before Post, since the question comes up while the row
            // is being saved.
            m_boxes.push(IDYES); // only the posting of the bank document changes
            d->Edit();
            // The row names its receivable by series and number joined, so zaznam "2" gives FV2.
            // Another number here than the row had moves the payment to the other receivable.
            d->FieldByName(QStringLiteral("DokladS"))
                ->SetAsString(QStringLiteral("FV") + QString::fromUtf8(k.zaznam));
            d->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(k.castka);
            d->FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QString::fromUtf8(k.smer));
            d->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(k.datum));
            d->Post();
            break;
        }
        case Odebrat:
            ASSERT_TRUE(c->UnpostDocument(QStringLiteral("B"), QString::fromUtf8(k.doklad), 0, true, 0))
                << k.nazev;
            break;
        }
    }

    // Every receivable's stored dates against the recomputation from its rows.
    void OverDatumy(const char *krok) {
        // A separate table reads the stored records, so the walk does not move the position of the
        // data module's own tables.
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        for (pz.First(); !pz.Eof(); pz.Next()) {
            const auto text = [&pz](const char *n) { return pz.FieldByName(QLatin1String(n))->AsString(); };
            const auto datum = [&pz](const char *n) {
                const TField *f = pz.FieldByName(QLatin1String(n));
                return f->IsNull() ? QDate() : f->AsDateTime().toDate();
            };
            const double uhrazeno = FieldAsFloat(pz.FieldByName(QStringLiteral("Uhrazeno")));
            const double vlastni = FieldAsFloat(pz.FieldByName(QStringLiteral("UhrazVlastni")));
            // Currency and direction are taken from the record itself, because the recomputation
            // needs them to count the payment rows for or against it.
            const TdmC::TUhradyZaznamu u =
                c->UhradyZaznamu(text("DoklSRada"), text("DoklSCislo"), text("Mena"), text("SmerPlatby"));
            const std::string kde = std::string(krok) + ", FV" + text("DoklSCislo").toStdString();
            // The amounts are asserted before the dates, because whether a record may have dates
            // at all depends on them.
            ASSERT_NEAR(uhrazeno, u.Uhrazeno, 0.005) << kde;
            ASSERT_NEAR(vlastni, u.UhrazVlastni, 0.005) << kde;
            // Payment rows may exist and still cancel out: 200 paid and 200 paid back leave 0, and
            // then no date is expected although the rows have theirs. Half a hundredth is the
            // tolerance for sums of doubles.
            const bool nic = std::abs(uhrazeno) < 0.005 && std::abs(vlastni) < 0.005;
            EXPECT_EQ(Iso(datum("DatumPrvniUhrady")), Iso(nic ? QDate() : u.Prvni.toDate())) << kde;
            EXPECT_EQ(Iso(datum("DatumPoslUhrady")), Iso(nic ? QDate() : u.Posledni.toDate())) << kde;
        }
    }

    void Proved(std::initializer_list<Krok> kroky) {
        for (const Krok &k : kroky) {
            Proved(k);
            if (HasFatalFailure())
                return;
            // This looks at both receivables, so a payment moved from one to the other is checked
            // on the side it left too. The written dates below then guard against the stored and
            // the recomputed date being wrong in the same way.
            OverDatumy(k.nazev);
            const auto datum = [&](const char *pole) {
                const QVariant v = PZ(k.sleduj, pole);
                return v.isNull() ? QDate() : v.toDate();
            };
            EXPECT_EQ(Iso(datum("DatumPrvniUhrady")), Iso(k.prvni)) << k.nazev;
            EXPECT_EQ(Iso(datum("DatumPoslUhrady")), Iso(k.posledni)) << k.nazev;
        }
        // The totals are checked once, after the last step; a step that fails fatally returns
        // before this.
        OverSoucty();
    }
};

TEST_F(PaymentDatesTest, AddedChangedMovedAndRemovedPaymentsLeaveTheDatesTheRowsGive) {
    Pohledavka("1", "1000");
    Pohledavka("2", "1000");
    const auto d = [](int den) { return QDate(2024, 3, den); };
    // Each step starts from the rows the former ones left, so inserting or reordering one changes
    // the dates expected further down. In the fifth step document 2 goes from the 20th to the 12th
    // while 1, 3 and 4 stand at the 10th, 5th and 15th: the last date must fall back to the 15th,
    // which neither the old nor the new date of the changed payment gives.
    Proved({
        {"the first payment", Zauctovat, "1", "1", 200, "P", d(10), "1", d(10), d(10)},
        {"a later one", Zauctovat, "2", "1", 100, "P", d(20), "1", d(10), d(20)},
        {"an earlier one", Zauctovat, "3", "1", 100, "P", d(5), "1", d(5), d(20)},
        {"one between", Zauctovat, "4", "1", 100, "P", d(15), "1", d(5), d(20)},
        {"the latest posted again earlier", Zauctovat, "2", "1", 100, "P", d(12), "1", d(5), d(15)},
        {"the earliest changed to later", Zmenit, "3", "1", 100, "P", d(11), "1", d(10), d(15)},
        {"the latest changed in amount", Zmenit, "4", "1", 50, "P", d(15), "1", d(10), d(15)},
        {"the latest changed in direction", Zmenit, "4", "1", 50, "V", d(15), "1", d(10), d(15)},
        {"the latest changed to earlier", Zmenit, "4", "1", 50, "V", d(9), "1", d(9), d(12)},
        {"the earliest removed", Odebrat, "4", nullptr, 0, "", {}, "1", d(10), d(12)},
        {"the first posted again later", Zauctovat, "1", "1", 200, "P", d(13), "1", d(11), d(13)},
        {"the latest moved to another receivable", Zmenit, "1", "2", 200, "P", d(13), "2", d(13), d(13)},
        {"an earlier one there", Zauctovat, "5", "2", 300, "P", d(1), "2", d(1), d(13)},
        {"one posted again to the other", Zauctovat, "5", "1", 300, "P", d(1), "2", d(13), d(13)},
        {"a payment back paying nothing in all", Zauctovat, "6", "2", 200, "V", d(25), "2", {}, {}},
        // Rows that pay nothing in all keep their dates: a new payment does not start afresh.
        {"a new payment after nothing paid", Zauctovat, "7", "2", 100, "P", d(18), "2", d(13), d(25)},
        {"every payment of the first removed", Odebrat, "2", nullptr, 0, "", {}, "1", d(1), d(11)},
        {"the rest", Odebrat, "3", nullptr, 0, "", {}, "1", d(1), d(1)},
        {"and the last", Odebrat, "5", nullptr, 0, "", {}, "1", {}, {}},
        {"a payment there again", Zauctovat, "8", "1", 100, "P", d(28), "1", d(28), d(28)},
    });
}

// After the second payment is removed, 250 less 50 leaves 200, and paying 200 back brings the sum
// to zero and clears both dates. The 10 paid on the 3rd brings back the dates of all the remaining
// rows, hence the 3rd and the 22nd.
TEST_F(PaymentDatesTest, APaymentOfAForeignCurrencyDocumentCountsByItsAmountInOwnCurrency) {
    Pohledavka("1", "1000", "EUR");
    const auto d = [](int den) { return QDate(2024, 3, den); };
    Proved({
        {"the first payment", Zauctovat, "1", "1", 250, "P", d(10), "1", d(10), d(10)},
        {"an earlier one", Zauctovat, "2", "1", 100, "P", d(2), "1", d(2), d(10)},
        {"a later one back", Zauctovat, "3", "1", 50, "V", d(20), "1", d(2), d(20)},
        {"the earliest removed", Odebrat, "2", nullptr, 0, "", {}, "1", d(10), d(20)},
        {"all back", Zauctovat, "4", "1", 200, "V", d(22), "1", {}, {}},
        {"paid again", Zauctovat, "5", "1", 10, "P", d(3), "1", d(3), d(22)},
    });
}
