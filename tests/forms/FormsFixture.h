#pragma once
// The fixture of the window tests: a test MDI frame (a main window with a workspace of 800 x 600)
// installed as the forms host, a user settings file in a temporary folder, a user logged on,
// small tables of a register (ADR.DB), an agenda (FAK.DB) and document series (RADY.DB), and
// windows over them made from the data form. Every message box must be expected.

#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "forms/FormsSetup.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSource.h"
#include "system/NotifyEvents.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <functional>
#include <memory>

// A data module of the tests: one table and its data source, named as the windows expect.
class TestModule : public QObject {
public:
    TestModule(const QString &folder, const QString &tableName, const QString &sourceName) {
        table = new TFTable(this);
        table->setObjectName(QStringLiteral("ta") + sourceName.mid(2));
        table->SetDatabaseName(folder);
        table->SetTableName(tableName);
        table->SetDisplayLabel(tableName.section(u'.', 0, 0));
        table->SetConfirmUsrPost(false);
        table->SetConfirmUsrDelete(false);
        source = new TDataSource(this);
        source->setObjectName(sourceName);
        source->SetDataSet(table);
        notify = std::make_unique<TNotifyEvents>(source);
    }
    TFTable *table;
    TDataSource *source;
    // The module's notification hub of its data source, as data modules keep them.
    std::unique_ptr<TNotifyEvents> notify;
};

// A data window over one module: a detail edit per named field (with a label), laid out top
// down in ScrollBox1, and the grid.
class TfmTestData : public TfmAbsDb {
    Q_OBJECT
public:
    TfmTestData(const QString &name, TestModule *module, QStringList fields, QSize size = {480, 360})
        : m_module(module), m_fields(std::move(fields)), m_size(size) {
        setObjectName(name);
        setWindowTitle(name.mid(2));
    }
    TFDBEdit *Edit(const QString &field) const {
        return findChild<TFDBEdit *>(QStringLiteral("fed") + field);
    }
    TFLabel *Label(const QString &field) const { return findChild<TFLabel *>(QStringLiteral("la") + field); }
    TFTable *Table() const { return m_module->table; }
    using TfmAbsDb::FormActivate;

protected:
    // The design size of the window (a window's own .ui gives it).
    void SetupDesign() override {
        TfmAbsDb::SetupDesign();
        resize(m_size);
    }
    void SetupDetail(QWidget *contents) override {
        int y = 8;
        for (const QString &field : m_fields) {
            auto *label = new TFLabel(contents);
            label->setObjectName(QStringLiteral("la") + field);
            label->SetCaption(field + u':');
            label->setGeometry(8, y + 3, 90, 18);
            auto *edit = new TFDBEdit(contents);
            edit->setObjectName(QStringLiteral("fed") + field);
            edit->setProperty("dataSource", m_module->source->objectName());
            edit->setDataField(field);
            edit->setGeometry(100, y, 160, 24);
            label->SetFocusControl(edit);
            y += 30;
        }
        contents->setMinimumHeight(y);
    }
    void FormCreate() override {
        AddDataSource(m_module->source);
        TfmAbsDb::FormCreate();
        m_module->notify->AddHooks(this, nh::FirstThree);
    }
    void FormDestroy() override {
        m_module->notify->RemoveHooks(this, nh::FirstThree);
        TfmAbsDb::FormDestroy();
    }

private:
    TestModule *m_module;
    QStringList m_fields;
    QSize m_size;
};

// Distinct classes, as the register finder knows windows by class name.
class TfmTestAdresar : public TfmTestData {
    Q_OBJECT
public:
    using TfmTestData::TfmTestData;
};
class TfmTestFaktury : public TfmTestData {
    Q_OBJECT
public:
    using TfmTestData::TfmTestData;
};
class TfmTestRady : public TfmTestData {
    Q_OBJECT
public:
    using TfmTestData::TfmTestData;
};

// Runs deferred deletes and queued calls (closed windows go, timers of 0 ms run).
// Creates the items table POLOZKY.DB (Id key, Nazev, Datum, Castka of the given type) in the
// folder and fills it with the rows, in field order.
inline void CreatePolozky(const QString &folder, TFieldType castka,
                          std::initializer_list<QVariantList> rows) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName("POLOZKY.DB");
    t.FieldDefs()->Add("Id", ftInteger);
    t.FieldDefs()->Add("Nazev", ftString, 30);
    t.FieldDefs()->Add("Datum", ftDate);
    t.FieldDefs()->Add("Castka", castka);
    t.IndexDefs()->Add(QString(), "Id", ixPrimary);
    t.CreateTable();
    t.Open();
    for (const QVariantList &row : rows) {
        t.Append();
        for (int i = 0; i < row.size(); ++i)
            t.Fields()[i]->SetValue(row[i]);
        t.Post();
    }
    t.Close();
}

