#pragma once
// TfmImportPruv: the wizard "Průvodce převodem dat" that brings whole accounting units over from
// an older installation of one of the four kinds (TDruhZdroje). Page "VyberSlozky": the folder of
// the installation, with its history per kind and a search of a disk; page "VyberFirmy": the
// companies registered there, ticked for the conversion, and the options. "&Dokončit" runs the
// conversion (TPrevodFirem) with its progress on the company page, shows the protocol and ends
// the wizard with OK.

#include "forms/FormAbsPruv.h"
#include "importexport/PrevodFirem.h"
#include "system/UserParams.h"

#include <memory>
#include <vector>

class TBoFirmy;
namespace Ui {
class fmImportPruv;
}

// The remembered folders of the sources, one history per kind (and two of older versions that
// the settings keep alongside).
class TParDirVarnel25xJUPULRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnel25xJUPULRoot"); }
};
class TParDirVarnel2K21xJUDULRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnel2K21xJUDULRoot"); }
};
class TParDirVarnelDosLRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnelDosLRoot"); }
    QVariant Default() const override { return QStringLiteral("C:\\VARNEL9\\"); }
};
class TParDirZorvLRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirZorvLRoot"); }
    QVariant Default() const override { return QStringLiteral("C:\\ZORV2002\\"); }
};
class TParDirVarnel2K123xDKLRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnel2K123xDKLRoot"); }
};
class TParDirVarnel30xDKLRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnel30xDKLRoot"); }
};

class TfmImportPruv : public TfmAbsPruv, private TPrevodFiremOkno {
    Q_OBJECT
public:
    enum { pgVyberSlozky = 0, pgVyberFirmy = 1 };

    explicit TfmImportPruv(QWidget *parent = nullptr);
    ~TfmImportPruv() override;

    Ui::fmImportPruv &Controls() { return *m_ui; }
    // Sets the wizard up for the source kind; before it is shown.
    void Nastav(int druh);
    int Druh() const { return m_druh; }
    // The remembered folders of the kind.
    TQParametrHist &Historie(int druh) const;
    const QStringList &Protokol() const { return m_protokol; }
    // The companies listed on the company page.
    const QList<TFirmaZdroje> &FirmyZdroje() const { return m_firmy; }

    void NextStep() override;
    void PrevStep() override;
    void CancelWizard() override;
    void UpdateControls() override;
    void ShowPage() override;

    void btProchazetClick();
    void btVyhledatClick();
    void lbLRootDirsDblClick();
    void fckVsechnyFirmyClick();

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

private:
    // TPrevodFiremOkno
    void Subjekt(const QString &text) override;
    void Modul(const QString &text) override;
    void Kroky(int pozice, int maximum) override;
    void Zaznamy(int pozice, int maximum) override;
    void ZobrazZaznamy(bool ano) override;
    TPreruseni Preruseni() override;
    void ZrusPreruseni() override;
    bool ZadejOznaceni(QString &oznaceni, const QStringList &existujici) override;
    void PrevedDosFirmu(const TPrevodDosFirmy &prevod, int &left, int &top) override;
    void PrevedNastaveniProgramu(const QString &zdroj) override;

    void ZapamatujSlozku(const QString &slozka);
    bool NactiFirmy();
    void Spust();
    bool JeZaskrtnuta(int i) const;
    void NapovedaDruhu();
    // The help page of the source's kind.
    QString TemaNapovedy() const;

    std::unique_ptr<Ui::fmImportPruv> m_ui;
    std::unique_ptr<TBoFirmy> m_seznamFirem;
    std::vector<std::unique_ptr<TQParametrHist>> m_historie;
    QList<TFirmaZdroje> m_firmy;
    QList<bool> m_pamatovane;
    QStringList m_protokol;
    QString m_zdroj;
    int m_druh = DruhVarnel21;
    int m_verze = 0;
    int m_pocetFirem = 0;
    bool m_bezi = false;
    bool m_nastavuji = false;
    TPreruseni m_preruseni = PokracovatVPrevodu;
};

// Opens the wizard for the kind with every data window closed; true when it ended with OK.
bool SpustPrevodDat(int druh);
