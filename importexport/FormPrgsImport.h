#pragma once
// TfmPrgsImport: the modal window "Import " in which one company of an older installation is
// converted module by module (program data, lists, accounting, office, as the module set asks),
// showing the module, the table and the record being converted. "&Storno" stops at the next
// progress call; the result line says whether the import ended well, was stopped or failed.

#include "forms/FormAbs.h"
#include "importexport/DosZdroj.h"

#include <QtCore/QPoint>

#include <memory>

namespace Ui {
class fmPrgsImport;
}

class TfmPrgsImport : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPrgsImport(QWidget *parent = nullptr);
    ~TfmPrgsImport() override;

    Ui::fmPrgsImport &Controls() { return *m_ui; }
    // The run parameters: mode "S" (DOS data) or "U" (Zorv data), the module set, the option
    // byte, and whether the window closes by itself after a good run.
    void Nastav(const TPrevodDosFirmy &prevod, int moduly, int volbaByte, bool zavritPoDokonceni,
                QChar rezim = u'S');
    // Runs the modules (what the window does once it is shown).
    void Spust();
    bool Zruseno() const { return m_zruseno; }
    bool Chyba() const { return m_chyba; }

    void btStornoClick();

    // The callbacks the modules get: false once the user has stopped.
    bool ZaznamProgress(int cislo, int celkem, const QString &popis);
    bool TabulkaProgress(int cislo, int celkem, const QString &popis);

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    bool CanCloseByEsc() const override { return false; }

private:
    std::unique_ptr<Ui::fmPrgsImport> m_ui;
    TPrevodDosFirmy m_prevod;
    int m_moduly = 0;
    int m_volbaByte = 0;
    bool m_zavrit = false;
    bool m_zruseno = false;
    bool m_chyba = false;
    bool m_zobrazeno = false;
};

// The captions of the modules by their index (0 program data .. 6 office).
QString NazevModuluImportu(int index);

// Converts the open unit from the DOS company in the window, shown modally; the window's last
// position.
QPoint SpustPrgsImport(const TPrevodDosFirmy &prevod, int moduly, int volbaByte, bool zavritPoDokonceni);
