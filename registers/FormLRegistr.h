#pragma once
// The simple register windows of module L: own bank accounts, texts, currencies, cost centres,
// performances, jobs, account classes and money-journal columns. Each shows one table of dmL
// as a grid alone (its detail is in its .ui), is secured by its rights entity and hears its
// table's notification hub while it is open. The three dimension windows take their caption
// from the open unit, the columns window too; the columns window closes when a double-entry
// unit is opened, the account classes window when a unit without double entry is.

#include "forms/GlobalRegisters.h"
#include "registers/LRegisterForms.h"

#include <QtCore/QVariant>

#include <memory>

class TFormsHost;
class TdmL;
class TField;

// The proposal of dmL for a field of one of its tables (the field's value when it has none).
using TVychoziHodnotaL = void (TdmL::*)(TField *field, QVariant &value);
// The data controls and grids of the window over the source take the default value of a field
// (the record menu's command) from the proposal of dmL.
void NapojVychoziHodnoty(QWidget *form, TDataSource *source, TVychoziHodnotaL vychozi);

namespace Ui {
class fmLFirmaUct;
class fmLTexty;
class fmLMeny;
class fmLStred;
class fmLVykony;
class fmLZakazky;
class fmLTridy;
class fmLSloupce;
} // namespace Ui

// The caption a window takes from the open unit, and the kind of unit that closes it.
enum class TLRegistrTitulek { Pevny, Strediska, Vykony, Zakazky, SloupcePD };
enum class TLRegistrZavreni { Nikdy, Podvojne, BezPodvojneho };

struct TLRegistrNastaveni {
    const char *objectName;
    const char *caption;
    TDataSource *source;
    qint32 entita;
    std::vector<TfmGRegistr::Column> columns;
    const char *reportGroup; // empty: none
    unsigned hubFlags;
    TLRegistrTitulek titulek = TLRegistrTitulek::Pevny;
    TLRegistrZavreni zavreni = TLRegistrZavreni::Nikdy;
    QSize designSize = {420, 380};
    // The proposals of the window's fields; none when null.
    TVychoziHodnotaL vychozi = nullptr;
};

// The configured base of the eight windows.
class TfmLRegistr : public TfmGRegistr {
    Q_OBJECT
public:
    explicit TfmLRegistr(TLRegistrNastaveni nastaveni);
    ~TfmLRegistr() override;
    int DefaultViewMode() const override { return 2; }
    QString GetReportGroup() const override { return QLatin1String(m_nastaveni.reportGroup); }
    // The caption by the open unit; closes the window when the unit's kind rules it out.
    void CompanyChanged() override;

protected:
    TNotifyEvents *RegistrHub() const override;
    QSize DesignFormSize() const override { return m_nastaveni.designSize; }
    void FormCreate() override;

private:
    TLRegistrNastaveni m_nastaveni;
};

class TfmLFirmaUct : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLFirmaUct();
    ~TfmLFirmaUct() override;
    // The finder of the module-L windows by class name.
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLFirmaUct> m_detail;
};

class TfmLTexty : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLTexty();
    ~TfmLTexty() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLTexty> m_detail;
};

class TfmLMeny : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLMeny();
    ~TfmLMeny() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLMeny> m_detail;
};

class TfmLStred : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLStred();
    ~TfmLStred() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLStred> m_detail;
};

class TfmLVykony : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLVykony();
    ~TfmLVykony() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLVykony> m_detail;
};

class TfmLZakazky : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLZakazky();
    ~TfmLZakazky() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLZakazky> m_detail;
};

class TfmLTridy : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLTridy();
    ~TfmLTridy() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLTridy> m_detail;
};

class TfmLSloupce : public TfmLRegistr {
    Q_OBJECT
public:
    TfmLSloupce();
    ~TfmLSloupce() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    std::unique_ptr<Ui::fmLSloupce> m_detail;
};

// Registers the eight windows' creators with the host under their class names, so that the
// openers of module L (LFormulare.h) make them.
void RegisterLRegistrForms(TFormsHost &host);
