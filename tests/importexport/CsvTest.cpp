// Files of separated values: how a line splits and a value is enclosed, the round trip of a table
// through export and import, and the import's refusals, which never change the table.

#include "importexport/CsvImport.h"
#include "importexport/CsvSoubor.h"

#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using csv::TKolize;

class CsvTest : public dbtest::DbTest {
protected:
    // Addresses: the number is the key, the name is unique as well.
    TTable *Adresy(const QString &name = QStringLiteral("ADRESY")) {
        create(name,
               {{"Cislo", ftInteger},
                {"Nazev", ftString, 20},
                {"Datum", ftDate},
                {"Castka", ftFloat},
                {"Platce", ftBoolean},
                {"Poznamka", ftMemo, 10}},
               QStringLiteral("Cislo"), {{"ixNazev", "Nazev", ixUnique}});
        TTable *t = table(name);
        t->Open();
        const char *labels[] = {"Číslo", "Název", "Datum", "Částka", "Plátce DPH", "Poznámka"};
        for (int i = 0; i < 6; ++i)
            t->Fields()[i]->SetDisplayLabel(QString::fromUtf8(labels[i]));
        return t;
    }

    static QStringList Obsah(TTable *t) {
        QStringList rows;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList values;
            for (TField *f : t->Fields())
                values << f->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }

