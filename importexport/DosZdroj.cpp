/*
 * Finds, lists and converts the companies of older DOS and Zorv installations. A conversion first
 * has OtevriKatalogZdroje recognise the version and check the catalog file; that version then
 * chooses the layout and folder of the company list, the name of the catalog and the entry
 * arguments of the data module. For a Zorv source the installation's own utility can be run over
 * chosen companies. Failures come back as false with a Czech message, except in NactiFirmyDos,
 * which throws.
 */
#include "importexport/DosZdroj.h"

#include "importexport/KelmData.h"
#include "lib/ExternalPrograms.h"
#include "lib/FileUtils.h"
#include "platform/core/Cp1250.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/FolderLayout.h"
#include "system/OlderInstallations.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcDosZdroj, "varnel.importexport.dos")

namespace {

// A file of the folder whatever the letter case of its name; the name as given when none is
// there.
QString SouborVeSlozce(const QString &slozka, const QString &nazev) {
    // QDir matches names without regard to letter case unless told otherwise, so "S.CAT" also
    // finds "s.cat" on a file system that tells them apart.
    const QStringList nalezene = QDir(slozka).entryList({nazev}, QDir::Files);
    return JoinPath(slozka, nalezene.isEmpty() ? nazev : nalezene.first());
}

// The company list of the Zorv line in the layout of its year.
std::unique_ptr<TKelmData> SeznamFiremZorv(const QString &slozka, int rok) {
    const QString soubor = QStringLiteral("FIRMY.000");
    // Tested from the newest layout down: 2001 takes the layout of 2000, while 1999, 1998 and the
    // 0 of an unrecognised year fall through to the oldest.
    if (rok >= 2002)
        return std::make_unique<TZorv2002Firmy>(slozka, false, soubor);
    if (rok >= 2000)
        return std::make_unique<TZorv2000Firmy>(slozka, false, soubor);
    return std::make_unique<TZorvFirmy>(slozka, false, soubor);
}

// Opening leaves the list inactive with its reason: a damaged file is refused with that reason,
// any other failure as a file that cannot be opened.
void Otevri(TKelmData &seznam) {
    seznam.SetActive(true);
    if (seznam.Active())
        return;
    if (seznam.Stav() == TKelmStav::Porusen)
        throw Exception(seznam.Chyba());
    throw Exception(QStringLiteral("Nelze otevřít %1.").arg(QDir::toNativeSeparators(seznam.FileName())));
}

} // namespace

bool OtevriKatalogZdroje(int druh, const QString &slozka, int &verze, QString &chyba) {
    QString katalog;
    if (druh == DruhVarnelDos) {
        // The order decides when more than one test holds. The value is set even when the function
        // then returns false.
        verze = IsVarnelDos9(slozka)   ? 9
                : IsVarnelDos8(slozka) ? 8
                : IsVarnelDos7(slozka) ? 7
                : IsVarnelDos6(slozka) ? 6
                                       : 5;
        katalog = QStringLiteral("S.CAT");
    } else {
        verze = IsZorv98(slozka)     ? 1998
                : IsZorv99(slozka)   ? 1999
                : IsZorv2000(slozka) ? 2000
                : IsZorv2001(slozka) ? 2001
                : IsZorv2002(slozka) ? 2002
                                     : 0;
        katalog = TZorvCatalog::NazevSouboru(verze);
    }
    // No folder is no installation: nothing is looked for in the working folder.
    const QString soubor =
        katalog.isEmpty() || slozka.trimmed().isEmpty() ? katalog : SouborVeSlozce(slozka, katalog);
    // isFile() also refuses a directory that bears the catalog's name. When there is no catalog
    // name, the message shows the folder instead.
    if (soubor.isEmpty() || slozka.trimmed().isEmpty() || !QFileInfo(soubor).isFile() ||
        !QFileInfo(soubor).isReadable()) {
        chyba = QStringLiteral("Nelze otevřít %1.")
                    .arg(QDir::toNativeSeparators(soubor.isEmpty() ? slozka : soubor));
        return false;
    }
    return true;
}

QList<TFirmaZdroje> NactiFirmyDos(int druh, const QString &slozka, int verze) {
    QList<TFirmaZdroje> firmy;
    if (druh == DruhVarnelDos) {
        const QString dataPrg = JoinPath(slozka, QStringLiteral("DATAPRG"));
        std::unique_ptr<TKelmData> seznam;
        // Version 5, which OtevriKatalogZdroje gives when no test holds, is read with the layout
        // of 6.
        if (verze <= 6)
            seznam = std::make_unique<TVarnelFirmy>(dataPrg);
        else
            seznam = std::make_unique<TVarnel7Firmy>(dataPrg); // versions 8 and 9 keep its layout
        // Throws when the list does not open, so the lookups and the loop below work on an active
        // list.
        Otevri(*seznam);
        const TKelmField *adresar = seznam->Find(QStringLiteral("Adresář"));
        const TKelmField *rok = seznam->Find(QStringLiteral("Rok"));
        const TKelmField *nazev = seznam->Find(QStringLiteral("Název"));
        for (seznam->First(); !seznam->Eof(); seznam->Next()) {
            // The same text goes into the first two members: folder "FIRMA" and year "2001" give
            // "FIRMA.2001".
            const QString klic = adresar->AsTrimmedString() + u'.' + rok->AsTrimmedString();
            firmy << TFirmaZdroje{klic, klic, nazev->AsTrimmedString()};
        }
        return firmy;
    }
    const QString vlastni = JoinPath(slozka, QStringLiteral("{DATA}"));
    if (QFileInfo(vlastni).isDir())
        firmy << TFirmaZdroje{QStringLiteral("{DATA}"), QStringLiteral("{DATA}"),
                              QStringLiteral("Vlastní firma")};
    // From 2001 on the list lies in a subfolder: for 2000 it is "FIRMY.000" in the installation
    // folder, for 2001 "FIRMY.000" in "{GLOB}".
    const QString glob = verze >= 2001 ? JoinPath(slozka, QStringLiteral("{GLOB}")) : slozka;
    // This pointer owns the reader; the reference and the fields below are valid as long as it
    // lives.
    const std::unique_ptr<TKelmData> seznamFirem = SeznamFiremZorv(glob, verze);
    TKelmData &seznam = *seznamFirem;
    Otevri(seznam);
    const TKelmField *dir = seznam.Find(QStringLiteral("Dir"));
    const TKelmField *firma = seznam.Find(QStringLiteral("Firma"));
    for (seznam.First(); !seznam.Eof(); seznam.Next())
        firmy << TFirmaZdroje{dir->AsTrimmedString(), dir->AsTrimmedString(), firma->AsTrimmedString()};
    return firmy;
}

