// The shared steps of record checks and the numbering helpers, on the documents of module C.

#include "DmCFixture.h"

#include "platform/sql/TQuery.h"
#include "registers/RecordCheckSteps.h"
#include "system/DmG.h"
#include "system/Firmy.h"

namespace {

// A record list that answers as scripted and records what it was asked.
class ScriptedRecordList : public TSeznamZaznamuProvider {
public:
    // Folds the request into one string so that a test can compare whole calls, and plays the
    // user: a filled answer is a chosen record, an empty one a cancelled list. The list of tables
    // is ignored.
    bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                        const std::vector<TTable *> &, QVariantList &values) override {
        // The first part ends before the first FROM and the second starts after the first WHERE,
        // so the table name is left out of the comparison. A statement with no WHERE gives an
        // empty second part, which shows as two bars side by side.
        asked << caption + u'|' + sql.section(QStringLiteral(" FROM "), 0, 0) + u'|' +
                     sql.section(QStringLiteral(" WHERE "), 1) + u'|' +
                     QVariant(params).toStringList().join(u',');
        lastSql = sql;
        lastParams = params;
        // The values are handed over on a cancelled list too, where they are empty; the returned
        // false is what tells the caller that nothing was chosen.
        values = answer;
        return !answer.isEmpty();
    }
    // Starts empty, so the list acts as cancelled until a test sets a record here.
    QVariantList answer;
    // Overwritten by every call, together with the parameters, so that a test can run the last
    // statement for real.
    QString lastSql;
    QVariantList lastParams;
    QStringList asked;
};

} // namespace

class RecordCheckStepsTest : public DmCTest {
protected:
    // Works on the current record of the module's own cash desk table. The tests call Append()
    // before writing through it and Cancel() at the end, so the record under test is never stored.
    TField *Pokl(const char *name) { return c->taPokladna->FieldByName(QString::fromUtf8(name)); }
    // Adds the rates through a table object of its own, so the module's table keeps its position
    // and state. The rates are 22 and 5 percent, valid from 1995 and thus for the 2002 date the
    // tolerance cases use.
    void VatRates() {
        TTable dph;
        dph.SetDatabaseName(g->taDph->DatabaseName());
        dph.SetTableName(g->taDph->TableName());
        dph.Open();
        dph.Append();
        dph.FieldByName(QStringLiteral("DatumOd"))->SetAsDateTime(TDateTime::encodeDate(1995, 1, 1));
        dph.FieldByName(QStringLiteral("SazbaDPHz"))->SetAsFloat(22);
        dph.FieldByName(QStringLiteral("SazbaDPHs"))->SetAsFloat(5);
        dph.Post();
        // An open table has to be told of the new row; a closed one reads it when it is opened.
        if (g->taDph->Active())
            g->taDph->Refresh();
    }
};

TEST_F(RecordCheckStepsTest, RequiredValuesAndTheDesignationAreChecked) {
    c->taPokladna->Append();
    // A zero date counts as a value not entered, which gives the first of the two errors.
    Pokl("KdyVystaveno")->SetAsDateTime(TDateTime(0));
    Pokl("Doklad")->SetAsString(QStringLiteral("P0001"));
    Pokl("DoklRada")->SetAsString(QStringLiteral("P"));
    // Series P and number 0002 make P0002, while the designation says P0001, hence the second
    // error.
    Pokl("DoklCislo")->SetAsString(QStringLiteral("0002"));
    TCheckList errors;
    int count = 0;
    // Both checks share the list and the counter, and each adds to what it finds there, so the
    // errors stand in the order of the calls.
    TdmL::KontrolaVyplneni(Pokl("KdyVystaveno"), errors, count);
    KontrolaOznaceniDokladu(Pokl("Doklad"), Pokl("DoklRada"), Pokl("DoklCislo"), errors, count);
    // Stops the test here if an entry is missing, because the lines below index both.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(errors[0].Text.contains(QStringLiteral("Nezadaná hodnota údaje")))
        << errors[0].Text.toStdString();
    EXPECT_EQ(errors[0].Field, Pokl("KdyVystaveno"));
    EXPECT_TRUE(errors[1].Text.contains(QStringLiteral("Označení dokladu P0001 neodpovídá klíčovým údajům "
                                                       "(řada a číslo dokladu) P0002.")));
    EXPECT_EQ(errors[1].Field, Pokl("Doklad"));
    // Now P and 0001 agree with P0001. The count must stay at 2: a passed check neither adds to it
    // nor resets it.
    Pokl("DoklCislo")->SetAsString(QStringLiteral("0001"));
    KontrolaOznaceniDokladu(Pokl("Doklad"), Pokl("DoklRada"), Pokl("DoklCislo"), errors, count);
    EXPECT_EQ(count, 2);
    c->taPokladna->Cancel();
}

