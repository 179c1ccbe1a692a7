// The whole import of DOS posting batches as the user meets it, whatever stops it: a station
// killed at a change of the files (the next start brings every record into the books once, or
// keeps the batch whole with nothing of it in the books; never a document twice, never a cash
// document without the journal rows of its distribution), Storno at the first, a middle and the
// last record of each table, and two batches of one series one after the other.

#include "tests/importexport/DosBatchFixture.h"

#include "platform/db/SharedTable.h"
#include "tests/accounting/MaintenanceItem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/FolderSnapshot.h"

#include <map>

namespace {

// The changes of a file system's log (a sync changes nothing a killed process would leave).
const QStringList kZmenySouboru = {QStringLiteral("write "), QStringLiteral("truncate "),
                                   QStringLiteral("rename "), QStringLiteral("remove ")};

// A run's listener that shows nothing; it may press Storno at the report of record `zaznam`
// (from 0) of a table, as the window's button asks the run to stop there.
class TPosluchacKroku : public TDavkaPosluchac {
public:
    TIeDavkaDBThread *beh = nullptr;
    QString storno; // the table's file name, "DAVPZ.000"; empty: no Storno
    int zaznam = 0;
    void ZacatekFaze(int) override {}
    void KonecFaze(int) override {}
    void Prubeh(int, int, const QString &soubor) override {
        // A table's first report (0) comes from the driver, then the routine's of each record.
        if (!storno.isEmpty() && soubor.endsWith(storno) && ++m_hlaseni == zaznam + 2)
            beh->Ukonci();
    }

private:
    int m_hlaseni = 0;
};

class DosBatchRunTest : public DosJournalTest {
protected:
    void SetUp() override {
        DosJournalTest::SetUp();
        if (HasFatalFailure())
            return;
        PropojInstalaci();
    }

