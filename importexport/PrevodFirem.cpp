/*
 * Converts the companies of an older installation into new accounting units and keeps a protocol
 * of the run. Free functions recognise a source, list the companies of the Windows versions and
 * read a company's master data. Spust closes the open unit and passes the entries of Firmy one by
 * one to PrevedFirmu, which makes a unit, opens it and calls the Krok method for the source kind.
 * Those methods share m_krok and m_celkem for the step bar and m_protokol for the text. Abort
 * exceptions decide whether one company or the whole run ends. Firmy, Verze and the options are
 * read during the run, so they must be set before Spust.
 */
#include "importexport/PrevodFirem.h"

#include "importexport/DosZdroj.h"
#include "importexport/PrevodNastaveni.h"
#include "importexport/PrevodTabulek.h"
#include "importexport/SeznamyTabulek.h"
#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FTable.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/OlderInstallations.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrevodFirem, "varnel.importexport.prevod")

namespace {

const QString kPrevedeno = QStringLiteral("Data byla převedena.");
const QString kNeprevedeno = QStringLiteral("Data nebyla převedena.");
const QString kPrerusil = QStringLiteral("Uživatel přerušil převod dat.");
const QString kLogImport = QStringLiteral("LogImport.txt");

// The steps of a company of version 2.1 (its own and its lists'), and of version 2.5: templates,
// texts and the three office tables, then the 19 registers and the 2 documents of its lists.
constexpr int kKrokuV21 = 27;
// These totals have to agree with the steps really reported, because KrokFirmy stops changing the
// caption once m_krok reaches the total. Here 5 + 19 + 2 = 26, of which KrokV25 counts the first
// five itself. KrokV21 counts three itself, which leaves 24 of its 27 to the table lists.
constexpr int kKrokuV25 = 5 + 19 + 2;

QString SGlobalniSlozkou(const QString &zdroj, int druh) {
    return JoinPath(zdroj, druh == DruhVarnel25 ? QStringLiteral("DATAPRG/GDATA/S")
                                                : QStringLiteral("DATAPRG/GDATA/L"));
}

// A table of the old installation, opened read-only.
std::unique_ptr<TTable> OtevriStarou(const QString &slozka, const QString &nazev) {
    // The folder, name and read-only flag are set before Open, so the old data is not opened for
    // writing even for a moment. If Open throws, the unique_ptr frees the table; otherwise the
    // caller owns it and the table lives as long as the result is held.
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(slozka);
    t->SetTableName(nazev);
    t->SetReadOnly(true);
    t->Open();
    return t;
}

// A field that the old table does not have gives an empty string instead of an error, so one
// reader can serve tables whose structure differs between versions. The caller cannot tell a
// missing field from an empty one.
QString Text(TTable &t, const QString &pole) {
    TField *f = t.FindField(pole);
    return f ? f->AsString() : QString();
}

// The search goes through the whole object tree under the module. A module that is not loaded
// gives an empty list, so Tabulka then returns null and its callers have to test for that.
QList<TFTable *> Tabulky(TdmAbs *modul) {
    return modul ? modul->findChildren<TFTable *>() : QList<TFTable *>();
}

TFTable *Tabulka(TdmAbs *modul, const QString &nazev) {
    // The comparison ignores case because the names asked for here are in capitals, while a table
    // may carry its name in another spelling. The first match wins.
    for (TFTable *t : Tabulky(modul))
        if (t->TableName().compare(nazev, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

TDataModules &Moduly() {
    return SystemApp().DataModules();
}

} // namespace

QString TitulProtokoluImportu() {
    return QStringLiteral("Protokol o importu dat");
}

QString TitulZdroje(int druh) {
    switch (druh) {
    case DruhVarnel25:
        return QStringLiteral("Varnel 2001 - jednoduché a podvojné účetnictví v.2.5");
    case DruhVarnel21:
        return QStringLiteral("Varnel 2000 - jednoduché a domácí účetnictví v.2.1");
    case DruhVarnelDos:
        return QStringLiteral("Varnel 5 - 9");
    default:
        return QStringLiteral("Zorv 2000 - 2002");
    }
}

// The default branch stands for Zorv, as it does in TitulZdroje and JeInstalaceZdroje, so a new
// source kind needs its own case in all three functions or it will be treated as Zorv.
QString MaskaZdroje(int druh) {
    switch (druh) {
    case DruhVarnel25:
        return QStringLiteral("V2001.exe");
    case DruhVarnel21:
        return QStringLiteral("V2000.exe");
    case DruhVarnelDos:
        return QStringLiteral("v.rdb");
    default:
        return QStringLiteral("zorv*.rdb");
    }
}

bool JeInstalaceZdroje(int druh, const QString &slozka) {
    if (slozka.trimmed().isEmpty() || !QFileInfo(slozka).isDir())
        return false;
    switch (druh) {
    case DruhVarnel25:
        return IsVarnel2001(slozka);
    case DruhVarnel21:
        return IsVarnel2000(slozka);
    case DruhVarnelDos:
        return IsVarnelDosFolder(slozka);
    default:
        return IsZorvFolder(slozka);
    }
}

// For the DOS and Zorv kinds this asks the tests of the single versions, one of which must agree,
// instead of the general folder test in JeInstalaceZdroje. The two Windows kinds have one version
// each and use that function directly.
bool JeNalezenaInstalace(int druh, const QString &slozka) {
    switch (druh) {
    case DruhVarnelDos:
        return IsVarnelDos5(slozka) || IsVarnelDos6(slozka) || IsVarnelDos7(slozka) || IsVarnelDos8(slozka) ||
               IsVarnelDos9(slozka);
    case DruhZorv:
        return IsZorv2000(slozka) || IsZorv2001(slozka) || IsZorv2002(slozka);
    default:
        return JeInstalaceZdroje(druh, slozka);
    }
}

QList<TFirmaZdroje> NactiFirmyWindows(int druh, const QString &zdroj) {
    // The check comes before the list is opened, so a source still used by another program is
    // refused with a message the user can act on, and nothing has been read yet.
    if (IsDirTreeInUse(zdroj))
        throw Exception(QStringLiteral("Import nelze provést.\n\nK datům %1 přistupuje ještě jiný program.\n"
                                       "Ukončete nejprve ostatní programy.")
                            .arg(QDir::toNativeSeparators(zdroj)));
    const QString slozka = SGlobalniSlozkou(zdroj, druh);
    std::unique_ptr<TTable> seznam;
    try {
        seznam = OtevriStarou(slozka, QStringLiteral("GUcFirmy.db"));
    } catch (const std::exception &e) {
        // The technical cause goes to the log only; the user gets a message with the full path of
        // the table that would not open.
        qCWarning(lcPrevodFirem) << "the company list does not open:" << MessageOf(e);
        throw Exception(QStringLiteral("Nelze otevřít %1.")
                            .arg(QDir::toNativeSeparators(JoinPath(slozka, QStringLiteral("GUcFirmy.db")))));
    }
    QList<TFirmaZdroje> firmy;
    for (seznam->First(); !seznam->Eof(); seznam->Next()) {
        // The folder name fills the first two members of the entry. PrevedFirmu later joins Klic
        // to the DATA folder of the source to find the company's tables.
        const QString adresar = Text(*seznam, QStringLiteral("Adresar"));
        firmy << TFirmaZdroje{adresar, adresar, Text(*seznam, QStringLiteral("Nazev"))};
    }
    return firmy;
}

// Returns a single character for the making of the unit: the first letter of the stored type, a
// space when the field is empty or missing, and @ when the table cannot be read. An unreadable
// table does not stop the run here; PrevedKmenovaData opens the company table again without a
// catch, so a lasting fault ends that company there.
QString TypOrganizaceV25(const QString &staraFirma) {
    try {
        const auto firma =
            OtevriStarou(JoinPath(staraFirma, QStringLiteral("LDATA/S")), QStringLiteral("LFirma.db"));
        const QString typ = Text(*firma, QStringLiteral("TypOrganizace"));
        return typ.isEmpty() ? QStringLiteral(" ") : typ.left(1);
    } catch (const std::exception &e) {
        qCWarning(lcPrevodFirem) << "the organisation type of" << staraFirma
                                 << "is not readable:" << MessageOf(e);
        return QStringLiteral("@");
    }
}

void PrevedKmenovaData(const QString &staraFirma, TBoFirma &firma, bool verze25) {
    const auto stara =
        OtevriStarou(JoinPath(staraFirma, QStringLiteral("LDATA/S")), QStringLiteral("LFIRMA.DB"));
    // The two times are set before the test for an empty table, so they are replaced even when the
    // old company has no record. In that case the other master data keeps what the new unit
    // already had.
    stara->First();
    firma.KdyPouziti = TDateTime::now();
    firma.KdyZaloha = TDateTime(0);
    if (stara->Eof())
        return;
    firma.Nazev = Text(*stara, QStringLiteral("Nazev"));
    for (const TFirmaText &text : FirmaDescriptiveTexts())
        firma.*text.field = Text(*stara, QString::fromUtf16(text.name));
    // Both flags are read the same way, and the first letter of the field name picks the target: P
    // goes to PlatDPH, the other to CtvrtletniPlatceDPH. A missing or null field gives false.
    // Another field added to this list would need a different way of choosing.
    for (const char *pole : {"PlatDPH", "CtvrtletniPlatceDPH"}) {
        TField *f = stara->FindField(QLatin1String(pole));
        const bool hodnota = f && !f->IsNull() && f->AsBoolean();
        (pole[0] == 'P' ? firma.PlatDPH : firma.CtvrtletniPlatceDPH) = hodnota;
    }
    firma.PravnickaOsoba = false;
    // The date is taken over only for version 2.5 and only when it is filled in; otherwise the
    // value already in the unit stays.
    if (verze25)
        if (TField *f = stara->FindField(QStringLiteral("DatumOtevUcetKnih")); f && !f->IsNull())
            firma.DatumOtevUcetKnih = f->AsDateTime();
}

// ---- the run -------------------------------------------------------------------------------

TPrevodFirem::TPrevodFirem(TPrevodFiremOkno &okno, TBoFirmy &firmy, int druh, const QString &zdroj)
    : m_okno(okno), m_firmy(firmy), m_druh(druh), m_zdroj(zdroj) {}

// Packs the two options into one number for the DOS import: JenNeuhrazene is bit 0 and
// OdstranitLomitka bit 8. With both set the result is 0x001 | 0x100 = 0x101, that is 257.
quint16 TPrevodFirem::Volby() const {
    return quint16((JenNeuhrazene ? 1 : 0) | (OdstranitLomitka ? 0x100 : 0));
}

// The window only holds the request; the stop itself happens here, by an exception.
// EAbortPrevodCurrent ends in PrevedFirmu and the run goes on with the next company, while
// EAbortPrevodAll is thrown on from there to Spust and ends the loop.
void TPrevodFirem::TestPreruseni() {
    switch (m_okno.Preruseni()) {
    case PrerusitFirmu:
        throw EAbortPrevodCurrent(kPrerusil);
    case PrerusitVse:
        throw EAbortPrevodAll(kPrerusil);
    case PokracovatVPrevodu:
        break;
    }
}

// The company-step callback: the step's caption, the record bar shown or hidden and reset, the
// step bar moved; then the stop request.
void TPrevodFirem::KrokFirmy(const QString &popis, bool zaznamy) {
    if (m_krok == 0)
        m_okno.Kroky(0, m_celkem);
    // At the last step the caption and the record bar are left alone, which is why the closing
    // calls can pass an empty caption. The record bar starts with the maximum of the previous
    // table until ZaznamyTabulky learns the new one at record 0.
    if (m_krok < m_celkem) {
        m_okno.Modul(popis);
        m_okno.ZobrazZaznamy(zaznamy);
        m_okno.Zaznamy(0, m_zaznamMax);
    }
    m_okno.Kroky(m_krok, m_celkem);
    TestPreruseni();
}

// Returns the id of the last unit made, or -1 when none was. The protocol and the id are reset
// first, so the object can be run again, and the open unit is closed because the conversion
// switches to other units.
qint32 TPrevodFirem::Spust() {
    m_protokol.clear();
    m_posledni = -1;
    SystemApp().Providers().UnitData().CloseFirma();
    try {
        if (m_druh == DruhVarnelDos) {
            m_protokol
                << QStringLiteral(
                       "Před zahájením práce proveďte ve všech převedených firmách:\n1) Zobrazte kontrolní "
                       "sestavy a "
                       "pokud obsahují chyby, opravte je.\n   Kontrolní sestavy najdete ve Správci sestav "
                       "(Ctrl+P) u "
                       "jednotlivých\n   agend ve skupině Kontroly.\n2) Zkontrolujte zůstatky účtů v účtovém "
                       "rozvrhu.\n   Zadáním Sledovaného období v Nastavení firmy v sekci Zpracovávané "
                       "období\n   "
                       "omezíte obraty a zůstatky účtů na požadované období.\n3) Zkontrolujte algoritmy "
                       "výpočtů výkazů "
                       "ve volbě\n   Účetnictví/ Seznamy/ Algoritmy výkazů funkcí Přepočíst všechny výkazy "
                       "(F10).\n\nV nápovědě naleznete úplný popis jak postupovat při kontrole importovaných "
                       "dat.")
                << QString()
                // The menu command of the batch import is hidden in this edition: the batch is
                // taken over when the DOS program started from the Majetek menu ends.
                << QStringLiteral(
                       "Import zaúčtování z programu Varnel pro DOS proběhne později sám po ukončení "
                       "programu\nspuštěného z menu Majetek/Spustit Varnel 5.8 - majetek. Firmu nejprve "
                       "propojte\ns instalací programu v Nastavení firmy na stránce Varnel pro MS DOS.")
                << QString();
        }
        if (m_druh == DruhZorv) {
            // The export of the Zorv line is an outside program of that installation; without
            // it no company is converted.
            QString chyba;
            if (!SpustExportZorv(
                    Verze, m_zdroj,
                    [this] {
                        // The lambda is called on the spot, so the export gets a finished list of
                        // the keys of the chosen companies. The export runs once for all of them,
                        // before any unit is made; when it fails, the result is still -1.
                        QStringList klice;
                        for (const TFirmaZdroje &f : Firmy)
                            klice << f.Klic;
                        return klice;
                    }(),
                    chyba)) {
                const QString text = QStringLiteral("Chyba při exportu dat z ZORVU\n%1")
                                         .arg(QDir::toNativeSeparators(m_zdroj));
                MsgWarning(QString(), text);
                m_protokol << text << kNeprevedeno << QString();
                return m_posledni;
            }
        }
        bool vse = true;
        for (int i = 0; i < Firmy.size() && vse; ++i) {
            // Only version 2.5 has its organisation type read from the old data; the other kinds
            // get a fixed letter. The type must be known before PrevedFirmu, because it is an
            // argument of the making of the unit.
            QString typ;
            switch (m_druh) {
            case DruhVarnel25:
                typ = TypOrganizaceV25(JoinPath(JoinPath(m_zdroj, QStringLiteral("DATA")), Firmy[i].Klic));
                break;
            case DruhVarnel21:
                typ = QStringLiteral("H");
                break;
            case DruhVarnelDos:
                typ = QStringLiteral("P");
                break;
            default:
                typ = QStringLiteral("J");
            }
            try {
                PrevedFirmu(i, int(Firmy.size()), typ);
            } catch (const EAbortPrevodAll &) {
                // Only a request to stop everything gets here as this type, and it also keeps the
                // program data from being converted. A company that failed for another reason was
                // already entered in the protocol by PrevedFirmu and does not end the loop.
                vse = false;
            }
        }
        if (vse && NastaveniProgramu && (m_druh == DruhVarnel25 || m_druh == DruhVarnel21))
            DataProgramu();
    } catch (...) {
        ClearLogFile();
        throw;
    }
    ClearLogFile();
    // The last unit made is opened again for the user, even when its conversion failed, since
    // m_posledni is set as soon as the unit exists. If it cannot be opened, the error is shown and
    // the id is returned all the same.
    if (m_posledni > 0) {
        QString chyba;
        if (!SystemApp().Providers().UnitData().SwitchFirma(m_firmy.CreateFirma(m_posledni), chyba, false))
            MsgError(QString(), chyba);
    }
    if (!m_protokol.isEmpty())
        m_protokol = QStringList{TitulProtokoluImportu(), QString()} + m_protokol;
    return m_posledni;
}

void TPrevodFirem::PrevedFirmu(int index, int pocet, const QString &typ) {
    const TFirmaZdroje &zdroj = Firmy[index];
    TUnitDataProvider &jednotka = SystemApp().Providers().UnitData();
    qint32 id = -1;
    try {
        m_okno.Modul(QStringLiteral("Probíhá příprava dat, prosím vyčkejte."));
        m_okno.Subjekt(pocet >= 2 ? QStringLiteral("%1, %2 z %3").arg(zdroj.Klic).arg(index + 1).arg(pocet)
                                  : zdroj.Klic);
        m_protokol << zdroj.Klic;
        m_okno.Kroky(0, 1);
        m_okno.Zaznamy(0, 1);
        TestPreruseni();

        // The units registered now, the ones this run made included.
        m_firmy.Reload(true);
        // When Klic comes back unchanged, the user is not asked. Otherwise the proposal is offered
        // for editing in oznaceni itself, and a refusal throws, which ends this company before any
        // unit has been made.
        QString oznaceni = m_firmy.MakeUniqueOznaceni(zdroj.Klic);
        if (oznaceni != zdroj.Klic) {
            // Beside the name, the units the user may open; a name another unit has is refused by
            // the making of the unit.
            QStringList jmena;
            QList<qint32> ids;
            SortedOpenableFirmy(true, true, false, jmena, ids);
            if (!m_okno.ZadejOznaceni(oznaceni, jmena))
                throw Exception(QStringLiteral("Uživatel nezadal označení."));
            if (oznaceni.trimmed().isEmpty() && !m_okno.ZadejOznaceni(oznaceni, jmena))
                throw Exception(QStringLiteral("Uživatel nezadal označení."));
        }

        QString zprava;
        // A negative step means that the call is about the record bar, any other moves the step
        // bar. Returning false asks the making of the unit to stop; it does not throw, so the
        // reason has to be found afterwards from the window's stop request.
        const auto vytvareni = [this](int krok, int, const QString &, int celkem) {
            if (krok < 0)
                m_okno.Zaznamy(0, celkem);
            else
                m_okno.Kroky(krok, celkem);
            return m_okno.Preruseni() == PokracovatVPrevodu;
        };
        id = m_firmy.NovaFirmaZeSablony(oznaceni, zdroj.Nazev.isEmpty() ? oznaceni : zdroj.Nazev, true,
                                        vytvareni, zprava, false, false, TDateTime::now(), typ, oznaceni);
        // No unit was made, either by the user's request or by an error. The stop request is still
        // held by the window, so it is read again to choose the right abort; without one, zprava
        // carries the cause.
        if (id <= 0) {
            if (m_okno.Preruseni() == PrerusitFirmu)
                throw EAbortPrevodCurrent(QStringLiteral("Uživatel přerušil přípravu dat."));
            if (m_okno.Preruseni() == PrerusitVse)
                throw EAbortPrevodAll(QStringLiteral("Uživatel přerušil převod všech dat."));
            throw Exception(zprava);
        }
        // Set before the switch and the conversion, so Spust knows about the unit even if a later
        // step throws.
        m_posledni = id;

        QString chyba;
        // The Krok methods write into the current unit and into the tables of the loaded data
        // modules, so the new unit must be open before them. A failure here gives up this company
        // only.
        if (!jednotka.SwitchFirma(m_firmy.CreateFirma(id), chyba, false)) {
            MsgError(QString(), chyba);
            throw EAbortPrevodCurrent(chyba);
        }

        const QString stara = JoinPath(JoinPath(m_zdroj, QStringLiteral("DATA")), zdroj.Klic);
        switch (m_druh) {
        case DruhVarnel25:
            KrokV25(stara);
            break;
        case DruhVarnel21:
            KrokV21(stara, zdroj.Nazev);
            break;
        case DruhVarnelDos:
            KrokDos(zdroj);
            break;
        default:
            KrokZorv();
        }

        // The unit is asked for again, because the steps may have left none open. The master data
        // that KrokV25 and KrokV21 put into the object is saved here, after the tables are
        // converted, then the maintenance runs and the unit is closed.
        TBoFirma *firma = jednotka.CurrentFirma();
        if (!firma)
            throw Exception(QStringLiteral("Účetní jednotka není otevřena."));
        firma->Save();
        const bool windows = m_druh == DruhVarnel25 || m_druh == DruhVarnel21;
        firma->UdrzbaDat(0, windows ? -1 : qMax(0, m_left), windows ? -1 : qMax(0, m_top));
        jednotka.CloseFirma();
        m_protokol << kPrevedeno << QString();
    } catch (const std::exception &e) {
        // The unit is closed first, so the next company does not start with a half-converted one
        // open. A request to stop everything is passed on with its flag still set; for any other
        // failure the flag is cleared, or the next company would stop at its first TestPreruseni.
        jednotka.CloseFirma();
        m_protokol << MessageOf(e) << kNeprevedeno;
        // What stands after a failure: the unit made for the company stays registered, and the
        // protocol says so.
        if (id > 0)
            m_protokol << QStringLiteral("Účetní jednotka %1 zůstává založena s neúplně převedenými daty.")
                              .arg(m_firmy.CreateFirma(id)->Oznaceni);
        m_protokol << QString();
        if (dynamic_cast<const EAbortPrevodAll *>(&e))
            throw;
        m_okno.ZrusPreruseni();
    }
}

// The record progress of a table copy: the bar moves by tenths and at the end; a stop request
// raises at every record.
TZaznamProgress TPrevodFirem::ZaznamyTabulky() {
    return [this](int zaznam, int celkem) {
        if (zaznam == 0)
            m_zaznamMax = celkem;
        // With 255 records the tenth is 25, so the bar moves at 0, 25, 50 and so on to 250, and
        // the second condition adds 255. Below 20 records the tenth is 0 or 1, and qMax makes it
        // at least 1, which moves the bar at every record and avoids dividing by zero.
        if (zaznam % qMax(1, m_zaznamMax / 10) == 0 || zaznam == m_zaznamMax)
            m_okno.Zaznamy(zaznam, m_zaznamMax);
        TestPreruseni();
    };
}

// The step "Vzory": the unit's template folder made and the old texts' templates copied in.
void TPrevodFirem::KrokVzory(const TBoFirma &firma, const QString &stareVzory) {
    ++m_krok;
    KrokFirmy(QStringLiteral("Vzory"), false);
    const QString vzory = firma.GetVzoryDir();
    if (!QDir().mkpath(vzory))
        throw Exception(QStringLiteral("Nelze vytvořit adresář"));
    CopyFilesByMask(stareVzory, vzory, QStringLiteral("*.txt"));
}

// What the module table lists get: the old unit, the protocol, the run's step counter and both
// progress reports.
TPrevodSeznamu TPrevodFirem::PrevodSeznamu(const QString &staraFirma, const TZaznamProgress &zaznamy) {
    TPrevodSeznamu prevod;
    prevod.StaraFirma = staraFirma;
    prevod.Poznamky = &m_protokol;
    prevod.Krok = &m_krok;
    prevod.Zaznamy = zaznamy;
    // The table lists report their step number here and it is stored in m_krok, so the counting
    // goes on from the steps the Krok method made itself. The total they pass is ignored in favour
    // of m_celkem. The callback and the pointers refer to this object, so the result must not
    // outlive it.
    prevod.Kroky = [this](int krok, int, const QString &popis, bool zobrazit) {
        m_krok = krok;
        KrokFirmy(popis, zobrazit);
    };
    prevod.Celkem = m_celkem;
    return prevod;
}

// The end of a Windows company: invoice texts pointing nowhere cleared, the step bar full.
void TPrevodFirem::KonecKrokuFirmy() {
    if (auto *l = qobject_cast<TdmL *>(Moduly().dmL()))
        l->OverKlicTextuFaktur();
    // Jumping to the total fills the bar even if fewer steps were reported. KrokFirmy still looks
    // at the stop request, so a stop asked for during the last table is honoured here.
    m_krok = m_celkem;
    KrokFirmy(QString(), false);
}

void TPrevodFirem::KrokV25(const QString &staraFirma) {
    TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    PrevedKmenovaData(staraFirma, *firma, true);
    m_krok = 0;
    m_celkem = kKrokuV25;
    const TZaznamProgress zaznamy = ZaznamyTabulky();

    KrokVzory(*firma, JoinPath(staraFirma, QStringLiteral("Vzory")));

    ++m_krok;
    KrokFirmy(QStringLiteral("Texty"), true);
    if (TFTable *memo = Tabulka(Moduly().dmLsys(), QStringLiteral("LMEMO.DB")))
        PrevedTabulku(staraFirma, QStringLiteral("LDATA/S"), *memo, zaznamy);
    for (const auto &[popis, nazev] :
         {std::pair{"Auta", "KAUTA.DB"}, {"Cesty", "KCESTY.DB"}, {"Jízdy", "KJIZDY.DB"}}) {
        // The step is counted before the table is looked up, so a missing office table leaves a
        // warning in the log but keeps the later step numbers right.
        ++m_krok;
        KrokFirmy(QString::fromUtf8(popis), true);
        if (TFTable *cil = Tabulka(Moduly().dmK(), QLatin1String(nazev)))
            PrevedTabulku(staraFirma, QStringLiteral("KDATA/S"), *cil, zaznamy);
        else
            qCWarning(lcPrevodFirem) << "the office module is not loaded:" << nazev << "not converted";
    }

    TPrevodSeznamu prevod = PrevodSeznamu(staraFirma, zaznamy);
    prevod.Popis = QStringLiteral("Seznamy");
    PrevedSeznamyV25(prevod, Tabulky(Moduly().dmL()));
    // The notes go to the protocol for the registers only; the accounting data is converted
    // without a protocol to write to.
    prevod.Poznamky = nullptr;
    prevod.Popis = QStringLiteral("Účetní data");
    PrevedUcetniDataV25(prevod, Tabulky(Moduly().dmC()));

    KonecKrokuFirmy();
}

void TPrevodFirem::KrokV21(const QString &staraFirma, const QString &nazev) {
    TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    PrevedKmenovaData(staraFirma, *firma, false);
    try {
        const auto seznam =
            OtevriStarou(SGlobalniSlozkou(m_zdroj, DruhVarnel21), QStringLiteral("GUcFirmy.db"));
        // The note of a company is kept in the common list of the installation, not in its own
        // folder, and is found by the company's name; the first match counts. A list that cannot
        // be read costs only the note, so the error is logged and the conversion goes on.
        for (seznam->First(); !seznam->Eof(); seznam->Next())
            if (Text(*seznam, QStringLiteral("Nazev")) == nazev) {
                firma->Poznamka = Text(*seznam, QStringLiteral("UsrPozn"));
                break;
            }
    } catch (const std::exception &e) {
        qCWarning(lcPrevodFirem) << "the note of" << nazev << "is not readable:" << MessageOf(e);
    }
    m_krok = 0;
    m_celkem = kKrokuV21;
    const TZaznamProgress zaznamy = ZaznamyTabulky();
    KrokVzory(*firma, JoinPath(m_zdroj, QStringLiteral("DataPrg/GDATA/L/Vzory")));
    ++m_krok;
    KrokFirmy(QStringLiteral("Texty"), true);
    // In this version the texts and templates are shared by the whole installation, so each
    // converted company gets its own copy. The source file is given by its full path because its
    // name, GTexty.db, differs from that of the target table.
    if (TFTable *texty = Tabulka(Moduly().dmL(), QStringLiteral("LTEXTY.DB")))
        PrevedTabulkuZeSouboru(JoinPath(SGlobalniSlozkou(m_zdroj, DruhVarnel21), QStringLiteral("GTexty.db")),
                               *texty, zaznamy);
    ++m_krok;
    KrokFirmy(QStringLiteral("Delší texty"), true);
    if (TFTable *memo = Tabulka(Moduly().dmLsys(), QStringLiteral("LMEMO.DB")))
        PrevedTabulku(staraFirma, QStringLiteral("LDATA/S"), *memo, zaznamy);

    TPrevodSeznamu prevod = PrevodSeznamu(staraFirma, zaznamy);
    prevod.Popis = QStringLiteral("Účetní data 1");
    PrevedSeznamyV21(prevod, Tabulky(Moduly().dmL()));
    prevod.Popis = QStringLiteral("Účetní data 2");
    PrevedUcetniDataV21(prevod, Tabulky(Moduly().dmC()));
    prevod.Poznamky = nullptr;
    prevod.Popis = QStringLiteral("Kancelář");
    PrevedKancelarV21(prevod, Tabulky(Moduly().dmK()));
    KonecKrokuFirmy();
}

void TPrevodFirem::PrevzitLog() {
    QFile log(GetLogFile());
    if (!GetLogFile().isEmpty() && log.open(QIODevice::ReadOnly)) {
        m_protokol << QString();
        // The log is in code page 1250 and is decoded before it is split. One final line end is
        // dropped so that no empty line follows: "A\r\nB\r\n" becomes "A\nB" and adds two lines to
        // the protocol.
        QString text = cp1250::decode(log.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(u'\n'))
            text.chop(1);
        m_protokol << text.split(u'\n');
    }
    ClearLogFile();
}

void TPrevodFirem::KrokDos(const TFirmaZdroje &firma) {
    const QString slozkaFirmy = JoinPath(m_zdroj, firma.Klic) + u'/';
    QString server;
    if (!ZjistiCestuNaServer(Verze, slozkaFirmy, server))
        return;
    TPrevodDosFirmy prevod;
    prevod.Katalog = KatalogZdroje(m_druh, m_zdroj, Verze);
    // An empty server path means that the data lies in the company's own folder. Otherwise it is
    // read from the folder of the same key under the server path, while SlozkaFirmy still names
    // the local one.
    prevod.DataSlozka = server.isEmpty() ? slozkaFirmy : JoinPath(server, firma.Klic) + u'/';
    prevod.SlozkaFirmy = slozkaFirmy;
    prevod.Zdroj = m_zdroj;
    prevod.Verze = Verze;
    prevod.Volby = Volby();
    SetLogFile(kLogImport);
    // A log left by an earlier company is removed first, or PrevzitLog would add its lines to this
    // company's protocol as well.
    QFile::remove(GetLogFile());
    try {
        m_okno.PrevedDosFirmu(prevod, m_left, m_top);
    } catch (...) {
        // The log is taken over on failure too, before the exception goes on, so its lines stand
        // in the protocol ahead of the error text that PrevedFirmu adds.
        PrevzitLog();
        throw;
    }
    PrevzitLog();
}

void TPrevodFirem::KrokZorv() {
    SetLogFile(kLogImport);
    QFile::remove(GetLogFile());
    PrevzitLog();
}

// Runs after the companies, as a single step. Errors and stop requests end here and become
// protocol lines, so they do not spoil the result of the companies already converted. Without the
// calendar table only the program settings are taken over.
void TPrevodFirem::DataProgramu() {
    m_okno.Subjekt(QStringLiteral("Data programu"));
    m_protokol << QStringLiteral("Data programu");
    m_okno.Kroky(0, 1);
    m_okno.Zaznamy(0, 1);
    try {
        TestPreruseni();
        m_krok = 0;
        m_celkem = 1;
        TFTable *kalendar = Tabulka(Moduly().dmG(), QStringLiteral("GKALEND.DB"));
        KrokFirmy(kalendar ? kalendar->DisplayLabel() : QStringLiteral("Kalendář"), true);
        if (kalendar)
            PrevedKalendar(JoinPath(m_zdroj, QStringLiteral("DATAPRG/GDATA/S/GKalend.DB")), *kalendar,
                           [this](int zaznam, int celkem) { m_okno.Zaznamy(zaznam, celkem); });
        m_okno.PrevedNastaveniProgramu(m_zdroj);
        m_krok = 1;
        KrokFirmy(QString(), false);
        m_protokol << kPrevedeno;
    } catch (const std::exception &e) {
        m_protokol << MessageOf(e) << kNeprevedeno;
    }
}