TEST_F(RecordCheckStepsTest, VatWithinToleranceAndOnTheRowsOfTheReturn) {
    VatRates();
    const TDateTime den = TDateTime::encodeDate(2002, 6, 1);
    // The first flag selects the 22 percent rate over the 5 percent one, the second an expense
    // over a receipt, and the last is the expected verdict. On a base of 1000 at 5 percent the tax
    // is 50: a receipt passes with 50.02 and fails with 50.03, which an expense still passes.
    struct Case {
        bool zakladni, vydaj;
        double zaklad, dph;
        bool mimo;
    } cases[] = {
        {true, false, 0, 0, false},        {true, false, 100, 22, false},
        {true, true, 100, 22.10, false}, // an expense may differ by 0.10
        {true, false, 100, 22.10, true}, // a receipt only by the computed difference (0.01)
        {true, true, 100, 22.11, true},    {false, false, 1000, 50.02, false},
        {false, false, 1000, 50.03, true}, {false, true, 1000, 50.03, false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(DPHMimoToleranci(k.zakladni, k.vydaj, den, k.zaklad, k.dph), k.mimo)
            << k.zakladni << k.vydaj << " " << k.zaklad << " " << k.dph;

    // The older columns give a return row to every amount, but of the V11 columns just the one for
    // the base at the standard rate is filled. A tax at that rate therefore has no row where the
    // V11 columns apply.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"),
         {"TypDPH", "RadekZakladZ", "RadekDanZ", "RadekZakladS", "RadekDanS", "RadekZaklad0",
          "RadekV11ZakladZ"},
         {{"U", "1", "2", "3", "4", "5", "10"}});
    // Opened after the row is written, so that the check finds type U in it.
    l->taSDph->Open();
    c->taPokladna->Append();
    Pokl("ZaklDPHz")->SetAsFloat(100);
    Pokl("DPHz")->SetAsFloat(22);
    Pokl("BezDane")->SetAsFloat(0);
    QString text;
    // Only the date varies between the calls. The text is captured by reference, so each call
    // leaves its result there for the next expectation.
    const auto radky = [&](TDateTime datum) {
        return KontrolaRadkuPriznaniDPH(QStringLiteral("U"), Pokl("ZaklDPHz"), Pokl("DPHz"), datum,
                                        Pokl("ZaklDPHs"), Pokl("DPHs"), Pokl("BezDane"), text);
    };
    EXPECT_FALSE(radky(TDateTime::encodeDate(2000, 12, 31))) << text.toStdString();
    // One day later the same amounts are reported: the base of 100 has its V11 row, the tax of 22
    // has none. The zero and the unset amounts are not named.
    EXPECT_TRUE(radky(TDateTime::encodeDate(2001, 1, 1)));
    EXPECT_EQ(text, QStringLiteral("daň v základní sazbě"));
    // A VAT type without a row in the table is not reported, and the text left by the previous
    // call is cleared.
    EXPECT_FALSE(KontrolaRadkuPriznaniDPH(QStringLiteral("X"), Pokl("ZaklDPHz"), Pokl("DPHz"), den,
                                          Pokl("ZaklDPHs"), Pokl("DPHs"), Pokl("BezDane"), text));
    EXPECT_EQ(text, QString());
    c->taPokladna->Cancel();
}

TEST_F(RecordCheckStepsTest, TheKindsVatSettingIsCheckedForVatPayersOnly) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "TypDPH"},
         {{"SDPH", "U"}, {"BEZ", ""}});
    // The module's table of kinds is refreshed so that it sees the two rows just written.
    l->taDruhy->Refresh();
    const TDateTime den = TDateTime::encodeDate(2002, 6, 1);
    QString zprava;
    // A kind with a VAT type on a document without a VAT date is a mismatch, but it must not be
    // reported while the firm is not a payer.
    EXPECT_FALSE(KontrolaDruhuDPH(QStringLiteral("SDPH"), true, zprava, TDateTime(0))) << "not a VAT payer";
    TBoFirma firma(&SystemApp().DbFirma());
    firma.Oznaceni = firma.Nazev = firma.Adresar = QStringLiteral("FIRMA");
    firma.TypOrganizace = typ;
    firma.PlatDPH = true;
    const qint32 id = firma.Save();
    ASSERT_GT(id, 0);
    // From here on the fixture's firm is the payer just saved, so the call that passed above now
    // reports the mismatch.
    firmaId = id;
    EXPECT_TRUE(KontrolaDruhuDPH(QStringLiteral("SDPH"), true, zprava, TDateTime(0)));
    EXPECT_TRUE(
        zprava.startsWith(QStringLiteral("Použitý druh účtování SDPH je nastaven pro doklad s DPH.")));
    // The opposite mismatch: a kind without a VAT type on a document that has a VAT date. When
    // kind and date agree, as in the next call with SDPH, there is nothing to report.
    EXPECT_TRUE(KontrolaDruhuDPH(QStringLiteral("BEZ"), true, zprava, den));
    EXPECT_TRUE(
        zprava.startsWith(QStringLiteral("Použitý druh účtování BEZ není nastaven pro doklad s DPH.")));
    EXPECT_FALSE(KontrolaDruhuDPH(QStringLiteral("SDPH"), true, zprava, den));
    EXPECT_FALSE(KontrolaDruhuDPH(QStringLiteral("SDPH"), false, zprava, TDateTime(0)))
        << "not in VAT processing";
    // Nothing but the type of organisation changes; the arguments are those that were reported
    // above. The message must come back empty, not with an earlier text.
    typ = QStringLiteral("H");
    EXPECT_FALSE(KontrolaDruhuDPH(QStringLiteral("SDPH"), true, zprava, TDateTime(0))) << "a household";
    EXPECT_EQ(zprava, QString());
}

