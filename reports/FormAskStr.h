#pragma once
// TfmAskStr ("Vytvořit kopii sestavy"): asks the report manager's user for the name of a copy of
// a report.

#include "forms/FormAbs.h"

#include <memory>

namespace Ui {
class fmAskStr;
}

class TfmAskStr : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAskStr(QWidget *parent = nullptr);
    ~TfmAskStr() override;
    Ui::fmAskStr *ui() const { return m_ui.get(); }

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmAskStr> m_ui;
};

// Shows the dialog with the text in its edit; "&OK" puts the edit's text into text and is true,
// anything else leaves text as it was and is false.
bool AskStr(QString &text);
