#pragma once
// TfmCSledovaneObdobi: the modal dialog "Sledované období". The user picks the tracked period as
// a month or a quarter, the whole year or no limit, or types its two dates; "&Nastavit" stores
// it in the unit's settings and rebuilds the turnovers of the accounts, columns and kinds for it
// (TdmC::NastavSledovaneObdobi). The radio buttons follow the dates and the dates the picked
// button; while the dialog writes one side, the other's signals are blocked.

#include "forms/FormAbs.h"

#include <QtCore/QVariant>

#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QLabel;
namespace Ui {
class fmCSledovaneObdobi;
}

class TfmCSledovaneObdobi : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmCSledovaneObdobi(QWidget *parent = nullptr);
    ~TfmCSledovaneObdobi() override;

    // The unit's tracked period into the edits, then the radio buttons.
    void NactiObdobi();

    void rb1MesicClick(int mesic);
    void rbCtvrtletiClick(int ctvrtleti);
    void rbRokClick();
    void rbNeomezeneClick();
    void feSledovaneObdobiChange();
    void feSledovaneObdobiDoKeyEnterPress();
    void btNastavitClick();
    void FormShow();

    // The month button 1-12 and quarter button 1-4.
    QRadioButton *rbMesic(int mesic) const;
    QRadioButton *rbQ(int ctvrtleti) const;
    QRadioButton *rbRok() const;
    QRadioButton *rbNeomezene() const;
    QLineEdit *feSledovaneObdobiOd() const;
    QLineEdit *feSledovaneObdobiDo() const;
    QPushButton *btNastavit() const;
    QPushButton *btStorno() const;
    QLabel *laProgresBar() const;
    QProgressBar *pbPrepocet() const;

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;

private:
    // The date of an edit: Null when it is empty; throws for a text that is not a date.
    QVariant Datum(const QLineEdit *edit) const;
    void NastavDatumy(const QDate &od, const QDate &doDatum);
    void NastavTlacitka();

    std::unique_ptr<Ui::fmCSledovaneObdobi> m_ui;
};

// Shows the dialog modally over the application; whether the period was set.
bool ShowSledovaneObdobi();
