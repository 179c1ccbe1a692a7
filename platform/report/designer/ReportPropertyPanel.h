#pragma once
// TReportPropertyPanel: the property panel of the designer. It lists the properties of the
// selected element (the common ones, its frame and locks, then its kind's own), of the selected
// band, or of the report when nothing is selected, each under its key in the template file, with
// an editor by its type: a line for texts and numbers (millimetres, points; a comma or a dot),
// a check box, a list of choices, a colour button, the expression builder's "..." beside an
// expression, the font dialog, the datasets offered and the fields of the element's dataset.
//
// An editor hands its value to the designer when it is left (or at once for check boxes, lists
// and buttons), which makes it a command or refuses it; a refused text stays in its editor. The
// locks make the editors of what they protect read-only (the locks themselves stay editable).

#include "platform/report/ReportElements.h"

#include <QtWidgets/QTableWidget>

#include <vector>

class TReportDesigner;

class TReportPropertyPanel : public QTableWidget {
    Q_OBJECT
public:
    TReportPropertyPanel(TReportDesigner &designer, QWidget *parent = nullptr);

    // Shows the designer's selection: rows are made anew when the list of keys changes, else
    // the editors take the current values.
    void ShowSelection();
    QStringList Keys() const;
    // The editor of a key; null when the key is not listed.
    QWidget *Editor(const QString &key) const;
    // Hands the editor's value to the designer (what leaving it does); false when refused.
    bool Commit(const QString &key);

private:
    enum class TType {
        Text,
        Number,
        Boolean,
        Expression,
        Choice,
        Color,
        Picture,
        Font,
        DataSet,
        DataField,
        Fixed
    };
    struct TRow {
        QString key;
        TType type = TType::Text;
        QStringList choices;
        QWidget *editor = nullptr;
    };

    std::vector<TRow> RowsOfSelection() const;
    QWidget *MakeEditor(const TRow &row);
    void LoadValues();
    void LoadValue(TRow &row);
    QJsonValue Value(const QString &key) const;
    bool Put(const QString &key, const QJsonValue &value);
    bool Editable(const QString &key) const;
    TRow *Row(const QString &key);
    const TRow *Row(const QString &key) const;
    QStringList FieldNames() const;
    void ChooseColor(const QString &key);
    void ChooseFont();
    void ChoosePicture(const QString &key);
    void BuildExpression(const QString &key);

    TReportDesigner &m_designer;
    std::vector<TRow> m_rows;
    // What the rows show: "" the report, else the element's or band's name.
    QString m_target;
    bool m_loading = false;
    bool m_committing = false;
};
