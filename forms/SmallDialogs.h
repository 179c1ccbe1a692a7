#pragma once
// Two small modal dialogs of the form family: TfmAskInteger asks for one whole number within
// bounds, TfmVyberMzN lets the user tick several of N items. Each remembers its placement per
// user and runs through the door of the modal windows.

#include "forms/FormAbs.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TFSpinEdit;
namespace Ui {
class fmAskInteger;
class fmVyberMzN;
} // namespace Ui

class TfmAskInteger : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAskInteger(QWidget *parent = nullptr);
    ~TfmAskInteger() override;
    TFSpinEdit *seNumber() const;
    QLabel *laAsk() const;
    // top and left place the dialog unless they are -1.
    void SetPosition(int top, int left);
    int GetDefaultTop() const override;
    int GetDefaultLeft() const override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmAskInteger> m_ui;
    int m_top = -1;
    int m_left = -1;
};

// Asks for a number between minimum and maximum starting at value; the edit's value is written
// back in either case, the result tells whether OK was pressed.
bool AskInteger(int &value, int minimum, int maximum, int top, int left, const QString &prompt,
                const QString &caption);

// One item of the choice: its text and its associated value (not zero: marked).
struct TVyberItem {
    QString Text;
    int Value = 0;
};

class TfmVyberMzN : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmVyberMzN(QWidget *parent = nullptr);
    ~TfmVyberMzN() override;
    QListWidget *cklbItems() const;
    QLabel *laVyberte() const;
    QPushButton *btOK() const;
    void Prepare(const QString &caption, const QString &prompt, const std::vector<TVyberItem> &items,
                 bool checkAll, bool marks);
    bool IsChecked(int index) const;
    // The centre of the screen, not negative.
    int GetDefaultTop() const override;
    int GetDefaultLeft() const override;

protected:
    void SetupDesign() override;

private:
    void UpdateOk();
    std::unique_ptr<Ui::fmVyberMzN> m_ui;
};

// Lets the user tick items; afterwards, whatever the answer, each item's value is 1 when ticked
// and 0 when not. With marks the items start ticked by their values, else all or none by
// checkAll. True when OK was pressed.
bool VyberMzN(const QString &caption, const QString &prompt, std::vector<TVyberItem> &items, bool checkAll,
              bool marks);