bool ZjistiCestuNaServer(int verze, const QString &slozkaFirmy, QString &server) {
    // The reader of the parameter table GPAR (ZjistiCestuNaServer of the catalog) needs the
    // table's description in the import metadata, which are not installed with the DOS tables'
    // descriptions yet: until they are, an installation is taken as having no server folder, so
    // its companies are read from their own folders.
    qCWarning(lcDosZdroj) << "the server folder of" << slozkaFirmy << "(version" << verze << ") is not read";
    server.clear();
    return true;
}

bool SpustExportZorv(int rok, const QString &zdroj, const QStringList &klice, QString &chyba) {
    QString kmen;
    switch (rok) {
    case 1998:
        kmen = QStringLiteral("z98v2000");
        break;
    case 1999:
        kmen = QStringLiteral("z99v2000");
        break;
    case 2000:
        kmen = QStringLiteral("z00v2000");
        break;
    case 2001:
        kmen = QStringLiteral("z01");
        break;
    // Any other year ends here, 2002 among them.
    default:
        kmen = QStringLiteral("z02");
    }
    const QString utils = GetUtilsDir();
    const QString parametry = JoinPath(utils, kmen + QStringLiteral(".txt"));
    // The list holds the line "DK=1", the source folder closed by a slash, then one key a line.
    // cleanPath drops a trailing separator first, so "D:/data/" and "D:/data" give the same line.
    QString text = QStringLiteral("DK=1\r\n") + QDir::toNativeSeparators(QDir::cleanPath(zdroj)) + u'/' +
                   QStringLiteral("\r\n");
    for (const QString &klic : klice)
        text += klic + QStringLiteral("\r\n");
    // The folder has to exist before the write. An exception here ends the export before an ".ini"
    // file is removed or the utility is started.
    try {
        QDir().mkpath(utils);
        SaveBytesToFile(parametry, cp1250::encodeLossy(text));
    } catch (const std::exception &e) {
        chyba = QStringLiteral("Chyba při zápisu do %1").arg(QDir::toNativeSeparators(parametry));
        return false;
    }
    // This must come before the run, since afterwards it would remove what the run has left. A
    // file that is not there is no failure.
    for (const QString &klic : klice)
        QFile::remove(JoinPath(utils, klic + QStringLiteral(".ini")));
    if (!RunKelmUtility(zdroj, JoinPath(utils, kmen + QStringLiteral(".rdb")), 0, 0, QString())) {
        chyba =
            QStringLiteral("Chyba v provedení programu %1").arg(JoinPath(zdroj, QStringLiteral("UKelm.exe")));
        return false;
    }
    return true;
}

// Names the file without testing it: when the folder has none, the path with the plain name comes
// back, and a year without a catalog name gives an empty text.
QString KatalogZdroje(int druh, const QString &slozka, int verze) {
    const QString katalog =
        druh == DruhVarnelDos ? QStringLiteral("S.CAT") : TZorvCatalog::NazevSouboru(verze);
    return katalog.isEmpty() ? QString() : SouborVeSlozce(slozka, katalog);
}

void PrevedModulDos(int modul, const TPrevodDosFirmy &prevod, int volbaByte, const TImportProgress &zaznamy,
                    const TImportProgress &tabulky) {
    TDataModules &moduly = SystemApp().DataModules();
    // The argument must be exactly one bit: a combined set such as 0x06 matches none of the
    // branches and converts nothing.
    TdmAbs *dm = modul == ModulDataProgramu ? moduly.dmG()
                 : modul == ModulSeznamy    ? moduly.dmL()
                 : modul == ModulUcetnictvi ? moduly.dmC()
                 : modul == ModulKancelar   ? moduly.dmK()
                                            : nullptr;
    if (!dm) {
        qCWarning(lcDosZdroj) << "module" << modul << "is not loaded; nothing converted";
        return;
    }
    // Just the low byte counts: 0x0100 gives false, 0x0101 gives true.
    const bool jenNeuhrazene = (prevod.Volby & 0xFF) != 0;
    if (prevod.Zorv)
        dm->ImportZorv(prevod.Katalog, prevod.Verze, prevod.DataSlozka, prevod.SlozkaFirmy, prevod.Zdroj,
                       jenNeuhrazene, zaznamy, tabulky, volbaByte);
    else
        dm->ImportVarnel5x(prevod.Katalog, prevod.Verze, prevod.DataSlozka, prevod.SlozkaFirmy, prevod.Zdroj,
                           jenNeuhrazene, zaznamy, tabulky, volbaByte);
}
