#pragma once
// Two minimal document windows that prove the pattern before the agenda windows use it: one
// over the cash documents and their items (CPOKL.DB, CPOKLSD.DB), one over the internal
// documents (CINTDOKL.DB). Each is its configuration and its detail panel's .ui; the cash one
// shows the balance of the selected series in its status line.

#include "agendas/FormCDoklad.h"

#include <memory>

class TFormsHost;

namespace Ui {
class fmZkusPokladna;
class fmZkusIntDokl;
} // namespace Ui

class TfmZkusPokladna : public TfmCDoklad {
    Q_OBJECT
public:
    TfmZkusPokladna();
    ~TfmZkusPokladna() override;
    QString StavAgendy() const override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmZkusPokladna> m_detail;
};

class TfmZkusIntDokl : public TfmCDoklad {
    Q_OBJECT
public:
    TfmZkusIntDokl();
    ~TfmZkusIntDokl() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmZkusIntDokl> m_detail;
};

// The bank statements as other windows reach them until their own window comes: statements and
// their items, the item page "&Položky".
class TfmCBanka : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCBanka();
};

// The open windows; null when closed.
TfmZkusPokladna *fmZkusPokladna();
TfmZkusIntDokl *fmZkusIntDokl();
// Registers both windows' creators with the forms host under their class names.
void RegisterZkusebniOkna(TFormsHost &host);