inline void SettleEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The test MDI frame as the forms host; settings in a file of the fixture's folder.
class TestHost : public TFormsHost {
public:
    explicit TestHost(const QString &iniFile) : iniFile(iniFile) {
        frame.resize(800 + 40, 600 + 40);
        area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        frame.show();
        frame.activateWindow();
        QApplication::setActiveWindow(&frame);
        area->viewport()->resize(800, 600);
        area->setFixedSize(800, 600);
        SetWorkspace(area);
    }
    QString UserIniFileName() const override { return iniFile; }
    bool IsLoggedOn() const override { return loggedOn; }
    QString StationId() const override { return QStringLiteral("7"); }
    qint32 CurrentFirmaId() const override { return firmaId; }
    // No user and no field dictionary stand behind the test's windows: every window may open,
    // no right is shown, nothing is looked up, the hint is the field's label.
    bool HasNoAccess(const TAccessEntity &entity) const override { return noAccess && noAccess(entity); }
    QString RightsText(const TAccessEntity &) const override { return {}; }
    int RightsLevel(const TAccessEntity &) const override { return rightsLevel; }
    bool HasRight(const TAccessEntity &, int) const override { return false; }
    int SharedDataUsers() const override { return sharedDataUsers; }
    QString PrivateDir() const override {
        return privateDir.isEmpty() ? TFormsHost::PrivateDir() : privateDir;
    }
    QString VzoryDir() const override { return vzoryDir; }
    bool LookupPole(TField *field, QString &formClass, QString &keyFields) const override {
        return lookupPole && lookupPole(field, formClass, keyFields);
    }
    QString NapovedaPole(TField *field) const override {
        return napovedaPole ? napovedaPole(field) : field->DisplayLabel();
    }
    bool PoleJenProCteni(TField *) const override { return false; }
    // Closes every window of the workspace and lets them go.
    void CloseAll() {
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        SettleEvents();
    }
    QMainWindow frame;
    QMdiArea *area = nullptr;
    QString iniFile;
    bool loggedOn = true;
    qint32 firmaId = 0;
    // What a test answers in place of the application object (unset: the default answer).
    std::function<bool(const TAccessEntity &)> noAccess;
    int rightsLevel = -1;
    int sharedDataUsers = 1;
    QString privateDir;
    QString vzoryDir;
    std::function<bool(TField *, QString &, QString &)> lookupPole;
    std::function<QString(TField *)> napovedaPole;
};

class FormsTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        RegisterForms();
        create("ADR.DB", {{"Kod", ftString, 10}, {"Nazev", ftString, 30}}, "Kod");
        create("FAK.DB",
               {{"Id", ftInteger},
                {"Odberatel", ftString, 10},
                {"Poznamka", ftString, 20},
                {"DokladFA", ftString, 12},
                {"DoklFARada", ftString, 4},
                {"Castka", ftFloat}},
               "Id");
        create("RADY.DB", {{"Rada", ftString, 4}, {"CaDoklad", ftString, 12}}, "Rada");
        Fill("ADR.DB", {{"ALFA", "Alfa s.r.o."}, {"BETA", "Beta a.s."}, {"GAMA", "Gama v.o.s."}});
        Fill("FAK.DB", {{1, "ALFA", "první", "FV0001", "FV", 100.0},
                        {2, "BETA", "druhá", "", "PR", 250.5},
                        {3, "", "třetí", "", "FV", 0.0}});
        Fill("RADY.DB", {{"FV", "FV0042"}, {"PR", "PR0007"}});
        iniFile = folder() + QStringLiteral("/Varnel.ini");
        host = std::make_unique<TestHost>(iniFile);
        previousHost = SetFormsHost(host.get());
        adr = std::make_unique<TestModule>(folder(), "ADR.DB", "dsAdresar");
        fak = std::make_unique<TestModule>(folder(), "FAK.DB", "dsFaktury");
        rady = std::make_unique<TestModule>(folder(), "RADY.DB", "dsRady");
        host->RegisterAgendaForm("TfmTestAdresar", [this] { return OpenAdresar(); });
        host->RegisterAgendaForm("TfmTestRady", [this] { return OpenRady(); });
    }
    void TearDown() override {
        // Edits a test leaves open are dropped, so that closing asks nothing.
        for (TestModule *module : {adr.get(), fak.get(), rady.get()})
            if (module->table->Active() && module->table->State() != dsBrowse)
                module->table->Cancel();
        host->CloseAll();
        SetFormsHost(previousHost);
        host.reset();
    }

    void Fill(const QString &name, std::initializer_list<QVariantList> rows) {
        TTable *t = table(name);
        t->Open();
        fill(*t, rows);
        t->Close();
    }
    // Runs deferred deletes and queued calls (closed windows go, timers of 0 ms run).
    static void Settle() { SettleEvents(); }
    TfmTestData *OpenAdresar() {
        return CreateForm<TfmTestAdresar>(QStringLiteral("fmAdresar"), adr.get(),
                                          QStringList{"Kod", "Nazev"});
    }
    TfmTestData *OpenRady() {
        return CreateForm<TfmTestRady>(QStringLiteral("fmLDoklRady"), rady.get(),
                                       QStringList{"Rada", "CaDoklad"});
    }
    TfmTestData *OpenFaktury(QSize size = {480, 360}) {
        return CreateForm<TfmTestFaktury>(QStringLiteral("fmFaktury"), fak.get(),
                                          QStringList{"Id", "Odberatel", "Poznamka", "DokladFA", "Castka"},
                                          size);
    }
    void Close(TfmAbs *form) {
        form->CloseForm();
        Settle();
    }
    QString IniValue(const QString &section, const QString &key) {
        TExIniFile ini(iniFile);
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
    void WriteIni(const QString &section, const QString &key, const QString &value) {
        TExIniFile ini(iniFile);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    }

    QString iniFile;
    std::unique_ptr<TestHost> host;
    TFormsHost *previousHost = nullptr;
    std::unique_ptr<TestModule> adr, fak, rady;
    ScriptedResponder boxes;
};
