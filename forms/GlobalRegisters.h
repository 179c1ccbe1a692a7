#pragma once
// The windows over the program-wide registers of the global data module: municipalities
// ("Obce"), banks ("Banky"), legal forms ("Právní formy") and the calendar ("Kalendář"). Each is
// a data window over one data source of dmG, secured by its rights entity, and hears that data
// source's notification hub (data change, state change, scroll) while it is open. The three
// registers show the grid alone; the calendar shows a month calendar above its grid, kept in step
// with it both ways, colours weekend and holiday rows, paints reminder days in bold red and adds
// the days of the next year.
//
// The windows need no open accounting unit. Each window's open instance is its "global variable"
// (fmGObce() ... ): null while the window is closed.

#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QHash>

#include <memory>

class QAction;
class TDataSource;
class TExIniFile;
class TFormsHost;
class TMonthCalendar;
struct TCalendarPaintParams;
class TTable;
class TdmG;

namespace Ui {
class fmGObce;
class fmGBanky;
class fmGPravFrm;
class fmGKalendar;
} // namespace Ui

// The detail controls of a window's .ui put into the detail panel; the panel keeps its name and
// its size, and takes the design's size as its least.
template <class Ui> void SetupDetailUi(Ui &ui, QWidget *contents) {
    const QString name = contents->objectName();
    const QSize size = contents->size();
    ui.setupUi(contents);
    contents->setMinimumSize(contents->size());
    contents->resize(size);
    contents->setObjectName(name);
}

// The open window of the class; null when none.
template <class T> T *OpenForm() {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *found = qobject_cast<T *>(form); found && !found->IsDestroying())
            return found;
    return nullptr;
}

// The global data module these windows show; raises when it is not there.
TdmG &GlobalData();

// A register window of the global data module: its data source, rights entity and grid columns
// (field name and width in pixels; 0 keeps the grid's own width).
class TfmGRegistr : public TfmAbsDb {
    Q_OBJECT
public:
    struct Column {
        const char *field;
        int width;
    };
    TfmGRegistr(TDataSource *source, qint32 entita, std::vector<Column> columns);
    ~TfmGRegistr() override;
    // The data source the window shows and the hub flags it hears.
    TDataSource *RegistrSource() const { return m_source; }
    unsigned HubFlags() const { return m_hubFlags; }

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    // The window's design size (from its .ui).
    virtual QSize DesignFormSize() const = 0;
    // The notification hub of the window's data source (that of the global data module here);
    // null when there is none. Registers of other modules answer with their module's hub.
    virtual TNotifyEvents *RegistrHub() const;
    // The hub flags heard (data change, state change, scroll unless set otherwise).
    void SetHubFlags(unsigned flags) { m_hubFlags = flags; }

    TDataSource *m_source;
    qint32 m_entita;
    std::vector<Column> m_columns;
    unsigned m_hubFlags;
};

class TfmGObce : public TfmGRegistr {
    Q_OBJECT
public:
    TfmGObce();
    ~TfmGObce() override;
    int DefaultViewMode() const override { return 2; }

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override;

private:
    std::unique_ptr<Ui::fmGObce> m_detail;
};

class TfmGBanky : public TfmGRegistr {
    Q_OBJECT
public:
    TfmGBanky();
    ~TfmGBanky() override;
    int DefaultViewMode() const override { return 2; }

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override;

private:
    std::unique_ptr<Ui::fmGBanky> m_detail;
};

class TfmGPravFrm : public TfmGRegistr {
    Q_OBJECT
public:
    TfmGPravFrm();
    ~TfmGPravFrm() override;
    int DefaultViewMode() const override { return 2; }

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override;

private:
    std::unique_ptr<Ui::fmGPravFrm> m_detail;
};

class TfmGKalendar : public TfmGRegistr {
    Q_OBJECT
public:
    TfmGKalendar();
    ~TfmGKalendar() override;

    static constexpr int HelpContext = -105070;
    QString GetReportGroup() const override { return QStringLiteral("Kalendar"); }

    TMonthCalendar *PSCCalendarPro1() const;
    QAction *miDnes() const { return m_miDnes; }
    QAction *miNovyRok() const { return m_miNovyRok; }
    // The plain table of the reminder lookups of the calendar's painting.
    TTable *taLkpKalendar() const { return m_taLkpKalendar.get(); }

    // The first date the next generation adds.
    TDateTime PrvniDenDoplneni();
    // Adds the days of the next year (see system/KalendarRok.h).
    void DoplnRok();
    void miDnesClick();
    // Prepares the record menu: the generation item names the year it adds.
    void pmEditorPopup();
    // An empty value locates today.
    void LocateMain(const QString &keyFields, const QVariant &keyValue) override;

    void AfterScroll(TDataSet *dataSet) override;
    void DataChange(TDataSource *source, TField *field) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;
    QVariantList GridRowFacts(TFDBGrid *grid) override;

    void PSCCalendarPro1DateChanged(const QDate &date);
    void PSCCalendarPro1GetPaintParams(const QDate &date, TCalendarPaintParams &params);
    void PSCCalendarPro1DblClick();

    // Row colours of the grid: weekend rows and holidays.
    static QColor WeekendColor() { return QColor(0xF0, 0xF0, 0xF0); }
    static QColor HolidayColor() { return QColor(0xC0, 0xDC, 0xC0); }

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override;
    void FormCreate() override;
    void FormDestroy() override;
    void AfterConstruction() override;

private:
    void SyncCalendar();
    // Svatek and Upozornit of the date's calendar row (false, false without a row).
    std::pair<bool, bool> DayFlags(const QDate &date);

    std::unique_ptr<Ui::fmGKalendar> m_detail;
    std::unique_ptr<TTable> m_taLkpKalendar;
    QAction *m_miDnes = nullptr;
    QAction *m_miNovyRok = nullptr;
    // Raised while the grid moves the calendar, so the calendar does not move the grid back.
    int m_sync = 0;
    // The flags of the days painted, until the calendar's data change.
    QHash<QDate, std::pair<bool, bool>> m_dayFlags;
};

// The open windows (the "global variables"); null when closed.
TfmGObce *fmGObce();
TfmGBanky *fmGBanky();
TfmGPravFrm *fmGPravFrm();
TfmGKalendar *fmGKalendar();

// Bring the window forward when it is open, else create it; true when it was open already.
bool ZobrazGObce();
bool ZobrazGBanky();
bool ZobrazGPravFrm();
bool ZobrazGKalendar();
// The account-correspondences register has no window: opens nothing, false.
bool ZobrazGSouvztaznosti();

// Opens the calendar; when the date has a reminder, the mark of the calendar's current record
// toggles. The result is whether the date has a reminder.
bool UkazUpozorneni(TDateTime date);

// The window of this group whose class name is className (any letter case): known tells
// whether the name is one of them; with open, the window's opener runs and alreadyOpen is its
// result (else false). The result is the open window, null when it is not open.
TfmAbs *NajdiGFormular(const QString &className, bool &alreadyOpen, bool open, bool &known);

// Re-creates at start-up the windows of the group that were open at the last end, in the order
// calendar, municipalities, banks, legal forms.
void ObnovGFormulare(TExIniFile &ini);

// Registers the openers of the group with the host's finder of windows by class name.
void RegisterGFormulare(TFormsHost &host);
