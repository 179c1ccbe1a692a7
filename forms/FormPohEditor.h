#pragma once
// TfmPohEditor ("Vlastnosti pohledu"): edits one view of a data window, part by part (one part
// per data source): the shown columns with their order and widths, the filter in the condition
// grid with its history, the sort, and the tabulator and duplication marks. Every page has
// "&Použít", which puts that page into the window at once; OK keeps the edited state in the view,
// Storno puts the window back as the view had it. All pages work on a copy of the view.
//
// The filter is edited as data (TFFilter) in the grid; it reaches the dataset only through the
// views engine (ApplyFilterDefinition). Opened on the filter page from a cell, the condition
// starts as that cell's value: field = value, or "je nezadáno" for an empty cell.

#include "forms/FormAbs.h"

#include <memory>

class QListWidget;
class TDataPohled;
class TDataSource;
class TfmAbsDb;
class TFDBFilterGrid;
class TField;
class TFormPohled;
namespace Ui {
class fmPohEditor;
}

class TfmPohEditor : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPohEditor(QWidget *parent = nullptr);
    ~TfmPohEditor() override;

    // Prepares the editor for the view (false: a dataset of the window is in edit; after the
    // question the editor is not shown). manager: the views manager that opened it, or none.
    bool Init(TFormPohled *view, TDataSource *activeSource, TField *activeField, bool filterPage,
              QWidget *manager);

    Ui::fmPohEditor *ui() const { return m_ui.get(); }
    TFDBFilterGrid *FilterGrid() const;
    // The part shown (of the working copy); null after OK or Storno.
    TDataPohled *Part() const;
    bool CloseQuery() override;

    // The page handlers (the buttons call them).
    void btPouzitSloupceClick();
    void btPouzitTrideniClick();
    void btFilterPouzitClick();
    void btFilterNovyClick();
    void btFilterUlozitDoHistorieClick();
    void btFilterSmazatClick();
    void HistoryChosen(int index);
    // Leaving the width edit.
    void edSloupecWidthExit();

protected:
    void SetupDesign() override;
    // Closing the window by other means is Storno.
    void closeEvent(QCloseEvent *event) override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of Init.
    bool BezRozpracovanych(TfmAbsDb *form);
    int NaplnCasti(TDataSource *activeSource);
    void OtevriVyber(TField *activeField);
    void ShowPart(int index);
    void StorePart();
    void FillSortList();
    void SortDirectionChanged();
    void UpdateColumnButtons();
    void UpdateFilterButtons();
    void FilterChanged();
    void MoveItem(QListWidget *list, int by);
    void Storno();
    bool Ok();
    QString SourceId() const;
    QString PartName(int index) const;

    std::unique_ptr<Ui::fmPohEditor> m_ui;
    TFormPohled *m_view = nullptr;
    std::unique_ptr<TFormPohled> m_copy;
    QWidget *m_manager = nullptr;
    int m_part = -1;
    QString m_autoName;
    bool m_opened = false;
    int m_filling = 0;
};
