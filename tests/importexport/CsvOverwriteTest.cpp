// A user's own file imported with "overwrite" starts from the stored record: a column the file
// lacks keeps its stored value, and a field the line changes brings what typing it brings (a kind
// its direction, group and, in double entry, its accounts; an amount of the unit's own currency
// the other amount; a date its day of payment; a partner its address; a paid document its
// payment). Each overwritten record, its journal rows and the series' totals end as the same
// change typed into a twin record leaves them, column by column of each agenda's export. A line that cannot
// be saved is refused with the reason of what its user did.

#include "CsvUnitFixture.h"
#include "SpreadsheetSave.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCDoklad.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "forms/MsgList.h"
#include "lib/DataControl.h"
#include "lib/RecordKeys.h"
#include "system/RightsCatalogue.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopedValueRollback>

#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace {

class CsvOverwriteTest : public CsvJednotkaTest {
protected:
    // The unit of the kind with cash documents in twins (the odd one is overwritten from a file,
    // the even one changed by typing), each saved and posted by its save; in a household also
    // planned payments in twins and an expense kind of a group of its own.
    void Jednotka(const QString &kind, const std::function<void()> &dalsi = {}) {
        OtevriSCsv(kind, false,
                   {EntitaImport, EntitaPokladna, EntitaPohledavkyAZavazky, EntitaDenik, EntitaBankovniVypisy,
                    EntitaPrikazyKUhrade, EntitaInterniDoklady});
        if (HasFatalFailure())
            return;
        for (auto registruj : {&RegisterCPokladnaForm, &RegisterCPZForm, &RegisterCBankaForm,
                               &RegisterCPrevPrikForm, &RegisterCIntDoklForm})
            registruj(FormsHost());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
             {{"03", "Bydlení"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
             {{"NAJ", "Nájem", "V", "03", "311000", "211000"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"PZ", "PZ", "0003", "CZK"}});
        struct TDoklad {
            const char *rada, *cislo, *oznaceni, *castka, *kurz, *vlastni;
        };
        static const TDoklad doklady[] = {
            {"PK", "0001", "PK0001", "2150", "1", "2150"}, {"PK", "0002", "PK0002", "2150", "1", "2150"},
            {"PK", "0003", "PK0003", "800", "1", "800"},   {"PK", "0004", "PK0004", "800", "1", "800"},
            {"PK", "0005", "PK0005", "500", "1", "500"},   {"PK", "0006", "PK0006", "500", "1", "500"},
            {"PK", "0007", "PK0007", "300", "1", "300"},   {"PK", "0008", "PK0008", "300", "1", "300"},
            {"PE", "0001", "PE0001", "100", "25", "2500"}, {"PE", "0002", "PE0002", "100", "25", "2500"}};
        for (const TDoklad &d : doklady)
            RowsC(QStringLiteral("CPOKL.DB"),
                  {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
                   "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani",
                   "Uctovano", "ZpracovatDPH", "SlozenyDokl", "UcetMD", "UcetD"},
                  {{d.rada, d.cislo, d.oznaceni, "6.1.2025", "6.1.2025", "VYD", "V", "02", d.castka, d.kurz,
                    "1", d.vlastni, "Nákup", "A", "N", "False", "False", "311000", "211000"}});
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
               "VarSym", "Druh", "SmerPlatby", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni", "Text",
               "ZpusobUctovani"},
              {{"PZ", "0001", "PZ0001", "PZ", "10.1.2025", "10.1.2025", "24.1.2025", "1", "VYD", "V", "CZK",
                "1", "1", "1000", "1000", "Elektřina", "P"},
               {"PZ", "0002", "PZ0002", "PZ", "10.1.2025", "10.1.2025", "24.1.2025", "1", "VYD", "V", "CZK",
                "1", "1", "1000", "1000", "Elektřina", "P"}});
        if (dalsi)
            dalsi();
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        SetFirma("PouzitCiziMeny", true);
        c->taPokladna->Open();
        UlozVse(c->taPokladna);
        c->taPZ->Open();
        UlozVse(c->taPZ);
        ASSERT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Uctovano"}),
                  QStringList(std::size(doklady), QStringLiteral("A")));
    }

    // The file imported with "overwrite" through the window of the class on the series, its grid
    // holding the focus; the error list (none: the import's closing box was shown).
    QStringList Prepis(const char *trida, TDataSource *zdroj, const char *rada, const QString &path,
                       bool odmitne = false) {
        TfmAbsDb *f = OknoSMrizkou(trida, zdroj, rada);
        if (!f)
            return {QStringLiteral("no window")};
        QStringList chyby, texty;
        if (odmitne)
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
        else
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
        EXPECT_EQ(zdroj->DataSet()->State(), dsBrowse);
        ZavriOkna();
        return chyby;
    }

    // The change typed into the stored record of the window's table, as a user types it: the
    // fields' texts in turn, then the save.
    void Napis(const char *trida, TDataSource *zdroj, const char *rada, const char *klic, const char *hodnota,
               const std::vector<std::pair<const char *, const char *>> &zmeny) {
        TfmAbsDb *f = OknoSMrizkou(trida, zdroj, rada);
        ASSERT_NE(f, nullptr);
        TDataSet *t = zdroj->DataSet();
        ASSERT_TRUE(t->Locate(QLatin1String(klic), QString::fromUtf8(hodnota))) << hodnota;
        {
            ScriptedResponder zadnyDotaz;
            t->Edit();
            for (const auto &[pole, text] : zmeny)
                t->FieldByName(QLatin1String(pole))->SetText(QString::fromUtf8(text));
            t->Post();
        }
        ZavriOkna();
    }

    // The rows of a table of module C that belong to the document, every field but those that
    // tell the twins apart (their designation, number, an item's key, the key of a note and when
    // they were written).
    QStringList Doklad(const char *soubor, const char *pole, const char *doklad) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        static const QStringList rozlisuji{"Doklad",  "DoklCislo", "DokladS",  "DoklSCislo", "UID",
                                           "Zmeneno", "ParZnak",   "PoznKlic", "Klic"};
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.FieldByName(QLatin1String(pole))->AsString() != QLatin1String(doklad))
                continue;
            QStringList hodnoty;
            for (TField *field : t.Fields())
                if (!rozlisuji.contains(field->FieldName()))
                    hodnoty << field->FieldName() + u'=' + field->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }

    // The series' totals, the chart's turnovers and what the planned payments were paid, each
    // figure by its row and field.
    QMap<QString, double> Souhrny() {
        QMap<QString, double> souhrny;
        const auto pridej = [&](const char *soubor, const char *klic,
                                std::initializer_list<const char *> pole, const char *slozka = "/LDATA/S") {
            TTable t;
            t.SetDatabaseName(unit + QLatin1String(slozka));
            t.SetTableName(QLatin1String(soubor));
            t.Open();
            for (t.First(); !t.Eof(); t.Next())
                for (const char *name : pole)
                    souhrny.insert(t.FieldByName(QLatin1String(klic))->AsString() + u'.' +
                                       QLatin1String(name),
                                   t.FieldByName(QLatin1String(name))->AsFloat());
        };
        pridej("LDOKLADY.DB", "Rada", {"Prijem", "Vydej"});
        pridej("LROZVRH.DB", "Ucet", {"ObratMD", "ObratD"});
        pridej("CPZ.DB", "DokladS", {"Uhrazeno", "UhrazVlastni"}, "/CDATA/S");
        return souhrny;
    }
    // How each figure moved from one state to the next (figures that did not move left out).
    static QMap<QString, double> Posun(const QMap<QString, double> &pred, const QMap<QString, double> &po) {
        QMap<QString, double> posun;
        for (auto it = po.cbegin(); it != po.cend(); ++it)
            if (const double d = it.value() - pred.value(it.key()); d != 0)
                posun.insert(it.key(), d);
        return posun;
    }

    // One change made twice: the file's lines over the odd twin with "overwrite", then the same
    // change typed into the even twin. Both records and their journal rows end alike, and the
    // import moved the totals as the typing did.
    struct TZmena {
        const char *nazev;
        std::vector<const char *> sloupce;
        std::vector<const char *> radek;
        const char *dvojce;
        std::vector<std::pair<const char *, const char *>> psani;
    };
    void Porovnej(const TZmena &zmena, const char *trida, TDataSource *zdroj, const char *rada,
                  const char *soubor, const char *poleDokladu, const char *doklad, const QString &path) {
        SCOPED_TRACE(zmena.nazev);
        const QMap<QString, double> pred = Souhrny();
        EXPECT_EQ(Prepis(trida, zdroj, rada, path), QStringList());
        const QMap<QString, double> poImportu = Souhrny();
        Napis(trida, zdroj, rada, poleDokladu, zmena.dvojce, zmena.psani);
        EXPECT_EQ(Doklad(soubor, poleDokladu, doklad), Doklad(soubor, poleDokladu, zmena.dvojce));
        EXPECT_EQ(Doklad("CDENIK.DB", "Doklad", doklad), Doklad("CDENIK.DB", "Doklad", zmena.dvojce));
        EXPECT_FALSE(Doklad("CDENIK.DB", "Doklad", doklad).isEmpty());
        EXPECT_EQ(Posun(pred, poImportu), Posun(poImportu, Souhrny()));
    }

    // A household's twins beside the cash documents and planned payments: statements of an item
    // each, payment orders of an item each, partners with their addresses and accounts, places,
    // and a planned payment that no twin is, for payments to pay.
    void Dvojce() {
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"PP", "PP", "0003", "CZK"}});
        for (const char *kod : {"0100", "0300", "0800"})
            Banka(kod);
        Zapis("LADRESY.DB", {{"Firma", "ALFA"},
                             {"Nazev", "Alfa s.r.o."},
                             {"Ulice", "Dlouhá 5"},
                             {"PSC", "11000"},
                             {"Misto", "Praha"},
                             {"BaUcet", "123456789"},
                             {"KodBanky", "0100"}});
        Zapis("LADRESY.DB", {{"Firma", "BETA"},
                             {"Nazev", "Beta a.s."},
                             {"Ulice", "Krátká 7"},
                             {"PSC", "60200"},
                             {"Misto", "Brno"},
                             {"BaUcet", "987654321"},
                             {"KodBanky", "0300"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"},
             {{"DOMOV", "Domácnost"}, {"CHATA", "Chata"}});
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
               "VarSym", "Druh", "SmerPlatby", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni", "Text",
               "ZpusobUctovani", "BaUcet", "KodBanky"},
              {{"PZ", "0003", "PZ0003", "PZ", "3.1.2025", "3.1.2025", "17.1.2025", "3", "VYD", "V", "CZK",
                "1", "1", "2400", "2400", "Voda", "P", "555777", "0800"}});
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn", "CelkemDebet",
               "PocetPolozek"},
              {{"BU", "0001", "BU0001", "31.1.2025", "1", "1", "300", "1"},
               {"BU", "0002", "BU0002", "31.1.2025", "1", "1", "300", "1"}});
        for (const char *cislo : {"0001", "0002"})
            RowsC(QStringLiteral("CBANKAP.DB"),
                  {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Sloupec", "Castka",
                   "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "UcetMD", "UcetD"},
                  {{"BU", cislo, cislo[3] == '1' ? "1" : "2", "31.1.2025", "VYD", "V", "02", "300", "300",
                    "Poplatek", "A", "N", "311000", "221000"}});
        RowsC(QStringLiteral("CPREPR.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym",
               "Celkem", "PocetPolozek"},
              {{"PP", "0001", "PP0001", "3.1.2025", "5.1.2025", "CZK", "19-2000145399", "0800", "0308",
                "2000", "1"},
               {"PP", "0002", "PP0002", "3.1.2025", "5.1.2025", "CZK", "19-2000145399", "0800", "0308",
                "2000", "1"}});
        for (const char *cislo : {"0001", "0002"})
            RowsC(QStringLiteral("CPREPRP.DB"),
                  {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka",
                   "Zprava"},
                  {{"PP", cislo, cislo[3] == '1' ? "1" : "2", "123456789", "0100", "2025001", "0308", "2000",
                    "Pojistka"}});
    }

    // One agenda's twin records: the first overwritten from files, the second typed into its
    // window. An item's twins are in documents of their own (its list's), so that each document
    // and its journal rows belong to one twin.
    struct TDvojce {
        const char *nazev;
        const char *okno;
        TDataSource *TdmC::*zdroj;
        const char *rada;
        const char *soubor;
        const char *pole;                     // the field that tells the twins apart
        const char *prvni, *druhy;            // its value in each
        const char *doklad1, *doklad2;        // their documents (the designations of the journal rows)
        bool denik = true;                    // whether they are posted
        TDataSource *TdmC::*seznam = nullptr; // an item's: the list of its documents
    };

    // The agenda's window on the twin's document (an item's: on the page of its items), the grid
    // of the table holding the focus.
    TfmAbsDb *Okno(const TDvojce &d, const char *doklad) {
        TfmAbsDb *f = Zobraz(d.okno, d.rada);
        if (!f)
            return nullptr;
        if (d.seznam) {
            EXPECT_TRUE((c->*d.seznam)->DataSet()->Locate(QStringLiteral("Doklad"), QLatin1String(doklad)));
            EXPECT_TRUE(static_cast<TfmCDoklad *>(f)->TabSet1Change(1));
        }
        return Zamer(f, c->*d.zdroj) ? f : nullptr;
    }

    // The columns of the agenda's export a user changes in a stored record: every field the
    // export writes that the window on the second twin has a control to type into, but the
    // record's key and designation.
    std::vector<TField *> Sloupce(const TDvojce &d) {
        TDataSet *t = (c->*d.zdroj)->DataSet();
        QStringList odvozene;
        EXPECT_TRUE(c->ExportsStoredFields(static_cast<TTable *>(t), odvozene));
        std::vector<TField *> klic;
        GetPrimaryKeyFields(t, klic);
        const QString oznaceni = t == c->taPZ ? QStringLiteral("DokladS") : QStringLiteral("Doklad");
        auto *f = dynamic_cast<TfmAbsMdiData *>(Okno(d, d.doklad2));
        EXPECT_NE(f, nullptr);
        EXPECT_TRUE(t->Locate(QLatin1String(d.pole), QLatin1String(d.druhy)));
        std::vector<TField *> sloupce;
        for (TField *field : t->Fields()) {
            if (field->FieldKind() != fkData || odvozene.contains(field->FieldName()) ||
                field->FieldName() == oznaceni || std::find(klic.begin(), klic.end(), field) != klic.end())
                continue;
            const auto *prvek =
                dynamic_cast<const TFDataControl *>(f ? f->FindControlOfField(field) : nullptr);
            // Items are typed into the grid of the window's page.
            const auto [mrizka, sloupec] =
                f ? f->FindGridColumnOfField(field) : std::pair<TCustomDBGrid *, int>{};
            const auto *grid = dynamic_cast<const TFDBGrid *>(mrizka);
            if ((prvek && !prvek->IsReadOnly()) ||
                (d.seznam && grid && grid->isVisible() && !grid->IsReadOnly() &&
                 !grid->GridModel()->IsColumnReadOnly(field)))
                sloupce.push_back(field);
        }
        ZavriOkna();
        return sloupce;
    }

    // The keys of a register's rows, read from its file.
    QStringList Klice(const QString &soubor, const char *pole) {
        TTable t;
        t.SetTableName(soubor);
        try {
            t.Open();
        } catch (const Exception &) {
            return {}; // the unit has no such register
        }
        QStringList klice;
        for (t.First(); !t.Eof(); t.Next())
            klice << t.FieldByName(QLatin1String(pole))->AsString();
        return klice;
    }

    // A value of the field other than the record's, as the field's type and the unit's registers
    // offer it: another row of the register the field names, another code of its list, a later
    // day of the period, another amount, number or text.
    QString JinaHodnota(TField *field) {
        const QString ted = field->AsString();
        const QString name = field->FieldName();
        const auto jina = [&ted](const QStringList &moznosti) {
            for (const QString &m : moznosti)
                if (!m.isEmpty() && m != ted)
                    return m;
            return QString();
        };
        switch (field->DataType()) {
        case ftBoolean:
            return field->AsBoolean() ? QStringLiteral("NEPRAVDA") : QStringLiteral("PRAVDA");
        case ftDate: {
            const QDate den = field->IsNull() ? QDate(2025, 1, 20) : field->AsDateTime().toDate().addDays(7);
            return den.toString(QStringLiteral("d.M.yyyy"));
        }
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return QString::number(qint64(field->AsFloat()) + 7);
        case ftSmallint:
        case ftInteger:
        case ftWord:
            return QString::number(field->AsInteger() + 1);
        default:
            break;
        }
        const QString ldata = unit + QStringLiteral("/LDATA/S/");
        static const std::pair<const char *, std::pair<const char *, const char *>> registry[] = {
            {"Druh", {"LDRUHY.DB", "Druh"}},         {"Firma", {"LADRESY.DB", "Firma"}},
            {"Sloupec", {"LSLOUPCE.DB", "Sloupec"}}, {"Stredisko", {"LSTRED.DB", "Stredisko"}},
            {"Vykon", {"LVYKONY.DB", "Vykon"}},      {"Zakazka", {"LZAKAZKY.DB", "Zakazka"}},
            {"Mena", {"LMENY.DB", "Mena"}},          {"UcetMD", {"LROZVRH.DB", "Ucet"}},
            {"UcetD", {"LROZVRH.DB", "Ucet"}},       {"NazevUctu", {"LFIRMAUC.DB", "NazevUctu"}},
            {"TypDPH", {"LSDPH.DB", "TypDPH"}}};
        for (const auto &[pole, zdroj] : registry)
            if (name == QLatin1String(pole))
                return jina(Klice(ldata + QLatin1String(zdroj.first), zdroj.second));
        // A paid document: the planned payment no twin is.
        if (name == u"DokladS")
            return QStringLiteral("PZ0003");
        if (name == u"KodBanky")
            return jina(Klice(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"), "Kod"));
        QStringList seznam;
        int index = -1;
        if (l->SeznamHodnot(field, seznam, index)) {
            QStringList kody;
            for (const QString &polozka : seznam)
                kody << polozka.section(QStringLiteral(" ... "), 0, 0).trimmed();
            return jina(kody);
        }
        // A number (an account, a symbol) stays a number.
        bool cislo = false;
        const qint64 n = ted.toLongLong(&cislo);
        if (ted.isEmpty() && (name.endsWith(u"Sym") || name == u"BaUcet"))
            return QStringLiteral("2025009");
        if (cislo)
            return QString::number(n + 1).rightJustified(ted.size(), u'0');
        return QStringLiteral("Jiný %1").arg(name).left(std::max(1, field->Size()));
    }

    // The window's export of the first twin as it is stored, its key and every column a user
    // changes, one column given the value.
    QString SouborSloupce(const TDvojce &d, const std::vector<TField *> &sloupce, TField *sloupec,
                          const QString &hodnota) {
        TDataSet *t = (c->*d.zdroj)->DataSet();
        std::vector<TField *> pole;
        GetPrimaryKeyFields(t, pole);
        pole.insert(pole.end(), sloupce.begin(), sloupce.end());
        TTable ulozene;
        ulozene.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        ulozene.SetTableName(QLatin1String(d.soubor));
        ulozene.Open();
        EXPECT_TRUE(ulozene.Locate(QLatin1String(d.pole), QLatin1String(d.prvni)));
        QStringList zahlavi, radek;
        for (TField *field : pole) {
            zahlavi << field->DisplayLabel();
            const TField *ulozena = ulozene.FieldByName(field->FieldName());
            if (field == sloupec)
                radek << hodnota;
            else if (ulozena->DataType() == ftBoolean && !ulozena->IsNull())
                radek << (ulozena->AsBoolean() ? QStringLiteral("PRAVDA") : QStringLiteral("NEPRAVDA"));
            else
                radek << ulozena->AsString();
        }
        const QString path = unit + QStringLiteral("/sloupec.csv");
        EXPECT_TRUE(ZapisZaznamy(path, {zahlavi, radek}));
        if (m_tabulkovy) {
            EXPECT_TRUE(UlozJakoTabulka(path));
        }
        return path;
    }
    // The files of the column tables are opened and saved by a spreadsheet before the import.
    bool m_tabulkovy = false;

    // The file imported with "overwrite" through the window on the first twin's document, every
    // box answered (the maintenance it offers not run); the list of the lines refused or noted.
    QStringList PrepisDvojce(const TDvojce &d, const QString &path) {
        TfmAbsDb *f = Okno(d, d.doklad1);
        if (!f)
            return {QStringLiteral("no window")};
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
        EXPECT_EQ((c->*d.zdroj)->DataSet()->State(), dsBrowse);
        ZavriOkna();
        return chyby;
    }

    // The value typed into the second twin's field in its window, its rules on, and saved. The
    // paid document's choice and the questions are answered as a payment from a file answers
    // them: its data taken over, Yes. Whether the save stored it.
    bool NapisDvojce(const TDvojce &d, TField *sloupec, const QString &hodnota) {
        TfmAbsDb *f = Okno(d, d.doklad2);
        if (!f)
            return false;
        TDataSet *t = (c->*d.zdroj)->DataSet();
        EXPECT_TRUE(t->Locate(QLatin1String(d.pole), QLatin1String(d.druhy)));
        bool ulozeno = false;
        {
            TOdpovedi odpovedi(IDYES);
            DialogDriver zadneOkno([](QWidget &w) -> int {
                // The list of the save's checks: its errors refuse the save.
                if (dynamic_cast<TfmMsgList *>(&w))
                    return mrCancel;
                ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
                return mrCancel;
            });
            const QScopedValueRollback bezVyberu(c->UpozorneniUhrad, false);
            try {
                t->Edit();
                TField *field = t->FieldByName(sloupec->FieldName());
                if (field->DataType() == ftBoolean)
                    field->SetAsBoolean(hodnota == u"PRAVDA");
                else
                    field->SetText(hodnota);
                t->Post();
                ulozeno = true;
            } catch (const std::exception &) {
                if (t->State() == dsEdit)
                    t->Cancel();
            }
        }
        ZavriOkna();
        return ulozeno;
    }

    // Each column of the agenda's export changed alone in a file over the first twin and typed
    // into the second, then each emptied alone so (a checkbox, which typing cannot empty, left): both
    // records, their journal rows and the totals they move end alike. An emptied field brings what emptying
    // it by typing brings (a paid document emptied unpays its plan, a partner emptied takes its address
    // away).
    void KazdySloupec(const TDvojce &d) {
        SCOPED_TRACE(d.nazev);
        const std::vector<TField *> sloupce = Sloupce(d);
        for (const bool vyprazdnit : {false, true})
            for (TField *sloupec : sloupce) {
                TTable ulozene;
                ulozene.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
                ulozene.SetTableName(QLatin1String(d.soubor));
                ulozene.Open();
                ASSERT_TRUE(ulozene.Locate(QLatin1String(d.pole), QLatin1String(d.prvni)));
                TField *ulozena = ulozene.FieldByName(sloupec->FieldName());
                // A planned payment's currency is left too: a typed save of a record without one
                // fills the empty text before its rules, and the currency's rule then sets the
                // rate anew, which a save that holds the rules back does not.
                if (vyprazdnit && (ulozena->DataType() == ftBoolean || ulozena->AsString().isEmpty() ||
                                   (d.zdroj == &TdmC::dsPZ && sloupec->FieldName() == u"Mena")))
                    continue;
                const QString hodnota = vyprazdnit ? QString() : JinaHodnota(ulozena);
                ulozene.Close();
                if (hodnota.isEmpty() && !vyprazdnit)
                    continue;
                ZmenSloupec(d, sloupce, sloupec, hodnota);
            }
    }

    // The column given the value in a file over the first twin and typed into the second.
    void ZmenSloupec(const TDvojce &d, const std::vector<TField *> &sloupce, TField *sloupec,
                     const QString &hodnota) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(sloupec->DisplayLabel(), hodnota).toStdString());
        const QMap<QString, double> pred = Souhrny();
        const QStringList chyby = PrepisDvojce(d, SouborSloupce(d, sloupce, sloupec, hodnota));
        SCOPED_TRACE(chyby.join(u'\n').toStdString());
        const QMap<QString, double> poImportu = Souhrny();
        const bool ulozeno = NapisDvojce(d, sloupec, hodnota);
        // A value typing refuses is refused in the file too.
        EXPECT_EQ(ulozeno, chyby.filter(QStringLiteral("Řádek nebyl importován")).isEmpty())
            << chyby.join(u'\n').toStdString();
        EXPECT_EQ(Doklad(d.soubor, d.pole, d.prvni), Doklad(d.soubor, d.pole, d.druhy));
        if (d.seznam) {
            const char *doklady = d.zdroj == &TdmC::dsBankaP ? "CBANKA.DB" : "CPREPR.DB";
            EXPECT_EQ(Doklad(doklady, "Doklad", d.doklad1), Doklad(doklady, "Doklad", d.doklad2));
        }
        if (d.denik) {
            EXPECT_EQ(Doklad("CDENIK.DB", "Doklad", d.doklad1), Doklad("CDENIK.DB", "Doklad", d.doklad2));
        }
        EXPECT_EQ(Posun(pred, poImportu), Posun(poImportu, Souhrny()));
    }

    // Each column of a household's cash documents, planned payments, statements and their items
    // and payment orders and their items; of a double-entry firm's internal documents.
    void KazdySloupecDomacnosti();
    void KazdySloupecInternichDokladu();
};

