/*
 * Sets up a throwaway system and firm on disk, fills its tables with sample rows, and turns
 * widgets or report pages into PNG files. A caller builds TShotFirm, adjusts the firm, calls
 * MakeUnit() to create the tables, adds rows with ShotRows() and then calls Open(). Module C is
 * extra: ShotPrepareModuleC() makes its tables after MakeUnit(), and ShotConnectModuleC() attaches
 * it once the unit is open. The steps share the global SystemApp(), which the TShotFirm
 * constructor replaces and its destructor restores, so work on the unit has to end before that
 * object goes away.
 */
#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "forms/FormsSetup.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportExport.h"
#include "platform/report/view/ReportPreview.h"
#include "platform/report/view/ReportView.h"
#include "registers/DmL.h"
#include "reports/ReportOutput.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

// The sample firm as the units subsystem answers for it.
struct TShotFirmUnit : TNullUnitData {
    // Borrowed from TShotFirm, which owns the firm. It must be set before registration, because
    // the answers below use it without a null test.
    TBoFirma *firma = nullptr;
    bool IsFirmaOpen() override { return true; }
    QString CurrentFirmaTypOrganizace() override { return firma->TypOrganizace; }
    qint32 CurrentFirmaID() override { return firma->ID(); }
    int CurrentFirmaDruh() override { return firma->GetDruh(); }
    QString FirmaOznaceni() override { return firma->Oznaceni; }
    TBoFirma *CurrentFirma() override { return firma; }
};

} // namespace

// Needs the folders and tables of MakeUnit(), since it also writes to LDATA/L and LDATA/S. Call it
// once per unit: ShotRows() appends, so a second call would try to add the agenda and currency
// rows again.
QString ShotPrepareModuleC(const QString &unit) {
    const QString cs = unit + QStringLiteral("/CDATA/S");
    QDir().mkpath(cs);
    CreateCSTables(cs);
    QDir().mkpath(SystemApp().PrgParam().GetPriDir());
    ShotRows(unit + QStringLiteral("/LDATA/L"), "LAGENDY.DB", {"Agenda", "Nazev"}, {{"P", "Pokladna"}});
    const QString s = unit + QStringLiteral("/LDATA/S");
    {
        // The inner block destroys this table object before the next table is opened. The settings
        // row is edited when it exists, so LFIRMA.DB does not gain a second one.
        TTable settings;
        ShotEditSettings(settings, s);
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("CZK"));
        settings.Post();
    }
    ShotRows(s, "LMENY.DB", {"Mena", "Nazev"}, {{"CZK", "Koruna česká"}});
    return cs;
}

// The data modules own the new TdmC and the caller only borrows the pointer. The posting engine is
// given after a successful connection, so a module that failed to connect stays installed without
// one.
TdmC *ShotConnectModuleC(const QString &unit, const char *picture) {
    auto *c =
        static_cast<TdmC *>(SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
    QString msg;
    if (!c->Connect(unit, unit, false, msg)) {
        std::printf("FAILED %s: %s\n", picture, qPrintable(msg));
        return nullptr;
    }
    c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
    return c;
}

// The table must already exist in the folder. Fields are matched by name, so their order is free,
// but each row needs at least as many texts as there are fields, because value advances without an
// end check.
void ShotRows(const QString &folder, const char *file, std::initializer_list<const char *> fields,
              std::initializer_list<std::initializer_list<const char *>> rows) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QLatin1String(file));
    t.Open();
    for (const auto &row : rows) {
        t.Append();
        auto value = row.begin();
        for (const char *field : fields) {
            TField *f = t.FieldByName(QString::fromUtf8(field));
            const QString text = QString::fromUtf8(*value++);
            // The field's type decides the conversion: "878.75" becomes a number, and "T" alone
            // gives true. An empty text becomes 0 in these numeric types and false in a flag;
            // other types are left unset.
            if (f->DataType() == ftFloat || f->DataType() == ftBCD || f->DataType() == ftCurrency)
                f->SetAsFloat(text.toDouble());
            else if (f->DataType() == ftBoolean)
                f->SetAsBoolean(text == u"T");
            else if (!text.isEmpty())
                f->SetAsString(text);
        }
        t.Post();
    }
}

void ShotEditSettings(TTable &settings, const QString &folder) {
    settings.SetDatabaseName(folder);
    settings.SetTableName(QStringLiteral("LFIRMA.DB"));
    settings.Open();
    if (settings.IsEmpty())
        settings.Append();
    else
        settings.Edit();
}

