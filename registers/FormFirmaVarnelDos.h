#pragma once
// TfmFirmaVarnelDos: the link of the unit to an installation of the DOS version of the program
// and to one company kept there: three fields of the settings record, the program's folder
// (VarnelDosPrgPath), the company's name (VarnelDosFirma) and its identification, the company's
// folder, "." and its year (VarnelDosDataDir).
//
// The folder is chosen from a history of folders, by the folder dialog or by a search of a
// mounted file system for the catalog file "v.rdb" (any letter case, symbolic links not
// followed). The companies of versions 6 to 9 come from the installation's company list, which
// the import subsystem reads; version 5.8 needs no company. The page saves only when one of the
// three fields would change.

#include "registers/FormFirmaAbsPage.h"
#include "system/UserParams.h"

#include <QtCore/QList>

class QComboBox;
namespace Ui {
class fmFirmaVarnelDos;
}

// The folders of DOS installations chosen so far; the default is the folder of version 5.8.
class TParDirVarnelDosRoot : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("TParDirVarnelDosRoot"); }
    QVariant Default() const override;
};

class TfmFirmaVarnelDos : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmFirmaVarnelDos();
    ~TfmFirmaVarnelDos() override;

    void LoadPage() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override { return true; }
    void LoadSettings() override;
    void SaveSettings() override;

    QComboBox *cbVarnelDosPrgPath() const;
    QComboBox *cbVarnelDosFirma() const;
    QComboBox *cbDisk() const;
    TParDirVarnelDosRoot &Historie() { return m_historie; }

    // Reads the companies of the folder in the folder box.
    void NactiFirmy();
    // The version label, the company choice and the status labels by the folder's version.
    void AktualizujStav();
    void btProchazetClick();
    // Searches the file system chosen in "Kde hledat" for installations.
    void btVyhledatClick();

protected:
    void SetupDesign() override;

private:
    // The name and identification of the company in the company box (both empty when its text
    // is not one of the items).
    void VybranaFirma(QString &nazev, QString &identifikace) const;
    void NaplnSlozky();
    // The history refilled with its newest folder chosen (the companies are read by the caller).
    void VyberNovouSlozku();
    QString Pole(const char *name) const;

    std::unique_ptr<Ui::fmFirmaVarnelDos> m_ui;
    TParDirVarnelDosRoot m_historie;
    QList<QString> m_nazvy, m_identifikace;
};
