/*
 * Opens, finds and restores the windows over the global data module's registers. The base class
 * turns a column list into grid columns and widths and hooks the window to its source's
 * notification hub; the derived classes supply source, rights entity, detail controls and size.
 * The calendar adds a two-way link: a scroll in the grid selects the day, a chosen day locates the
 * row, and a counter breaks the loop. Its painting reads day flags through a second table and a
 * cache that is emptied when rows change. Lookup by class name and host registration share one
 * table of openers.
 */
#include "forms/GlobalRegisters.h"

#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "forms/MonthCalendar.h"
#include "forms/StartUpForms.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/KalendarRok.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include "ui_GBanky.h"
#include "ui_GKalendar.h"
#include "ui_GObce.h"
#include "ui_GPravFrm.h"

#include <QtCore/QDate>
#include <QtWidgets/QMenu>

namespace {

// The hub flags of the register windows: data change, state change, scroll.
constexpr unsigned kHubFlags = nh::DataChange | nh::StateChange | nh::AfterScroll;

// The key field of the calendar table: the grid's Locate calls, the painting lookups and the row
// colours all go by it.
const QString kDatum = QStringLiteral("Datum");

// The result tells which branch ran, not success: true for a window that was found, false for one
// just created. A window already being destroyed is not found by OpenForm, so a new one is made
// beside it.
template <class T> bool Zobraz() {
    if (T *form = OpenForm<T>()) {
        form->ShowExisting();
        return true;
    }
    CreateForm<T>();
    return false;
}

// Empty means invalid, null or a string of no characters. A number 0 is a key like any other.
bool IsEmptyKey(const QVariant &value) {
    return !value.isValid() || value.isNull() ||
           (value.userType() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

// The cast also fails on a module of another class, so callers get a usable reference or an
// exception and need no null check.
TdmG &GlobalData() {
    auto *g = qobject_cast<TdmG *>(SystemApp().DataModules().dmG());
    if (!g)
        throw EAssertionFailed(QStringLiteral("Globalni datovy modul neexistuje"));
    return *g;
}

// ---- register window base -------------------------------------------------------------------

TfmGRegistr::TfmGRegistr(TDataSource *source, qint32 entita, std::vector<Column> columns)
    : m_source(source), m_entita(entita), m_columns(std::move(columns)), m_hubFlags(kHubFlags) {}

TfmGRegistr::~TfmGRegistr() = default;

void TfmGRegistr::InitEntity() {
    SetEntity(EntityTree().FindById(m_entita));
}

// The size is set here and not in the constructor because DesignFormSize is pure virtual and
// answers only once the derived class is built.
void TfmGRegistr::SetupDesign() {
    TfmAbsDb::SetupDesign();
    resize(DesignFormSize());
}

void TfmGRegistr::FormCreate() {
    AddDataSource(m_source);
    TfmAbsDb::FormCreate();
    QStringList names;
    for (const Column &c : m_columns)
        names << QLatin1String(c.field);
    FDBGrid1()->SetColumns(names);
    // A date shows whole also in a font wider than the widths were chosen for.
    const int dateWidth = FDBGrid1()->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 8;
    // Widths are matched by field name, not by position, and a model column without a field is
    // skipped. For a date the larger width wins: with a column width of 57 and a sample text 70
    // pixels wide, dateWidth is 78 and the column gets 78.
    TDBGridModel *model = FDBGrid1()->GridModel();
    for (int i = 0; i < model->ColumnCount(); ++i) {
        TField *field = model->ColumnField(i);
        for (const Column &c : m_columns)
            if (c.width > 0 && field && field->FieldName() == QLatin1String(c.field))
                FDBGrid1()->setColumnWidth(i, field->DataType() == ftDate ? std::max(c.width, dateWidth)
                                                                          : c.width);
    }
    // The hooks come last, when the grid has its columns. FormDestroy must pass the same flags, so
    // SetHubFlags belongs before this point and not between the two.
    if (TNotifyEvents *hub = RegistrHub())
        hub->AddHooks(this, m_hubFlags);
}

// Casts by itself instead of calling GlobalData(), so that a missing module gives null and closing
// a window does not raise.
TNotifyEvents *TfmGRegistr::RegistrHub() const {
    TdmG *g = qobject_cast<TdmG *>(SystemApp().DataModules().dmG());
    return g ? g->Hub(m_source) : nullptr;
}

// Unhooks before the base class takes the window down, so no notification from the hub reaches a
// half-closed window.
void TfmGRegistr::FormDestroy() {
    if (TNotifyEvents *hub = RegistrHub())
        hub->RemoveHooks(this, m_hubFlags);
    TfmAbsDb::FormDestroy();
}

// ---- municipalities, banks, legal forms -----------------------------------------------------

TfmGObce::TfmGObce()
    : TfmGRegistr(GlobalData().dsObce, EntitaObce, {{"PSC", 56}, {"Obec", 124}, {"Okres", 138}}),
      m_detail(std::make_unique<Ui::fmGObce>()) {
    // GlobalData() is evaluated in the initialiser list, before the base is built: without the
    // global module the constructor raises and no window comes into being.
    setObjectName(QStringLiteral("fmGObce"));
    setWindowTitle(QStringLiteral("Obce"));
}
// Defaulted here and not in the header, which only declares the Ui class: unique_ptr needs the
// complete type to delete it. The same holds for the other windows.
TfmGObce::~TfmGObce() = default;
void TfmGObce::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}
QSize TfmGObce::DesignFormSize() const {
    return {360, 420};
}

TfmGBanky::TfmGBanky()
    : TfmGRegistr(GlobalData().dsBanky, EntitaBanky, {{"Kod", 46}, {"Zkratka", 55}, {"Nazev", 184}}),
      m_detail(std::make_unique<Ui::fmGBanky>()) {
    setObjectName(QStringLiteral("fmGBanky"));
    setWindowTitle(QStringLiteral("Banky"));
}
TfmGBanky::~TfmGBanky() = default;
void TfmGBanky::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}
QSize TfmGBanky::DesignFormSize() const {
    return {340, 400};
}

TfmGPravFrm::TfmGPravFrm()
    : TfmGRegistr(GlobalData().dsPravFrm, EntitaPravniFormy, {{"PravniForma", 0}, {"Nazev", 0}}),
      m_detail(std::make_unique<Ui::fmGPravFrm>()) {
    // Both columns have width 0, so the width loop of FormCreate passes over them.
    setObjectName(QStringLiteral("fmGPravFrm"));
    setWindowTitle(QStringLiteral("Právní formy"));
}
TfmGPravFrm::~TfmGPravFrm() = default;
void TfmGPravFrm::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}
QSize TfmGPravFrm::DesignFormSize() const {
    return {420, 360};
}

