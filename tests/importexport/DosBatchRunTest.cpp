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

#include <cerrno>
#include <map>

namespace {

// The changes of a file system's log (a sync changes nothing a killed process would leave).
const QStringList kZmenySouboru = {QStringLiteral("write "), QStringLiteral("truncate "),
                                   QStringLiteral("rename "), QStringLiteral("remove ")};
// The same with the making of folders.
const QStringList kZmenyASlozky = kZmenySouboru + QStringList{QStringLiteral("mkdir ")};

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

    // A batch: receivables FAV<i> of series FAV (and XYZ7 of no series, which is not
    // transferred, when bezRady), and cash rows PO<i> of series PO, each distributed into a
    // journal row.
    void ZapisDavku(int pohledavek, int radku, int prvni = 1, bool bezRady = false) {
        QList<QByteArray> pz, den, den1;
        for (int i = prvni; i < prvni + pohledavek; ++i)
            pz << Zaznam(Pohledavka{QByteArray("FAV") + QByteArray::number(i), "", kDen, 0, "", "P", "CZK",
                                    100.0 + i, 0, 0, 0});
        if (bezRady)
            pz << Zaznam(Pohledavka{"XYZ7", "", kDen, 0, "", "P", "CZK", 5, 0, 0, 0});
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
    QStringList Kroky(TPosluchacKroku &posluchac, QDateTime kdy = {}) {
        TZdrojDavky zdroj;
        if (!UrciZdrojDavky(instalace, QStringLiteral("FIRMA1"), true, zdroj))
            return {QStringLiteral("nenalezena")};
        if (!kdy.isValid())
            kdy = QDateTime::currentDateTime();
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

    QString Knihy() const { return unit + QStringLiteral("/CDATA/S"); }
    // The books as they are now, kept with the unit closed: Obnov puts them back.
    void ZapamatujKnihy() {
        g->ZavriDataFirmy();
        m_knihy = Snapshot(Knihy());
    }
    // The books as kept and the batch as written (or the given ones), the unit closed.
    void Obnov() { Obnov(m_knihy, m_davka); }
    void Obnov(const TSnapshot &knihy, const TSnapshot &davka) {
        for (const QString &nazev : QDir(Knihy()).entryList(QDir::Files))
            QFile::remove(Knihy() + u'/' + nazev);
        for (const auto &[nazev, obsah] : knihy)
            Zapis(Knihy() + u'/' + nazev, obsah);
        QDir(data1).removeRecursively();
        QDir().mkpath(data1);
        for (const auto &[nazev, obsah] : davka) {
            QDir().mkpath(QFileInfo(data1 + u'/' + nazev).path());
            Zapis(data1 + u'/' + nazev, obsah);
        }
    }
    void Otevri() {
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(unit, unit, false, msg)) << msg.toStdString();
        l->NastavPotvrzovani(false, false);
        c->NastavPotvrzovani(false, false);
    }
    // A station that runs the import's steps at `kdy` (now when invalid) and dies before its
    // kill-th change of a file of the kinds given (never for 0); it writes the changes it made
    // into the file `zmeny` when it ends. Its exit status, killed or not (a station that hangs is
    // killed after a minute).
    int Stanice(int kill, const QString &zmeny, const QDateTime &kdy = {},
                const QStringList &druhy = kZmenySouboru) {
        // The child's copy serves it to its end.
        const auto disk = std::make_unique<FaultyFileSystem>();
        auto s = DruhaStanice(
            QStringLiteral("dos"),
            [&, d = disk.get()](const ChildProcess::Link &) {
                RegisterImportExportProviders();
                MessageService::setHandler([](const MessageRequest &) { return IDOK; });
                // It counts from the import on.
                d->exitBefore(kill, druhy);
                // The import's steps without the window (a window painted in a child of a
                // process that painted one waits for threads the child does not have).
                TPosluchacKroku posluchac;
                Kroky(posluchac, kdy);
                QFile f(zmeny);
                f.open(QIODevice::WriteOnly);
                f.write(d->counted.join(u'\n').toUtf8());
                return true;
            },
            [d = disk.get()] { SharedTable::SetFileSystem(d); });
        return s->waitAtMost(60000);
    }
    QStringList ZmenyStanice(const QString &zmeny) {
        QFile f(zmeny);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n') : QStringList();
    }
    // The batch of FAV1, FAV2 (and XYZ7, not transferred) and PO0001, the books kept (the unit
    // closed), and the point past the commit of its receivables in a whole run at `kdy` (0 when
    // none is found).
    int DavkaABodPoCommitu(const QDateTime &kdy) {
        ZapisDavku(2, 1, 1, true);
        ZapamatujKnihy();
        Obnov();
        const QString zmeny = Root(QStringLiteral("zmeny.txt"));
        EXPECT_EQ(Stanice(0, zmeny, kdy, kZmenyASlozky), 0);
        return BodPoCommitu(ZmenyStanice(zmeny));
    }
    // The first change past the commit of the receivables' unit (a run written with the kinds
    // kZmenySouboru and "mkdir "): the making of the folder aside, or the first move out of the
    // processing folder; 0 when there is none.
    int BodPoCommitu(const QStringList &zmeny) {
        for (int i = 0; i < zmeny.size(); ++i)
            if (zmeny[i] == QStringLiteral("mkdir ") + data1 + QStringLiteral("/Neprenesene") ||
                zmeny[i].startsWith(QStringLiteral("rename ") + data1 + QStringLiteral("/Zpracovani/DAVPZ/")))
                return i + 1;
        return 0;
    }

    std::map<QString, QByteArray> m_davka; // the batch's files as written
    QString m_vysledekOkna;
    TSnapshot m_knihy;
    // A disk a test puts in between; it outlives the tables the fixture closes.
    FaultyFileSystem m_disk;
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
    // The books and the batch as they were before the run, put back before each run.
    ZapamatujKnihy();
    const QString zaznamZmen = Root(QStringLiteral("zmeny.txt"));

    // A whole run: its changes, and the points to kill it at.
    Obnov();
    ASSERT_EQ(Stanice(0, zaznamZmen), 0);
    const QStringList zmeny = ZmenyStanice(zaznamZmen);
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
        Obnov();
        const int status = Stanice(kill, zaznamZmen);
        // Every point lies in the whole run's changes: the run dies there.
        EXPECT_EQ(status, 9) << "killed at " << kill << ": " << status;
        Otevri();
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
    Obnov();
    Otevri();
}

// A unit written partly whose files cannot go aside (a file where their folder or the folder
// of all such folders would be made, a full disk at its making), in the run itself and after a
// station killed past the commit: the mark stays, every next start tries again and says what
// waits, and once the way is free the files go aside. Each record is in the books once, and the
// files never come back into the batch folder.
TEST_F(DosBatchRunTest, FilesThatCannotGoAsideKeepTheirMarkUntilTheyGo) {
    const QDateTime kdy(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString odlozene = data1 + QStringLiteral("/Neprenesene/2024-03-05_140709");
    const QString neprenesene = data1 + QStringLiteral("/Neprenesene");
    const QString zaznamZmen = Root(QStringLiteral("zmeny.txt"));
    const int bod = DavkaABodPoCommitu(kdy);
    ASSERT_GT(bod, 0);
    FaultyFileSystem &disk = m_disk;
    bool plny = false;
    disk.before = [&](const QString &op) {
        if (plny && op.startsWith(QStringLiteral("mkdir ") + neprenesene))
            throw vfs::EInOutError(QStringLiteral("disk full"), op.mid(6), ENOSPC);
    };

    enum class Prekazka { SouborMistoSlozky, SouborMistoNeprenesene, PlnyDisk };
    struct Case {
        const char *popis;
        Prekazka prekazka;
        bool zabita; // the station killed past the commit, the obstacle there after
        bool ceka;   // the files wait in the processing folder after the run
    };
    const Case cases[] = {
        {"a file of the folder's name", Prekazka::SouborMistoSlozky, false, false},
        {"a file of the folder's name, killed", Prekazka::SouborMistoSlozky, true, true},
        {"a file named Neprenesene", Prekazka::SouborMistoNeprenesene, false, true},
        {"a file named Neprenesene, killed", Prekazka::SouborMistoNeprenesene, true, true},
        {"a full disk", Prekazka::PlnyDisk, false, true},
        {"a full disk, killed", Prekazka::PlnyDisk, true, true},
    };
    const auto prekazka = [&](Prekazka p) {
        if (p == Prekazka::SouborMistoSlozky) {
            QDir().mkpath(neprenesene);
            Zapis(odlozene, "x");
        } else if (p == Prekazka::SouborMistoNeprenesene) {
            Zapis(neprenesene, "x");
        }
        plny = p == Prekazka::PlnyDisk;
    };
    const auto uvolni = [&] {
        plny = false;
        if (!QFileInfo(neprenesene).isDir())
            QFile::remove(neprenesene);
        if (!QFileInfo(odlozene).isDir())
            QFile::remove(odlozene);
    };
    // Each record once, the receivables' files nowhere in the batch folder itself.
    const auto over = [&](const char *kdyOver) {
        SCOPED_TRACE(kdyOver);
        EXPECT_EQ(Puvodni("CPZ.DB"), (std::map<QString, int>{{"FAV1", 1}, {"FAV2", 1}}));
        EXPECT_EQ(Puvodni("CPOKL.DB"), (std::map<QString, int>{{"PO0001", 1}}));
        EXPECT_EQ(QDir(data1).entryList({QStringLiteral("DAVPZ.*")}, QDir::Files), QStringList());
    };
    const auto zpracovani = [&] {
        return QDir(data1 + QStringLiteral("/Zpracovani/DAVPZ"))
            .entryList({QStringLiteral("DAVPZ.*")}, QDir::Files);
    };
    const QStringList souboryPZ{"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00"};
    SharedTable::SetFileSystem(&disk);
    const auto zpet = qScopeGuard([this] {
        SharedTable::SetFileSystem(nullptr);
        m_disk.before = nullptr;
        m_disk.full = false;
    });
    for (const Case &k : cases) {
        SCOPED_TRACE(k.popis);
        Obnov();
        TPosluchacKroku posluchac;
        QStringList box;
        if (k.zabita) {
            ASSERT_EQ(Stanice(bod, zaznamZmen, kdy, kZmenyASlozky), 9);
            prekazka(k.prekazka);
            Otevri();
        } else {
            prekazka(k.prekazka);
            Otevri();
            box = Kroky(posluchac, kdy);
            over("the run");
        }
        if (HasFatalFailure())
            return;
        // Two next starts with the obstacle still there, then one without it.
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE(start);
            if (start == 2)
                uvolni();
            const QStringList radky = Kroky(posluchac, kdy.addDays(1 + start));
            over("a next start");
            const bool ceka = k.ceka && start < 2;
            EXPECT_EQ(zpracovani(), ceka ? souboryPZ : QStringList()) << radky.join(u'\n').toStdString();
            if (ceka) {
                EXPECT_TRUE(radky.join(u'\n').contains(QStringLiteral("přesune je příští import")))
                    << radky.join(u'\n').toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(data1 + QStringLiteral("/Zpracovani")));
        // The files aside, whole, in one folder.
        QStringList stranou;
        QDirIterator it(neprenesene, {QStringLiteral("DAVPZ.*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            stranou << it.next().section(u'/', -1);
        stranou.sort();
        EXPECT_EQ(stranou, souboryPZ) << box.join(u'\n').toStdString();
        g->ZavriDataFirmy();
    }
    SharedTable::SetFileSystem(nullptr);
    Otevri();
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

// Links where the batch keeps its own folders and files (the folder of the processing folders,
// a processing folder, the folder of the files set aside, the lock of a processing folder), to a
// file outside, to a folder outside and to nothing. Neither the import nor the next start after a
// station killed past the commit of the receivables changes anything outside; both end, and a
// Czech message names the link.
TEST_F(DosBatchRunTest, ALinkInPlaceOfTheBatchsOwnFolderOrFileIsRefused) {
    const QDateTime kdy(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString zaznamZmen = Root(QStringLiteral("zmeny.txt"));
    // What a station killed past the commit of the receivables leaves (their mark committed,
    // their files in the processing folder): the books and the batch folder.
    const int bod = DavkaABodPoCommitu(kdy);
    ASSERT_GT(bod, 0);
    Obnov();
    ASSERT_EQ(Stanice(bod, zaznamZmen, kdy, kZmenyASlozky), 9);
    const TSnapshot knihyPoZabiti = Snapshot(Knihy());
    const TSnapshot davkaPoZabiti = Snapshot(data1);
    ASSERT_TRUE(davkaPoZabiti.count(QStringLiteral("Zpracovani/DAVPZ/DAVPZ.000")));

    const QString venku = Root(QStringLiteral("venku"));
    // Every entry outside (links not followed) with the bytes of its files.
    const auto stavVenku = [&] {
        QStringList stav;
        QDirIterator it(venku, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString cesta = it.next();
            QFile f(cesta);
            stav << cesta + u'=' +
                        (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
        }
        stav.sort();
        return stav;
    };
    const char *const mista[] = {"Zpracovani", "Zpracovani/DAVPZ", "Neprenesene",
                                 "Zpracovani/DAVPZ/PDOXUSRS.LCK"};
    const std::pair<const char *, const char *> cile[] = {
        {"a file outside", "soubor.txt"}, {"a folder outside", "slozka"}, {"nothing", "nic"}};
    QStringList tabulka;
    for (const bool pristiStart : {false, true})
        for (const char *misto : mista)
            for (const auto &[popisCile, cil] : cile) {
                const QString pripad =
                    QStringLiteral("%1, %2 -> %3")
                        .arg(pristiStart ? QStringLiteral("next start") : QStringLiteral("import"),
                             QLatin1String(misto), QLatin1String(popisCile));
                SCOPED_TRACE(pripad.toStdString());
                if (pristiStart)
                    Obnov(knihyPoZabiti, davkaPoZabiti);
                else
                    Obnov();
                QDir(venku).removeRecursively();
                QDir().mkpath(venku + QStringLiteral("/slozka"));
                Zapis(venku + QStringLiteral("/soubor.txt"), "venku");
                Zapis(venku + QStringLiteral("/slozka/uvnitr.txt"), "uvnitr");
                const QString odkaz = data1 + u'/' + QLatin1String(misto);
                const QString naCo = venku + u'/' + QLatin1String(cil);
                // What the folder held at the link's place is outside now, behind the link to a
                // folder.
                if (QFileInfo(odkaz).isDir() && !QFileInfo(odkaz).isSymLink()) {
                    if (QLatin1String(cil) == QLatin1String("slozka")) {
                        QDir(naCo).removeRecursively();
                        ASSERT_TRUE(QDir().rename(odkaz, naCo));
                    } else {
                        QDir(odkaz).removeRecursively();
                    }
                }
                QFile::remove(odkaz);
                QDir().mkpath(QFileInfo(odkaz).path());
                ASSERT_TRUE(QFile::link(naCo, odkaz));
                const QStringList predtim = stavVenku();
                Otevri();
                if (HasFatalFailure())
                    return;
                const QString boxy = Spust().join(u'\n');
                g->ZavriDataFirmy();
                const bool beze = stavVenku() == predtim;
                const bool zprava =
                    boxy.contains(QDir::toNativeSeparators(odkaz) + QStringLiteral(" je symbolický odkaz"));
                EXPECT_TRUE(beze) << "something outside changed";
                EXPECT_TRUE(zprava) << boxy.toStdString();
                tabulka << QStringLiteral("%1: %2, %3")
                               .arg(pripad,
                                    beze ? QStringLiteral("nothing outside changed")
                                         : QStringLiteral("OUTSIDE CHANGED"),
                                    zprava ? QStringLiteral("the link named") : QStringLiteral("NO MESSAGE"));
            }
    RecordProperty("links", tabulka.join(QStringLiteral("; ")).toStdString());
    Obnov();
    Otevri();
}

// No room left for the import's log (its file leads to a device that is always full): the
// import still ends in its own boxes, the log's failure told there in Czech.
TEST_F(DosBatchRunTest, ALogThatCannotBeWrittenIsToldInTheImportsBox) {
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    ZapisDavku(2, 1, 1, true);
    QFile::remove(GetLogFile());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), GetLogFile()));
    QStringList boxy;
    EXPECT_NO_THROW(boxy = Spust());
    ASSERT_FALSE(boxy.isEmpty());
    const QString plny =
        QStringLiteral("Soubor %1 nelze zapsat: disk ").arg(QDir::toNativeSeparators(GetLogFile()));
    EXPECT_TRUE(boxy.last().contains(QStringLiteral("Protokol importu nelze zapsat: ") + plny))
        << boxy.join(QStringLiteral(" | ")).toStdString();
    for (const QString &box : boxy)
        EXPECT_FALSE(box.contains(QStringLiteral("No space"))) << box.toStdString();
    QFile::remove(GetLogFile());
}

// The disk full during the commit of the receivables' unit, at each write of it in turn: nothing
// of the unit is kept, its files are in the batch folder again, and the books' tables go on
// after the rollback without the unit being opened again: once there is room, the next import
// brings every record once.
TEST_F(DosBatchRunTest, AFullDiskAtTheCommitLeavesTheBooksUsable) {
    ZapisDavku(3, 1);
    ZapamatujKnihy();
    FaultyFileSystem &disk = m_disk;
    bool commit = false; // the files went into the processing folder: the commit follows
    int volno = 0;       // writes of the commit before the disk is full
    disk.before = [&](const QString &op) {
        if (op.startsWith(QStringLiteral("rename ") + data1 + QStringLiteral("/DAVPZ.")))
            commit = true;
        if (commit && op.startsWith(QStringLiteral("write ")) && volno-- == 0)
            disk.full = true;
    };
    SharedTable::SetFileSystem(&disk);
    const auto zpet = qScopeGuard([this] {
        SharedTable::SetFileSystem(nullptr);
        m_disk.before = nullptr;
        m_disk.full = false;
    });
    int selhalo = 0;
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        Obnov();
        Otevri();
        if (HasFatalFailure())
            return;
        commit = false;
        volno = n;
        TPosluchacKroku posluchac;
        const QStringList radky = Kroky(posluchac);
        commit = false;
        disk.full = false;
        const bool zapsano = !Puvodni("CPZ.DB").empty();
        if (!zapsano) {
            ++selhalo;
            EXPECT_TRUE(radky.join(u'\n').startsWith(
                QStringLiteral("DAVPZ: dávku nelze uložit, nic z ní nebylo zapsáno")))
                << radky.join(u'\n').toStdString();
            EXPECT_EQ(OverStav(3, 1, false), QString());
            // Room again: the same tables take the batch.
            EXPECT_NO_THROW(c->taPZ->Refresh());
            Spust();
        }
        EXPECT_EQ(OverStav(3, 1, !zapsano), QString()) << radky.join(u'\n').toStdString();
        g->ZavriDataFirmy();
        if (zapsano || n > 300)
            break;
    }
    RecordProperty("full disks", selhalo);
    EXPECT_GT(selhalo, 0);
    SharedTable::SetFileSystem(nullptr);
    Obnov();
    Otevri();
}

// A committed mark whose row says neither delete nor move aside (empty, or a letter the program
// does not write): the next start keeps the files where they are and says so; the records stay
// in the books once and the files never come back into the batch folder.
TEST_F(DosBatchRunTest, AMarkRowOfNoKnownKindKeepsItsFiles) {
    const QDateTime kdy(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString zaznamZmen = Root(QStringLiteral("zmeny.txt"));
    const QString zpracovani = data1 + QStringLiteral("/Zpracovani/DAVPZ");
    const int bod = DavkaABodPoCommitu(kdy);
    ASSERT_GT(bod, 0);
    for (const char *nalozeni : {"", "X"}) {
        SCOPED_TRACE(nalozeni);
        Obnov();
        ASSERT_EQ(Stanice(bod, zaznamZmen, kdy, kZmenyASlozky), 9);
        {
            TTable znacka;
            znacka.SetTableName(zpracovani + QStringLiteral("/PRENOS.DB"));
            znacka.Open();
            ASSERT_EQ(znacka.RecordCount(), 1);
            znacka.Edit();
            znacka.FieldByName(QStringLiteral("Nalozeni"))->SetAsString(QLatin1String(nalozeni));
            znacka.Post();
        }
        Otevri();
        if (HasFatalFailure())
            return;
        for (int start = 0; start < 2; ++start) {
            const QString box = Spust().join(u'\n');
            EXPECT_TRUE(box.contains(QStringLiteral("Nedokončený import ve složce %1 nelze dokončit")
                                         .arg(QDir::toNativeSeparators(zpracovani))))
                << box.toStdString();
            EXPECT_EQ(Puvodni("CPZ.DB"), (std::map<QString, int>{{"FAV1", 1}, {"FAV2", 1}}));
            EXPECT_EQ(Puvodni("CPOKL.DB"), (std::map<QString, int>{{"PO0001", 1}}));
            EXPECT_EQ(QDir(zpracovani).entryList({QStringLiteral("DAVPZ.*")}, QDir::Files),
                      (QStringList{"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00"}));
            EXPECT_EQ(QDir(data1).entryList({QStringLiteral("DAVPZ.*")}, QDir::Files), QStringList());
        }
        // A new batch of receivables meanwhile waits in the batch folder, and the box says why.
        const QByteArray nova =
            Soubor({Zaznam(Pohledavka{"FAV9", "", kDen, 0, "", "P", "CZK", 9, 0, 0, 0})}, 189);
        Zapis(data1 + QStringLiteral("/DAVPZ.000"), nova);
        const QString box = Spust().join(u'\n');
        EXPECT_TRUE(box.contains(QStringLiteral("DAVPZ: ve složce %1 čekají soubory předchozího importu")
                                     .arg(QDir::toNativeSeparators(zpracovani))))
            << box.toStdString();
        EXPECT_EQ(Puvodni("CPZ.DB"), (std::map<QString, int>{{"FAV1", 1}, {"FAV2", 1}}));
        QFile f(data1 + QStringLiteral("/DAVPZ.000"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == nova);
        g->ZavriDataFirmy();
    }
    Obnov();
    Otevri();
}

} // namespace