// A household's own files, each with the key and what it changes: a new amount without the amount
// in the currency, a new amount in euros without the own amount, a new kind without the group and
// direction, a kind of income, the window's own export with only the kind edited, and a planned
// payment's text and amount.
TEST_F(CsvOverwriteTest, AHouseholdsOverwriteEndsAsTheSameChangeTyped) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    // The window's own export: every field it proposes, the kind of PK0007 edited.
    const QString export_ = unit + QStringLiteral("/pokladna.csv");
    {
        TfmAbsDb *f = OknoSMrizkou("TfmCPokladna", c->dsPokladna, "PK");
        ASSERT_NE(f, nullptr);
        DialogDriver driver = PruvodceSNavrhem(export_);
        f->RecordCommand(QStringLiteral("miDataExport"));
        ZavriOkna();
    }
    {
        QFile soubor(export_);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QStringList radky = cp1250::decode(soubor.readAll()).split(QStringLiteral("\r\n"));
        soubor.close();
        const int druh = radky.first().split(u';').indexOf(QStringLiteral("Druh"));
        ASSERT_GE(druh, 0) << radky.first().toStdString();
        QStringList vysledek{radky.first()};
        for (const QString &radek : radky)
            if (radek.contains(QStringLiteral("PK0007"))) {
                QStringList hodnoty = radek.split(u';');
                ASSERT_EQ(hodnoty.value(druh), QStringLiteral("VYD")) << radek.toStdString();
                hodnoty[druh] = QStringLiteral("PRI");
                vysledek << hodnoty.join(u';');
            }
        ASSERT_EQ(vysledek.size(), 2);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(cp1250::encode(vysledek.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    Porovnej({"the window's export, its kind edited", {}, {}, "PK0008", {{"Druh", "PRI"}}}, "TfmCPokladna",
             c->dsPokladna, "PK", "CPOKL.DB", "Doklad", "PK0007", export_);

    const TZmena zmeny[] = {
        {"an amount",
         {"DoklRada", "DoklCislo", "CastkaVlastni"},
         {"PK", "0001", "2300"},
         "PK0002",
         {{"CastkaVlastni", "2300"}}},
        {"an amount in euros",
         {"DoklRada", "DoklCislo", "Castka"},
         {"PE", "0001", "120"},
         "PE0002",
         {{"Castka", "120"}}},
        {"a kind of another group",
         {"DoklRada", "DoklCislo", "Druh"},
         {"PK", "0003", "NAJ"},
         "PK0004",
         {{"Druh", "NAJ"}}},
        {"a kind of income",
         {"DoklRada", "DoklCislo", "Druh"},
         {"PK", "0005", "PRI"},
         "PK0006",
         {{"Druh", "PRI"}}},
    };
    const char *const doklady[] = {"PK0001", "PE0001", "PK0003", "PK0005"};
    for (std::size_t i = 0; i < std::size(zmeny); ++i)
        Porovnej(zmeny[i], "TfmCPokladna", c->dsPokladna, zmeny[i].radek[0], "CPOKL.DB", "Doklad", doklady[i],
                 Soubor(c->taPokladna, zmeny[i].sloupce, {zmeny[i].radek}));

    const TZmena platba{"a planned payment's text and amount",
                        {"DoklSRada", "DoklSCislo", "Text", "CelkemVlastni"},
                        {"PZ", "0001", "Plyn", "1200"},
                        "PZ0002",
                        {{"Text", "Plyn"}, {"CelkemVlastni", "1200"}}};
    {
        SCOPED_TRACE(platba.nazev);
        EXPECT_EQ(Prepis("TfmCPZ", c->dsPZ, "PZ", Soubor(c->taPZ, platba.sloupce, {platba.radek})),
                  QStringList());
        Napis("TfmCPZ", c->dsPZ, "PZ", "DokladS", platba.dvojce, platba.psani);
        EXPECT_EQ(Doklad("CPZ.DB", "DokladS", "PZ0001"), Doklad("CPZ.DB", "DokladS", "PZ0002"));
    }
}

// A double-entry unit: a new kind of a cash document brings its accounts and the document is
// posted on them, as typing the kind does; a new document of a file that names its kind and no
// accounts takes the kind's accounts as a typed one does.
TEST_F(CsvOverwriteTest, ADoubleEntryKindBringsItsAccounts) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    Porovnej({"a kind of income", {}, {}, "PK0002", {{"Druh", "PRI"}}}, "TfmCPokladna", c->dsPokladna, "PK",
             "CPOKL.DB", "Doklad", "PK0001",
             Soubor(c->taPokladna, {"DoklRada", "DoklCislo", "Druh"}, {{"PK", "0001", "PRI"}}));
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "UcetMD", "UcetD"})
                  .filter(QStringLiteral("PK0001")),
              QStringList{"PK0001|211000|602000"});

    EXPECT_EQ(Prepis("TfmCPokladna", c->dsPokladna, "PK",
                     Soubor(c->taPokladna,
                            {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Druh", "CastkaVlastni",
                             "Text", "ZpusobUctovani"},
                            {{"PK", "0009", "PK0009", "7.1.2025", "PRI", "700", "Tržba", "A"}})),
              QStringList());
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "UcetMD", "UcetD", "Uctovano"})
                  .filter(QStringLiteral("PK0009")),
              QStringList{"PK0009|211000|602000|A"});
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB", {"Doklad", "UcetMD", "UcetD", "Celkem"})
                  .filter(QStringLiteral("PK0009")),
              QStringList{"PK0009|211000|602000|700"});
}