    // A batch: receivables FAV<i> of series FAV, and cash rows PO<i> of series PO, each
    // distributed into a journal row.
    void ZapisDavku(int pohledavek, int radku, int prvni = 1) {
        QList<QByteArray> pz, den, den1;
        for (int i = prvni; i < prvni + pohledavek; ++i)
            pz << Zaznam(Pohledavka{QByteArray("FAV") + QByteArray::number(i), "", kDen, 0, "", "P", "CZK",
                                    100.0 + i, 0, 0, 0});
        std::vector<QByteArray> oznaceni;
        for (int i = prvni; i < prvni + radku; ++i)
            oznaceni.push_back(QByteArray("PO") + QByteArray::number(i).rightJustified(4, '0'));
        for (int i = 0; i < radku; ++i) {
            const double castka = 100.0 * (prvni + i);
            den << ZaznamDeniku(
                {oznaceni[size_t(i)].constData(), "", "211000", "602000", castka, 0, "", 1, prvni + i});
            den1 << ZaznamRozuctovani({prvni + i, "504000", "211000", 0.6 * castka});
        }
        m_davka = {{"DAVPZ.000", Soubor(pz, 189)},    {"DAVPZ.t00", "t"},  {"DAVPZ.x00", "x"},
                   {"DAVDEN.000", Soubor(den, 228)},  {"DAVDEN.t00", "t"}, {"DAVDEN.x00", "x"},
                   {"DAVDEN1.000", Soubor(den1, 63)}, {"DAVDEN1.x00", "x"}};
        for (const auto &[nazev, obsah] : m_davka)
            Zapis(data1 + u'/' + nazev, obsah);
    }
    // The import after the DOS program, as the user meets it: the window runs to its end (pred
    // sees it first), every box is answered and its text returned.
    QStringList Spust(const std::function<void(TfmPrgsImpDavky &)> &pred = {}) {
        std::array<bool, 3> faze{};
        const DialogService::Handler predtim = DialogService::setHandler(ObsluhaOkna(
            [&](TfmPrgsImpDavky &okno) {
                if (pred)
                    pred(okno);
            },
            faze, m_vysledekOkna));
        QStringList boxy;
        MessageService::Handler predtimBoxy = MessageService::setHandler([&](const MessageRequest &r) {
            boxy << r.text;
            return IDOK;
        });
        ImportDavkyPoSpusteni();
        MessageService::setHandler(std::move(predtimBoxy));
        DialogService::setHandler(predtim);
        return boxy;
    }
    // The books without receivables, cash documents and journal rows, the batch folder empty.
    void ZnovuOdZacatku() {
        for (TFTable *t : {c->taPZ, c->taPokladna, c->taDenik}) {
            TTable smaz;
            smaz.SetDatabaseName(t->DatabaseName());
            smaz.SetTableName(t->TableName());
            smaz.Open();
            while (!smaz.IsEmpty())
                smaz.Delete();
        }
        QDir(data1).removeRecursively();
        QDir().mkpath(data1);
    }
    // The import's steps as its window runs them after the DOS program (what an interrupted run
    // left first, then the phases, told to the listener), and the lines of its box.
    QStringList Kroky(TPosluchacKroku &posluchac) {
        TZdrojDavky zdroj;
        if (!UrciZdrojDavky(instalace, QStringLiteral("FIRMA1"), true, zdroj))
            return {QStringLiteral("nenalezena")};
        const QDateTime kdy = QDateTime::currentDateTime();
        QStringList radky = DokonciPreruseneDavky(zdroj.SlozkaDavky, kdy);
        TVysledekDavky vysledek;
        TIeDavkaDBThread beh(TIeDavkaDBThread::FazeModulu(zdroj, kdy, vysledek), posluchac);
        posluchac.beh = &beh;
        beh.Execute();
        EXPECT_FALSE(beh.Chyba());
        return radky + RadkyDavky(zdroj.SlozkaDavky, vysledek);
    }
    // How many times each old designation stands in the notes of a table's records.
    std::map<QString, int> Puvodni(const char *tabulka) {
        std::map<QString, int> pocty;
        for (const QString &poznamka : Radky(tabulka, {"Poznamka"})) {
            const qsizetype z = poznamka.lastIndexOf(u'(');
            ++pocty[poznamka.mid(z + 1).chopped(1)];
        }
        return pocty;
    }
    // What stands in the books and the batch folder: for each unit of the batch (the
    // receivables; the money journal with its distribution) either all its records once and its
    // files gone, or none of its records and its files whole (only while `jenPrenesene` is
    // false); every cash document with the journal row of its distribution and no row without
    // one; nothing else in the folder. Empty when it holds, else what is wrong.
    QString OverStav(int pohledavek, int radku, bool jenPrenesene) {
        QStringList chyby;
        const TSnapshot soubory = Snapshot(data1);
        const auto jednotka = [&](const char *tabulka, int zaznamu,
                                  std::initializer_list<const char *> nazvy) {
            const std::map<QString, int> puvodni = Puvodni(tabulka);
            const bool prenesena = !puvodni.empty();
            if (!prenesena && jenPrenesene)
                chyby << QStringLiteral("%1 nepřenesena").arg(QLatin1String(*nazvy.begin()));
            if (prenesena && int(puvodni.size()) != zaznamu)
                chyby << QStringLiteral("%1: záznamů %2 z %3")
                             .arg(QLatin1String(tabulka))
                             .arg(puvodni.size())
                             .arg(zaznamu);
            for (const auto &[oznaceni, pocet] : puvodni)
                if (pocet != 1)
                    chyby << QStringLiteral("%1 je v knihách %2×").arg(oznaceni).arg(pocet);
            for (const char *nazev : nazvy) {
                const auto it = soubory.find(QLatin1String(nazev));
                if (prenesena && it != soubory.end())
                    chyby << QStringLiteral("%1 zůstal").arg(QLatin1String(nazev));
                if (!prenesena && (it == soubory.end() || it->second != m_davka.at(QLatin1String(nazev))))
                    chyby << QStringLiteral("%1 není celý").arg(QLatin1String(nazev));
            }
        };
        jednotka("CPZ.DB", pohledavek, {"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00"});
        jednotka("CPOKL.DB", radku, {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"});
        std::map<QString, int> radkyDokladu;
        for (const QString &doklad : Radky("CDENIK.DB", {"Doklad"}))
            ++radkyDokladu[doklad];
        const QStringList doklady = Radky("CPOKL.DB", {"Doklad"});
        for (const QString &doklad : doklady)
            if (const auto it = radkyDokladu.find(doklad); it == radkyDokladu.end() || it->second != 1)
                chyby << QStringLiteral("%1 má %2 řádků deníku")
                             .arg(doklad)
                             .arg(it == radkyDokladu.end() ? 0 : it->second);
        for (const auto &[doklad, pocet] : radkyDokladu)
            if (!doklady.contains(doklad))
                chyby << QStringLiteral("řádek deníku %1 bez dokladu").arg(doklad);
        for (const auto &[nazev, obsah] : soubory)
            if (!m_davka.count(nazev))
                chyby << QStringLiteral("navíc %1").arg(nazev);
        if (QFileInfo::exists(data1 + QStringLiteral("/Zpracovani")))
            chyby << QStringLiteral("zůstala složka Zpracovani");
        return chyby.join(QStringLiteral("; "));
    }

    std::map<QString, QByteArray> m_davka; // the batch's files as written
    QString m_vysledekOkna;
};

// A station runs the import after its DOS program and is killed at a change of the files (a
// write, truncation, rename or removal, through the engine's file system); then the next start
// imports again. Each unit of the batch is then in the books once with its files gone, or not in
// the books with its files whole (and was refused, not imported twice); the points sampled
// cover the whole run, and every change from the commit of each unit to the removal of its
// processing folder.
TEST_F(DosBatchRunTest, AnImportKilledAnywhereIsImportedOnceByTheNextStart) {
    constexpr int kPohledavek = 30, kRadku = 10;
    ZapisDavku(kPohledavek, kRadku);
    const QString cdata = unit + QStringLiteral("/CDATA/S");
    // The books and the batch as they were before the run, put back before each run.
    g->ZavriDataFirmy();
    const TSnapshot knihy = Snapshot(cdata);
    const auto obnov = [&] {
        for (const QString &nazev : QDir(cdata).entryList(QDir::Files))
            QFile::remove(cdata + u'/' + nazev);
        for (const auto &[nazev, obsah] : knihy)
            Zapis(cdata + u'/' + nazev, obsah);
        QDir(data1).removeRecursively();
        QDir().mkpath(data1);
        for (const auto &[nazev, obsah] : m_davka)
            Zapis(data1 + u'/' + nazev, obsah);
    };
    const auto otevri = [&] {
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(unit, unit, false, msg)) << msg.toStdString();
        l->NastavPotvrzovani(false, false);
        c->NastavPotvrzovani(false, false);
    };
    const QString zaznamZmen = Root(QStringLiteral("zmeny.txt"));
    // A station that dies before its kill-th change of a file (never for 0); it writes the
    // changes it made into zaznamZmen when it ends.
    const auto stanice = [&](int kill) {
        // The child's copy serves it to its end.
        const auto disk = std::make_unique<FaultyFileSystem>();
        auto s = DruhaStanice(
            QStringLiteral("dos"),
            [&, d = disk.get()](const ChildProcess::Link &) {
                RegisterImportExportProviders();
                MessageService::setHandler([](const MessageRequest &) { return IDOK; });
                // It counts from the import on.
                d->exitBefore(kill, kZmenySouboru);
                // The import's steps without the window (a window painted in a child of a
                // process that painted one waits for threads the child does not have).
                TPosluchacKroku posluchac;
                Kroky(posluchac);
                QFile f(zaznamZmen);
                f.open(QIODevice::WriteOnly);
                f.write(d->counted.join(u'\n').toUtf8());
                return true;
            },
            [d = disk.get()] { SharedTable::SetFileSystem(d); });
        // Its end, killed or not (a station that hangs is killed after a minute).
        return s->waitAtMost(60000);
    };

    // A whole run: its changes, and the points to kill it at.
    obnov();
    ASSERT_EQ(stanice(0), 0);
    QStringList zmeny;
    {
        QFile f(zaznamZmen);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        zmeny = QString::fromUtf8(f.readAll()).split(u'\n');
    }
    // Every change of the books' and the batch's files (of a run of page writes to one file the
    // first and the last); of the others (the registers' journals, the run's work table in its
    // private folder) every fifth.
    std::vector<int> body;
    for (int i = 0, jine = 0; i < zmeny.size(); ++i) {
        const QString &z = zmeny[i];
        const bool uvnitrBehu = i > 0 && i + 1 < zmeny.size() && z == zmeny[i - 1] && z == zmeny[i + 1];
        if (z.contains(QLatin1String("/CDATA/")) || z.contains(data1) ? !uvnitrBehu : jine++ % 5 == 0)
            body.push_back(i + 1);
    }
    ASSERT_GT(zmeny.size(), 20) << zmeny.join(u'\n').toStdString();

    int chyb = 0;
    for (int kill : body) {
        obnov();
        const int status = stanice(kill);
        // Every point lies in the whole run's changes: the run dies there.
        EXPECT_EQ(status, 9) << "killed at " << kill << ": " << status;
        otevri();
        if (HasFatalFailure())
            return;
        // The next start: what the killed run left is finished or put back, then the batch is
        // imported.
        DokonciPreruseneDavky(data1, QDateTime::currentDateTime());
        const QString poObnove = OverStav(kPohledavek, kRadku, false);
        Spust();
        const QString poImportu = OverStav(kPohledavek, kRadku, true);
        if (!poObnove.isEmpty() || !poImportu.isEmpty()) {
            ++chyb;
            ADD_FAILURE() << "killed at " << kill << " (" << zmeny.value(kill - 1).toStdString()
                          << "): " << poObnove.toStdString() << " | " << poImportu.toStdString();
        }
        g->ZavriDataFirmy();
    }
    RecordProperty("points", int(body.size()));
    RecordProperty("changes", int(zmeny.size()));
    RecordProperty("faults", chyb);
    obnov();
    otevri();
}

// Storno pressed while the first, a middle or the last record of each table is written: that
// record is written and the run stops at the next. The box tells what was written; receivables
// written partly are in the books once and their files aside; the money journal goes whole with
// its distribution or not at all (no document without its journal row); the next start imports
// what stayed, nothing twice.
TEST_F(DosBatchRunTest, StornoAtAnyRecordKeepsWhatTheBoxSaysAndTheNextStartAddsNothingTwice) {
    const QString denStoji =
        QStringLiteral("DAVDEN: soubory zůstaly ve složce dávky, tabulka nebyla načtena.");
    const QString den1Stoji =
        QStringLiteral("DAVDEN1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN.");
    const auto denNic = [](int nacteno) {
        return QStringLiteral(
                   "DAVDEN: import nedoběhl do konce, z dávky nebylo nic zapsáno (načteno záznamů: %1); "
                   "soubory zůstaly ve složce dávky.")
            .arg(nacteno);
    };
    const auto pzCast = [](int preneseno) {
        return QStringLiteral(
                   "DAVPZ: soubory byly přesunuty do složky Neprenesene/*, import tabulky nedoběhl do "
                   "konce (přeneseno: %1).")
            .arg(preneseno);
    };
    struct Case {
        const char *soubor;
        int zaznam;
        int pohledavek; // receivables in the books after the run
        int dokladu;    // cash documents in the books after the run
        QStringList box;
    };
    const Case cases[] = {
        {"DAVPZ.000", 0, 1, 0, {pzCast(1), denStoji, den1Stoji}},
        {"DAVPZ.000", 1, 2, 0, {pzCast(2), denStoji, den1Stoji}},
        {"DAVPZ.000", 2, 3, 0, {denStoji, den1Stoji}},
        {"DAVDEN.000", 0, 3, 0, {denNic(1), den1Stoji}},
        {"DAVDEN.000", 1, 3, 0, {denNic(2), den1Stoji}},
        {"DAVDEN.000", 2, 3, 0, {denNic(3), den1Stoji}},
        {"DAVDEN1.000", 0, 3, 0, {denNic(3), den1Stoji}},
        {"DAVDEN1.000", 1, 3, 0, {denNic(3), den1Stoji}},
        {"DAVDEN1.000", 2, 3, 3, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.soubor) + " " + std::to_string(k.zaznam));
        ZnovuOdZacatku();
        ZapisDavku(3, 3);
        TPosluchacKroku posluchac;
        posluchac.storno = QLatin1String(k.soubor);
        posluchac.zaznam = k.zaznam;
        QStringList box = Kroky(posluchac);
        box.replaceInStrings(QRegularExpression(QStringLiteral("Neprenesene/[^,]*")),
                             QStringLiteral("Neprenesene/*"));
        EXPECT_EQ(box, k.box);
        EXPECT_EQ(Puvodni("CPZ.DB").size(), size_t(k.pohledavek));
        EXPECT_EQ(Puvodni("CPOKL.DB").size(), size_t(k.dokladu));
        EXPECT_EQ(Radky("CDENIK.DB", {"Doklad"}), Radky("CPOKL.DB", {"Doklad"}));
        // The next start: the journal comes whole, the receivables set aside do not come again.
        Spust();
        for (const auto &[tabulka, pocet] : {std::pair{"CPZ.DB", k.pohledavek}, std::pair{"CPOKL.DB", 3}}) {
            const std::map<QString, int> puvodni = Puvodni(tabulka);
            EXPECT_EQ(puvodni.size(), size_t(pocet)) << tabulka;
            for (const auto &[oznaceni, n] : puvodni)
                EXPECT_EQ(n, 1) << oznaceni.toStdString();
        }
        EXPECT_EQ(Radky("CDENIK.DB", {"Doklad"}), Radky("CPOKL.DB", {"Doklad"}));
    }
}

// A second batch of a series after a first one whose documents have no journal rows (no
// distribution; a maintenance run without re-posting adds none): its documents take the numbers
// after the first batch's, and both are in the books once.
TEST_F(DosBatchRunTest, ASecondBatchOfASeriesFollowsTheFirstOne) {
    for (const bool udrzba : {false, true}) {
        SCOPED_TRACE(udrzba ? "with maintenance between" : "one after the other");
        ZnovuOdZacatku();
        for (const bool druha : {false, true}) {
            DavkaDen({{druha ? "PO0003" : "PO0001", "", "211000", "602000", 100},
                      {druha ? "PO0004" : "PO0002", "", "211000", "602000", 200}});
            EXPECT_EQ(Spust(), QStringList());
            if (udrzba && !druha) {
                ProtokolUdrzby item;
                c->RunMaintenance(&item);
                EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
            }
        }
        EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "Poznamka"}),
                  (QStringList{"PO0001|pozn.(PO0001)", "PO0002|pozn.(PO0002)", "PO0003|pozn.(PO0003)",
                               "PO0004|pozn.(PO0004)"}));
        EXPECT_EQ(QDir(data1).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
}

