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

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcDavky, "varnel.importexport.davky")

namespace {

const char *const kSouboryDavky[] = {"DAVPZ.000",  "DAVPZ.t00",  "DAVPZ.x00",   "DAVDEN.000",
                                     "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"};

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

void SmazDavku(const QString &slozka) {
    for (const char *nazev : kSouboryDavky)
        if (const QString soubor = Soubor(slozka, QLatin1String(nazev));
            !soubor.isEmpty() && !QFile::remove(soubor))
            qCWarning(lcDavky) << "the batch file" << soubor << "was not deleted";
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

// ---- the worker thread -------------------------------------------------------------------

TIeDavkaDBThread::TIeDavkaDBThread(std::array<TFazeDavky, 3> faze, TDavkaPosluchac &posluchac,
                                   QObject *parent)
    : QThread(parent), m_fazeDavky(std::move(faze)), m_posluchac(posluchac) {}

TIeDavkaDBThread::~TIeDavkaDBThread() {
    m_ukoncit = true;
    wait();
}

void TIeDavkaDBThread::NaHlavnimVlakne(const std::function<void()> &f) {
    if (QThread::currentThread() == m_kontext.thread())
        f();
    else
        QMetaObject::invokeMethod(&m_kontext, f, Qt::BlockingQueuedConnection);
}

void TIeDavkaDBThread::run() {
    const TImportProgress progress = [this](int zaznam, int pocet, const QString &soubor) {
        if (m_ukoncit)
            throw EAbort();
        NaHlavnimVlakne([&] { m_posluchac.Prubeh(zaznam, pocet, soubor); });
    };
    try {
        for (int faze = 0; faze < 3; ++faze) {
            if (m_ukoncit)
                return;
            m_faze = faze;
            NaHlavnimVlakne([&] { m_posluchac.ZacatekFaze(faze); });
            if (m_fazeDavky[size_t(faze)])
                m_fazeDavky[size_t(faze)](progress);
            if (m_ukoncit)
                return;
            NaHlavnimVlakne([&] { m_posluchac.KonecFaze(faze); });
        }
    } catch (const EAbort &) {
        // The stop the user asked for.
    } catch (const std::exception &e) {
        m_chyba = true;
        MsgError(QString(), MessageOf(e));
    }
}

std::array<TFazeDavky, 3> TIeDavkaDBThread::FazeModulu(const TZdrojDavky &zdroj) {
    return {
        [zdroj](const TImportProgress &progress) {
            auto *l = qobject_cast<TdmL *>(SystemApp().DataModules().dmL());
            if (!l)
                throw Exception(QStringLiteral("Modul seznamů není k dispozici."));
            if (zdroj.Verze < 7)
                l->ImportGROZVRH(zdroj.Katalog, zdroj.Verze, progress);
            else
                l->ImportDAVDR(zdroj.Katalog, zdroj.Verze, progress);
        },
        [zdroj](const TImportProgress &progress) {
            auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
            if (!c)
                throw Exception(QStringLiteral("Modul účetnictví není k dispozici."));
            c->ImportDAVPZ(zdroj.Katalog, zdroj.Verze, progress);
        },
        [zdroj](const TImportProgress &progress) {
            auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
            if (!c)
                throw Exception(QStringLiteral("Modul účetnictví není k dispozici."));
            c->ImportDAVDEN(zdroj.Katalog, zdroj.Verze, progress);
        },
    };
}