// The reason of a refused line says what its user did: a kind the list lacks or no kind at all,
// by the kind's own check; a line without the document's number, by the column that has no
// value. The stored documents stay as they were.
TEST_F(CsvOverwriteTest, ARefusedLineSaysWhatItsUserDid) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QStringList> pred = Radky(unit + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")});
    const QStringList chyby =
        Prepis("TfmCPokladna", c->dsPokladna, "PK",
               Soubor(c->taPokladna, {"DoklRada", "DoklCislo", "Druh", "CastkaVlastni"},
                      {{"PK", "0001", "NEZN", "100"}, {"PK", "0003", "", "100"}, {"PK", "", "VYD", "100"}}),
               true);
    EXPECT_EQ(
        chyby,
        (QStringList{
            QStringLiteral("Řádek nebyl importován \"PK;0001;NEZN;100\""),
            QStringLiteral("- Chybný druh účtování NEZN. Opravte druh nebo jej doplňte do seznamu druhů."),
            QStringLiteral("Řádek nebyl importován \"PK;0003;;100\""),
            QStringLiteral("- Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte ji."),
            QStringLiteral("Řádek nebyl importován \"PK;;VYD;100\""),
            QStringLiteral("- údaj Číslo nemá v souboru hodnotu."),
        }));
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")}), pred);
}