// ---- calendar ---------------------------------------------------------------------------------

TfmGKalendar::TfmGKalendar()
    : TfmGRegistr(GlobalData().dsKalendar, EntitaKalendar,
                  {{"Datum", 57},
                   {"CaNazevDne", 38},
                   {"Jmeno", 79},
                   {"Svatek", 0},
                   {"Dan", 0},
                   {"Akce", 0},
                   {"Upozornit", 0},
                   {"Poznamka", 0}}),
      m_detail(std::make_unique<Ui::fmGKalendar>()) {
    setObjectName(QStringLiteral("fmGKalendar"));
    setWindowTitle(QStringLiteral("Kalendář"));
    setProperty("helpContext", HelpContext);
}

TfmGKalendar::~TfmGKalendar() = default;

QSize TfmGKalendar::DesignFormSize() const {
    return {640, 520};
}

// The widget is made by setupUi, so this may be called only after SetupDetail has run.
TMonthCalendar *TfmGKalendar::PSCCalendarPro1() const {
    return m_detail->PSCCalendarPro1;
}

void TfmGKalendar::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    // SetupDetailUi gives the panel back its earlier size and keeps the design's size as the
    // minimum, so the design height has to be read from the minimum.
    SetSplitPos(contents->minimumHeight());
}

void TfmGKalendar::FormCreate() {
    TFTable *kalendar = GlobalData().taKalendar;
    // A second cursor over the same database table: the painting can look up any day without
    // moving the grid's record. It must be open before the first paint, as DayFlags would
    // otherwise cache the day as unmarked.
    m_taLkpKalendar = std::make_unique<TTable>();
    m_taLkpKalendar->setObjectName(QStringLiteral("taLkpKalendar"));
    m_taLkpKalendar->SetDatabaseName(kalendar->DatabaseName());
    m_taLkpKalendar->SetTableName(kalendar->TableName());
    m_taLkpKalendar->Open();

    TMonthCalendar *calendar = PSCCalendarPro1();
    calendar->OnDateChanged = [this](const QDate &date) { PSCCalendarPro1DateChanged(date); };
    calendar->OnGetPaintParams = [this](const QDate &date, TCalendarPaintParams &params) {
        PSCCalendarPro1GetPaintParams(date, params);
    };
    calendar->OnDblClick = [this] { RunGuarded([this] { PSCCalendarPro1DblClick(); }); };
    // The calendar asks for holidays here (the first flag) and for reminders through
    // OnGetPaintParams (the second).
    calendar->IsHoliday = [this](const QDate &date) { return DayFlags(date).first; };

    // The base hooks the window to the hub, after which AfterScroll and DataChange may use the
    // month calendar, so the callbacks and the lookup table are ready first.
    TfmGRegistr::FormCreate();

    // Both actions are children of the window, which deletes them; the members only point to them.
    m_miDnes = new QAction(QStringLiteral("&Dnes"), this);
    m_miDnes->setObjectName(QStringLiteral("miDnes"));
    m_miDnes->setStatusTip(QStringLiteral("Nastavit na dnešní datum"));
    m_miDnes->setToolTip(m_miDnes->statusTip());
    connect(m_miDnes, &QAction::triggered, this, [this] { RunGuarded([this] { miDnesClick(); }); });
    m_miNovyRok = new QAction(QStringLiteral("D&oplnit záznamy pro další rok"), this);
    m_miNovyRok->setObjectName(QStringLiteral("miNovyRok"));
    m_miNovyRok->setStatusTip(QStringLiteral("Vytvořit záznamy pro další rok"));
    m_miNovyRok->setToolTip(m_miNovyRok->statusTip());
    connect(m_miNovyRok, &QAction::triggered, this, [this] { RunGuarded([this] { DoplnRok(); }); });
    pmEditor()->addSeparator();
    pmEditor()->addAction(m_miDnes);
    pmEditor()->addAction(m_miNovyRok);
    // The caption is made anew at each opening of the menu, because a generation changes the year
    // that comes next.
    connect(pmEditor(), &QMenu::aboutToShow, this, [this] { RunGuarded([this] { pmEditorPopup(); }); });
}

