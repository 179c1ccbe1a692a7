#pragma once
// TfmCVyberUhrDoklPZ: the choice of the receivable or payable that a payment settles, among the
// records of CPZ with its variable symbol or its designation. The user takes the designation
// only or all the data the payment can be filled with; the tab "Ú&daje k převzetí" lists them.
// The searched value is a bound parameter of the query, never part of its text.

#include "forms/RecordList.h"

#include <QtCore/QVariantList>

#include <memory>

namespace Ui {
class fmCVyberUhrDoklPZ;
}

class TfmCVyberUhrDoklPZ : public TfmRecordList {
    Q_OBJECT
public:
    explicit TfmCVyberUhrDoklPZ(QWidget *parent = nullptr);
    ~TfmCVyberUhrDoklPZ() override;

    // Runs the query (its values bound in order) and lays the dialog out for its result.
    void Priprav(const QString &caption, const QString &sql, const QVariantList &params, bool showAmount,
                 bool showDesignation, bool bankMode);
    // Set by the button that closed the dialog: all data (true) or the designation only.
    bool TakeAll() const { return m_takeAll; }
    // The lines of the data to take over, as the tab lists them.
    QStringList UdajeKPrevzeti() const;

    void FormCreate() override;
    void TabSet1Change(int index);
    void FDBGrid1DblClick();
    void btOKClick();
    void btOkAllClick();

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmCVyberUhrDoklPZ> m_ui;
    bool m_takeAll = false;
    bool m_showAmount = false, m_bankMode = false, m_showDesignation = false;
    bool m_nalezeno = false;
};

// The dialog over the statement: true when the user closed it with one of the two OK buttons,
// with the values of the row under the cursor (one per column, empty otherwise); takeAll is
// handed back in every case.
bool VyberUhrDoklPZ(const QString &caption, const QString &sql, const QVariantList &params, bool showAmount,
                    QVariantList &values, bool &takeAll, bool showDesignation, bool bankMode);
// The receivables and payables with the variable symbol (the designation offered too).
bool NajdiPZDleVarSym(const QString &varSym, bool showAmount, bool &takeAll, QVariantList &values);
// The receivable or payable of the designation; bankMode: the bank details are taken over.
bool NajdiPZDleDokladu(const QString &doklad, bool showAmount, bool bankMode, QVariantList &values,
                       bool &takeAll);
// The statement of the choice: the fourteen columns (the last ParZnak in double entry, else
// Druh) of CPZ where the field equals the bound parameter :Hodnota.
QString DotazVyberuPZ(const QString &pole);

// The choice as the paying documents' rules reach it (registered by the agendas).
void RegisterVyberPZ();