// Every column of each agenda's export a user can change, changed alone in a file over a stored
// record, ends as the same value typed into its twin with the window's field rules on: a date
// its day of payment and journal row, a partner its name and address, a paid document its series
// and number and so the payment of the plan it pays, a kind its direction and group, an amount
// the other one. A household's cash documents, planned payments, statements and their items and
// payment orders and their items.
TEST_F(CsvOverwriteTest, EachColumnOfAHouseholdsAgendasEndsAsTheSameValueTyped) {
    KazdySloupecDomacnosti();
}

// The same in a double-entry firm's internal documents.
TEST_F(CsvOverwriteTest, EachColumnOfAFirmsInternalDocumentsEndsAsTheSameValueTyped) {
    KazdySloupecInternichDokladu();
}

// The files of both through a spreadsheet, which writes the codes and numbers without their
// leading zeros (a bank code, a constant symbol, a group, the documents' and the paid documents'
// numbers), the amounts with their thousands apart: each changed column still ends as the same
// value typed, and no column the user left counts as changed.
class CsvOverwriteSpreadsheetTest : public CsvOverwriteTest {
protected:
    void SetUp() override {
        CsvOverwriteTest::SetUp();
        m_tabulkovy = true;
    }
};

TEST_F(CsvOverwriteSpreadsheetTest, EachColumnOfAHouseholdsAgendasEndsAsTheSameValueTyped) {
    KazdySloupecDomacnosti();
}