QMdiArea *ShotWorkspace(QMainWindow &frame, const QSize &size) {
    // The frame becomes the parent of the area, so the returned pointer is valid only as long as
    // the frame lives.
    auto *area = new QMdiArea(&frame);
    area->setBackground(QColor(0x80, 0x80, 0x80));
    frame.setCentralWidget(area);
    frame.resize(size);
    frame.show();
    FormsHost().SetWorkspace(area);
    return area;
}

bool ShotSave(QWidget *widget, const QString &path) {
    // Handling an event can queue further ones, such as layout and then paint, so several rounds
    // are run before the widget is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

TShotFirm::TShotFirm(void (*makeGlobalFolders)(const QString &root)) {
    // The returned previous system is kept for the destructor. Everything below works on the new
    // one, whose files lie in the temporary folder.
    m_previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(m_root.path(), m_root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    makeGlobalFolders(m_root.path());
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.Save();
    }
    // The signed-in user is loaded as record 1, which relies on the administrator just saved
    // having that number.
    TBoUser &user = SystemApp().BoUser();
    user.SetID(1);
    user.Load();
    user.SetPrihlasen(true);

    m_firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    m_firma->Oznaceni = QStringLiteral("Truhlářství Dub");
    m_firma->Nazev = QStringLiteral("Truhlářství Dub s.r.o.");
    m_firma->Adresar = QStringLiteral("dub");
    m_firma->TypOrganizace = QStringLiteral("P");
    m_firma->Stanice << SystemApp().PrgParam().IdStanice();
}

// m_unit has to be assigned before L() and S() are used, because both build their paths from it.
QString TShotFirm::MakeUnit() {
    m_firma->Save();
    m_unit = m_firma->GetDataDir();
    QDir().mkpath(L());
    QDir().mkpath(S());
    CreateLLTables(L());
    CreateLSTables(S());
    CreateMissingInstalledTables(TableLevel::LS, S());
    return m_unit;
}

bool TShotFirm::Open() {
    m_g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    m_g->dmGCreate();
    auto unitData = std::make_unique<TShotFirmUnit>();
    // The provider holds a bare pointer to the firm, so the destructor has to unregister it while
    // m_firma still exists.
    unitData->firma = m_firma.get();
    SystemApp().Providers().UnitData.Register(std::move(unitData));
    SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    m_l =
        static_cast<TdmL *>(SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
    QString msg;
    m_open = m_g->OtevriDataFirmy(m_unit, m_unit, false, msg);
    if (!m_open)
        std::printf("FAILED to open the unit: %s\n", qPrintable(msg));
    else {
        m_l->FirmaChanged();
        // The grids title their columns with the dictionary's labels, as after opening a unit.
        m_g->NastavPopiskyModulu();
    }
    return m_open;
}

// Undoes Open() and the constructor in reverse: the unit is closed only if it was opened, then the
// provider and the sign-in are withdrawn, and the previous system comes back last. Members are
// destroyed afterwards, with the temporary folder last as the first one declared.
TShotFirm::~TShotFirm() {
    if (m_open)
        m_g->ZavriDataFirmy();
    SystemApp().Providers().UnitData.Register(nullptr);
    SystemApp().BoUser().SetPrihlasen(false);
    SetSystemApp(std::move(m_previousApp));
}

namespace {

// Keeps the pages of the preview instead of opening its window.
class TShotPreview final : public TReportPreviewInterface {
public:
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) override {
        shown = std::move(pages);
        window = std::make_unique<QWidget>();
        return window.get();
    }
    std::shared_ptr<TReportPreviewPages> shown;
    std::unique_ptr<QWidget> window;
};

} // namespace

// Nothing appears on screen: TShotPreview catches the pages during RunReport(), and only the first
// is exported.
bool ShotReportPage(TReportRec &definition, const TReportRunRequest &request, const QString &path) {
    auto preview = std::make_unique<TShotPreview>();
    TShotPreview *captured = preview.get();
    SetReportPreviewInterface(std::move(preview));
    RunReport(definition, request);
    // The shared pointer is copied before the interface is reset, because the reset destroys the
    // preview and leaves captured dangling.
    const std::shared_ptr<TReportPreviewPages> pages = captured->shown;
    SetReportPreviewInterface(nullptr);
    if (!pages || pages->PageCount() < 1) {
        std::printf("FAILED %s: the run made no preview\n", qPrintable(path));
        return false;
    }
    const QString page1 = TReportPngFilter::PageFileName(path, 1);
    TReportPngFilter().Export({pages->Pages().front()}, pages->Title(), path);
    // QFile::rename() does not overwrite, so an older picture is removed first. The rename also
    // shows whether the export wrote page1, since it returns false when that file is absent.
    QFile::remove(path);
    const bool ok = QFile::rename(page1, path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