void TfmGKalendar::AfterConstruction() {
    TfmGRegistr::AfterConstruction();
    // The calendar opens on today whatever record was current when it closed.
    miDnesClick();
    // Called explicitly because the Locate may not scroll, for instance when today has no row; the
    // month calendar would then not follow the grid's record.
    SyncCalendar();
}

// The table is closed only after the unhooking. It may be null if FormCreate did not get that far;
// once it is closed, DayFlags answers from its cache or with false, false.
void TfmGKalendar::FormDestroy() {
    TfmGRegistr::FormDestroy();
    if (m_taLkpKalendar)
        m_taLkpKalendar->Close();
}

// The leading :: picks the free function; without it the method would call itself.
TDateTime TfmGKalendar::PrvniDenDoplneni() {
    return ::PrvniDenDoplneni(GlobalData().taKalendar);
}

void TfmGKalendar::DoplnRok() {
    TdmG &g = GlobalData();
    // An empty calendar has no record to come back to: the new year opens on today.
    const bool wasEmpty = g.taKalendar->IsEmpty();
    ::DoplnRok(g.taKalendar, g.taSvatky);
    // The lookup cursor is refreshed before the cache is emptied. Days of the new year painted
    // earlier were cached as false, false for want of a row and would keep hiding their holidays.
    m_taLkpKalendar->Refresh();
    m_dayFlags.clear();
    if (wasEmpty)
        miDnesClick();
    // The generation moved the table with its controls disabled: the month calendar follows
    // the record the grid shows now.
    SyncCalendar();
    PSCCalendarPro1()->update();
}

// The result of Locate is ignored: a calendar without a row for today is not an error.
void TfmGKalendar::miDnesClick() {
    GlobalData().taKalendar->Locate(kDatum, TDateTime::today().toDate());
}

void TfmGKalendar::pmEditorPopup() {
    // The year is that of the first day to be added: if that is 1 January 2031, the item offers
    // 2031.
    m_miNovyRok->setText(
        QStringLiteral("Do&plnit záznamy pro rok %1").arg(PrvniDenDoplneni().toDate().year()));
}

// Only the value is replaced; keyFields goes on unchanged, so today's date is matched against the
// fields the caller named.
void TfmGKalendar::LocateMain(const QString &keyFields, const QVariant &keyValue) {
    TfmGRegistr::LocateMain(keyFields,
                            IsEmptyKey(keyValue) ? QVariant(TDateTime::today().toDate()) : keyValue);
}