TEST_F(CsvOverwriteSpreadsheetTest, EachColumnOfAFirmsInternalDocumentsEndsAsTheSameValueTyped) {
    KazdySloupecInternichDokladu();
}

void CsvOverwriteTest::KazdySloupecDomacnosti() {
    Jednotka(QStringLiteral("H"), [this] { Dvojce(); });
    ASSERT_FALSE(HasFatalFailure());
    UlozVse(c->taBanka);
    const TDvojce dvojce[] = {
        {"cash", "TfmCPokladna", &TdmC::dsPokladna, "PK", "CPOKL.DB", "Doklad", "PK0007", "PK0008", "PK0007",
         "PK0008"},
        {"planned payments", "TfmCPZ", &TdmC::dsPZ, "PZ", "CPZ.DB", "DokladS", "PZ0001", "PZ0002", "PZ0001",
         "PZ0002", false},
        {"bank statements", "TfmCBanka", &TdmC::dsBanka, "BU", "CBANKA.DB", "Doklad", "BU0001", "BU0002",
         "BU0001", "BU0002"},
        {"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", "Klic", "1", "2", "BU0001", "BU0002",
         true, &TdmC::dsBanka},
        {"payment orders", "TfmCPrevPrik", &TdmC::dsPrevPrik, "PP", "CPREPR.DB", "Doklad", "PP0001", "PP0002",
         "PP0001", "PP0002", false},
        {"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB", "Klic", "1", "2",
         "PP0001", "PP0002", false, &TdmC::dsPrevPrik},
    };
    for (const TDvojce &d : dvojce)
        KazdySloupec(d);
}

