#pragma once
// The data closing over a registered unit "Novák 2024" (folder DATA/Novak, books opened on
// 1 January 2024) opened as the program opens a unit: module C's cash desk of the cash-record
// fixture with the settings of the year-end, the office module connected with the unit, the
// units' services of the registers and the office part of the closing registered, and a
// maintenance provider that records the units it ran for.

#include "tests/accounting/CashRecordFixture.h"
#include "tests/support/TestTables.h"

#include "agendas/FormLUzavPruv.h"
#include "agendas/KancelarUzaverka.h"
#include "forms/CurrentFirma.h"
#include "forms/FirmyProvider.h"
#include "forms/FormsHost.h"
#include "office/DmK.h"
#include "office/OfficeSetup.h"
#include "registers/UnitServices.h"
#include "system/CreateTables.h"
#include "system/DictionaryRows.h"
#include "system/Firmy.h"
#include "system/SystemProviders.h"

#include <QtCore/QDirIterator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <unistd.h>

// The maintenance of a unit as a test sees it: the units it ran for, and its answer; with modulC
// the rebuild of module C runs over the open unit as the maintenance runs it.
class TZaznamUdrzby : public TUdrzbaDatProvider {
public:
    bool UdrzbaDat(const TUdrzbaFirmy &udrzba) override {
        if (zabit) // a station killed while the maintenance runs
            ::_exit(9);
        spusteno << udrzba.Oznaceni;
        if (modulC)
            if (auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC()))
                c->RunMaintenance(nullptr);
        return vysledek;
    }
    QStringList spusteno;
    bool vysledek = true;
    bool modulC = false;
    bool zabit = false;
};

class DataClosingTest : public CashRecordTest {
protected:
    DataClosingTest() { unitFolder = QStringLiteral("DATA/Novak"); }