// A batch file that is cut inside a record, made of other bytes, or counts more records than it
// holds is refused whole and kept with its companions; the box and the protocol say why. The rest
// of the batch comes, except the money journal when its distribution could not be read (no
// document without its journal rows).
TEST_F(DosBatchRunTest, ADamagedBatchFileIsKeptAndTheBoxSaysWhy) {
    ZapisDavku(3, 3);
    const std::map<QString, QByteArray> zdrava = m_davka;
    QByteArray jine(200, '\0');
    for (int i = 0; i < jine.size(); ++i)
        jine[i] = char((i * 37 + 11) % 256);
    QByteArray presKonec = zdrava.at(QStringLiteral("DAVPZ.000"));
    presKonec[0] = char(presKonec[0] + 2);
    const auto porusen = [this](const char *soubor) {
        return QStringLiteral(
                   "%1: soubory zůstaly ve složce dávky, tabulka nebyla načtena: Datový soubor je porušen "
                   "(%2).")
            .arg(QString::fromLatin1(soubor).chopped(4),
                 QDir::toNativeSeparators(data1 + u'/' + QLatin1String(soubor)));
    };
    struct Case {
        const char *popis;
        const char *soubor;
        QByteArray obsah;
        QStringList box;         // the lines of the box
        int pohledavek, dokladu; // in the books after the run
    };
    const QByteArray pz = zdrava.at(QStringLiteral("DAVPZ.000"));
    const QByteArray den1 = zdrava.at(QStringLiteral("DAVDEN1.000"));
    const Case cases[] = {
        {"cut inside a record", "DAVPZ.000", pz.left(pz.size() - 50), {porusen("DAVPZ.000")}, 0, 3},
        {"other bytes", "DAVPZ.000", jine, {porusen("DAVPZ.000")}, 0, 3},
        {"a count past its end", "DAVPZ.000", presKonec, {porusen("DAVPZ.000")}, 0, 3},
        {"a distribution cut inside a record",
         "DAVDEN1.000",
         den1.left(den1.size() - 10),
         {QStringLiteral("DAVDEN: import nedoběhl do konce, z dávky nebylo nic zapsáno (načteno záznamů: 3); "
                         "soubory zůstaly ve složce dávky."),
          porusen("DAVDEN1.000")},
         3,
         0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.popis);
        ZnovuOdZacatku();
        ZapisDavku(3, 3);
        Zapis(data1 + u'/' + QLatin1String(k.soubor), k.obsah);
        m_davka[QLatin1String(k.soubor)] = k.obsah;
        QFile::remove(GetLogFile());
        EXPECT_EQ(Spust(), QStringList{k.box.join(u'\n')});
        for (const QString &radek : k.box)
            EXPECT_TRUE(Log().contains(radek)) << Log().toStdString();
        // The unit of the damaged file: nothing of it in the books, all of it in the folder.
        EXPECT_EQ(OverStav(3, 3, false), QString());
        EXPECT_EQ(Puvodni("CPZ.DB").size(), size_t(k.pohledavek));
        EXPECT_EQ(Puvodni("CPOKL.DB").size(), size_t(k.dokladu));
    }
}