void CsvOverwriteTest::KazdySloupecInternichDokladu() {
    Jednotka(QStringLiteral("P"), [this] {
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"IN", "ID", "0003", "CZK"}});
        Zapis("LADRESY.DB", {{"Firma", "ALFA"}, {"Nazev", "Alfa s.r.o."}, {"Misto", "Praha"}});
        for (const char *cislo : {"0001", "0002"})
            RowsC(QStringLiteral("CINTDOKL.DB"),
                  {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
                   "Castka", "Text", "ZpusobUctovani", "Uctovano", "UcetMD", "UcetD"},
                  {{"IN", cislo, cislo[3] == '1' ? "IN0001" : "IN0002", "15.1.2025", "15.1.2025", "PRI", "P",
                    "700", "Vyrovnání", "A", "N", "311000", "602000"}});
    });
    ASSERT_FALSE(HasFatalFailure());
    UlozVse(c->taIntDokl);
    KazdySloupec({"internal documents", "TfmCIntDokl", &TdmC::dsIntDokl, "IN", "CINTDOKL.DB", "Doklad",
                  "IN0001", "IN0002", "IN0001", "IN0002"});
}

// A value a line changes that the record's rules or save do not take is listed with the line,
// naming why, and the record keeps what typing leaves it: a stored planned payment's agenda, which
// its rule puts back, and a statement's sums, which are its items'. The line's other changes are
// stored.
TEST_F(CsvOverwriteTest, AValueTheRulesDoNotTakeIsListedNotDropped) {
    Jednotka(QStringLiteral("H"), [this] { Dvojce(); });
    ASSERT_FALSE(HasFatalFailure());
    UlozVse(c->taBanka);
    const auto neprevzata = [](const TField *pole, const char *hodnota, const char *duvod) {
        return QStringLiteral("- hodnota „%1“ údaje %2 nebyla převzata, %3")
            .arg(QLatin1String(hodnota), pole->DisplayLabel(), QString::fromUtf8(duvod));
    };
    const struct {
        const char *trida;
        TDataSource *TdmC::*zdroj;
        const char *rada;
        TFTable *TdmC::*tabulka;
        std::vector<const char *> sloupce;
        std::vector<const char *> radek;
        const char *pole, *hodnota, *duvod;
        const char *soubor, *doklad;
        std::initializer_list<const char *> ulozena;
        const char *ulozeno;
    } pripady[] = {
        {"TfmCPZ",
         &TdmC::dsPZ,
         "PZ",
         &TdmC::taPZ,
         {"DoklSRada", "DoklSCislo", "Agenda", "Text"},
         {"PZ", "0001", "VF", "Plyn"},
         "Agenda",
         "VF",
         "údaj uloženého záznamu nelze změnit, ponechává svou hodnotu.",
         "CPZ.DB",
         "PZ0001",
         {"DokladS", "Agenda", "Text"},
         "PZ0001|PZ|Plyn"},
        {"TfmCBanka",
         &TdmC::dsBanka,
         "BU",
         &TdmC::taBanka,
         {"DoklRada", "DoklCislo", "CelkemDebet", "Poznamka"},
         {"BU", "0001", "999", "Leden"},
         "CelkemDebet",
         "999",
         "součty výpisu jsou součty jeho položek, změňte položky výpisu.",
         "CBANKA.DB",
         "BU0001",
         {"Doklad", "CelkemDebet", "Poznamka"},
         "BU0001|300|Leden"},
    };
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.pole);
        TTable *t = c->*p.tabulka;
        const QString path = Soubor(t, p.sloupce, {p.radek});
        const QStringList chyby = Prepis(p.trida, c->*p.zdroj, p.rada, path, true);
        ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
        EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek byl importován"))) << chyby[0].toStdString();
        EXPECT_EQ(chyby[1], neprevzata(t->FieldByName(QLatin1String(p.pole)), p.hodnota, p.duvod));
        EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), p.soubor, p.ulozena)
                      .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(p.doklad)))),
                  QStringList{QString::fromUtf8(p.ulozeno)});
    }
}

