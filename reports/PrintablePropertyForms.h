#pragma once
// The property dialogs of the system's printables in the report designer. The designer window
// offers every element whose properties are edited to them first (EditPrintableProperties); the
// dialog of the element's kind edits it and tells whether the user confirmed.
//
// TBarcodePropertyForm ("Barcode "): the text (read-only under BlockChange) with "..." for the
// designer's expression builder, whose result comes into the edit, and KeepAspectRatio; OK
// stores both.
//
// TDBBarcodePropertyForm ("Barcode datafield", captioned "Datafield <dataset>" once it has one):
// the designer's data sources in a list only when there are two or more (an element without a
// dataset takes the only one); the display labels of the dataset's visible fields, sorted, the
// element's field chosen, else the first. Another dataset keeps the chosen field when it has one
// of the same name or label (letter case ignored), else takes the first. Both lists are
// read-only under BlockChange. OK stores the dataset, KeepAspectRatio and, as DataField, the name
// of the first field whose label is the chosen one.
//
// TRoundRectExPropertyForm ("Zaoblený obdélník"): brush colour and style, pen colour, mode, style
// and width (digits only, two at most, the step buttons not below 1), and the outline. OK stores
// them all; a width that is not a number is left as it was. The element keeps its size.

#include <QtGui/QColor>
#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

class QKeyEvent;
class TFqrBarCode;
class TFqrDBBarCode;
class TFqrRoundRectEx;
class TReportDesigner;
class TReportElement;
namespace Ui {
class TBarcodePropertyForm;
class TDBBarcodePropertyForm;
class TRoundRectExPropertyForm;
} // namespace Ui

// The dialog of the element's kind: false when none handles it, else `confirmed` says whether
// the user confirmed the change.
bool EditPrintableProperties(TReportElement &element, TReportDesigner &designer, bool &confirmed);

class TBarcodePropertyForm : public QDialog {
    Q_OBJECT
public:
    TBarcodePropertyForm(TFqrBarCode &element, TReportDesigner &designer, QWidget *parent = nullptr);
    ~TBarcodePropertyForm() override;
    Ui::TBarcodePropertyForm *ui() const { return m_ui.get(); }

    void Button5Click();
    void accept() override;

private:
    std::unique_ptr<Ui::TBarcodePropertyForm> m_ui;
    TFqrBarCode &m_element;
    TReportDesigner &m_designer;
};

class TDBBarcodePropertyForm : public QDialog {
    Q_OBJECT
public:
    TDBBarcodePropertyForm(TFqrDBBarCode &element, TReportDesigner &designer, QWidget *parent = nullptr);
    ~TDBBarcodePropertyForm() override;
    Ui::TDBBarcodePropertyForm *ui() const { return m_ui.get(); }

    void DatasetComboboxChange();
    void accept() override;

private:
    struct TFieldChoice {
        QString name;
        QString label;
    };
    // The visible fields of the dataset chosen now, in their order.
    std::vector<TFieldChoice> Fields() const;
    QString ChosenDataSet() const;
    // Fills the field list and chooses the field of that name or label, else the first.
    void FillFields(const QString &name, const QString &label);

    std::unique_ptr<Ui::TDBBarcodePropertyForm> m_ui;
    TFqrDBBarCode &m_element;
    TReportDesigner &m_designer;
    QString m_dataSet;
    bool m_choice = false;
};

class TRoundRectExPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TRoundRectExPropertyForm(TFqrRoundRectEx &element, QWidget *parent = nullptr);
    ~TRoundRectExPropertyForm() override;
    Ui::TRoundRectExPropertyForm *ui() const { return m_ui.get(); }

    void BitBtn3Click();
    void BitBtn4Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    // Lets through digits and editing keys only; true when the key was refused.
    bool PenWidthSpinEditKeyPress(QKeyEvent *event);
    QColor BrushColor() const { return m_brushColor; }
    QColor PenColor() const { return m_penColor; }
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width typed, or the element's when it is not a number.
    int PenWidth() const;

    std::unique_ptr<Ui::TRoundRectExPropertyForm> m_ui;
    TFqrRoundRectEx &m_element;
    QColor m_brushColor;
    QColor m_penColor;
};
