#pragma once
// TFDBFilterGrid: the condition grid. The user builds a record condition row by row: field,
// operator, value (a second one for "je v rozmezí") and a connector to the next row. It edits
// a TFFilter (lib/FFilter.h), never a condition text; whatever it gives reaches a dataset only
// through the generators of TFFilter.
//
// Two panels side by side with a 2-pixel splitter between them: fields and operators on the
// left, values and connectors on the right. Row n lies at 22 * n + 1 pixels.
//
// Modes:
//   search  every row is an equality (the operator column is hidden); connectors "." (end) and
//           "&" (and);
//   filter  the operators the field's kind offers, captioned as the view editor's templates;
//           connectors ".", "&", "|" (or), ".^" (end, whole condition negated) and " " (row not
//           used, kept as a switched-off node).
//
// Keys (a table in the event filter): Enter or Right goes on along the row, Left back, Ctrl+Up
// and Ctrl+Down move to the same column of the neighbouring row; a closed list opens on Up or
// Down, an open one wraps; Enter on a connector ends the condition ("."), or on the last row
// adds a row ("&", "|").

#include "lib/FFilter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QSplitter;
class TField;

class TFDBFilterGrid : public QWidget {
    Q_OBJECT
public:
    enum TFunctionMode { fmFilter, fmSearch };
    // Connector indexes of the rows: the four of TFilterConnector and the unused row.
    static constexpr int kUnused = 4;

    explicit TFDBFilterGrid(QWidget *parent = nullptr);
    ~TFDBFilterGrid() override;

    TFunctionMode FunctionMode() const { return m_mode; }
    // Refills the connector lists; search mode turns every row into an equality joined by "&"
    // and drops the rows after the first end.
    void SetFunctionMode(TFunctionMode mode);
    bool HideUnused() const { return m_hideUnused; }
    void SetHideUnused(bool on);
    int SplitterPos() const;
    void SetSplitterPos(int pos);

    // The fields offered (data fields that are not blobs), in list order, by name and field.
    void SetFields(const std::vector<std::pair<QString, TField *>> &fields);
    // Rebuilds the rows from the condition (one empty row for none or an empty one).
    bool LoadFilter(const TFFilter *filter);
    // The condition of the rows (see the .cpp for what a row gives); the options from the
    // dataset of the first field.
    TFFilter CreateFilter() const;
    QString GetDisplayText() const;
    void FocusLastValue();
    void FocusLastField();
    // Every row's connector becomes " " (the condition is kept, switched off).
    void SwitchAllOff();
    // Fires the search-changed event with the present condition.
    void FireSearchChanged();

    // --- rows (for the windows that hold the grid and their tests) --------------------------
    int RowCount() const { return int(m_rows.size()); }
    QComboBox *FieldList(int row) const;
    QComboBox *OperatorList(int row) const;
    QLineEdit *ValueEdit(int row) const;
    QLineEdit *Value2Edit(int row) const;
    QComboBox *ConnectorList(int row) const;
    // The row's connector index (kUnused when nothing is chosen).
    int Connector(int row) const;
    void SetConnector(int row, int connector);
    // The row's operator (filter mode) and its field by name (without taking a value).
    void SetOperator(int row, TFilterOperator op);
    void SetFieldName(int row, const QString &name);

    // Events: the condition changed (search or filter mode), the filter command (Enter on an
    // ending connector in filter mode), the search command (Enter on an end in search mode with
    // okExit true, Esc on a connector with false).
    std::function<void(TFFilter &)> OnSearchChanged;
    std::function<void(TFFilter &)> OnFilterChanged;
    std::function<void(TFFilter &)> OnFilterCommand;
    std::function<void(bool okExit)> OnSearchCommand;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TCtrlRow;
    enum class Column { Field, Operator, Value, Value2, Connector };

    void AddRow();
    void DeleteRowsFrom(int first);
    void DeleteRow(int row);
    void Relayout();
    void FillConnectors(TCtrlRow &row);
    void FillOperators(TCtrlRow &row);
    void FieldChosen(int row);
    void Changed(int row);
    void ConnectorEnter(int row);
    void FilterCommand();
    void DelUnusedCtrlRow();
    int RowOf(QObject *control, Column *column = nullptr) const;
    QWidget *Control(int row, Column column) const;
    void FocusCell(int row, Column column);
    const TField *FieldOf(const QString &name) const;
    // The field after the named one (wrapping), the first when the name is not offered.
    int NextFieldIndex(const QString &previous) const;
    QString FieldValueText(const QString &name) const;
    bool IsEnding(int connector) const { return connector == 0 || connector == 3; }
    bool RowTakesValue(const TCtrlRow &row) const;

    TFunctionMode m_mode = fmFilter;
    bool m_hideUnused = false;
    QSplitter *m_splitter;
    QWidget *m_left;
    QWidget *m_right;
    std::vector<std::pair<QString, QPointer<TField>>> m_fields;
    std::vector<std::unique_ptr<TCtrlRow>> m_rows;
    int m_lastChanged = -1;
    int m_updating = 0;
};
