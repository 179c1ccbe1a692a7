#include "importexport/ImportDavky.h"

#include "accounting/DmC.h"
#include "importexport/DosZdroj.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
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

#include <tuple>
#include <vector>

Q_LOGGING_CATEGORY(lcDavky, "varnel.importexport.davky")

namespace {

// The groups of batch files: a table's data file first, then its companions.
struct TSkupinaDavky {
    const char *Nazev;
    std::vector<const char *> Soubory;
};
const TSkupinaDavky kSkupiny[] = {{"DAVPZ", {"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00"}},
                                  {"DAVDEN", {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00"}},
                                  {"DAVDEN1", {"DAVDEN1.000", "DAVDEN1.x00"}}};

// The folder, under the batch folder, of the files of a run that were imported only partly.
const char *const kNeprenesene = "Neprenesene";

TNalozeniDavky NalozeniTabulky(const TImportSouhrn &souhrn) {
    if (souhrn.Dokoncena && souhrn.Nepreneseno == 0 && souhrn.Chyb == 0)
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
        return true;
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
    return true;
}

bool JeDavka(const QString &slozka) {
    return !Soubor(slozka, QStringLiteral("DAVPZ.000")).isEmpty() ||
           !Soubor(slozka, QStringLiteral("DAVDEN.000")).isEmpty();
}

std::array<TNalozeniDavky, 3> NalozeniDavky(const TVysledekDavky &vysledek) {
    const TNalozeniDavky pz = NalozeniTabulky(vysledek.PZ);
    const TNalozeniDavky den = NalozeniTabulky(vysledek.Den);
    // The distribution without its journal rows of this run cannot be matched any more.
    const TNalozeniDavky den1 = den == TNalozeniDavky::Ponechat ? TNalozeniDavky::Ponechat
                                : NalozeniTabulky(vysledek.Den1) == TNalozeniDavky::Smazat
                                    ? TNalozeniDavky::Smazat
                                    : TNalozeniDavky::Odlozit;
    return {pz, den, den1};
}

QStringList UklidDavky(const QString &slozka, const TVysledekDavky &vysledek, const QDateTime &kdy) {
    const std::array<TNalozeniDavky, 3> nalozeni = NalozeniDavky(vysledek);
    const std::array<const TImportSouhrn *, 3> souhrny = {&vysledek.PZ, &vysledek.Den, &vysledek.Den1};
    const QString odlozene = QStringLiteral("%1/%2").arg(QLatin1String(kNeprenesene),
                                                         kdy.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
    struct TNalezena {
        const TSkupinaDavky *Skupina;
        TNalozeniDavky Nalozeni;
        const TImportSouhrn *Souhrn;
        QStringList Soubory;
        bool SData; // the table's data file is there
    };
    std::vector<TNalezena> skupiny;
    bool menit = false;
    for (size_t i = 0; i < 3; ++i) {
        TNalezena n{&kSkupiny[i], nalozeni[i], souhrny[i], {}, false};
        for (const char *nazev : kSkupiny[i].Soubory)
            if (const QString soubor = Soubor(slozka, QLatin1String(nazev)); !soubor.isEmpty()) {
                n.Soubory << soubor;
                n.SData = n.SData || nazev == kSkupiny[i].Soubory.front();
            }
        // Companions left without their table hold nothing to import.
        if (!n.SData)
            n.Nalozeni = TNalozeniDavky::Smazat;
        menit = menit || (!n.Soubory.isEmpty() && n.Nalozeni != TNalozeniDavky::Ponechat);
        skupiny.push_back(n);
    }
    if (menit && !QFileInfo(slozka).isWritable())
        return {
            QStringLiteral("Do složky dávky %1 nelze zapisovat: soubory dávky nebyly smazány ani přesunuty.")
                .arg(QDir::toNativeSeparators(slozka))};

    QStringList radky;
    for (const TNalezena &n : skupiny) {
        if (n.Soubory.isEmpty())
            continue;
        const QString nazev = QLatin1String(n.Skupina->Nazev);
        const TImportSouhrn &s = *n.Souhrn;
        switch (n.Nalozeni) {
        case TNalozeniDavky::Smazat:
            for (const QString &soubor : n.Soubory)
                if (!QFile::remove(soubor)) {
                    qCWarning(lcDavky) << "the batch file" << soubor << "was not deleted";
                    radky << QStringLiteral("%1: soubor %2 nelze smazat.")
                                 .arg(nazev, QDir::toNativeSeparators(soubor));
                }
            break;
        case TNalozeniDavky::Ponechat:
            if (&n == &skupiny[2] && skupiny[1].Nalozeni == TNalozeniDavky::Ponechat && skupiny[1].SData)
                radky << QStringLiteral("%1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN.")
                             .arg(nazev);
            else if (!s.Otevrena)
                radky << QStringLiteral("%1: soubory zůstaly ve složce dávky, tabulka nebyla načtena.")
                             .arg(nazev);
            else
                radky << QStringLiteral("%1: soubory zůstaly ve složce dávky, nebyl zapsán žádný záznam.")
                             .arg(nazev);
            break;
        case TNalozeniDavky::Odlozit: {
            const QString cil = JoinPath(slozka, odlozene);
            if (!QDir().mkpath(cil)) {
                radky << QStringLiteral("%1: soubory nelze přesunout do složky %2, zůstaly ve složce dávky.")
                             .arg(nazev, QDir::toNativeSeparators(odlozene));
                break;
            }
            for (const QString &soubor : n.Soubory)
                if (!QFile::rename(soubor, JoinPath(cil, QFileInfo(soubor).fileName())))
                    radky << QStringLiteral("%1: soubor %2 nelze přesunout, zůstal ve složce dávky.")
                                 .arg(nazev, QDir::toNativeSeparators(soubor));
            radky << (s.Dokoncena
                          ? QStringLiteral(
                                "%1: soubory byly přesunuty do složky %2, nebyly přeneseny všechny "
                                "záznamy (přeneseno: %3, nepřeneseno: %4, chyb: %5).")
                                .arg(nazev, QDir::toNativeSeparators(odlozene))
                                .arg(s.Preneseno)
                                .arg(s.Nepreneseno)
                                .arg(s.Chyb)
                          : QStringLiteral("%1: soubory byly přesunuty do složky %2, import tabulky nedoběhl "
                                           "do konce (přeneseno: %3).")
                                .arg(nazev, QDir::toNativeSeparators(odlozene))
                                .arg(s.Preneseno));
            break;
        }
        }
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

std::array<TFazeDavky, 3> TIeDavkaDBThread::FazeModulu(const TZdrojDavky &zdroj, TVysledekDavky &vysledek) {
    // The tables are found through the catalog of the program folder (below version 7) or as
    // files of the batch folder.
    const TImportSlozky slozky{zdroj.SlozkaDavky, zdroj.SlozkaDat};
    TVysledekDavky *v = &vysledek;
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
        [zdroj, slozky, v](const TImportProgress &progress) {
            auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
            if (!c)
                throw Exception(QStringLiteral("Modul účetnictví není k dispozici."));
            v->PZ = c->ImportDAVPZ(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
        },
        [zdroj, slozky, v](const TImportProgress &progress) {
            auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
            if (!c)
                throw Exception(QStringLiteral("Modul účetnictví není k dispozici."));
            std::tie(v->Den, v->Den1) = c->ImportDAVDEN(zdroj.SlozkaPrg, zdroj.Verze, progress, slozky);
        },
    };
}
