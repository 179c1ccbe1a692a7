#pragma once
// TfmLRozvrh ("Účtový rozvrh"): the chart of accounts of a double-entry unit with the opening
// state, turnover and balance of the current account over the tracked period, the accounts'
// correspondences, the outside chart program, the addition of the accounts of the 2002 outline,
// and the global re-posting dialog TfmLPreuctovani ("Přeúčtování"), which replaces one account
// by another in the whole unit (registers/Preuctovani.h).

#include "forms/FormAbs.h"
#include "forms/FormAbsDb.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TFormsHost;

namespace Ui {
class fmLRozvrh;
class fmLPreuctovani;
} // namespace Ui

// The text of the tracked-period panel (dates in days, 0 or less: not set).
QString TextSledovanehoObdobi(double od, double doo);

class TfmLPreuctovani : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmLPreuctovani(QWidget *parent = nullptr);
    ~TfmLPreuctovani() override;

    QLineEdit *edZUctu() const;
    QLineEdit *edNaUcet() const;
    QPushButton *btOK() const;
    QLabel *laPrubeh() const;
    QProgressBar *pbPrubeh() const;

    // OK is available only while both accounts are in the chart.
    void UpdateOK();
    // OK: with no unsaved data window, the re-posting runs with its progress; a failure shows
    // its message and keeps the dialog open. Whether the accounts were re-posted.
    bool btOKClick();

protected:
    void SetupDesign() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::fmLPreuctovani> m_ui;
};

// Creates the dialog with the two accounts, shows it modally and frees it; whether it re-posted.
bool ZobrazPreuctovani(const QString &zUctu, const QString &naUcet = QString());

class TfmLRozvrh : public TfmAbsDb {
    Q_OBJECT
public:
    TfmLRozvrh();
    ~TfmLRozvrh() override;

    QString GetReportGroup() const override { return QStringLiteral("UctovyRozvrh"); }
    // Closes the window when the open unit does not keep double-entry books.
    void CompanyChanged() override;
    void SettingsChanged() override;
    void UpdateMenus() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;

    QLabel *SledovaneObdobiPanel() const { return m_paObdobi; }
    QAction *miSouvztaznosti() const { return m_miSouvztaznosti; }
    QAction *miSledovaneObdobi() const { return m_miSledovaneObdobi; }
    QAction *miGlobalniPreuctovani() const { return m_miPreuctovani; }
    QAction *miMorkan() const { return m_miMorkan; }
    QAction *miDoplnit2002() const { return m_miDoplnit2002; }
    QAction *miPohybyUctu() const { return m_miPohybyUctu; }

    void ObnovSledovaneObdobi();
    void miSouvztaznostiClick();
    void miSledovaneObdobiClick();
    void miGlobalniPreuctovaniClick();
    void miMorkanClick();
    void miDoplnit2002Click();

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *NovaPolozka(const char *name, const char *text, const char *hint, void (TfmLRozvrh::*click)());
    // The question of the old accounts, with the offer of the help when the program has it.
    void HlaseniOsnovy2002(bool doplneno, bool stareUcty);

    std::unique_ptr<Ui::fmLRozvrh> m_detail;
    QLabel *m_paObdobi = nullptr;
    QAction *m_miSouvztaznosti = nullptr;
    QAction *m_miSledovaneObdobi = nullptr;
    QAction *m_miPreuctovani = nullptr;
    QAction *m_miMorkan = nullptr;
    QAction *m_miDoplnit2002 = nullptr;
    QAction *m_miPohybyUctu = nullptr;
};

// Registers the window's creator with the host under its class name.
void RegisterLRozvrhForm(TFormsHost &host);