// The direction from grid to calendar. With the table closed or empty, or a record without a date,
// the month calendar keeps its selection.
void TfmGKalendar::SyncCalendar() {
    TFTable *kalendar = GlobalData().taKalendar;
    if (!kalendar->Active() || kalendar->IsEmpty())
        return;
    const TField *datum = kalendar->FieldByName(kDatum);
    if (datum->IsNull())
        return;
    // Selecting the date may call PSCCalendarPro1DateChanged, which returns while the counter is
    // not 0. Being a counter, it also survives nesting: an inner call goes from 1 to 2 and back to
    // 1, and the outer one stays protected.
    ++m_sync;
    PSCCalendarPro1()->setSelectedDate(datum->AsDateTime().toDate());
    --m_sync;
}

void TfmGKalendar::AfterScroll(TDataSet *dataSet) {
    TfmGRegistr::AfterScroll(dataSet);
    SyncCalendar();
}

void TfmGKalendar::DataChange(TDataSource *source, TField *field) {
    TfmGRegistr::DataChange(source, field);
    // A posted change of a holiday or a reminder shows in the calendar.
    m_dayFlags.clear();
    PSCCalendarPro1()->update();
}

// The direction from calendar to grid. The Locate scrolls the table, AfterScroll selects the same
// day again with m_sync raised, and the round ends there.
void TfmGKalendar::PSCCalendarPro1DateChanged(const QDate &date) {
    if (m_sync != 0)
        return;
    // A day without a calendar row leaves the grid where it is.
    RunGuarded([&] { GlobalData().taKalendar->Locate(kDatum, date); });
}

// Answers from the cache, so repainting a month reads the table only for days not seen since the
// cache was last emptied.
std::pair<bool, bool> TfmGKalendar::DayFlags(const QDate &date) {
    if (auto it = m_dayFlags.constFind(date); it != m_dayFlags.constEnd())
        return *it;
    std::pair<bool, bool> flags{false, false};
    if (m_taLkpKalendar && m_taLkpKalendar->Active()) {
        try {
            const QVariant row = LookupEx(m_taLkpKalendar.get(), kDatum, date,
                                          QStringLiteral("Svatek;Upozornit"), QVariant(), true, true);
            // A result that is no list gives an empty one, and value() past the end gives an
            // invalid variant that reads as false, so a day without a row needs no separate case.
            const QVariantList values = row.toList();
            flags = {values.value(0).toBool(), values.value(1).toBool()};
        } catch (const std::exception &e) {
            // Painting goes on without the day's marks.
            qCWarning(lcForms) << "calendar day" << date << e.what();
        }
    }
    // Stored after a failed lookup too, so a failing day is logged once per filling of the cache
    // and not at every repaint.
    m_dayFlags.insert(date, flags);
    return flags;
}

// Changes the parameters only for a reminder day; other days keep what the calendar passed in.
void TfmGKalendar::PSCCalendarPro1GetPaintParams(const QDate &date, TCalendarPaintParams &params) {
    if (DayFlags(date).second) {
        params.bold = true;
        params.color = QColor(Qt::red);
    }
}

void TfmGKalendar::PSCCalendarPro1DblClick() {
    GridDblClick();
}

QVariantList TfmGKalendar::GridRowFacts(TFDBGrid *grid) {
    // The two facts are appended to the base's, and CalcCellColor reads them at positions 1 and 2.
    // That relies on the base giving exactly one fact; a change there must be followed in both
    // methods.
    QVariantList facts = TfmGRegistr::GridRowFacts(grid);
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active())
        return facts;
    const QDate datum = ds->FieldByName(kDatum)->AsDateTime().toDate();
    // Qt counts Monday as 1, so Saturday (6) and Sunday (7) pass and Friday (5) does not.
    facts << (datum.isValid() && datum.dayOfWeek() >= Qt::Saturday)
          << ds->FieldByName(QStringLiteral("Svatek"))->AsBoolean();
    return facts;
}

void TfmGKalendar::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color,
                                 QColor &fontColor) {
    // A highlighted row keeps the colours passed in. Holiday is tested first, so a holiday on a
    // Sunday gets the holiday colour. Facts missing because the dataset was closed read as false.
    if (!highlighted) {
        const QVariantList facts = RowFacts(grid, row);
        if (facts.value(2).toBool())
            color = HolidayColor();
        else if (facts.value(1).toBool())
            color = WeekendColor();
    }
    // The base runs last and receives the row colour chosen here as its starting value.
    TfmGRegistr::CalcCellColor(grid, row, highlighted, color, fontColor);
}

