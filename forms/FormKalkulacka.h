#pragma once
// TfmKalkulacka ("Kalkulačka"): a modal calculator. The user types an expression of the
// expression language; "=" or Enter evaluates it, a comma between two digits counting as the
// decimal comma (but not directly inside a function call, where it separates arguments). With
// an accounting unit open, a VAT table splits the value into base, VAT and total for both VAT
// rates valid on a chosen date, each computed from the base and from the total, rounded by the
// unit's rule and to hundredths (eight lines), or only the rounded four for a document of a
// Slovak unit.
//
// Settings (the window's section): "SplA" the table's height, "More" whether the table is
// shown (plain calculator only), "W0".."W3" the column widths, "AR" the selected line, besides
// the placement and colours of every window. The typed expressions are remembered in
// "Params.THistExpr".

#include "forms/FormAbs.h"
#include "platform/core/TDateTime.h"
#include "system/UserParams.h"

#include <memory>

namespace Ui {
class fmKalkulacka;
}
class QComboBox;
class QTableWidget;

// The history of typed expressions, at most 15, newest first.
class THistExpr : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("THistExpr"); }
};

// What the calculator gives a document: in, the rate group (SkupinaA: the reduced rate), the
// VAT date and the start value; out, the amount, whether the VAT table was shown, the group of
// the chosen line and its base and VAT.
struct TKalkulackaDoklad {
    bool SkupinaA = false;
    TDateTime DatumDPH;
    double Castka = 0;
    bool VypocetDPH = false;
    double Zaklad = 0;
    double DPH = 0;
};

class TfmKalkulacka : public TfmAbs {
    Q_OBJECT
public:
    // proDoklad: opened for a document (the table's visibility is then not remembered).
    explicit TfmKalkulacka(bool proDoklad, QWidget *parent = nullptr);
    ~TfmKalkulacka() override;

    // The plain calculator: the start value, today's rates.
    void Prepare(double value);
    // For a document: the rate group of the first chosen line, the VAT date, the start value;
    // shortMode offers the four rounded lines only.
    void PrepareDoklad(bool skupinaA, TDateTime datumDPH, double value, bool shortMode);

    // Evaluates the combo's text ("="); false when it does not parse (the value stays).
    bool CalcExpr();
    double Value() const { return m_value; }
    bool VypocetDPH() const;
    // The chosen line of the table, from 1; 0 when none.
    int SelectedLine() const;
    bool LineIsGroupA(int line) const;
    double LineZaklad(int line) const;
    double LineDPH(int line) const;
    int LineCount() const { return m_shortMode ? 4 : 8; }
    TDateTime DatumDPH() const { return m_datumDPH; }
    // Reads the rates of the date in the date edit (completed, today by default) again.
    void DatumDPHExit();

    QComboBox *cbExpr() const;
    QTableWidget *sgDPH() const;

    bool CloseQuery() override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PrepareCommon(double value, bool skupinaA, TDateTime datumDPH);
    void ReadSazby();
    void SetupGrid(bool skupinaA);
    void FillGrid();
    void ShowVypocetDPH();
    void RefreshCombo();
    struct Line {
        bool groupA = false;
        QString label;
        double zaklad = 0;
        double dph = 0;
        double celkem = 0;
    };
    Line ComputeLine(int line) const;

    std::unique_ptr<Ui::fmKalkulacka> m_ui;
    THistExpr m_history;
    const bool m_proDoklad;
    bool m_firmaOpen = false;
    bool m_shortMode = false;
    bool m_loading = false;
    double m_value = 0;
    TDateTime m_datumDPH;
    double m_sazbaA = 0;
    double m_sazbaB = 0;
    QString m_oznA;
    QString m_oznB;
    int m_splA = 250;
    bool m_more = false;
    int m_columnWidths[4] = {170, 90, 80, 90};
};

// The plain calculator with a start value; true with the amount after OK.
bool ShowKalkulackaValue(double &value);
// The calculator for a document (see TKalkulackaDoklad); true after OK.
bool ShowKalkulacka(TKalkulackaDoklad &doklad);