TEST_F(RecordCheckStepsTest, SmallStepsOfTheChecks) {
    QStringList lines{QStringLiteral("a"), QStringLiteral("b")}, collector;
    // Each line is prefixed with its source and moved to the collector. The source lines are
    // emptied, so the second call passes on just the line c and not a and b again. An empty second
    // part leaves out the parentheses.
    PridejZpravySeZdrojem(lines, QStringLiteral("P0001"), QStringLiteral("2"), collector);
    lines << QStringLiteral("c");
    PridejZpravySeZdrojem(lines, QStringLiteral("P0002"), QString(), collector);
    EXPECT_EQ(collector, (QStringList{QStringLiteral("P0001(2): a"), QStringLiteral("P0001(2): b"),
                                      QStringLiteral("P0002: c")}));
    EXPECT_TRUE(lines.isEmpty());

    c->taPokladna->Append();
    TField *amounts[] = {Pokl("ZaklDPHz"), Pokl("DPHz"), Pokl("ZaklDPHs"), Pokl("DPHs"), Pokl("BezDane")};
    // The one amount with a value before the call; it must still be 5 at the end, while the null
    // ones get a value.
    Pokl("DPHz")->SetAsFloat(5);
    const auto nuluj = [&] {
        NulujPrazdneCastky(Pokl("DatumDPH"), Pokl("TypDPH"), amounts[0], amounts[1], amounts[2], amounts[3],
                           amounts[4]);
    };
    nuluj();
    EXPECT_TRUE(amounts[0]->IsNull()) << "no VAT date";
    // The VAT date is what switches the filling on: the same call left the amounts null without
    // it.
    Pokl("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2002, 6, 1));
    nuluj();
    for (TField *amount : amounts)
        EXPECT_FALSE(amount->IsNull()) << amount->FieldName().toStdString();
    EXPECT_EQ(Pokl("DPHz")->AsFloat(), 5.0);
    c->taPokladna->Cancel();

    // The difference counts in both directions and exactly 1 is enough; 0.99 is not.
    EXPECT_TRUE(JeRozdilAlesponJedna(10, 11));
    EXPECT_TRUE(JeRozdilAlesponJedna(11.5, 10.5));
    EXPECT_FALSE(JeRozdilAlesponJedna(10, 10.99));
}

TEST_F(RecordCheckStepsTest, TheGreatestNumberOfASeriesIsByDocumentNumberOrder) {
    // Series Q tells number order from text order: as text 99 would come after 100. The apostrophe
    // in A'B must not break the search for the series, and X has no document at all.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo"},
          {{"P", "0009"}, {"P", "0010"}, {"Q", "99"}, {"Q", "100"}, {"A'B", "7"}, {"R", "0100"}});
    struct Case {
        const char *rada, *nejvetsi;
    } cases[] = {{"P", "0010"}, {"Q", "100"}, {"A'B", "7"}, {"X", ""}};
    for (const Case &k : cases) {
        // Prefilled so that a series without documents proves the result is set to empty rather
        // than left alone.
        QString cislo = QStringLiteral("?");
        MaxCisloVRade(c->taPokladna, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                      QString::fromUtf8(k.rada), cislo);
        EXPECT_EQ(cislo, QString::fromUtf8(k.nejvetsi)) << k.rada;
    }
    // Here the number is matched as text: 99 is found, while 099 is not, although both have the
    // same value.
    EXPECT_TRUE(LocateRadaCislo(c->taPokladna, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                                QStringLiteral("Q"), QStringLiteral("99")));
    EXPECT_FALSE(LocateRadaCislo(c->taPokladna, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                                 QStringLiteral("Q"), QStringLiteral("099")));
}

