#include "importexport/ImportDavky.h"

#include "accounting/DmC.h"
#include "importexport/DosZdroj.h"
#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/OlderInstallations.h"
#include "system/SystemApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <tuple>
#include <vector>

Q_LOGGING_CATEGORY(lcDavky, "varnel.importexport.davky")

namespace {

// The groups of batch files: a table's data file first, then its companions.
struct TSouboryDavky {
    const char *Nazev;
    std::vector<const char *> Soubory;
};
const TSouboryDavky kSkupiny[] = {{"DAVPZ", {"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00"}},
                                  {"DAVDEN", {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00"}},
                                  {"DAVDEN1", {"DAVDEN1.000", "DAVDEN1.x00"}}};

// The folder, under the batch folder, of the files of a run that were imported only partly.
const char *const kNeprenesene = "Neprenesene";
// The folder, under the batch folder, of the units of work being committed, and their mark.
const char *const kZpracovani = "Zpracovani";
const char *const kZnacka = "PRENOS.DB";
// The engine's lock file of a folder of tables (the processing folder holds the mark).
const char *const kZamek = "PDOXUSRS.LCK";

TNalozeniDavky NalozeniTabulky(const TImportSouhrn &souhrn, bool data) {
    // Companions left without their table hold nothing to import.
    if (!data || (souhrn.Dokoncena && souhrn.Nepreneseno == 0 && souhrn.Chyb == 0))
        return TNalozeniDavky::Smazat;
    return souhrn.Preneseno == 0 ? TNalozeniDavky::Ponechat : TNalozeniDavky::Odlozit;
}

// A file of the folder whatever its letter case; empty when none.
QString Soubor(const QString &slozka, const QString &nazev) {
    const QStringList nalezene = QDir(slozka).entryList({nazev}, QDir::Files);
    return nalezene.isEmpty() ? QString() : JoinPath(slozka, nalezene.first());
}

// Folders and names are joined with one separator between them.
QString Spoj(const QString &slozka, const QString &nazev) {
    QString s = slozka;
    while (s.endsWith(u'/') || s.endsWith(u'\\'))
        s.chop(1);
    QString n = nazev;
    while (n.startsWith(u'/') || n.startsWith(u'\\'))
        n.remove(0, 1);
    return n.isEmpty() ? s : s + u'/' + n;
}

QString Nazev(int skupina) {
    return QLatin1String(kSkupiny[skupina].Nazev);
}

// The group a batch file's name belongs to; -1 for any other file.
int SkupinaSouboru(const QString &nazev) {
    for (int i = 0; i < 3; ++i)
        for (const char *soubor : kSkupiny[i].Soubory)
            if (nazev.compare(QLatin1String(soubor), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// The files of a group in the folder, the data file first when there is one.
QStringList SouborySkupiny(const QString &slozka, int skupina) {
    QStringList soubory;
    for (const char *nazev : kSkupiny[skupina].Soubory)
        if (const QString soubor = Soubor(slozka, QLatin1String(nazev)); !soubor.isEmpty())
            soubory << soubor;
    return soubory;
}

// A message on one line, without its closing full stop: "Datový soubor je porušen
// (/x/DAVPZ.000)".
QString JednaRadka(const QString &text) {
    QStringList radky = text.split(u'\n', Qt::SkipEmptyParts);
    QString radek = radky.isEmpty() ? QString() : radky.takeFirst().trimmed();
    if (!radky.isEmpty())
        radek += QStringLiteral(" (") + QDir::toNativeSeparators(radky.join(u' ').trimmed()) + u')';
    while (radek.endsWith(u'.'))
        radek.chop(1);
    return radek;
}

// The line of a group after the rule; empty for a group whose files went.
QString RadekSkupiny(int i, const std::array<TNalozeniDavky, 3> &nalozeni, const TVysledekDavky &v,
                     const QString &odlozene) {
    const std::array<const TImportSouhrn *, 3> souhrny = {&v.PZ, &v.Den, &v.Den1};
    const TImportSouhrn &s = *souhrny[size_t(i)];
    const QString nazev = Nazev(i);
    switch (nalozeni[size_t(i)]) {
    case TNalozeniDavky::Smazat:
        return {};
    case TNalozeniDavky::Ponechat:
        if (!s.Otevrena && !s.Chyba.isEmpty())
            return QStringLiteral("%1: soubory zůstaly ve složce dávky, tabulka nebyla načtena: %2.")
                .arg(nazev, JednaRadka(s.Chyba));
        if (i == SkupinaDen1 && v.Data[SkupinaDen] && nalozeni[SkupinaDen] == TNalozeniDavky::Ponechat)
            return QStringLiteral("%1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN.").arg(nazev);
        if (!s.Otevrena)
            return QStringLiteral("%1: soubory zůstaly ve složce dávky, tabulka nebyla načtena.").arg(nazev);
        if (s.Preneseno > 0)
            return QStringLiteral(
                       "%1: import nedoběhl do konce, z dávky nebylo nic zapsáno (načteno záznamů: "
                       "%2); soubory zůstaly ve složce dávky.")
                .arg(nazev)
                .arg(s.Preneseno);
        return QStringLiteral("%1: soubory zůstaly ve složce dávky, nebyl zapsán žádný záznam.").arg(nazev);
    case TNalozeniDavky::Odlozit:
        return s.Dokoncena
                   ? QStringLiteral("%1: soubory byly přesunuty do složky %2, nebyly přeneseny všechny "
                                    "záznamy (přeneseno: %3, nepřeneseno: %4, chyb: %5).")
                         .arg(nazev, QDir::toNativeSeparators(odlozene))
                         .arg(s.Preneseno)
                         .arg(s.Nepreneseno)
                         .arg(s.Chyb)
                   : QStringLiteral("%1: soubory byly přesunuty do složky %2, import tabulky nedoběhl "
                                    "do konce (přeneseno: %3).")
                         .arg(nazev, QDir::toNativeSeparators(odlozene))
                         .arg(s.Preneseno);
    }
    return {};
}

// The folder of a run's files set aside, relative to the batch folder: named after the run's
// time, with a number added when files of those names lie there already.
QString Odlozene(const QString &slozka, const QDateTime &kdy, const QStringList &soubory) {
    const QString zaklad = QStringLiteral("%1/%2").arg(QLatin1String(kNeprenesene),
                                                       kdy.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
    for (int n = 1;; ++n) {
        const QString odlozene = n == 1 ? zaklad : QStringLiteral("%1-%2").arg(zaklad).arg(n);
        const QString cil = JoinPath(slozka, odlozene);
        // A name taken by a file or a link cannot become the folder.
        const QFileInfo jmeno(cil);
        if ((jmeno.exists() || jmeno.isSymLink()) && (jmeno.isSymLink() || !jmeno.isDir()))
            continue;
        if (std::none_of(soubory.begin(), soubory.end(), [&](const QString &soubor) {
                return QFileInfo::exists(JoinPath(cil, QFileInfo(soubor).fileName()));
            }))
            return odlozene;
    }
}

// The batch folder's own files and folders (the processing folders, their mark and lock, the
// folders set aside) are never reached through a symbolic link: one where the program expects
// its own is refused, so that nothing outside is written, moved or deleted through it.
void OdmitniOdkaz(const QString &cesta) {
    if (QFileInfo(cesta).isSymLink())
        throw Exception(
            QStringLiteral("%1 je symbolický odkaz, program jej jako svůj soubor ani složku nepoužije.")
                .arg(QDir::toNativeSeparators(cesta)));
}

// The folders of the relative path `relativni` under the batch folder, made one by one, each
// durable in its parent; a link or a file on the way is refused (an exception with a Czech
// message, as a folder that cannot be made).
void VytvorSlozku(const QString &slozka, const QString &relativni) {
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    QString cesta = slozka;
    for (const QString &cast : relativni.split(u'/', Qt::SkipEmptyParts)) {
        const QString rodic = cesta;
        cesta = JoinPath(cesta, cast);
        OdmitniOdkaz(cesta);
        if (QFileInfo(cesta).isDir())
            continue;
        fs.makeDir(cesta);
        fs.syncDir(rodic);
    }
}

// The mark table of a processing folder, made empty.
void VytvorZnacku(const QString &cesta) {
    TTable t;
    t.SetTableName(cesta);
    TFieldDefs &definice = *t.FieldDefs();
    definice.Add(QStringLiteral("Skupina"), ftString, 8);
    definice.Add(QStringLiteral("Nalozeni"), ftString, 1);
    definice.Add(QStringLiteral("Slozka"), ftString, 60);
    definice.Add(QStringLiteral("Radek"), ftString, 255);
    t.CreateTable();
}

// A row of a committed mark.
struct TRadekZnacky {
    int Skupina = -1;
    TNalozeniDavky Nalozeni = TNalozeniDavky::Ponechat;
    QString Slozka;
    QString Radek;
};

// Finishes a committed unit: the files of its groups in the processing folder are deleted or
// moved aside as its mark says; each row's line (or why its files could not be moved), with the
// row's group. `hotovo` tells whether every file the rows name went: else the mark must stay, so
// that the next start tries again (the books have the records; the files must never come back
// into the batch folder). Idempotent: what is done already is not there any more.
std::vector<std::pair<int, QString>> DokonciZnacku(const QString &slozka, const QString &zpracovani,
                                                   const std::vector<TRadekZnacky> &radky, bool &hotovo) {
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    std::vector<std::pair<int, QString>> vysledek;
    hotovo = true;
    for (const TRadekZnacky &r : radky) {
        const QStringList soubory = SouborySkupiny(zpracovani, r.Skupina);
        if (r.Nalozeni == TNalozeniDavky::Odlozit && !soubory.isEmpty()) {
            const QString cil = JoinPath(slozka, r.Slozka);
            // A file set aside is never replaced: the group then waits where it is.
            QString proc;
            if (std::any_of(soubory.begin(), soubory.end(), [&](const QString &soubor) {
                    const QFileInfo f(JoinPath(cil, QFileInfo(soubor).fileName()));
                    return f.exists() || f.isSymLink();
                }))
                proc = QStringLiteral("soubory těchto jmen tam již jsou");
            else
                try {
                    VytvorSlozku(slozka, r.Slozka);
                } catch (const std::exception &e) {
                    proc = JednaRadka(MessageOf(e));
                }
            if (!proc.isEmpty()) {
                hotovo = false;
                vysledek.emplace_back(
                    r.Skupina,
                    QStringLiteral("%1: soubory nelze přesunout do složky %2 (%3), zůstaly ve složce "
                                   "%4; přesune je příští import.")
                        .arg(Nazev(r.Skupina), QDir::toNativeSeparators(r.Slozka), proc,
                             QDir::toNativeSeparators(zpracovani)));
                continue;
            }
            for (const QString &soubor : soubory)
                fs.rename(soubor, JoinPath(cil, QFileInfo(soubor).fileName()));
            fs.syncDir(cil);
        } else if (r.Nalozeni == TNalozeniDavky::Smazat) {
            for (const QString &soubor : soubory)
                fs.remove(soubor);
        }
        if (!r.Radek.isEmpty())
            vysledek.emplace_back(r.Skupina, r.Radek);
    }
    fs.syncDir(zpracovani);
    return vysledek;
}

// The processing folder without its mark, emptied of the engine's files and removed, with the
// folder of the processing folders when that is empty then.
void OdstranZpracovani(const QString &zpracovani) {
    TTable znacka;
    znacka.SetTableName(JoinPath(zpracovani, QLatin1String(kZnacka)));
    try {
        if (znacka.Exists())
            znacka.DeleteTable();
    } catch (const std::exception &e) {
        qCWarning(lcDavky) << "the mark of a batch unit was not deleted:" << zpracovani << MessageOf(e);
        return;
    }
    // The folder's lock file went stale with its last table: the test removes it.
    if (IsDirInUse(zpracovani))
        return;
    const QString nadrazena = QFileInfo(zpracovani).absolutePath();
    if (QDir().rmdir(zpracovani))
        QDir().rmdir(nadrazena); // only when it is empty
    SharedTable::FileSystemInUse().syncDir(QFileInfo(nadrazena).absolutePath());
}

QChar ZnakNalozeni(TNalozeniDavky nalozeni) {
    return nalozeni == TNalozeniDavky::Odlozit ? u'O' : u'S';
}

// The batch folder is joined of names the installation's files give (its data subfolder, its
// server folder); its files are deleted and moved, so it must lie in the program folder.
bool SlozkaVInstalaci(const TZdrojDavky &zdroj) {
    const QString prg = zdroj.SlozkaPrg;
    if (!prg.isEmpty() && (IsSamePath(zdroj.SlozkaDavky, prg) || IsPathInside(zdroj.SlozkaDavky, prg)))
        return true;
    MsgError(QString(), QStringLiteral("Složka dávky %1 neleží ve složce programu Varnel pro DOS %2.\n"
                                       "Dávka nebyla převedena.")
                            .arg(QDir::toNativeSeparators(zdroj.SlozkaDavky), QDir::toNativeSeparators(prg)));
    return false;
}

} // namespace

int VerzeZdrojeDavky(const QString &prgSlozka) {
    if (IsVarnelDos5(prgSlozka) || IsVarnelDos58(prgSlozka))
        return 5;
    if (IsVarnelDos6(prgSlozka))
        return 6;
    if (IsVarnelDos7(prgSlozka))
        return 7;
    return 8;
}

QString DatovaPodslozka(const QString &prgSlozka, const QString &podslozkaJednotky) {
    if (!IsVarnelDos58(prgSlozka))
        return podslozkaJednotky;
    const QString ini = Soubor(prgSlozka, QStringLiteral("Varnel.ini"));
    if (ini.isEmpty())
        return QString();
    return TExIniFile(ini).ReadString(QStringLiteral("RunAs"), QStringLiteral("V58LDIR"), QString());
}

bool UrciZdrojDavky(const QString &prgSlozka, const QString &podslozkaJednotky, bool sKatalogem,
                    TZdrojDavky &zdroj) {
    zdroj = TZdrojDavky();
    zdroj.SlozkaPrg = prgSlozka;
    auto *g = qobject_cast<TdmG *>(SystemApp().DataModules().dmG());
    if (!sKatalogem) {
        if (!g || !g->OtevriIETabulky()) {
            MsgError(QString(), QStringLiteral("Nelze otevřít tabulky s popisem struktur."));
            return false;
        }
        zdroj.Verze = IsVarnelDos7(prgSlozka) ? 7 : 8;
        zdroj.SlozkaDat = Spoj(prgSlozka, podslozkaJednotky);
        zdroj.SlozkaDavky = zdroj.SlozkaDat;
        return SlozkaVInstalaci(zdroj);
    }
    zdroj.Verze = VerzeZdrojeDavky(prgSlozka);
    int verzeKatalogu = 0;
    QString chyba;
    if (!OtevriKatalogZdroje(DruhVarnelDos, prgSlozka, verzeKatalogu, chyba)) {
        MsgError(QString(), chyba);
        return false;
    }
    zdroj.Katalog = KatalogZdroje(DruhVarnelDos, prgSlozka, verzeKatalogu);
    if (!g || !g->OtevriIETabulky()) {
        MsgError(QString(), QStringLiteral("Nelze otevřít tabulky s popisem struktur."));
        return false;
    }
    const QString podslozka = DatovaPodslozka(prgSlozka, podslozkaJednotky);
    QString server;
    if (!ZjistiCestuNaServer(zdroj.Verze, prgSlozka, server))
        return false;
    zdroj.SlozkaDat = Spoj(prgSlozka, podslozka);
    zdroj.SlozkaDavky = server.isEmpty() ? zdroj.SlozkaDat : Spoj(server, podslozka);
    return SlozkaVInstalaci(zdroj);
}

bool JeDavka(const QString &slozka) {
    return !Soubor(slozka, QStringLiteral("DAVPZ.000")).isEmpty() ||
           !Soubor(slozka, QStringLiteral("DAVDEN.000")).isEmpty();
}

std::array<TNalozeniDavky, 3> NalozeniDavky(const TVysledekDavky &vysledek) {
    const TNalozeniDavky pz = NalozeniTabulky(vysledek.PZ, vysledek.Data[SkupinaPZ]);
    TNalozeniDavky den = NalozeniTabulky(vysledek.Den, vysledek.Data[SkupinaDen]);
    TNalozeniDavky den1 = NalozeniTabulky(vysledek.Den1, vysledek.Data[SkupinaDen1]);
    if (vysledek.Data[SkupinaDen1]) {
        if (!vysledek.Data[SkupinaDen] || den == TNalozeniDavky::Ponechat) {
            // The distribution without its journal rows of this run cannot be matched.
            den1 = TNalozeniDavky::Ponechat;
        } else if (!vysledek.Den1.Dokoncena) {
            // Documents of the journal without all the rows of their distribution: neither is
            // kept.
            den = den1 = TNalozeniDavky::Ponechat;
        } else if (den1 != TNalozeniDavky::Smazat) {
            den1 = TNalozeniDavky::Odlozit;
        }
    }
    return {pz, den, den1};
}

// ---- the unit of work ------------------------------------------------------------------------

TPrenosDavky::TPrenosDavky(QString slozkaDavky, std::vector<int> skupiny, QDateTime kdy)
    : m_slozka(std::move(slozkaDavky)), m_skupiny(std::move(skupiny)), m_kdy(std::move(kdy)) {
    for (int i : m_skupiny) {
        m_soubory[size_t(i)] = SouborySkupiny(m_slozka, i);
        m_data[size_t(i)] = !Soubor(m_slozka, QLatin1String(kSkupiny[i].Soubory.front())).isEmpty();
    }
}

TPrenosDavky::~TPrenosDavky() {
    Vrat();
}

bool TPrenosDavky::MaSoubory() const {
    return std::any_of(m_skupiny.begin(), m_skupiny.end(),
                       [this](int i) { return !m_soubory[size_t(i)].isEmpty(); });
}

bool TPrenosDavky::MaData(int skupina) const {
    return m_data[size_t(skupina)];
}

QString TPrenosDavky::Zpracovani() const {
    return JoinPath(JoinPath(m_slozka, QLatin1String(kZpracovani)), Nazev(m_skupiny.front()));
}

void TPrenosDavky::Zacni(const std::vector<TDatabase *> &databaze) {
    const QString zpracovani = Zpracovani();
    const QString znacka = JoinPath(zpracovani, QLatin1String(kZnacka));
    for (const QString &vlastni :
         {QFileInfo(zpracovani).path(), zpracovani, znacka, JoinPath(zpracovani, QLatin1String(kZamek))})
        OdmitniOdkaz(vlastni);
    // A mark another run holds, or a committed one whose files could not go yet: this group's
    // new batch waits in the batch folder until that is finished.
    if (QFileInfo::exists(znacka))
        throw Exception(
            (IsDirInUse(zpracovani)
                 ? QStringLiteral("%1: dávku právě přenáší jiný import (%2).")
                 : QStringLiteral("%1: ve složce %2 čekají soubory předchozího importu; dávka zůstala ve "
                                  "složce dávky a bude převedena, až budou dokončeny."))
                .arg(Nazev(m_skupiny.front()), QDir::toNativeSeparators(zpracovani)));
    const auto nelze = [this] {
        return Exception(QStringLiteral("Do složky dávky %1 nelze zapisovat: dávka nebyla převedena.")
                             .arg(QDir::toNativeSeparators(m_slozka)));
    };
    if (!QFileInfo(m_slozka).isWritable())
        throw nelze();
    try {
        VytvorSlozku(m_slozka,
                     QStringLiteral("%1/%2").arg(QLatin1String(kZpracovani), Nazev(m_skupiny.front())));
    } catch (const std::exception &e) {
        qCWarning(lcDavky).noquote() << "the processing folder of a batch unit:" << MessageOf(e);
        throw nelze();
    }
    try {
        VytvorZnacku(znacka);
        m_dbZnacky = std::make_unique<TDatabase>();
        m_dbZnacky->SetDatabaseName(QStringLiteral("VarnelPrenosDavky"));
        m_dbZnacky->SetParams({QStringLiteral("PATH=") + zpracovani});
        m_dbZnacky->Open();
        // Held exclusively while the unit runs: another run leaves it alone.
        m_znacka = std::make_unique<TTable>();
        m_znacka->SetDatabaseName(m_dbZnacky->DatabaseName());
        m_znacka->SetTableName(QLatin1String(kZnacka));
        m_znacka->SetExclusive(true);
        m_znacka->Open();
        for (TDatabase *db : databaze) {
            db->StartTransaction();
            m_databaze.push_back(db);
        }
        m_dbZnacky->StartTransaction();
    } catch (...) {
        Vrat();
        throw;
    }
}

void TPrenosDavky::Vrat() noexcept {
    const auto zkus = [](const char *co, const auto &krok) {
        try {
            krok();
        } catch (const std::exception &e) {
            qCWarning(lcDavky).noquote() << co << MessageOf(e);
        }
    };
    // A transaction not committed goes back, with the mark's part.
    for (TDatabase *db : m_databaze)
        zkus("rollback of a batch unit:", [db] {
            if (db->InTransaction())
                db->Rollback();
        });
    if (m_dbZnacky)
        zkus("rollback of a batch unit's mark:", [this] {
            if (m_dbZnacky->InTransaction())
                m_dbZnacky->Rollback();
        });
    // The tables show the records as they are again.
    for (TDatabase *db : m_databaze)
        for (int i = 0; i < db->DataSetCount(); ++i)
            zkus("refresh after a batch unit's rollback:", [db, i] {
                if (db->DataSets(i)->Active())
                    db->DataSets(i)->Refresh();
            });
    m_databaze.clear();
    // What went into the processing folder before the commit comes back.
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    for (const QString &soubor : std::as_const(m_presunute))
        zkus("a batch file was not put back:",
             [&] { fs.rename(JoinPath(Zpracovani(), QFileInfo(soubor).fileName()), soubor); });
    if (!m_presunute.isEmpty())
        zkus("the batch folder was not synced:", [&] { fs.syncDir(m_slozka); });
    m_presunute.clear();
    if (m_znacka || m_dbZnacky) {
        m_znacka.reset();
        m_dbZnacky.reset();
        zkus("the processing folder of a batch unit:", [this] { OdstranZpracovani(Zpracovani()); });
    }
}

void TPrenosDavky::Dokonci(TVysledekDavky &vysledek) {
    for (int i : m_skupiny) {
        vysledek.Data[size_t(i)] = m_data[size_t(i)];
        vysledek.Zpracovano[size_t(i)] = true;
        vysledek.Radky[size_t(i)].clear();
    }
    const std::array<TNalozeniDavky, 3> nalozeni = NalozeniDavky(vysledek);
    std::vector<TRadekZnacky> zmeny;
    for (int i : m_skupiny) {
        if (m_soubory[size_t(i)].isEmpty())
            continue;
        const TNalozeniDavky n = nalozeni[size_t(i)];
        const QString odlozene =
            n == TNalozeniDavky::Odlozit ? Odlozene(m_slozka, m_kdy, m_soubory[size_t(i)]) : QString();
        const QString radek = RadekSkupiny(i, nalozeni, vysledek, odlozene);
        if (n == TNalozeniDavky::Ponechat)
            vysledek.Radky[size_t(i)] << radek;
        else
            zmeny.push_back({i, n, odlozene, radek});
    }
    if (zmeny.empty()) {
        Vrat();
        return;
    }
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    const QString zpracovani = Zpracovani();
    try {
        // The mark's rows and the files in the processing folder, then the commit of both
        // with the books.
        for (const TRadekZnacky &z : zmeny) {
            m_znacka->Append();
            m_znacka->FieldByName(QStringLiteral("Skupina"))->SetAsString(Nazev(z.Skupina));
            m_znacka->FieldByName(QStringLiteral("Nalozeni"))->SetAsString(QString(ZnakNalozeni(z.Nalozeni)));
            m_znacka->FieldByName(QStringLiteral("Slozka"))->SetAsString(z.Slozka);
            m_znacka->FieldByName(QStringLiteral("Radek"))->SetAsString(z.Radek.left(255));
            m_znacka->Post();
        }
        for (const TRadekZnacky &z : zmeny)
            for (const QString &soubor : m_soubory[size_t(z.Skupina)]) {
                fs.rename(soubor, JoinPath(zpracovani, QFileInfo(soubor).fileName()));
                m_presunute << soubor;
            }
        fs.syncDir(zpracovani);
        fs.syncDir(m_slozka);
        m_dbZnacky->Commit();
        for (TDatabase *db : m_databaze)
            db->Commit();
    } catch (const std::exception &e) {
        // Nothing of the unit is kept: its files come back.
        Vrat();
        for (const TRadekZnacky &z : zmeny)
            vysledek.Radky[size_t(z.Skupina)]
                << QStringLiteral(
                       "%1: dávku nelze uložit, nic z ní nebylo zapsáno a soubory zůstaly ve složce "
                       "dávky: %2.")
                       .arg(Nazev(z.Skupina), JednaRadka(MessageOf(e)));
        return;
    }
    // Committed: nothing of it goes back any more.
    m_presunute.clear();
    m_databaze.clear();
    bool hotovo = true;
    try {
        for (const auto &[skupina, radek] : DokonciZnacku(m_slozka, zpracovani, zmeny, hotovo))
            vysledek.Radky[size_t(skupina)] << radek;
    } catch (const std::exception &e) {
        // The books have it; the next start finishes what the mark says.
        m_znacka.reset();
        m_dbZnacky.reset();
        vysledek.Radky[size_t(m_skupiny.front())]
            << QStringLiteral(
                   "%1: dávka byla přenesena, její soubory zůstaly ve složce %2 (%3); dokončí je příští "
                   "import.")
                   .arg(Nazev(m_skupiny.front()), QDir::toNativeSeparators(zpracovani),
                        JednaRadka(MessageOf(e)));
        return;
    }
    if (!hotovo) {
        // What could not go aside waits beside its mark for the next start (its lines say so).
        m_znacka.reset();
        m_dbZnacky.reset();
        return;
    }
    Vrat(); // the mark and the processing folder go
}

// ---- the next start ------------------------------------------------------------------------

QStringList DokonciPreruseneDavky(const QString &slozkaDavky, const QDateTime &kdy) {
    QStringList radky;
    const QString koren = JoinPath(slozkaDavky, QLatin1String(kZpracovani));
    const auto odkaz = [&](const QString &co, const std::exception &e) {
        radky << QStringLiteral("Nedokončený import ve složce %1 nelze dokončit: %2.")
                     .arg(QDir::toNativeSeparators(co), JednaRadka(MessageOf(e)));
    };
    try {
        OdmitniOdkaz(koren);
    } catch (const std::exception &e) {
        odkaz(koren, e);
        return radky;
    }
    if (!QFileInfo(koren).isDir())
        return radky;
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    // Links are listed too (to a folder, a file or nothing): each is reported, none followed.
    for (const QFileInfo &polozka :
         QDir(koren).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!polozka.isDir() && !polozka.isSymLink())
            continue;
        const QString podslozka = polozka.fileName();
        const QString zpracovani = JoinPath(koren, podslozka);
        // Nothing is read, moved or deleted through a link in place of the processing folder,
        // its mark or its lock.
        try {
            for (const QString &vlastni : {zpracovani, JoinPath(zpracovani, QLatin1String(kZnacka)),
                                           JoinPath(zpracovani, QLatin1String(kZamek))})
                OdmitniOdkaz(vlastni);
        } catch (const std::exception &e) {
            odkaz(zpracovani, e);
            continue;
        }
        std::vector<TRadekZnacky> znacka;
        bool zapsana = false;
        if (const QString soubor = Soubor(zpracovani, QLatin1String(kZnacka)); !soubor.isEmpty()) {
            try {
                OdmitniOdkaz(soubor);
                // Opening it finishes or rolls back its transaction, as the books' tables.
                TTable t;
                t.SetTableName(soubor);
                t.SetExclusive(true);
                t.Open();
                for (t.First(); !t.Eof(); t.Next()) {
                    TRadekZnacky r;
                    r.Skupina = SkupinaSouboru(t.FieldByName(QStringLiteral("Skupina"))->AsString() +
                                               QStringLiteral(".000"));
                    // Only a known mark deletes or moves: any other keeps the files where they are.
                    const QString nalozeni = t.FieldByName(QStringLiteral("Nalozeni"))->AsString();
                    r.Nalozeni = nalozeni == ZnakNalozeni(TNalozeniDavky::Odlozit) ? TNalozeniDavky::Odlozit
                                 : nalozeni == ZnakNalozeni(TNalozeniDavky::Smazat)
                                     ? TNalozeniDavky::Smazat
                                     : TNalozeniDavky::Ponechat;
                    r.Slozka = t.FieldByName(QStringLiteral("Slozka"))->AsString();
                    r.Radek = t.FieldByName(QStringLiteral("Radek"))->AsString();
                    // A folder to set aside into lies under the batch folder, whatever the row says.
                    if (r.Skupina < 0 || r.Nalozeni == TNalozeniDavky::Ponechat ||
                        (r.Nalozeni == TNalozeniDavky::Odlozit &&
                         !IsPathInside(JoinPath(slozkaDavky, r.Slozka),
                                       JoinPath(slozkaDavky, QLatin1String(kNeprenesene)))))
                        throw Exception(QStringLiteral("Vadný záznam značky."));
                    znacka.push_back(r);
                }
                zapsana = true;
            } catch (const std::exception &e) {
                // Another run holds it, or it is damaged: a mark is made before any file comes,
                // so one without files is dropped (unless another run holds it); one with files
                // is left as it is.
                qCWarning(lcDavky).noquote()
                    << "the mark of an interrupted batch unit" << soubor << MessageOf(e);
                bool soubory = false;
                for (int i = 0; i < 3; ++i)
                    soubory = soubory || !SouborySkupiny(zpracovani, i).isEmpty();
                if (!soubory)
                    OdstranZpracovani(zpracovani);
                else
                    radky << QStringLiteral("Nedokončený import ve složce %1 nelze dokončit: %2.")
                                 .arg(QDir::toNativeSeparators(zpracovani), JednaRadka(MessageOf(e)));
                continue;
            }
        }
        try {
            if (zapsana && !znacka.empty()) {
                qCInfo(lcDavky) << "finishing a batch unit whose records were committed:" << zpracovani;
                for (const TRadekZnacky &r : znacka)
                    if (r.Nalozeni == TNalozeniDavky::Smazat &&
                        !SouborySkupiny(zpracovani, r.Skupina).isEmpty())
                        radky << QStringLiteral(
                                     "%1: dávka přenesená při přerušeném importu byla dokončena, její "
                                     "soubory byly smazány.")
                                     .arg(Nazev(r.Skupina));
                bool hotovo = true;
                for (const auto &radek : DokonciZnacku(slozkaDavky, zpracovani, znacka, hotovo))
                    radky << radek.second;
                if (!hotovo)
                    continue; // the mark stays for the next start; the lines tell what waits
            } else {
                // Never committed: the files go back where the batch lies, unless that holds a
                // file of the name again, when they go aside.
                qCInfo(lcDavky) << "putting back the files of a batch unit that was not committed:"
                                << zpracovani;
                QStringList vedle;
                for (int i = 0; i < 3; ++i)
                    for (const QString &soubor : SouborySkupiny(zpracovani, i)) {
                        const QString zpet = JoinPath(slozkaDavky, QFileInfo(soubor).fileName());
                        if (Soubor(slozkaDavky, QFileInfo(soubor).fileName()).isEmpty())
                            fs.rename(soubor, zpet);
                        else
                            vedle << soubor;
                    }
                fs.syncDir(slozkaDavky);
                if (!vedle.isEmpty()) {
                    const QString odlozene = Odlozene(slozkaDavky, kdy, vedle);
                    const QString cil = JoinPath(slozkaDavky, odlozene);
                    VytvorSlozku(slozkaDavky, odlozene);
                    for (const QString &soubor : vedle)
                        fs.rename(soubor, JoinPath(cil, QFileInfo(soubor).fileName()));
                    fs.syncDir(cil);
                    radky << QStringLiteral(
                                 "Soubory nedokončeného importu %1 byly přesunuty do složky %2, ve složce "
                                 "dávky jsou soubory stejných jmen.")
                                 .arg(podslozka, QDir::toNativeSeparators(odlozene));
                }
            }
            OdstranZpracovani(zpracovani);
        } catch (const std::exception &e) {
            radky << QStringLiteral("Nedokončený import %1 nelze dokončit: %2.")
                         .arg(podslozka, JednaRadka(MessageOf(e)));
        }
    }
    return radky;
}

QStringList RadkyDavky(const QString &slozkaDavky, const TVysledekDavky &vysledek) {
    QStringList radky;
    for (int i = 0; i < 3; ++i) {
        if (vysledek.Zpracovano[size_t(i)]) {
            radky << vysledek.Radky[size_t(i)];
            continue;
        }
        // A phase that did not start (a stop, or an error before it) left the files alone.
        const QStringList soubory = SouborySkupiny(slozkaDavky, i);
        if (soubory.isEmpty())
            continue;
        const bool sDenikem = i == SkupinaDen1 && !vysledek.Zpracovano[SkupinaDen] &&
                              !Soubor(slozkaDavky, QStringLiteral("DAVDEN.000")).isEmpty();
        radky << (sDenikem ? QStringLiteral("%1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN.")
                                 .arg(Nazev(i))
                           : QStringLiteral("%1: soubory zůstaly ve složce dávky, tabulka nebyla načtena.")
                                 .arg(Nazev(i)));
    }
    return radky;
}

QString DosPodslozkaJednotky() {
    auto *l = qobject_cast<TdmL *>(SystemApp().DataModules().dmL());
    if (!l || !l->taFirma)
        return QString();
    try {
        if (!l->taFirma->Active())
            l->taFirma->Open();
        if (TField *f = l->taFirma->FindField(QStringLiteral("VarnelDosDataDir")))
            return f->AsString().trimmed();
    } catch (const std::exception &e) {
        qCWarning(lcDavky) << "the unit's DOS data folder is not readable:" << MessageOf(e);
    }
    return QString();
}

QString ZpravaBezDavky(const QString &firma) {
    return QStringLiteral("Firma %1 neobsahuje dávku pro připojení.\nData nebyla převedena.").arg(firma);
}

// ---- the run of the phases -----------------------------------------------------------------

TIeDavkaDBThread::TIeDavkaDBThread(std::array<TFazeDavky, 3> faze, TDavkaPosluchac &posluchac)
    : m_fazeDavky(std::move(faze)), m_posluchac(posluchac) {}

void TIeDavkaDBThread::Prubeh(int zaznam, int pocet, const QString &soubor) {
    if (m_ukoncit)
        throw EAbort();
    m_zaznam = zaznam;
    m_pocet = pocet;
    m_soubor = soubor;
    m_posluchac.Prubeh(zaznam, pocet, soubor);
    // Between two records: the window paints and its Storno is heard here; the stop takes
    // effect at the next report.
    QCoreApplication::processEvents();
}

void TIeDavkaDBThread::Execute() {
    if (m_stav != TStav::Pripraveno)
        return;
    m_stav = TStav::Bezi;
    const TImportProgress progress = [this](int zaznam, int pocet, const QString &soubor) {
        Prubeh(zaznam, pocet, soubor);
    };
    try {
        for (int faze = 0; faze < 3 && !m_ukoncit; ++faze) {
            m_faze = faze;
            m_posluchac.ZacatekFaze(faze);
            if (m_fazeDavky[size_t(faze)])
                m_fazeDavky[size_t(faze)](progress);
            if (m_ukoncit)
                break;
            m_posluchac.KonecFaze(faze);
        }
    } catch (const EAbort &) {
        // The stop the user asked for.
    } catch (const std::exception &e) {
        m_chyba = true;
        MsgError(QString(), MessageOf(e));
    }
    m_stav = TStav::Skonceno;
}

std::array<TFazeDavky, 3> TIeDavkaDBThread::FazeModulu(const TZdrojDavky &zdroj, const QDateTime &kdy,
                                                       TVysledekDavky &vysledek) {
    // The tables are found through the catalog of the program folder (below version 7) or as
    // files of the batch folder.
    const TImportSlozky slozky{zdroj.SlozkaDavky, zdroj.SlozkaDat};
    TVysledekDavky *v = &vysledek;
    const auto modulC = [] {
        auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
        if (!c)
            throw Exception(QStringLiteral("Modul účetnictví není k dispozici."));
        return c;
    };
    return {
        [zdroj, slozky](const TImportProgress &progress) {
            auto *l = qobject_cast<TdmL *>(SystemApp().DataModules().dmL());
            if (!l)
                throw Exception(QStringLiteral("Modul seznamů není k dispozici."));
            if (zdroj.Verze < 7)
                l->ImportGROZVRH(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
            else
                l->ImportDAVDR(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
        },
        [zdroj, slozky, kdy, v, modulC](const TImportProgress &progress) {
            TdmC *c = modulC();
            TPrenosDavky prenos(zdroj.SlozkaDavky, {SkupinaPZ}, kdy);
            if (!prenos.MaSoubory())
                return;
            prenos.Zacni({c->dbS});
            v->PZ = c->ImportDAVPZ(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
            prenos.Dokonci(*v);
        },
        [zdroj, slozky, kdy, v, modulC](const TImportProgress &progress) {
            TdmC *c = modulC();
            // The money journal and its distribution: one unit of work.
            TPrenosDavky prenos(zdroj.SlozkaDavky, {SkupinaDen, SkupinaDen1}, kdy);
            if (!prenos.MaSoubory())
                return;
            prenos.Zacni({c->dbS});
            // The distribution matches only the journal's rows of this run.
            if (prenos.MaData(SkupinaDen))
                std::tie(v->Den, v->Den1) = c->ImportDAVDEN(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
            prenos.Dokonci(*v);
        },
    };
}