// A new payment from a file names its paid document by the designation alone: it is split into
// its series and number as typing it does, and the plan gets the payment.
TEST_F(CsvOverwriteTest, ANewPaymentFromAFilePaysItsDocument) {
    Jednotka(QStringLiteral("H"), [this] { Dvojce(); });
    ASSERT_FALSE(HasFatalFailure());
    const auto uhrazeno = [this] {
        return Radky(unit + QStringLiteral("/CDATA/S"), "CPZ.DB", {"DokladS", "Uhrazeno"}).filter(u"PZ0003");
    };
    EXPECT_EQ(
        Prepis("TfmCPokladna", c->dsPokladna, "PK",
               Soubor(c->taPokladna,
                      {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "CastkaVlastni", "Text", "DokladS"},
                      {{"PK", "0009", "14.1.2025", "VYD", "500", "Voda", "PZ0003"}})),
        QStringList());
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "DoklSRada", "DoklSCislo"})
                  .filter(u"PK0009"),
              QStringList{"PK0009|PZ|0003"});
    EXPECT_EQ(uhrazeno(), QStringList{"PZ0003|500"});
    const TDvojce polozky{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU",     "CBANKAP.DB", "Klic",
                          "1",          "2",         "BU0001",        "BU0002", true,         &TdmC::dsBanka};
    const QStringList chyby = PrepisDvojce(
        polozky,
        Soubor(c->taBankaP,
               {"DoklRada", "DoklCislo", "Klic", "Druh", "Castka", "CastkaVlastni", "Text", "DokladS"},
               {{"BU", "0001", "3", "VYD", "200", "200", "Voda", "PZ0003"}}));
    EXPECT_TRUE(chyby.filter(QStringLiteral("Řádek nebyl importován")).isEmpty())
        << chyby.join(u'\n').toStdString();
    EXPECT_EQ(uhrazeno(), QStringList{"PZ0003|700"});
}