TEST_F(RecordCheckStepsTest, AUsedDesignationProposesTheNumberAfterTheGreatest) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo"},
          {{"P", "0009"}, {"P", "0010"}, {"Q", "99"}, {"Q", "100"}});
    // The old series and number are what the document had before the edit, empty for a new one.
    // The proposal keeps the width of the greatest number: 0010 gives 0011 and 100 gives 101.
    // Answering No gives no proposal, but the designation still counts as used.
    struct Case {
        const char *rada, *cislo, *staraRada, *stareCislo;
        int answer; // 0: no question
        bool used;
        const char *navrh;
    } cases[] = {
        {"P", "0009", "", "", IDYES, true, "0011"}, // a new document: every used designation
        {"Q", "99", "", "", IDYES, true, "101"},         {"P", "0009", "", "", IDNO, true, ""},
        {"P", "0009", "P", "0009", 0, false, ""}, // the document's own designation
        {"P", "0010", "P", "0009", IDYES, true, "0011"}, {"P", "0011", "", "", 0, false, ""},
    };
    c->taPokladna->Append();
    for (const Case &k : cases) {
        Pokl("DoklRada")->SetAsString(QString::fromUtf8(k.rada));
        Pokl("DoklCislo")->SetAsString(QString::fromUtf8(k.cislo));
        // An answer is queued just where a question is expected, so the queue stays in step with
        // the cases.
        if (k.answer)
            m_boxes.push(k.answer);
        QString navrh = QStringLiteral("?");
        EXPECT_EQ(KontrolaPouzitehoOznaceni(Pokl("DoklRada"), Pokl("DoklCislo"),
                                            QString::fromUtf8(k.staraRada), QString::fromUtf8(k.stareCislo),
                                            QStringLiteral("Pokladna"), navrh),
                  k.used)
            << k.rada << k.cislo;
        EXPECT_EQ(navrh, QString::fromUtf8(k.navrh)) << k.rada << k.cislo;
    }
    // The last question comes from the fifth case, P 0010 typed over P 0009, because the sixth
    // asks nothing.
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Označení dokladu P0010 je již použité. Chcete nastavit označení dokladu podle "
                             "posledního použitého čísla na P0011?"));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pokladna"));
    c->taPokladna->Cancel();
}

