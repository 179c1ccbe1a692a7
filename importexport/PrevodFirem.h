#pragma once
// The conversion of whole accounting units of an older installation: the four kinds of source,
// the company lists the wizard offers, and the run that makes a new unit of every chosen
// company, fills it from the old data, checks it by the maintenance run and writes a protocol.
//
//   TPrevodFirem prevod(okno, firmy, DruhVarnel25, "/old/V2001/");
//   prevod.Firmy = NactiFirmyWindows(DruhVarnel25, "/old/V2001/");   // the ticked ones
//   const qint32 posledni = prevod.Spust();   // the last unit made, or -1
//   ShowRtfText("Protokol o importu dat", prevod.Protokol().join("\n"));
//
// The run talks to its window only through TPrevodFiremOkno (progress, the designation
// dialog, the stop request, the DOS progress window), so it runs the same with no window.
// Every company is converted on its own: an error of one goes into the protocol and the run
// goes on with the next; a stop of everything ends the loop.

#include "importexport/SeznamyTabulek.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TBoFirma;
class TBoFirmy;

// The kinds of older installation.
enum TDruhZdroje {
    DruhVarnel25 = 0, // Windows version 2.5
    DruhVarnel21 = 1, // Windows version 2.1
    DruhVarnelDos = 2,
    DruhZorv = 3,
};

// The kind's title ("Varnel 2001 - ..."), the mask of the disk search, and whether a folder is an
// installation of the kind (the test of the folder page).
QString TitulZdroje(int druh);
QString MaskaZdroje(int druh);
bool JeInstalaceZdroje(int druh, const QString &slozka);
// Whether a folder found by the disk search is listed: for DOS sources the versions 5 to 9 but
// not 5.8, for Zorv the years 2000 to 2002.
bool JeNalezenaInstalace(int druh, const QString &slozka);

// One company of the source: the old unit's key (its folder; for DOS sources the folder, a
// point and the year), the folder shown and the name.
struct TFirmaZdroje {
    QString Klic;
    QString Slozka;
    QString Nazev;
};

// The company list of a Windows installation ("GUcFirmy.db" in "DATAPRG/GDATA/S" for 2.5, in
// "DATAPRG/GDATA/L" for 2.1). Raises with the Czech message when the installation is in use by
// another program or the list does not open.
QList<TFirmaZdroje> NactiFirmyWindows(int druh, const QString &zdroj);

// The organisation type of a 2.5 unit: the first character of TypOrganizace of its settings
// record (a blank when empty, "@" when the table cannot be read).
QString TypOrganizaceV25(const QString &staraFirma);

// The old unit's master data (the first record of "LDATA/S/LFIRMA.DB") into the new unit's
// record; version 2.5 also takes the date the books were opened. Raises when the table does not
// open.
void PrevedKmenovaData(const QString &staraFirma, TBoFirma &firma, bool verze25);

// A stop of the current company, and of everything.
class EAbortPrevodCurrent : public Exception {
public:
    using Exception::Exception;
};
class EAbortPrevodAll : public Exception {
public:
    using Exception::Exception;
};

// The stop request of the run.
enum TPreruseni { PokracovatVPrevodu = 0, PrerusitFirmu = 1, PrerusitVse = 2 };

// What a DOS company's conversion is handed (the progress window's run parameters).
struct TPrevodDosFirmy {
    QString Katalog;
    QString DataSlozka;
    QString SlozkaFirmy;
    QString Zdroj;
    int Verze = 0;
    quint16 Volby = 0;
    bool Zorv = false; // the Zorv entries of the modules
};

// What the run needs of its window.
class TPrevodFiremOkno {
public:
    virtual ~TPrevodFiremOkno() = default;
    virtual void Subjekt(const QString &text) = 0; // the company line
    virtual void Modul(const QString &text) = 0;   // the step line
    // The bars of the steps and of the records; ZobrazZaznamy shows or hides the record bar.
    virtual void Kroky(int pozice, int maximum) = 0;
    virtual void Zaznamy(int pozice, int maximum) = 0;
    virtual void ZobrazZaznamy(bool ano) = 0;
    // Lets the window paint and take the user's stop; the stop request now.
    virtual TPreruseni Preruseni() = 0;
    virtual void ZrusPreruseni() = 0;
    // Asks for a designation among the existing ones; false when left without OK.
    virtual bool ZadejOznaceni(QString &oznaceni, const QStringList &existujici) = 0;
    // Converts the open unit from a DOS company in the progress window; its last position.
    virtual void PrevedDosFirmu(const TPrevodDosFirmy &prevod, int &left, int &top) = 0;
    // Takes over the old installation's program settings (the program-data step).
    virtual void PrevedNastaveniProgramu(const QString &zdroj) = 0;
};

class TPrevodFirem {
public:
    TPrevodFirem(TPrevodFiremOkno &okno, TBoFirmy &firmy, int druh, const QString &zdroj);

    // The chosen companies, in list order.
    QList<TFirmaZdroje> Firmy;
    // The options of the company page.
    bool NastaveniProgramu = false;
    bool JenNeuhrazene = false;
    bool OdstranitLomitka = false;
    // The DOS version or the Zorv year of the source's catalog.
    int Verze = 0;

    // Converts the companies; the ID of the last unit made, or -1. The current unit is closed
    // first; the last unit made is current at the end.
    qint32 Spust();
    const QStringList &Protokol() const { return m_protokol; }
    // The option word of DOS and Zorv companies: low byte 1 for only unpaid items, high byte 1
    // for removing slashes.
    quint16 Volby() const;

private:
    void PrevedFirmu(int index, int pocet, const QString &typ);
    void KrokFirmy(const QString &popis, bool zaznamy);
    void TestPreruseni();
    TZaznamProgress ZaznamyTabulky();
    void KrokVzory(const TBoFirma &firma, const QString &stareVzory);
    TPrevodSeznamu PrevodSeznamu(const QString &staraFirma, const TZaznamProgress &zaznamy);
    void KonecKrokuFirmy();
    void KrokV25(const QString &staraFirma);
    void KrokV21(const QString &staraFirma, const QString &nazev);
    void KrokDos(const TFirmaZdroje &firma);
    void KrokZorv();
    void DataProgramu();
    void PrevzitLog();

    TPrevodFiremOkno &m_okno;
    TBoFirmy &m_firmy;
    int m_druh;
    QString m_zdroj;
    QStringList m_protokol;
    qint32 m_posledni = -1;
    int m_krok = 0;
    int m_celkem = 0;
    int m_zaznamMax = 0;
    int m_left = -1;
    int m_top = -1;
};

// The title line of the protocol and the caption of its viewer.
QString TitulProtokoluImportu();
