#pragma once
// TfmVlastnostiObalky ("Vlastnosti obálky"): the heading, kind of letter, return address and
// bottom text that the envelope reports print, kept in the section "Obalky" of the user's
// settings file. Shown before an envelope template goes to the designer: only "&Upravit" (Yes)
// lets the designer open; whatever closes it, the values are stored as they stand.

#include "forms/FormAbs.h"

#include <memory>

namespace Ui {
class fmVlastnostiObalky;
}

class TfmVlastnostiObalky : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmVlastnostiObalky(QWidget *parent = nullptr);
    ~TfmVlastnostiObalky() override;
    Ui::fmVlastnostiObalky *ui() const { return m_ui.get(); }

    // The envelope values live in the section "Obalky" beside the placement keys.
    QString GetSectionName() const override { return QStringLiteral("Obalky"); }
    void LoadFromIni(TExIniFile &ini) override;
    // The envelope values are written whoever is logged on, the placement as the family does.
    void SaveSettings() override;

protected:
    void SetupDesign() override;

private:
    void SaveEnvelope(TExIniFile &ini);

    std::unique_ptr<Ui::fmVlastnostiObalky> m_ui;
};

// Shows the dialog; true when the user chose "&Upravit".
bool AskVlastnostiObalky();
