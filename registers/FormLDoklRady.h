#pragma once
// TfmLDoklRady: the window of the document series (LDOKLADY.DB) of the open unit. The fields
// shown follow the unit's kind of book-keeping: a household sees neither the account nor the
// document type, a single-entry unit no account. The document type can be chosen only for the
// agendas whose documents have a type (none, "PF", "VF", "SO", "O"). Whenever the series table
// comes back to browsing or loses a row, the open agenda windows rebuild their series trees.

#include "forms/GlobalRegisters.h"

#include <memory>

class TFDBEdit;
class TFormsHost;

namespace Ui {
class fmLDoklRady;
}

class TfmLDoklRady : public TfmGRegistr {
    Q_OBJECT
public:
    TfmLDoklRady();
    ~TfmLDoklRady() override;
    QString GetReportGroup() const override { return QStringLiteral("DokladoveRady"); }

    TFDBEdit *Edit(const char *name) const;
    // Whether an agenda's documents take a document type.
    static bool AgendaMaTypDokladu(const QString &agenda);

    void CompanyChanged() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    void DataChange(TDataSource *source, TField *field) override;
    void StateChange(TDataSource *source) override;
    void AfterScroll(TDataSet *dataSet) override;
    void AfterDelete(TDataSet *dataSet) override;

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override { return {720, 460}; }
    void FormCreate() override;
    void FormDestroy() override;

private:
    void NastavTypDokladu();

    std::unique_ptr<Ui::fmLDoklRady> m_detail;
};

// The open window; null when closed.
TfmLDoklRady *fmLDoklRady();
// Registers the window's creator with the forms host.
void RegisterLDoklRadyForm(TFormsHost &host);