    void SetUp() override {
        CashRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
             {"Ucet", "Nazev", "TypUctu", "PocetAU"},
             {{"211000", "Pokladna", "A", "0"},
              {"221000", "Banka", "A", "0"},
              {"311000", "Odběratelé", "A", "0"},
              {"431000", "Výsledek", "P", "0"},
              {"602000", "Tržby", "V", "0"},
              {"701000", "Počáteční účet rozvažný", "P", "0"},
              {"702000", "Konečný účet rozvažný", "P", "0"},
              {"710000", "Účet zisků a ztrát", "P", "0"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"PK", "P", "0001", "CZK", "211000"}, {"BU", "B", "0001", "CZK", "221000"}});
        SetFirma("DruhPS", QStringLiteral("PS"));
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701000"));
        SetFirma("UcetKonecnyRozvazny", QStringLiteral("702000"));
        SetFirma("UcetZiskuAZtrat", QStringLiteral("710000"));
        SetFirma("UcetHV", QStringLiteral("431000"));
        QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        // The run's private folder, as the program connects it: the windows' work tables (the
        // posting page's) go there, not into the system's temporary folder that the suites
        // running beside this one share.
        QDir().mkpath(Param().GetPriDir());
        // The closing's own right and the making of units, as the program's commands ask them.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, TfmLUzavPruv::Entita, true, RightPouzit);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightZalozit);
        auto udrzba = std::make_unique<TZaznamUdrzby>();
        m_udrzba = udrzba.get();
        SystemApp().Providers().UdrzbaDat.Register(std::move(udrzba));
    }
    void TearDown() override {
        ZavriOkna();
        CloseFirma();
        CashRecordTest::TearDown();
    }

    // Closes every open window (a window takes its posting page with it: the list is copied).
    static void ZavriOkna() {
        std::vector<QPointer<TfmAbs>> okna;
        for (TfmAbs *form : FormsHost().OpenForms())
            okna.emplace_back(form);
        for (const QPointer<TfmAbs> &okno : okna)
            if (okno)
                okno->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The unit registered with its kind and opened as the program opens it, with the office
    // module (unless left out) and the units' services.
    void Otevri(const QString &kind, bool kancelar = true) {
        typ = kind;
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = QStringLiteral("Novák 2024");
        firma.Nazev = QStringLiteral("Novák");
        firma.Adresar = QStringLiteral("Novak");
        firma.TypOrganizace = kind;
        firma.DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        firma.Stanice << Param().IdStanice();
        firmaId = firma.Save();
        ASSERT_GT(firmaId, 0);
        ASSERT_EQ(firma.GetDataDir(), unit);
        OtevriRegistrovanou(kancelar);
    }
    // A household made as the new-unit wizard makes it: the images of a first start, the unit
    // from the household's image, opened, and the wizard's defaults of an empty unit.
    void OtevriDomacnostZPruvodce(const QString &oznaceni) {
        typ = QStringLiteral("H");
        struct Bar : ImageProgressBar {
            void AddMax(int) override {}
            void Step() override {}
        } bar;
        BuildDatabaseImages(Root(QString()), bar);
        // The dictionary a first start fills: the tables' and fields' words.
        g->taFields->Close();
        g->taTables->Close();
        FillDictionaryRows(Param().GetGDataLDir());
        g->OpenDatasets();
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        QString msg;
        firmaId = firmy.NovaFirmaZeSablony(oznaceni, oznaceni, false, {}, msg, false, false,
                                           TDateTime::encodeDate(2024, 1, 1), typ, QStringLiteral("rodina"));
        ASSERT_GT(firmaId, 0) << msg.toStdString();
        unit = firmy.CreateFirma(firmaId)->GetDataDir();
        OtevriRegistrovanou(true);
        ASSERT_TRUE(l->InicializujNastaveni());
    }
    // The registered unit firmaId opened as the program opens it.
    void OtevriRegistrovanou(bool kancelar) {
        if (kancelar) {
            RegisterOffice();
            SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>());
        }
        RegisterCurrentFirma();
        RegisterUnitServices();
        g->ZavriDataFirmy();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
    }
    TdmK *k() const { return qobject_cast<TdmK *>(SystemApp().DataModules().dmK()); }

    // The wizard (of the class) made and moved to the page of its input, no maintenance first.
    template <class T = TfmLUzavPruv> T *NaZadani() {
        T *w = CreateForm<T>();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        Child<QCheckBox>(w, "fcbProvestUdrzbuPredUzaverkou")->setChecked(false);
        w->bibDalsi()->click();
        EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
        return w;
    }
    template <class T> static T *Child(QWidget *w, const char *name) {
        T *child = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QString Text(QWidget *w, const char *name) { return Child<QLineEdit>(w, name)->text(); }
    static void Type(QWidget *w, const char *name, const QString &text) {
        QLineEdit *edit = Child<QLineEdit>(w, name);
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
    static QStringList Polozky(QWidget *w) {
        QStringList out;
        const auto *list = Child<QListWidget>(w, "clbSteps");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() +
                       (list->item(i)->checkState() == Qt::Checked ? QStringLiteral(" ✓") : QString());
        return out;
    }

    // The bytes of every table and memo file below a folder, by relative path.
    static QMap<QString, QByteArray> Tabulky(const QString &folder) {
        QMap<QString, QByteArray> obsah;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString suffix = QFileInfo(path).suffix().toUpper();
            if (suffix != u"DB" && suffix != u"MB")
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                obsah.insert(QDir(folder).relativeFilePath(path).toUpper(), f.readAll());
        }
        return obsah;
    }
    // The files whose bytes differ between two states (or that only one has).
    static QStringList Rozdilne(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b) {
        QStringList out;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            if (b.value(it.key()) != it.value())
                out << it.key();
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            if (!a.contains(it.key()))
                out << it.key();
        return out;
    }
    // Every row of every table of a module's folder ("CDATA/S"), all fields as text, by table.
    // Time stamps (when a row was written or posted) are left out: a run that writes the same
    // data again a second later is no change; so are the fields named in bez. hodnota, when
    // given, writes a field's text.
    static QMap<QString, QStringList> Radky(const QString &folder, const QStringList &bez = {},
                                            QString (*hodnota)(const TField *) = nullptr) {
        QMap<QString, QStringList> obsah;
        for (const QFileInfo &f :
             QDir(folder).entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files)) {
            TTable t;
            t.SetTableName(f.filePath());
            t.Open();
            QStringList radky;
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList hodnoty;
                for (TField *pole : t.Fields())
                    if (pole->DataType() != ftDateTime && !bez.contains(pole->FieldName()))
                        hodnoty << (hodnota ? hodnota(pole) : pole->AsString());
                radky << hodnoty.join(u'|');
            }
            obsah.insert(f.fileName().toUpper(), radky);
        }
        return obsah;
    }
    // The rows of a table of a unit's folder, fields joined by "|", in key order.
    static QStringList Radky(const QString &folder, const char *file,
                             std::initializer_list<const char *> fields) {
        return StoredRows(folder, QString::fromLatin1(file), fields);
    }
    std::unique_ptr<TBoFirma> Registrovana(const QString &oznaceni) {
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy.SetDefaultFilter();
        firmy.Reload(true);
        TBoFirma *f = firmy.FindByOznaceni(oznaceni);
        return f ? f->CloneFirma() : nullptr;
    }

    // Documents, trips and readings of 2024 and 2025 in the unit.
    void DataDvouLet() {
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
               "CastkaVlastni"},
              {{"PK", "0001", "PK0001", "31.12.2024", "PRI", "P", "100", "100"},
               {"PK", "0002", "PK0002", "01.01.2025", "VYD", "V", "30", "30"}});
        RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
              {{"BU", "0001", "BU0001", "30.12.2024"}, {"BU", "0002", "BU0002", "02.01.2025"}});
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Druh", "SmerPlatby", "Castka", "CastkaVlastni", "Text"},
              {{"BU", "0001", "1", "PRI", "P", "200", "200", "a"},
               {"BU", "0002", "2", "VYD", "V", "20", "20", "b"}});
        Rows(QStringLiteral("/KDATA/S"), QStringLiteral("KAUTA.DB"), {"Vozidlo", "PocStavKm"},
             {{"A1", "10000"}});
        Rows(QStringLiteral("/KDATA/S"), QStringLiteral("KJIZDY.DB"),
             {"Vozidlo", "Klic", "Datum", "Vzdalenost"},
             {{"A1", "1", "01.03.2024", "300"},
              {"A1", "2", "31.12.2024", "200"},
              {"A1", "3", "02.01.2025", "50"}});
        Rows(QStringLiteral("/KDATA/S"), QStringLiteral("KSPOTREB.DB"),
             {"Spotreba", "Datum", "Klic", "KonStav"},
             {{"EL", "31.12.2024", "1", "5432,1"}, {"EL", "15.01.2025", "2", "5600"}});
        // Opened again as a user would find it: the key generators follow the rows.
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    }

    TZaznamUdrzby *m_udrzba = nullptr;
};
