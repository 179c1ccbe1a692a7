#pragma once
// The office registers: vehicles ("Seznam vozidel"), repeated routes ("Seznam cest") and
// consumption types ("Typy spotřeb"). Each shows one table of dmK, is secured by its rights
// entity and hears its table's notification hub while it is open; the routes and the types show
// their grid alone. A vehicle or a type saved or deleted has the trees of the logbook and the
// consumption book rebuilt.

#include "forms/GlobalRegisters.h"

#include <memory>

class TFormsHost;
class TdmK;

namespace Ui {
class fmKAuta;
} // namespace Ui

// The office data module; raises when it is not there.
TdmK &ModulK();

// The configured base of the three windows.
class TfmKRegistr : public TfmGRegistr {
    Q_OBJECT
public:
    TfmKRegistr(const char *objectName, const char *caption, TDataSource *source, qint32 entita,
                std::vector<Column> columns, int helpContext, bool navigatory);
    ~TfmKRegistr() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    void StateChange(TDataSource *source) override;
    void AfterDelete(TDataSet *dataSet) override;

protected:
    TNotifyEvents *RegistrHub() const override;
    QSize DesignFormSize() const override { return m_designSize; }
    QSize m_designSize = {520, 400};

private:
    bool m_navigatory;
};

class TfmKAuta : public TfmKRegistr {
    Q_OBJECT
public:
    TfmKAuta();
    ~TfmKAuta() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmKAuta> m_detail;
};

class TfmKCesty : public TfmKRegistr {
    Q_OBJECT
public:
    TfmKCesty();
    int DefaultViewMode() const override { return 2; }
};

class TfmKTypySpotreb : public TfmKRegistr {
    Q_OBJECT
public:
    TfmKTypySpotreb();
    int DefaultViewMode() const override { return 2; }
};

// The finder of the office registers by class name (any letter case): known tells whether the
// class is one of them, with open its opener runs and alreadyOpen is its answer. Another class
// goes on to module L's finder with the same arguments.
TfmAbs *NajdiKFormular(const QString &className, bool open, bool *alreadyOpen, bool *known);

// The openers: the open window brought forward (true) or made (false).
bool ShowKAuta();
bool ShowKCesty();
bool ShowKTypySpotreb();

// Registers the three windows' creators with the host under their class names.
void RegisterKRegistrForms(TFormsHost &host);
