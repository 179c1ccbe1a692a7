#pragma once
// TfmLAlgoritmy: the window of the statement algorithms (LALGORIT.DB) of a double-entry unit:
// each row is a line of a financial statement with its formula. Its functions recalculate one
// statement or all of them through the statements engine and complete the algorithms from the
// templates of 2001 or 2002; without an engine the four commands are disabled. The window
// closes when the unit open does not keep double-entry books.

#include "forms/GlobalRegisters.h"

#include <memory>

class QAction;
class TFormsHost;

namespace Ui {
class fmLAlgoritmy;
}

class TfmLAlgoritmy : public TfmGRegistr {
    Q_OBJECT
public:
    TfmLAlgoritmy();
    ~TfmLAlgoritmy() override;
    QString GetReportGroup() const override { return QStringLiteral("Vykazy"); }

    QAction *miPrepocetVykazu() const { return m_miPrepocetVykazu; }
    QAction *miPrepocetVsech() const { return m_miPrepocetVsech; }
    QAction *miDoplnit2001() const { return m_miDoplnit2001; }
    QAction *miDoplnit2002() const { return m_miDoplnit2002; }

    // "&Přepočíst výkaz": the current record's statement over the tracked period.
    void PrepocetVykazu();
    // "Př&epočíst všechny výkazy": every statement in turn, each proposed the dates chosen for
    // the one before; stops at the first that fails or is cancelled.
    void PrepocetVsech();
    // Completes the algorithms from the templates of the year (2001 or 2002).
    void DoplnitAlgoritmy(int rok);

    void CompanyChanged() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    void UpdateMenus() override;
    void PopupPrepare(QWidget *opener = nullptr) override;

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override { return {660, 480}; }
    void FormCreate() override;
    void FormDestroy() override;

private:
    bool Edituje() const;
    void NastavTitulekPrepoctu();

    std::unique_ptr<Ui::fmLAlgoritmy> m_detail;
    QAction *m_miPrepocetVykazu = nullptr;
    QAction *m_miPrepocetVsech = nullptr;
    QAction *m_miDoplnit2001 = nullptr;
    QAction *m_miDoplnit2002 = nullptr;
};

// The open window; null when closed.
TfmLAlgoritmy *fmLAlgoritmy();
// Registers the window's creator with the forms host.
void RegisterLAlgoritmyForm(TFormsHost &host);
