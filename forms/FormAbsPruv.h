#pragma once
// The wizard bases and the page base of the form family.
//
// TfmAbsPruv: the modal wizard. It keeps a page index and the last page index; Next runs
// NextStep, ShowPage and UpdateControls, Back runs PrevStep, UpdateControls and ShowPage (also
// on the first page, where the index stays 0), Storno runs CancelWizard. Next past the last
// page closes the wizard with OK. What the pages hold belongs to the concrete wizard, which
// puts them into paMain.
//
// TfmAbsMdiPruv: the wizard that lives in the workspace. Next leaves the page and moves on, and
// past the last page ends the wizard (Ukonci(true)); Back on the first page does nothing at
// all; Storno ends it with Ukonci(false). Descendants save or roll back in Ukonci.
//
// TfmAbsPage: a window embedded as a page into another one; the hosting window places it, so
// it loads and saves no settings.
//
// Both wizards share one design (FormAbsPruv.ui): the picture at the left, paMain, a line and
// the buttons bibZpet, bibDalsi (default) and bibStorno.

#include "forms/FormAbsMdi.h"

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
namespace Ui {
class fmAbsPruv;
class fmAbsPage;
} // namespace Ui

// The design both wizard bases share.
class TWizardDesign {
public:
    TWizardDesign();
    virtual ~TWizardDesign();

    QPushButton *bibZpet() const;
    QPushButton *bibDalsi() const;
    QPushButton *bibStorno() const;
    QWidget *paMain() const;
    QWidget *paBottom() const;
    QLabel *Image1() const;
    // The Next button reads "&Dokončit" on the last page, else "&Další >>".
    virtual void SetFinishCaption(bool last);

protected:
    void SetupWizardDesign(QWidget *form);

private:
    std::unique_ptr<Ui::fmAbsPruv> m_wizardUi;
};

class TfmAbsPruv : public TfmAbs, public TWizardDesign {
    Q_OBJECT
public:
    explicit TfmAbsPruv(QWidget *parent = nullptr);
    ~TfmAbsPruv() override;

    int PageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    int LastPageIndex() const { return m_lastPageIndex; }
    void SetLastPageIndex(int index) { m_lastPageIndex = index; }

    // --- virtual operations, in slot order -------------------------------------------------------
    virtual void NextStep();
    virtual void PrevStep();
    virtual void CancelWizard();
    void SetFinishCaption(bool last) override { TWizardDesign::SetFinishCaption(last); }
    virtual void UpdateControls() {}
    virtual void ShowPage() {}
    virtual void RestartWizard();

    // The buttons' handlers.
    void bibDalsiClick();
    void bibZpetClick();
    void bibStornoClick();

protected:
    void SetupDesign() override;
    // Ends the wizard: the modal run with the result, else the window closes.
    void CloseWizard(int modalResult);

private:
    int m_pageIndex = 0;
    int m_lastPageIndex = 0;
};

class TfmAbsMdiPruv : public TfmAbsMdi, public TWizardDesign {
    Q_OBJECT
public:
    explicit TfmAbsMdiPruv(QWidget *parent = nullptr);
    ~TfmAbsMdiPruv() override;

    int PageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    int LastPageIndex() const { return m_lastPageIndex; }
    void SetLastPageIndex(int index) { m_lastPageIndex = index; }

    // --- dynamic operations -------------------------------------------------------------------
    virtual bool WizardNext();
    virtual bool WizardBack();
    // Ends the wizard (finished: Next on the last page; false: Storno) and closes the window.
    virtual void Ukonci(bool finished);
    virtual void AfterPageShown() {}
    virtual void UpdateWizardButtons();
    virtual void ShowPage() {}
    virtual void LeavePage() {}
    virtual void CleanUp() {}
    virtual void StartWizard();
    void SetFinishCaption(bool last) override { TWizardDesign::SetFinishCaption(last); }

protected:
    void SetupDesign() override;
    void FormDestroy() override;

private:
    int m_pageIndex = 0;
    int m_lastPageIndex = 0;
};

class TfmAbsPage : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbsPage(QWidget *parent = nullptr);
    ~TfmAbsPage() override;

    QScrollArea *sbAllPage() const;
    // The host places the page: nothing to load or save.
    void LoadSettings() override {}
    void SaveSettings() override {}
    // Passes a changed colour to the tables behind the page's data controls and repaints their
    // grids.
    void SetMarkColor(const QColor &color) override;

protected:
    void SetupDesign() override;
    // Keeps of the grid's columns those whose field has a visible row in the field dictionary
    // that applies to the open unit's kind of book-keeping, each read-only as its row says; a
    // column without such a row goes.
    static void KeepDictionaryColumns(TFDBGrid *grid);

private:
    std::unique_ptr<Ui::fmAbsPage> m_pageUi;
};
