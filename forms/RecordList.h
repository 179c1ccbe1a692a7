#pragma once
// TfmRecordList: the record picker over a query. The caller's statement runs with its values
// bound as parameters ("?" or ":Name" in the text, the values in order of first appearance),
// so no value the user typed ever becomes part of the SQL text. The rows are shown in a
// read-only grid, the columns labelled (and numbers formatted) like the fields of the same
// name in the given tables; without rows the dialog says so and offers only "&Zavřít".

#include "forms/FormAbs.h"

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <memory>

class TDataSet;
class TDataSource;
class TQuery;
namespace Ui {
class fmRecordList;
}

class TfmRecordList : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmRecordList(QWidget *parent = nullptr);
    ~TfmRecordList() override;

    // Runs the statement and lays the dialog out for its result (open mode: the OK button
    // opens the record instead of choosing it). Errors of the statement propagate.
    void Prepare(const QString &caption, const QString &sql, const QVariantList &params,
                 const QList<TDataSet *> &tables, bool openMode);
    // The values of the current row, one per field of the query, in field order.
    QVariantList CurrentValues() const;
    TQuery *Q() const { return m_query; }

protected:
    void SetupDesign() override;
    // For a derived dialog with a design of its own (its SetupDesign, not this one's): the query
    // Q and its source, the run of a statement with its values bound in order, and the column
    // labels (and number formats) of the same-named fields of the tables.
    void CreateQuery();
    TDataSource *Source() const { return m_source; }
    void OpenQuery(const QString &sql, const QVariantList &params);
    void LabelColumns(const QList<TDataSet *> &tables);

private:
    std::unique_ptr<Ui::fmRecordList> m_ui;
    TQuery *m_query = nullptr;
    TDataSource *m_source = nullptr;
};

// Shows the picker; true with the chosen row's values when OK was pressed. A statement that
// fails shows its error and chooses nothing.
bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                    const QList<TDataSet *> &tables, bool openMode, QVariantList &values);