TEST_F(RecordCheckStepsTest, ASeriesIsChosenFromTheListOfItsAgendaAndType) {
    QString rada = QStringLiteral("P");
    // Answers the message box shown when no record list is registered.
    m_boxes.push(IDOK);
    EXPECT_FALSE(VyberDokladovouRadu(QStringLiteral("interního dokladu"), QStringLiteral("ID"), rada));
    EXPECT_EQ(rada, QStringLiteral("P")) << "no record list: nothing chosen";

    auto list = std::make_unique<ScriptedRecordList>();
    // Kept because registration takes over the ownership; the pointer is used to script answers
    // and read the requests until the list is unregistered at the end.
    ScriptedRecordList *seznam = list.get();
    RegisterSeznamZaznamuProvider(std::move(list));
    // The apostrophe in the agenda shows that the value travels as a parameter and never becomes
    // part of the statement.
    EXPECT_FALSE(VyberDokladovouRadu(QStringLiteral("interního dokladu"), QStringLiteral("I'D"), rada));
    EXPECT_EQ(rada, QStringLiteral("P")) << "cancelled";
    // The first value of the chosen record becomes the series; the name beside it is not taken.
    seznam->answer = {QStringLiteral("FAV"), QStringLiteral("Vydané")};
    EXPECT_TRUE(
        VyberDokladovouRadu(QStringLiteral("faktury"), QStringLiteral("VF"), rada, QStringLiteral("F")));
    EXPECT_EQ(rada, QStringLiteral("FAV"));
    // An empty agenda or type drops its condition. With both empty there is no WHERE, and the
    // caption loses its ending as well.
    EXPECT_TRUE(VyberDokladovouRadu(QStringLiteral("x"), QString(), rada, QStringLiteral("F")));
    EXPECT_TRUE(VyberDokladovouRadu(QStringLiteral("x"), QString(), rada));
    EXPECT_EQ(
        seznam->asked,
        (QStringList{QStringLiteral(
                         "Vyberte dokladovou řadu interního dokladu|SELECT Rada,Nazev|(Agenda=:Agenda)|I'D"),
                     QStringLiteral("Vyberte dokladovou řadu faktury|SELECT Rada,Nazev|(Agenda=:Agenda) AND "
                                    "(TypDokladu=:TypDokladu)|VF,F"),
                     QStringLiteral("Vyberte dokladovou řadu x|SELECT Rada,Nazev|(TypDokladu=:TypDokladu)|F"),
                     QStringLiteral("Vyberte dokladovou řadu|SELECT Rada,Nazev||")}));

    // The statement runs with its values bound: the series of the agenda.
    EXPECT_TRUE(VyberDokladovouRadu(QStringLiteral("x"), QStringLiteral("ID"), rada));
    TQuery query;
    query.SQL().SetText(seznam->lastSql);
    // Values are bound by position, so their order has to follow the order of the placeholders in
    // the statement.
    for (int i = 0; i < seznam->lastParams.size(); ++i)
        query.Params()[i].SetValue(seznam->lastParams[i]);
    query.Open();
    QStringList rady;
    for (; !query.Eof(); query.Next())
        rady << query.Fields()[0]->AsString();
    EXPECT_EQ(rady, QStringList{QStringLiteral("ID")});
    // Unregistered so that the scripted list does not answer in later tests of the same process.
    RegisterSeznamZaznamuProvider(nullptr);
}