    QString Soubor(const QByteArray &bytes) {
        const QString path = folder() + QStringLiteral("/data.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static QByteArray Cp(const char *utf8) { return cp1250::encode(QString::fromUtf8(utf8)); }

    TdmAbs m_dm;
};

QStringList Texty(const std::vector<QStringView> &views) {
    QStringList texts;
    for (const QStringView view : views)
        texts << view.toString();
    return texts;
}

TEST(CsvLine, SplitsAsTheFileWasWritten) {
    struct Case {
        const char *line;
        QChar separator;
        QStringList values;
    };
    const Case cases[] = {
        {"a;;b", u';', {"a", "", "b"}},
        {"\"a;b\";c", u';', {"a;b", "c"}},
        // A doubled delimiter is one; a lone one that is not before a separator belongs to the value.
        {"\"a\"\"b\";c", u';', {"a\"b", "c"}},
        {"\"a\"b\";c", u';', {"a\"b", "c"}},
        {"\"Nákup \"\"U Lípy\"\"; chléb\";1", u';', {"Nákup \"U Lípy\"; chléb", "1"}},
        {"\"\"\"\";\"\"", u';', {"\"", ""}},
        {"a;", u';', {"a", ""}},
        {";", u';', {"", ""}},
        {"", u';', {""}},
        // An unterminated delimited value runs to the end of the line.
        {"x;\"open;end", u';', {"x", "open;end"}},
        {"\"last\"", u';', {"last"}},
        {"a,b\tc", u'\t', {"a,b", "c"}},
        // Lines of the older form, which enclosed a value without doubling the delimiters inside.
        {"2;\"\"Úvozovky\"\";31.12.1999", u';', {"2", "\"Úvozovky\"", "31.12.1999"}},
        {"\"Nákup \"Albert\" a\";x", u';', {"Nákup \"Albert\" a", "x"}},
        {"\"\"open;end\";x", u';', {"\"open;end", "x"}},
        {"\"\"\";x", u';', {"\"", "x"}},
        {"3;Nákup \"Albert\" x;5", u';', {"3", "Nákup \"Albert\" x", "5"}},
    };
    // The views of the import's own loop, one buffer for every line.
    QString buffer;
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(csv::RozdelRadek(line, c.separator, u'"'), c.values) << c.line;
        std::vector<QStringView> views;
        csv::RozdelRadek(line, c.separator, u'"', views, buffer);
        EXPECT_EQ(Texty(views), c.values) << c.line;
    }
}

// A value enclosed across line breaks keeps its record whole; a file of the older form, whose
// delimiter no later one ends, keeps a record per line.
TEST(CsvLine, RecordsRunOnInsideAnEnclosedValue) {
    struct Case {
        const char *text;
        QStringList records;
    };
    const Case cases[] = {
        {"A;B\r\n1;\"a\r\nb\"\r\n2;\"c\nd\";\r\n", {"A;B", "1;\"a\r\nb\"", "2;\"c\nd\";"}},
        {"A;B\r\n1;\"\"\"\r\n\"\"\"\r\n", {"A;B", "1;\"\"\"\r\n\"\"\""}},
        {"A;B\r\n1;\"open\r\n2;\"\"x\"\"\r\n3;y\r\n", {"A;B", "1;\"open", "2;\"\"x\"\"", "3;y"}},
        {"A\r\n\r\n1\r\n\r\n\r\n", {"A", "", "1"}},
        {"\r\n\r\n", {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Texty(csv::RozdelZaznamy(text, u';', u'"')), c.records) << c.text;
    }
}

// Files of the older form, read a record per line as that form was read: a text ending with the
// delimiter, written enclosed and undoubled, and a value opened by the delimiter and never closed
// take nothing of the lines after them, whatever those lines hold.
TEST(CsvLine, OlderFormKeepsARecordPerLine) {
    struct Case {
        const char *text;
        std::vector<QStringList> records;
    };
    const Case cases[] = {
        {"1;\"Monitor 24\"\"\r\n2;\"Kabel\"\r\n3;\"Kabel; 2\"\"\r\n4;Myš\r\n",
         {{"1", "Monitor 24\""}, {"2", "Kabel"}, {"3", "Kabel; 2\""}, {"4", "Myš"}}},
        {"1;\"Monitor 24\"\"\r\n2;\"Kabel \"\"x\"\"\";5\r\n",
         {{"1", "Monitor 24\""}, {"2", "Kabel \"x\"", "5"}}},
        {"A0001;\"5 palcu;Brno\r\nA0002;\"Jan Novák\";Praha\r\nA0003;Eva;\"Plzeň\"\r\n",
         {{"A0001", "5 palcu;Brno"}, {"A0002", "Jan Novák", "Praha"}, {"A0003", "Eva", "Plzeň"}}},
        {"A0001;\"5 palcu;Brno\nA0002;Jan;Praha\nA0003;\"Eva\";Plzeň\n",
         {{"A0001", "5 palcu;Brno"}, {"A0002", "Jan", "Praha"}, {"A0003", "Eva", "Plzeň"}}},
        {"A0001;\"5 palcu;Brno\rA0002;\"Jan\";Praha\r",
         {{"A0001", "5 palcu;Brno"}, {"A0002", "Jan", "Praha"}}},
        // The present form around them still reads whole.
        {"1;\"a\r\n\"\"b\"\";c\"\r\n2;\"x \"y\"\"\r\n3;\"p\r\nq\"\r\n",
         {{"1", "a\r\n\"b\";c"}, {"2", "x \"y\""}, {"3", "p\r\nq"}}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::vector<QStringList> records;
        for (const QStringView record : csv::RozdelZaznamy(text, u';', u'"'))
            records.push_back(csv::RozdelRadek(record, u';', u'"'));
        EXPECT_EQ(records, c.records) << c.text;
    }
}

TEST(CsvLine, EnclosesByTheRule) {
    struct Case {
        const char *value;
        bool text;
        csv::TOmezeni rule;
        const char *written;
    };
    const Case cases[] = {
        {"a;b", true, csv::TOmezeni::Nutne, "\"a;b\""},
        {"a,b", true, csv::TOmezeni::Nutne, "a,b"},
        {"\"q\"", true, csv::TOmezeni::Nutne, "\"\"\"q\"\"\""},
        {"a\"b", true, csv::TOmezeni::Nutne, "\"a\"\"b\""},
        {"a\nb", true, csv::TOmezeni::Nutne, "\"a\nb\""},
        {"a\rb", true, csv::TOmezeni::Nutne, "\"a\rb\""},
        {"1,5", false, csv::TOmezeni::NaTexty, "1,5"},
        {"1;5", false, csv::TOmezeni::NaTexty, "\"1;5\""},
        {"text", true, csv::TOmezeni::NaTexty, "\"text\""},
        {"7", false, csv::TOmezeni::Vsude, "\"7\""},
        {"\"", false, csv::TOmezeni::Vsude, "\"\"\"\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csv::Omez(QString::fromUtf8(c.value), c.text, u';', u'"', c.rule),
                  QString::fromUtf8(c.written))
            << c.value;
    // The boxes: two letters export with ";", the tab entry is the tab, an empty import box a blank.
    EXPECT_EQ(csv::ExportSeparator(QStringLiteral("ab")), QChar(u';'));
    EXPECT_EQ(csv::ExportSeparator(csv::Tabelator.toString()), QChar(u'\t'));
    EXPECT_EQ(csv::ImportSeparator(csv::Tabelator.toString()), QChar(u'\t'));
    EXPECT_EQ(csv::ImportSeparator(QString()), QChar(u' '));
    EXPECT_EQ(csv::ImportSeparator(QStringLiteral(",;")), QChar(u','));
}

TEST_F(CsvTest, RoundTripKeepsEveryValue) {
    TTable *zdroj = Adresy();
    fill(*zdroj, {{1, QStringLiteral("Žluťoučký kůň; a.s."), QDate(2024, 2, 29), 1234.5, true,
                   QStringLiteral("Poznámka: ďábelská, \"citace\"")},
                  {2, QStringLiteral("\"Úvozovky\""), QDate(1999, 12, 31), -0.25, false, QString()},
                  {3, QStringLiteral("Prázdné"), QVariant(), QVariant(), QVariant(), QString()}});
    std::vector<TField *> fields(zdroj->Fields().begin(), zdroj->Fields().end());
    const QString path = folder() + QStringLiteral("/adresy.csv");
    QString error;
    ASSERT_TRUE(csv::ExportujDataSet(zdroj, fields, path, {}, error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(Cp("Číslo;Název;Datum;Částka;Plátce DPH;Poznámka\r\n")));
    EXPECT_TRUE(bytes.contains(Cp("1;\"Žluťoučký kůň; a.s.\";29.2.2024;1234,5;PRAVDA;")));
    EXPECT_TRUE(bytes.contains(Cp("2;\"\"\"Úvozovky\"\"\";31.12.1999;-0,25;NEPRAVDA;\r\n")));
    EXPECT_TRUE(bytes.contains(Cp("3;Prázdné;;;;\r\n")));

    TTable *cil = Adresy(QStringLiteral("KOPIE"));
    csv::TCsvImport import(cil);
    QString text;
    ASSERT_TRUE(csv::NactiText(path, text, error)) << error.toStdString();
    import.SetText(text);
    import.SetFormat(u';', u'"');
    ASSERT_TRUE(import.LzeImportovat());
    const csv::TVysledekImportu r = import.Importuj(m_dm, 100, TKolize::PonechatPuvodni, false);
    EXPECT_EQ(r.Chyby, QStringList());
    EXPECT_EQ(Obsah(cil), Obsah(zdroj));
    EXPECT_EQ(r.Importovano, 3);

    // The same file over records of other values, each line's record overwritten through its
    // fields: the logical field without a value in the file is left without one again.
    for (cil->First(); !cil->Eof(); cil->Next()) {
        cil->Edit();
        cil->FieldByName(QStringLiteral("Platce"))->SetAsBoolean(true);
        cil->Post();
    }
    const csv::TVysledekImportu prepsano = import.Importuj(m_dm, 100, TKolize::Prepsat, false);
    EXPECT_EQ(prepsano.Chyby, QStringList());
    EXPECT_EQ(Obsah(cil), Obsah(zdroj));
    EXPECT_TRUE(cil->Locate(QStringLiteral("Cislo"), 3));
    EXPECT_TRUE(cil->FieldByName(QStringLiteral("Platce"))->IsNull());
}

// Texts written under each rule with each delimiter and separator, and read back: every one
// equal, in a text field and in a note, and the file's records one per table record.
TEST_F(CsvTest, EveryTextComesBackEqual) {
    const char *const texty[] = {
        "Nákup \"Albert\"; pečivo",
        "\"Úvozovky\"",
        "konec\"",
        "\"",
        "\"\"",
        "a\"\"b",
        "\";",
        "x\";\"y",
        "Nákup \"U Lípy\"; chléb",
        "\"začátek; a konec\"",
        "'apostrofy' a \"uvozovky\" ';'",
        "čárka, středník; tab\tkonec",
        ";",
        ",",
        "\t",
        "",
        "řádek 1\nřádek 2 \"x\";\n",
        "první\r\ndruhý;\r\n\"třetí\"",
        "\"\r\n\"",
        "\r\n",
    };
    const auto tabulka = [this](const QString &name) {
        create(name, {{"Cislo", ftInteger}, {"Text", ftString, 60}, {"Poznamka", ftMemo, 10}},
               QStringLiteral("Cislo"));
        TTable *t = table(name);
        t->Open();
        return t;
    };
    TTable *zdroj = tabulka(QStringLiteral("TEXTY"));
    int cislo = 0;
    for (const char *text : texty) {
        zdroj->Append();
        zdroj->Fields()[0]->SetAsInteger(++cislo);
        zdroj->Fields()[1]->SetAsString(QString::fromUtf8(text));
        zdroj->Fields()[2]->SetAsString(QString::fromUtf8(text));
        zdroj->Post();
    }
    const QStringList puvodni = Obsah(zdroj);
    std::vector<TField *> fields(zdroj->Fields().begin(), zdroj->Fields().end());
    const QString path = folder() + QStringLiteral("/texty.csv");
    int pokus = 0;
    for (const QChar delimiter : {QChar(u'"'), QChar(u'\'')})
        for (const QChar separator : {QChar(u','), QChar(u';'), QChar(u'\t')})
            for (const csv::TOmezeni rule :
                 {csv::TOmezeni::Nutne, csv::TOmezeni::NaTexty, csv::TOmezeni::Vsude}) {
                const std::string popis = std::string("delimiter ") + char(delimiter.unicode()) +
                                          ", separator " + char(separator.unicode()) + ", rule " +
                                          std::to_string(int(rule));
                csv::TExportVolby volby;
                volby.Separator = separator;
                volby.Delimiter = delimiter;
                volby.Omezeni = rule;
                QString error;
                ASSERT_TRUE(csv::ExportujDataSet(zdroj, fields, path, volby, error)) << error.toStdString();
                QString text;
                ASSERT_TRUE(csv::NactiText(path, text, error)) << error.toStdString();
                TTable *cil = tabulka(QStringLiteral("KOPIE%1").arg(++pokus));
                csv::TCsvImport import(cil);
                import.SetText(text);
                import.SetFormat(separator, delimiter);
                EXPECT_EQ(import.PocetDatovychRadku(), cislo) << popis;
                const csv::TVysledekImportu r = import.Importuj(m_dm, 100, TKolize::PonechatPuvodni, false);
                EXPECT_EQ(r.Chyby, QStringList()) << popis;
                EXPECT_EQ(Obsah(cil), puvodni) << popis;
            }
}

TEST_F(CsvTest, ExportChoosesTheRecords) {
    create(QStringLiteral("CENIK"), {{"Kod", ftInteger}, {"Cena", ftFloat}}, QStringLiteral("Kod"));
    TFTable t;
    t.SetDatabaseName(folder());
    t.SetTableName(QStringLiteral("CENIK.DB"));
    t.Open();
    t.SetConfirmUsrPost(false);
    fill(t, {{1, 10.5}, {2, 20.0}, {3, 30.25}});
    t.Fields()[1]->SetDisplayLabel(QStringLiteral("Cena; Kč"));
    t.SetFilter(QStringLiteral("Kod >= 2"));
    t.SetFiltered(true);
    std::vector<TField *> fields(t.Fields().begin(), t.Fields().end());
    const QString path = folder() + QStringLiteral("/cenik.csv");
    const auto written = [&](csv::TZaznamy zaznamy, csv::TOmezeni omezeni) {
        csv::TExportVolby volby;
        volby.Zaznamy = zaznamy;
        volby.Omezeni = omezeni;
        QString error;
        EXPECT_TRUE(csv::ExportujDataSet(&t, fields, path, volby, error)) << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return cp1250::decode(file.readAll());
    };
    // A number is never delimited on texts only, though the decimal comma is no separator here;
    // the header's label holding the separator always is.
    EXPECT_EQ(written(csv::TZaznamy::PodleFiltru, csv::TOmezeni::NaTexty),
              QStringLiteral("Kod;\"Cena; Kč\"\r\n2;20\r\n3;30,25\r\n"));
    EXPECT_EQ(written(csv::TZaznamy::Vsechny, csv::TOmezeni::Vsude),
              QStringLiteral("Kod;\"Cena; Kč\"\r\n\"1\";\"10,5\"\r\n\"2\";\"20\"\r\n\"3\";\"30,25\"\r\n"));
    EXPECT_TRUE(t.Filtered());
    t.SetFiltered(false);
    t.Last();
    t.MarkedRows()->SetCurrentMarked(true);
    t.First();
    t.MarkedRows()->SetCurrentMarked(true);
    EXPECT_EQ(written(csv::TZaznamy::Oznacene, csv::TOmezeni::Nutne),
              QStringLiteral("Kod;\"Cena; Kč\"\r\n1;10,5\r\n3;30,25\r\n"));
}

// Persons of addresses, a detail table following its address: the export writes the persons of
// the current address, or of every address with the master option, and leaves the link as it was;
// an import kept with the current address gives the file's link column up after the user's
// consent, and one without the address refuses a file that lacks the link.
TEST_F(CsvTest, DetailTableAndItsMaster) {
    create(QStringLiteral("ADR"), {{"Cislo", ftInteger}, {"Nazev", ftString, 20}}, QStringLiteral("Cislo"));
    create(QStringLiteral("OSOBY"), {{"Adresa", ftInteger}, {"Poradi", ftInteger}, {"Jmeno", ftString, 20}},
           QStringLiteral("Adresa;Poradi"));
    TTable *adresy = table(QStringLiteral("ADR"));
    adresy->Open();
    fill(*adresy, {{1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")}});
    TTable *osoby = table(QStringLiteral("OSOBY"));
    osoby->Open();
    fill(*osoby,
         {{1, 1, QStringLiteral("Jana")}, {1, 2, QStringLiteral("Petr")}, {2, 1, QStringLiteral("Eva")}});
    osoby->Close();
    TDataSource zdroj;
    zdroj.SetDataSet(adresy);
    osoby->SetMasterSource(&zdroj);
    osoby->SetMasterFields(QStringLiteral("Cislo"));
    osoby->SetIndexFieldNames(QStringLiteral("Adresa"));
    adresy->First();
    osoby->Open();
    const char *labels[] = {"Adresa", "Pořadí", "Jméno"};
    for (int i = 0; i < 3; ++i)
        osoby->Fields()[i]->SetDisplayLabel(QString::fromUtf8(labels[i]));

    std::vector<TField *> fields(osoby->Fields().begin(), osoby->Fields().end());
    const QString path = folder() + QStringLiteral("/osoby.csv");
    for (const bool vsechny : {false, true}) {
        csv::TExportVolby volby;
        volby.OdpojitMaster = vsechny;
        QString error;
        ASSERT_TRUE(csv::ExportujDataSet(osoby, fields, path, volby, error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(cp1250::decode(file.readAll()),
                  QStringLiteral("Adresa;Pořadí;Jméno\r\n1;1;Jana\r\n1;2;Petr\r\n") +
                      (vsechny ? QStringLiteral("2;1;Eva\r\n") : QString()));
        EXPECT_EQ(osoby->MasterSource(), &zdroj);
        EXPECT_EQ(osoby->RecordCount(), 2);
    }

    csv::TCsvImport import(osoby);
    import.SetRadky({QStringLiteral("Adresa;Pořadí;Jméno"), QStringLiteral("9;3;Karel")});
    import.SetFormat(u';', u'"');
    {
        ScriptedResponder responder({IDYES});
        EXPECT_TRUE(import.Zkontroluj(true, QStringLiteral("Osoby k aktuální adrese"), {}));
        EXPECT_TRUE(responder.texts().front().startsWith(
            QStringLiteral("Údaje: Adresa \nslouží jako vazební údaje k záznamu v nadřízené tabulce.")));
        EXPECT_TRUE(
            responder.texts().front().contains(QStringLiteral("\nOsoby k aktuální adrese v záložce")));
    }
    const csv::TVysledekImportu r = import.Importuj(m_dm, 1, TKolize::PonechatPuvodni, true);
    EXPECT_EQ(r.Chyby, QStringList());
    EXPECT_EQ(Obsah(osoby), (QStringList{QStringLiteral("1|1|Jana"), QStringLiteral("1|2|Petr"),
                                         QStringLiteral("1|3|Karel")}));

    csv::TCsvImport bezVazby(osoby);
    bezVazby.SetRadky({QStringLiteral("Pořadí;Jméno"), QStringLiteral("4;Ota")});
    bezVazby.SetFormat(u';', u'"');
    ScriptedResponder refused({IDOK});
    EXPECT_FALSE(bezVazby.Zkontroluj(false, QString(), {}));
    EXPECT_TRUE(refused.texts().front().startsWith(
        QStringLiteral("Údaje: Adresa \nmusí být importovány z CSV souboru.")));
}

TEST(CsvSettings, NamesOfTheSettingsAndTheProposedFile) {
    EXPECT_EQ(csv::SouborNastaveni(QStringLiteral("/data/uziv/NOVAK.INI")),
              QStringLiteral("/data/uziv/NOVAKex.ini"));
    EXPECT_EQ(csv::SouborNastaveni(QStringLiteral("/data/v.1/NOVAK")),
              QStringLiteral("/data/v.1/NOVAKex.ini"));
    EXPECT_EQ(csv::SekceUdaju(QStringLiteral("tblAdresy")), QStringLiteral("CsvEi.tblAdresy.Udaje"));
    TFTable t;
    t.SetTableName(QStringLiteral("ADRESY.DB"));
    EXPECT_EQ(csv::VychoziSoubor(QStringLiteral("/exp"), &t), QStringLiteral("/exp/ADRESY.csv"));
    t.SetDisplayLabel(QStringLiteral("Adresář"));
    EXPECT_EQ(csv::VychoziSoubor(QStringLiteral("/exp"), &t), QStringLiteral("/exp/Adresář.csv"));
    EXPECT_EQ(csv::VychoziSoubor(QString(), nullptr), QStringLiteral("*.csv"));
}

// Lines end with CR LF, LF or a lone CR, mixed in one file; an empty line stays a record, except
// the empty lines that end the file.
TEST_F(CsvTest, EveryKindOfLineEnd) {
    QString text;
    QString error;
    ASSERT_TRUE(csv::NactiText(Soubor(Cp("Číslo\r\n1\r2\n3\r\r\n4\n\r5\r\r\n\r\n")), text, error))
        << error.toStdString();
    const QStringList expected{QStringLiteral("Číslo"), "1", "2", "3", "", "4", "", "5"};
    EXPECT_EQ(Texty(csv::RozdelZaznamy(text, u';', u'"')), expected);
}

// Only a regular file is read: a FIFO (which would wait for a writer for ever), a device that
// never ends and a folder are refused with the reason, before anything is read from them.
TEST_F(CsvTest, OnlyARegularFileIsRead) {
    const QString roura = folder() + QStringLiteral("/roura.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(roura).constData(), 0600), 0);
    const QString zarizeni = QStringLiteral("Není to obyčejný soubor (zařízení, roura nebo soket).");
    const std::pair<QString, QString> cases[] = {
        {roura, zarizeni},
        {QStringLiteral("/dev/zero"), zarizeni},
        {folder(), QStringLiteral("Není to soubor, ale složka.")},
    };
    for (const auto &[path, reason] : cases) {
        // First in a child of bounded time and memory: a read that waits or never ends fails the
        // test instead of holding it.
        ChildProcess child([&path](const ChildProcess::Link &) {
            const rlimit pamet{rlim_t(4) << 30, rlim_t(4) << 30};
            ::setrlimit(RLIMIT_AS, &pamet);
            QString text;
            QString error;
            return csv::NactiText(path, text, error) ? 1 : 0;
        });
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.waitAtMost(10000), 0) << path.toStdString();
        QString text;
        QString error;
        EXPECT_FALSE(csv::NactiText(path, text, error));
        EXPECT_EQ(error, QStringLiteral("Soubor %1 nelze načíst.\n%2").arg(path, reason));
    }
}

// A record's save that stops silently (an EAbort, an error without words) ends the run with a
// reason the user reads: that the record's save was refused.
TEST_F(CsvTest, ASaveThatStopsSilentlyEndsTheImportWithAReason) {
    create(QStringLiteral("CENIK"), {{"Kod", ftInteger}, {"Cena", ftFloat}}, QStringLiteral("Kod"));
    TFTable t;
    t.SetDatabaseName(folder());
    t.SetTableName(QStringLiteral("CENIK.DB"));
    t.Open();
    t.SetConfirmUsrPost(false);
    const std::function<void()> odmitnuti[] = {[] { throw EAbort(); }, [] { throw Exception(QString()); }};
    for (const std::function<void()> &odmitni : odmitnuti) {
        t.OnSysBeforePost = [&odmitni](TDataSet *) { odmitni(); };
        csv::TCsvImport import(&t);
        import.SetRadky({QStringLiteral("Kod;Cena"), QStringLiteral("1;10")});
        import.SetFormat(u';', u'"');
        try {
            import.Importuj(m_dm, 1, TKolize::PonechatPuvodni, false);
            ADD_FAILURE() << "the refused save did not stop the import";
        } catch (const csv::EImportZastaven &e) {
            EXPECT_EQ(e.Radek(), 1);
            EXPECT_EQ(e.Duvod(), QStringLiteral("Uložení záznamu bylo odmítnuto."));
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Řádek 1 souboru nelze uložit: Uložení záznamu bylo odmítnuto."));
        }
        EXPECT_EQ(Obsah(&t), QStringList());
    }
}

// An import into a table that reaches its size limit is refused whole, and the reason names the
// table that is full.
TEST_F(CsvTest, AFullTableIsNamed) {
    TTable *t = Adresy(QStringLiteral("PLNA"));
    t->Close();
    // The table as at its limit: its file holds the most blocks the format allows, none free.
    QFile file(folder() + QStringLiteral("/PLNA.DB"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray header = file.read(0x80);
    const auto slovo = [](const QByteArray &b, int at) {
        return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8;
    };
    ASSERT_EQ(slovo(header, 0x0C), 0);
    for (const int at : {0x0C, 0x3A}) {
        header[at] = char(0xFF);
        header[at + 1] = char(0xFF);
    }
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(header), header.size());
    ASSERT_TRUE(file.resize(qint64(slovo(header, 0x02)) + qint64(0xFFFF) * quint8(header[0x05]) * 1024));
    file.close();
    t->Open();

    QString text;
    QString error;
    ASSERT_TRUE(csv::NactiText(Soubor(Cp("Číslo;Název\r\n1;Alfa\r\n2;Beta\r\n")), text, error));
    csv::TCsvImport import(t);
    import.SetText(text);
    import.SetFormat(u';', u'"');
    try {
        import.Importuj(m_dm, 1000, TKolize::PonechatPuvodni, false);
        ADD_FAILURE() << "the import into a full table was not refused";
    } catch (const csv::EImportZastaven &e) {
        EXPECT_TRUE(e.Duvod().startsWith(
            QStringLiteral("Tabulka %1 je plná.").arg(QDir::toNativeSeparators(file.fileName()))))
            << e.Duvod().toStdString();
    }
    EXPECT_EQ(Obsah(t), QStringList());
}

// A fixture of two addresses and an import of a file into it.
class CsvImportTest : public CsvTest {
protected:
    void SetUp() override {
        CsvTest::SetUp();
        m_t = Adresy();
        fill(*m_t, {{1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")}});
    }

    csv::TVysledekImportu Importuj(const QByteArray &bytes, TKolize kolize) {
        QString text;
        QString error;
        EXPECT_TRUE(csv::NactiText(Soubor(bytes), text, error)) << error.toStdString();
        csv::TCsvImport import(m_t);
        import.SetText(text);
        import.SetFormat(u';', u'"');
        return import.Importuj(m_dm, 1000, kolize, false);
    }

    TTable *m_t = nullptr;
};

// A long file is told by its encoding wherever its first letter beyond ASCII stands: a UTF-8
// letter split across the pieces the check reads is still UTF-8, and Windows-1250 text far into
// the file is read as such.
TEST_F(CsvImportTest, TheEncodingOfALongFileIsToldAnywhereInIt) {
    QString error;
    QString text;
    for (const int ascii : {4095, 8191, 20000}) {
        const QByteArray head = "Cislo;Nazev\r\n" + QByteArray(ascii - 13, 'x');
        EXPECT_FALSE(csv::NactiText(Soubor(head + QStringLiteral("Ž;Gama\r\n").toUtf8()), text, error))
            << ascii;
        EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << ascii;
        ASSERT_TRUE(csv::NactiText(Soubor(head + cp1250::encode(QStringLiteral("Ž;Gama\r\n"))), text, error))
            << ascii;
        EXPECT_TRUE(text.endsWith(QStringLiteral("Ž;Gama\r\n"))) << ascii;
    }
}

TEST_F(CsvImportTest, BadFilesLeaveTheTableAsItWas) {
    const QStringList before = Obsah(m_t);
    QByteArray utf8 = QStringLiteral("Číslo;Název\r\n3;Gama\r\n").toUtf8();
    QString error;
    QString text;
    EXPECT_FALSE(csv::NactiText(Soubor(utf8), text, error));
    EXPECT_TRUE(error.contains(QStringLiteral("je v kódování UTF-8, import očekává kódování Windows-1250")))
        << error.toStdString();
    EXPECT_FALSE(csv::NactiText(Soubor(QByteArray("\xEF\xBB\xBF") + "Cislo\r\n"), text, error));
    // UTF-16 with its byte-order mark, either byte order, pure ASCII text included.
    for (const char *bom : {"\xFF\xFE", "\xFE\xFF"}) {
        const QByteArray bytes = QByteArray(bom, 2) + QByteArray("C\0i\0s\0l\0o\0\r\0\n\0", 14);
        EXPECT_FALSE(csv::NactiText(Soubor(bytes), text, error));
        EXPECT_TRUE(
            error.contains(QStringLiteral("je v kódování UTF-16, import očekává kódování Windows-1250")))
            << error.toStdString();
    }

    struct Case {
        const char *file;
        TKolize kolize;
        const char *reason; // the start of the reason line
    };
    const Case cases[] = {
        {"Číslo;Název;Datum\r\n3;Gama\r\n", TKolize::PonechatPuvodni,
         "- řádek má 2 hodnot, záhlaví souboru má 3 sloupců."},
        // A delimiter inside a number and a separator inside an undelimited name.
        {"Číslo;Název;Částka\r\n3;Gama;\"12\"5\r\n", TKolize::PonechatPuvodni, "- chyba: "},
        {"Číslo;Název;Datum\r\n3;Gama; a.s.;1.1.2024\r\n", TKolize::PonechatPuvodni, "- chyba: "},
        {"Číslo;Název\r\n3;Název delší než dvacet znaků\r\n", TKolize::PonechatPuvodni, "- chyba: "},
        {"Číslo;Název\r\n1;Gama\r\n", TKolize::PonechatPuvodni,
         "- v tabulce již existuje odpovídající záznam."},
        {"Číslo;Název\r\n1;Beta\r\n", TKolize::Prepsat,
         "- odpovídající záznam byl nalezen, ale hodnoty některých údajů (Číslo;Název) jsou duplicitní."},
        {"Číslo;Název\r\n9;Alfa\r\n", TKolize::Prepsat,
         "- odpovídající záznam nebyl nalezen, hodnoty některých údajů (Číslo;Název) jsou duplicitní."},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = Cp(c.file);
        const csv::TVysledekImportu r = Importuj(bytes, c.kolize);
        const QString line = cp1250::decode(bytes).split(QStringLiteral("\r\n")).at(1);
        ASSERT_EQ(r.Chyby.size(), 2) << c.file;
        EXPECT_EQ(r.Chyby[0], QStringLiteral("Řádek nebyl importován \"%1\"").arg(line));
        EXPECT_TRUE(r.Chyby[1].startsWith(QString::fromUtf8(c.reason))) << r.Chyby[1].toStdString();
        EXPECT_EQ(r.Importovano, 0);
        EXPECT_EQ(Obsah(m_t), before) << c.file;
    }
}

// The empty lines that end a file are no records: nothing is refused for them. A record whose
// enclosed note runs over several lines is one record, refused with its whole text.
TEST_F(CsvImportTest, RecordsOfTheFileNotItsLines) {
    csv::TVysledekImportu r = Importuj(Cp("Číslo;Název\r\n3;Gama\r\n\r\n\r\n"), TKolize::PonechatPuvodni);
    EXPECT_EQ(r.Chyby, QStringList());
    EXPECT_EQ(r.Importovano, 1);
    r = Importuj(Cp("Číslo;Název;Poznámka\r\n1;Alfa;\"a\r\nb\"\r\n4;Delta;\"c\r\n\"\"d\"\"\"\r\n"),
                 TKolize::PonechatPuvodni);
    EXPECT_EQ(r.Chyby, (QStringList{QStringLiteral("Řádek nebyl importován \"1;Alfa;\"a\r\nb\"\""),
                                    QStringLiteral("- v tabulce již existuje odpovídající záznam.")}));
    EXPECT_EQ(r.Importovano, 1);
    EXPECT_EQ(Obsah(m_t).back(), QStringLiteral("4|Delta|||False|c\r\n\"d\""));
}

// A refused line of megabytes is listed cut to a few hundred characters, the cut marked, and so
// is a reason that quotes its value; the lines after it are imported.
TEST_F(CsvImportTest, ALongRefusedLineIsListedCut) {
    const QByteArray dlouha(1500 * 1000, 'x');
    const csv::TVysledekImportu r =
        Importuj(Cp("Číslo;Název\r\n3;") + dlouha + "\r\n4;Delta\r\n", TKolize::PonechatPuvodni);
    ASSERT_EQ(r.Chyby.size(), 2);
    EXPECT_EQ(r.Chyby[0], QStringLiteral("Řádek nebyl importován \"3;%1…\"").arg(QString(298, u'x')));
    EXPECT_TRUE(r.Chyby[1].startsWith(QStringLiteral("- chyba: "))) << r.Chyby[1].left(200).toStdString();
    EXPECT_LE(r.Chyby[1].size(), 1001);
    EXPECT_EQ(r.Importovano, 1);
    EXPECT_TRUE(Obsah(m_t).back().startsWith(QStringLiteral("4|Delta|")));
}

TEST_F(CsvImportTest, CollisionsByMode) {
    // Overwrite: the record of the key takes the line's values.
    csv::TVysledekImportu r = Importuj(Cp("Číslo;Název;Plátce DPH\r\n2;Béta;pravda\r\n"), TKolize::Prepsat);
    EXPECT_EQ(r.Chyby, QStringList());
    EXPECT_EQ(Obsah(m_t).at(1), QStringLiteral("2|Béta|||True|"));
    // Create new: the imported number of the colliding line gives way to a generated one.
    r = Importuj(Cp("Číslo;Název;Plátce DPH\r\n1;Gama;ano\r\n"), TKolize::VytvoritNovy);
    EXPECT_EQ(r.Chyby, QStringList());
    ASSERT_EQ(Obsah(m_t).size(), 3);
    EXPECT_TRUE(Obsah(m_t).at(2).startsWith(QStringLiteral("3|"))) << Obsah(m_t).at(2).toStdString();
    EXPECT_EQ(Obsah(m_t).at(0), QStringLiteral("1|Alfa||||"));
}

TEST_F(CsvImportTest, ErrorQuestionEveryFifteenRefusedLines) {
    QByteArray file = Cp("Číslo;Název\r\n");
    for (int i = 0; i < 30; ++i)
        file += "1;X" + QByteArray::number(i) + "\r\n";
    struct Case {
        std::initializer_list<int> answers;
        int errors;
        bool stopped;
    };
    const Case cases[] = {{{IDNO, IDNO}, 30, false}, {{IDCANCEL}, 30, false}, {{IDYES}, 15, true}};
    for (const Case &c : cases) {
        ScriptedResponder responder(c.answers);
        const csv::TVysledekImportu r = Importuj(file, TKolize::PonechatPuvodni);
        EXPECT_EQ(r.PocetChyb, c.errors);
        EXPECT_EQ(r.Preruseno, c.stopped);
        EXPECT_TRUE(responder.exhausted());
        EXPECT_TRUE(
            responder.texts().front().startsWith(QStringLiteral("Počet chyb při importu již dosáhl 15\n")));
    }
}

TEST_F(CsvImportTest, FailureMidwayRollsEveryLineBack) {
    const QStringList before = Obsah(m_t);
    int posted = 0;
    m_t->AfterPost = [&posted](TDataSet *) {
        if (++posted == 2)
            throw Exception(QStringLiteral("disk plný"));
    };
    EXPECT_THROW(Importuj(Cp("Číslo;Název\r\n3;Gama\r\n4;Delta\r\n5;Epsilon\r\n"), TKolize::PonechatPuvodni),
                 Exception);
    m_t->AfterPost = nullptr;
    EXPECT_EQ(Obsah(m_t), before);
}

TEST_F(CsvImportTest, MappingAndChecks) {
    csv::TCsvImport import(m_t);
    import.SetRadky({QStringLiteral("Číslo;Neznámý;Název;Název")});
    import.SetFormat(u';', u'"');
    // Only the caption line: nothing to import.
    EXPECT_FALSE(import.LzeImportovat());
    import.SetRadky({QStringLiteral("Číslo;Neznámý;Název;Název"), QStringLiteral("5;x;Eta;Théta")});
    const auto &p = import.Pary();
    ASSERT_EQ(p.size(), 4u);
    // Both columns of the caption go into its field: the file is refused before anything is
    // written, naming them.
    {
        ScriptedResponder responder({IDOK});
        EXPECT_FALSE(import.Zkontroluj(false, QString(), {}));
        EXPECT_EQ(responder.texts(),
                  QStringList{QStringLiteral(
                      "Sloupce souboru 3 \"Název\" a 4 \"Název\" se importují do téhož údaje Název.\n"
                      "Každý údaj lze importovat jen z jednoho sloupce. Zrušte zaškrtnutí ostatních sloupců "
                      "nebo jim přiřaďte jiný údaj v záložce Údaje.")});
        EXPECT_THROW(import.Importuj(m_dm, 1, TKolize::PonechatPuvodni, false), Exception);
        EXPECT_EQ(Obsah(m_t).size(), 2);
    }
    EXPECT_FALSE(p[1].Zaskrtnuto);
    EXPECT_EQ(p[1].Pole, nullptr);
    import.Zaskrtni(3, true);
    EXPECT_FALSE(p[2].Zaskrtnuto);
    EXPECT_TRUE(p[3].Zaskrtnuto);
    import.Prirad(1, m_t->FieldByName(QStringLiteral("Datum")));
    EXPECT_TRUE(p[1].Zaskrtnuto);
    EXPECT_EQ(import.Nahled(1), QStringList({"5", "x", "Eta", "Théta"}));
    EXPECT_TRUE(import.LzeImportovat());

    // The number not imported is generated, after the user's consent; a required field no
    // column fills refuses the run.
    import.Zaskrtni(0, false);
    {
        ScriptedResponder responder({IDNO});
        EXPECT_FALSE(import.Zkontroluj(false, QString(), {}));
        EXPECT_TRUE(responder.texts().front().startsWith(
            QStringLiteral("Údaje: Číslo \nmusí v každém záznamu obsahovat jednoznačnou hodnotu,")));
    }
    {
        ScriptedResponder responder({IDYES, IDOK});
        EXPECT_FALSE(import.Zkontroluj(false, QString(), {QStringLiteral("Castka")}));
        EXPECT_TRUE(
            responder.texts().back().startsWith(QStringLiteral("Údaje: Částka \nmusí mít definovánu")));
    }
    {
        ScriptedResponder responder({IDYES});
        EXPECT_TRUE(import.Zkontroluj(false, QString(), {}));
    }
    // Without the date column the line goes in under the next free number.
    import.Prirad(1, nullptr);
    const csv::TVysledekImportu r = import.Importuj(m_dm, 1, TKolize::PonechatPuvodni, false);
    EXPECT_EQ(r.Chyby, QStringList());
    EXPECT_EQ(Obsah(m_t).at(2), QStringLiteral("3|Théta|||False|"));
}

} // namespace
