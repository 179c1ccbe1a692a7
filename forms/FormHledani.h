#pragma once
// TfmHledani ("Hledání ve formuláři"): the search dialog of a data window. The conditions are
// built in the condition grid (search mode: equalities joined by "&"), and each change searches
// at once; the history offers the last commands of the data source. OK keeps the record found
// and stores the command in the history; Storno (or Esc) returns to the record of the start.

#include "forms/FormAbs.h"
#include "platform/db/DbTypes.h"

#include <memory>

class QShowEvent;
class TDataSource;
class TFDBFilterGrid;
class THledani;
class THledaniHist;
class TfmAbsDb;
namespace Ui {
class fmHledani;
}

class TfmHledani : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmHledani(QWidget *parent = nullptr);
    ~TfmHledani() override;

    // Prepares the dialog for the command on the window's data source (the command stays the
    // caller's).
    bool Init(THledani *command, TfmAbsDb *form, TDataSource *source);
    Ui::fmHledani *ui() const { return m_ui.get(); }
    TFDBFilterGrid *Grid() const;
    bool CloseQuery() override;
    void HistoryChosen(int index);

protected:
    void SetupDesign() override;
    // Closing the window by other means is Storno.
    void closeEvent(QCloseEvent *event) override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void showEvent(QShowEvent *event) override;

private:
    void SearchChanged(class TFFilter &filter);
    void ShowRecordNumber(const QString &format);

    std::unique_ptr<Ui::fmHledani> m_ui;
    THledani *m_command = nullptr;
    std::unique_ptr<THledaniHist> m_history;
    TBookmark m_start;
    bool m_hasStart = false;
    int m_updating = 0;
    bool m_hadConditions = false;
};

// The search dialog for the active field of a data window: its value as the first condition.
void OpenSearchDialog(TfmAbsDb &form);
