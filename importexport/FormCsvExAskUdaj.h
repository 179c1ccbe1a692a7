#pragma once
// TfmCsvExAskUdaj ("Vyberte udaj"): the import's choice of the table field that a column of the
// file goes into, from the display labels of the table's fields that are not calculated. It
// opens at the wizard's main panel, 15 pixels below the wizard's top.

#include "forms/FormAbs.h"

#include <QtCore/QPoint>

#include <memory>
#include <vector>

class TField;
class TTable;
namespace Ui {
class fmCsvExAskUdaj;
}

class TfmCsvExAskUdaj : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmCsvExAskUdaj(QWidget *parent = nullptr);
    ~TfmCsvExAskUdaj() override;

    Ui::fmCsvExAskUdaj &Controls() { return *m_ui; }
    // The column's caption, the table and the column's field now (none: the field of the same
    // display label is proposed); `place` is the top left corner the dialog opens at.
    void Nastav(const QString &caption, TTable *table, TField *current, QPoint place);
    TField *Vybrane() const;
    int GetDefaultLeft() const override { return m_place.x(); }
    int GetDefaultTop() const override { return m_place.y(); }
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmCsvExAskUdaj> m_ui;
    std::vector<TField *> m_pole;
    QPoint m_place;
};

// Shows the chooser; false on Storno, else true with the chosen field.
bool VyberUdajCsv(QWidget *wizard, QWidget *mainPanel, const QString &caption, TTable *table, TField *&field);