// The paid document of a cash document and of a bank item is one value in three columns: its
// designation ("Uhraz. doklad"), series and number, which a spreadsheet writes without its
// zeros. Over a stored payment the one the user changed decides, and every plan's paid amount
// and state end as the same change of the paid document typed into the twin payment leaves its
// twin plans: the designation changed, the number changed, both changed alike. Both changed to
// two documents, or a copied line given another plan in the designation alone, are refused naming
// both, and no plan changes; a copied line given another plan in all three is a new payment of
// it, as a new payment typed.
TEST_F(CsvOverwriteSpreadsheetTest, ThePaidDocumentsColumnsAreOneValue) {
    Jednotka(QStringLiteral("H"), [this] {
        Dvojce();
        for (const char *cislo : {"0004", "0005", "0006", "0007", "0008", "0009"})
            RowsC(QStringLiteral("CPZ.DB"),
                  {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
                   "Druh", "SmerPlatby", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni", "Text",
                   "ZpusobUctovani"},
                  {{"PZ", cislo, (QByteArray("PZ") + cislo).constData(), "PZ", "10.1.2025", "10.1.2025",
                    "24.1.2025", "VYD", "V", "CZK", "1", "1", "1000", "1000", "Elektřina", "P"}});
        // The twins pay twin plans: the cash documents PZ0001 and PZ0002, the bank items PZ0006
        // and PZ0007.
        for (const auto &[soubor, pole, hodnota, cislo] :
             {std::tuple{"CPOKL.DB", "Doklad", "PK0007", "0001"},
              std::tuple{"CPOKL.DB", "Doklad", "PK0008", "0002"},
              std::tuple{"CBANKAP.DB", "Klic", "1", "0006"}, std::tuple{"CBANKAP.DB", "Klic", "2", "0007"}}) {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t.SetTableName(QLatin1String(soubor));
            t.Open();
            ASSERT_TRUE(t.Locate(QLatin1String(pole), QLatin1String(hodnota)));
            t.Edit();
            t.FieldByName(QStringLiteral("DokladS"))
                ->SetAsString(QStringLiteral("PZ") + QLatin1String(cislo));
            t.FieldByName(QStringLiteral("DoklSRada"))->SetAsString(QStringLiteral("PZ"));
            t.FieldByName(QStringLiteral("DoklSCislo"))->SetAsString(QLatin1String(cislo));
            t.Post();
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    UlozVse(c->taBanka);
    SpustUdrzbu();
    const auto plan = [this](const char *cislo) {
        return Doklad("CPZ.DB", "DokladS",
                      (QStringLiteral("PZ") + QLatin1String(cislo)).toLatin1().constData());
    };
    const auto plany = [this] {
        return Radky(unit + QStringLiteral("/CDATA/S"), "CPZ.DB", {"DokladS", "Uhrazeno"});
    };
    ASSERT_TRUE(plany().contains(QStringLiteral("PZ0001|300")) &&
                plany().contains(QStringLiteral("PZ0007|300")))
        << plany().join(u' ').toStdString();

    struct TPripad {
        TDvojce d;
        const char *a1, *b1, *a2, *b2; // the twin plans paid now and those paid next
        const char *novy;              // the designation of a new payment copied from the first twin
    };
    const TPripad pripady[] = {
        {{"cash", "TfmCPokladna", &TdmC::dsPokladna, "PK", "CPOKL.DB", "Doklad", "PK0007", "PK0008", "PK0007",
          "PK0008"},
         "0001",
         "0002",
         "0004",
         "0005",
         "PK0009"},
        {{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", "Klic", "1", "2", "BU0001",
          "BU0002", true, &TdmC::dsBanka},
         "0006",
         "0007",
         "0008",
         "0009",
         nullptr},
    };
    for (const TPripad &p : pripady) {
        const TDvojce &d = p.d;
        SCOPED_TRACE(d.nazev);
        TDataSet *t = (c->*d.zdroj)->DataSet();
        const QString oznaceni = t->FieldByName(QStringLiteral("DokladS"))->DisplayLabel();
        const QString cislo = t->FieldByName(QStringLiteral("DoklSCislo"))->DisplayLabel();
        // The window's export of the first twin's line, its values changed (by their columns'
        // captions), a copy of it added when given, saved by the spreadsheet.
        const auto soubor = [&](const std::map<QString, QString> &zmeny,
                                const std::optional<std::map<QString, QString>> &kopie = {}) {
            const QString path = unit + QStringLiteral("/uhrada.csv");
            {
                TfmAbsDb *f = Okno(d, d.doklad1);
                EXPECT_NE(f, nullptr);
                DialogDriver driver = PruvodceSNavrhem(path);
                if (f)
                    f->RecordCommand(QStringLiteral("miDataExport"));
                ZavriOkna();
            }
            const QList<QStringList> zaznamy = ZaznamySouboru(path);
            const QStringList zahlavi = zaznamy.value(0);
            const int klic = zahlavi.indexOf(t->FieldByName(QLatin1String(d.pole))->DisplayLabel());
            QStringList radek;
            for (const QStringList &hodnoty : zaznamy)
                if (hodnoty.value(klic) == QLatin1String(d.prvni))
                    radek = hodnoty;
            EXPECT_EQ(radek.size(), zahlavi.size());
            QList<QStringList> radky{zahlavi, radek};
            if (kopie)
                radky << radek;
            for (const auto &[titulek, hodnota] : zmeny)
                radky[1][zahlavi.indexOf(titulek)] = hodnota;
            if (kopie)
                for (const auto &[titulek, hodnota] : *kopie)
                    radky[2][zahlavi.indexOf(titulek)] = hodnota;
            EXPECT_TRUE(ZapisZaznamy(path, radky));
            EXPECT_TRUE(UlozJakoTabulka(path));
            return path;
        };
        const auto pz = [](const char *c) { return QStringLiteral("PZ") + QLatin1String(c); };
        const TField *pole = t->FieldByName(QStringLiteral("DokladS"));
        // The file's change over the first twin, the designation typed into the second; the twins
        // and their twin plans alike.
        const auto porovnej = [&](const char *nazev, const std::map<QString, QString> &zmeny,
                                  const char *napsany, const char *placeny) {
            SCOPED_TRACE(nazev);
            const QStringList chyby = PrepisDvojce(d, soubor(zmeny));
            EXPECT_TRUE(chyby.filter(QStringLiteral("Řádek nebyl importován")).isEmpty())
                << chyby.join(u'\n').toStdString();
            // The payment names the plan it pays, which has it.
            EXPECT_TRUE(Radky(unit + QStringLiteral("/CDATA/S"), d.soubor,
                              {d.pole, "DokladS", "DoklSRada", "DoklSCislo"})
                            .contains(QStringLiteral("%1|%2|PZ|%3")
                                          .arg(QLatin1String(d.prvni), pz(placeny), QLatin1String(placeny))));
            EXPECT_TRUE(plany().contains(pz(placeny) + QStringLiteral("|300")))
                << plany().join(u' ').toStdString();
            EXPECT_TRUE(NapisDvojce(d, const_cast<TField *>(pole), pz(napsany)));
            EXPECT_EQ(Doklad(d.soubor, d.pole, d.prvni), Doklad(d.soubor, d.pole, d.druhy));
            for (const auto &[a, b] : {std::pair{p.a1, p.b1}, std::pair{p.a2, p.b2}})
                EXPECT_EQ(plan(a), plan(b)) << a << " " << b;
        };
        porovnej("the designation changed", {{oznaceni, pz(p.a2)}}, p.b2, p.a2);
        porovnej("the number changed", {{cislo, QLatin1String(p.a1)}}, p.b1, p.a1);
        porovnej("both changed alike", {{oznaceni, pz(p.a2)}, {cislo, QLatin1String(p.a2)}}, p.b2, p.a2);
        const QStringList pred = plany();
        const QString nesouhlasi =
            QStringLiteral(
                "- Uhrazovaný doklad %1 (údaj %2) není doklad řady PZ s číslem %3 (údaje %4 a %5). "
                "Opravte v souboru jeden z údajů tak, aby označovaly týž doklad.")
                .arg(pz(p.a1), oznaceni, QLatin1String(p.b1),
                     t->FieldByName(QStringLiteral("DoklSRada"))->DisplayLabel(), cislo);
        {
            SCOPED_TRACE("both changed to two documents");
            const QStringList chyby =
                PrepisDvojce(d, soubor({{oznaceni, pz(p.a1)}, {cislo, QLatin1String(p.b1)}}));
            ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
            EXPECT_EQ(chyby[1], nesouhlasi);
            EXPECT_EQ(plany(), pred);
        }
        // A copy of the line as a new payment: a new document of its own number, or a new item of
        // the statement without its key.
        std::map<QString, QString> novy;
        if (p.novy) {
            novy[t->FieldByName(QStringLiteral("Doklad"))->DisplayLabel()] = QLatin1String(p.novy);
            novy[t->FieldByName(QStringLiteral("DoklCislo"))->DisplayLabel()] = QLatin1String(p.novy).mid(2);
        } else {
            novy[t->FieldByName(QStringLiteral("Klic"))->DisplayLabel()] = QString();
        }
        {
            SCOPED_TRACE("a copied line given another plan in its designation alone");
            std::map<QString, QString> kopie = novy;
            kopie[oznaceni] = pz(p.a1);
            kopie[cislo] = QLatin1String(p.b1);
            const QStringList chyby = PrepisDvojce(d, soubor({}, kopie));
            ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
            EXPECT_EQ(chyby[1], nesouhlasi);
            EXPECT_EQ(plany(), pred);
        }
        {
            SCOPED_TRACE("a copied line given another plan in all three");
            std::map<QString, QString> kopie = novy;
            kopie[oznaceni] = pz(p.a1);
            kopie[cislo] = QLatin1String(p.a1);
            const QStringList chyby = PrepisDvojce(d, soubor({}, kopie));
            EXPECT_TRUE(chyby.filter(QStringLiteral("Řádek nebyl importován")).isEmpty())
                << chyby.join(u'\n').toStdString();
            // The same payment typed as a new record beside the second twin.
            TfmAbsDb *f = Okno(d, d.doklad2);
            ASSERT_NE(f, nullptr);
            {
                TOdpovedi odpovedi(IDYES);
                const QScopedValueRollback bezVyberu(c->UpozorneniUhrad, false);
                TTable ulozene;
                ulozene.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
                ulozene.SetTableName(QLatin1String(d.soubor));
                ulozene.Open();
                ASSERT_TRUE(ulozene.Locate(QLatin1String(d.pole), QLatin1String(d.druhy)));
                t->Insert();
                for (const char *name : {"KdyVystaveno", "Druh", "Castka", "CastkaVlastni", "Text"})
                    if (TField *field = t->FindField(QLatin1String(name)))
                        field->SetText(ulozene.FieldByName(QLatin1String(name))->AsString());
                t->FieldByName(QStringLiteral("DokladS"))->SetText(pz(p.b1));
                t->Post();
            }
            ZavriOkna();
            EXPECT_EQ(plan(p.a1), plan(p.b1));
            EXPECT_NE(plany(), pred);
        }
    }
}

} // namespace