// ---- openers and finders ----------------------------------------------------------------------

TfmGObce *fmGObce() {
    return OpenForm<TfmGObce>();
}
TfmGBanky *fmGBanky() {
    return OpenForm<TfmGBanky>();
}
TfmGPravFrm *fmGPravFrm() {
    return OpenForm<TfmGPravFrm>();
}
TfmGKalendar *fmGKalendar() {
    return OpenForm<TfmGKalendar>();
}

bool ZobrazGObce() {
    return Zobraz<TfmGObce>();
}
bool ZobrazGBanky() {
    return Zobraz<TfmGBanky>();
}
bool ZobrazGPravFrm() {
    return Zobraz<TfmGPravFrm>();
}
bool ZobrazGKalendar() {
    return Zobraz<TfmGKalendar>();
}
bool ZobrazGSouvztaznosti() {
    return false;
}

bool UkazUpozorneni(TDateTime date) {
    // The calendar comes forward whether or not the date has a reminder, and both results of the
    // opener will do.
    ZobrazGKalendar();
    TdmG &g = GlobalData();
    const bool upozorneni = g.MaUpozorneni(date);
    if (upozorneni)
        if (TMarkedRows *marks = g.taKalendar->MarkedRows())
            marks->ToggleCurrent();
    return upozorneni;
}

namespace {

// Plain function pointers suffice, since the finder lambdas capture nothing; they only convert the
// window's pointer to the common base type.
struct GFormular {
    const char *className;
    bool (*zobraz)();
    TfmAbs *(*form)();
};

// Serves both NajdiGFormular and RegisterGFormulare. ObnovGFormulare has its own list of calls, so
// a new window needs an entry in both places.
const GFormular kGFormulare[] = {
    {kOknoGObce, ZobrazGObce, [] { return static_cast<TfmAbs *>(fmGObce()); }},
    {kOknoGKalendar, ZobrazGKalendar, [] { return static_cast<TfmAbs *>(fmGKalendar()); }},
    {kOknoGBanky, ZobrazGBanky, [] { return static_cast<TfmAbs *>(fmGBanky()); }},
    {kOknoGPravFrm, ZobrazGPravFrm, [] { return static_cast<TfmAbs *>(fmGPravFrm()); }},
};

} // namespace

TfmAbs *NajdiGFormular(const QString &className, bool &alreadyOpen, bool open, bool &known) {
    // Both outputs are reset first, so an unknown name leaves them false.
    alreadyOpen = false;
    known = false;
    for (const GFormular &f : kGFormulare)
        if (className.compare(QLatin1String(f.className), Qt::CaseInsensitive) == 0) {
            known = true;
            if (open)
                alreadyOpen = f.zobraz();
            // Read after the opener, so a window just created is returned with alreadyOpen false.
            // Without open, alreadyOpen stays false even for an open window, and the pointer alone
            // tells.
            return f.form();
        }
    return nullptr;
}

void ObnovGFormulare(TExIniFile &ini) {
    const auto restore = [&ini](const char *className, TfmAbs *open, bool (*zobraz)(), auto *(*form)()) {
        QPointer<TfmAbs> existing = open;
        // The callback creates the window and then fetches it through the finder, because the
        // opener returns only whether it was open before.
        CreateStartUpForm(ini, QString::fromLatin1(className), existing, false, [&]() -> TfmAbs * {
            zobraz();
            return form();
        });
    };
    restore(kOknoGKalendar, fmGKalendar(), ZobrazGKalendar, fmGKalendar);
    restore(kOknoGObce, fmGObce(), ZobrazGObce, fmGObce);
    restore(kOknoGBanky, fmGBanky(), ZobrazGBanky, fmGBanky);
    restore(kOknoGPravFrm, fmGPravFrm(), ZobrazGPravFrm, fmGPravFrm);
}

void RegisterGFormulare(TFormsHost &host) {
    // The lambda copies the two function pointers, so it does not depend on the loop variable when
    // the host calls it later.
    for (const GFormular &f : kGFormulare)
        host.RegisterAgendaForm(QLatin1String(f.className), [zobraz = f.zobraz, form = f.form] {
            zobraz();
            return form();
        });
}