// A batch of the money journal alone, where the metadata describe no receivables: the absent
// table is not reported, the journal comes.
TEST_F(DosBatchRunTest, AnAbsentTableWithoutDescriptionIsNotReported) {
    ASSERT_TRUE(g->taIeTables->FindKey({QStringLiteral("Varnel8"), QStringLiteral("DAVPZ")}));
    g->taIeTables->Delete();
    DavkaDen({{"PO0001", "", "211000", "602000", 100}});
    EXPECT_EQ(Spust(), QStringList());
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), QStringList{"PO0001"});
    EXPECT_EQ(QDir(data1).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// The data subfolder comes from the installation's own files: one that leads out of the program
// folder (by "..", or by a link) is refused with a box, and nothing of its batch is read, moved
// or deleted.
TEST_F(DosBatchRunTest, ABatchFolderOutsideTheInstallationIsRefused) {
    const QString venku = Root(QStringLiteral("venku"));
    QDir().mkpath(venku);
    ASSERT_TRUE(QFile::link(venku, instalace + QStringLiteral("/ODKAZ")));
    for (const char *podslozka : {"../venku", "ODKAZ"}) {
        SCOPED_TRACE(podslozka);
        SetFirma("VarnelDosDataDir", QLatin1String(podslozka));
        for (const char *nazev : {"DAVPZ.000", "DAVDEN.000"})
            Zapis(venku + u'/' + QLatin1String(nazev), Soubor({}, 189));
        const QStringList boxy = Spust();
        ASSERT_EQ(boxy.size(), 1);
        EXPECT_TRUE(boxy[0].startsWith(QStringLiteral("Složka dávky "))) << boxy[0].toStdString();
        EXPECT_TRUE(
            boxy[0].endsWith(QStringLiteral(" neleží ve složce programu Varnel pro DOS %1.\nDávka nebyla "
                                            "převedena.")
                                 .arg(QDir::toNativeSeparators(instalace))))
            << boxy[0].toStdString();
        EXPECT_EQ(QDir(venku).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  (QStringList{"DAVDEN.000", "DAVPZ.000"}));
    }
}

} // namespace
