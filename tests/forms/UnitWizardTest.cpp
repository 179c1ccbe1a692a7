// The new-unit wizard end to end through the units manager: an empty household unit, the
// example data, the lists of another unit, joining shared units (one of them gone), the
// location without a shared folder, the designation and folder checks, Storno while the data
// are being made, and the open unit closed while they are made.

#include "UnitsFormsFixture.h"

#include "forms/FormFirmaPruvA.h"
#include "forms/FormFirmy.h"
#include "lib/FilePaths.h"
#include "platform/db/TTable.h"
#include "system/RightsCatalogue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScriptedResponder.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>

namespace {

// The controls of the wizard's pages, found by their names.
struct WizardPages {
    explicit WizardPages(TfmAbs &f) : form(f) {}
    template <class T> T *find(const char *name) const {
        auto *w = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TfmAbs &form;
    QRadioButton *rbLokalniFirma = find<QRadioButton>("rbLokalniFirma");
    QRadioButton *rbNovaSitovaFirma = find<QRadioButton>("rbNovaSitovaFirma");
    QRadioButton *rbPripojitSitovouFirmu = find<QRadioButton>("rbPripojitSitovouFirmu");
    QLabel *laSdileni = find<QLabel>("laSdileni");
    QPushButton *btNastavitSdileniDat = find<QPushButton>("btNastavitSdileniDat");
    QComboBox *cbTypUcetnictvi = find<QComboBox>("cbTypUcetnictvi");
    QLineEdit *edOznaceniFirmy = find<QLineEdit>("edOznaceniFirmy");
    QLineEdit *edNazevSlozky = find<QLineEdit>("edNazevSlozky");
    QCheckBox *ckNazevSlozky = find<QCheckBox>("ckNazevSlozky");
    QRadioButton *rbZJineFirmy = find<QRadioButton>("rbZJineFirmy");
    QRadioButton *rbNovaFirma = find<QRadioButton>("rbNovaFirma");
    QRadioButton *rbZPrikladu = find<QRadioButton>("rbZPrikladu");
    QListWidget *lbFirmyProPrevzeti = find<QListWidget>("lbFirmyProPrevzeti");
    QListWidget *clbZJineFirmyFiles = find<QListWidget>("clbZJineFirmyFiles");
    QListWidget *cklbSitoveNepripojeneFirmy = find<QListWidget>("cklbSitoveNepripojeneFirmy");
    QPushButton *btOznacitVse = find<QPushButton>("btOznacitVse");
};

class UnitWizardTest : public UnitsFormsTest {
protected:
    static TfmFirmaPruvA &Wizard(TfmAbs &form) { return static_cast<TfmFirmaPruvA &>(form); }
    static void Next(TfmAbs &form) {
        ASSERT_TRUE(Wizard(form).bibDalsi()->isEnabled()) << "page " << Wizard(form).PageIndex();
        Wizard(form).bibDalsi()->click();
    }
    // Walks pages 0 and 1 to the page of the start: local data, the designation.
    static void ToStart(TfmAbs &form, const QString &designation) {
        Next(form);
        WizardPages(form).edOznaceniFirmy->setText(designation);
        Next(form);
    }
    // Runs the wizard from the manager's New; the answer drives it.
    void RunWizard(ModalAnswers::Answer answer) {
        ModalAnswers answers;
        answers.push(std::move(answer));
        OpenFirmy()->btNovy()->click();
    }
    qint32 IdOf(const QString &oznaceni) {
        QStringList names;
        QList<qint32> ids;
        SystemApp().DbFirmy().GetSeznam(true, true, Param().IdStanice(), true, names, ids);
        const qsizetype i = names.indexOf(oznaceni);
        return i >= 0 ? ids[i] : -1;
    }
    // A shared data folder of its own (one in the installation's root is no sharing), holding
    // the shared global tables as they are: users, rights and units come along.
    void ShareData() {
        const QString from = Param().GetGDataSDir();
        Param().SetNetFileDir(Root(QStringLiteral("sdilena")));
        const QString to = Param().GetGDataSDir();
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + u'/' + name, to + u'/' + name);
    }
    static int Rows(const QString &path) {
        TTable t;
        t.SetTableName(path);
        t.Open();
        return int(t.RecordCount());
    }
};

TEST_F(UnitWizardTest, EmptyHouseholdUnitIsMadeOpenedListedAndMarked) {
    QString folder;
    // While the new unit opens (its tables are made) the wizard says so under the busy cursor.
    QString prubeh;
    bool zaneprazdnen = false;
    provider->onOpen = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *label = w->findChild<QLabel *>(QStringLiteral("laProgress"));
                label && label->isVisibleTo(w))
                prubeh = label->text();
        zaneprazdnen =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Zavedení domácnosti"));
        // Without a shared data folder only the local choice.
        EXPECT_TRUE(ui.rbLokalniFirma->isChecked());
        EXPECT_FALSE(ui.rbNovaSitovaFirma->isEnabled());
        EXPECT_FALSE(ui.rbPripojitSitovouFirmu->isEnabled());
        EXPECT_EQ(ui.laSdileni->text(), QStringLiteral("sdílení dat není dostupné"));
        EXPECT_FALSE(ui.btNastavitSdileniDat->isVisibleTo(&form)) << "no settings dialog registered";
        Next(form);
        EXPECT_EQ(ui.cbTypUcetnictvi->currentText(), QStringLiteral("Domácí účetnictví"));
        ui.edOznaceniFirmy->setText(QStringLiteral("Rodina Nováková"));
        folder = ui.edNazevSlozky->text();
        Next(form);
        EXPECT_FALSE(ui.rbZJineFirmy->isEnabled()) << "no unit to take lists from";
        EXPECT_TRUE(ui.rbNovaFirma->isChecked());
        Next(form);
        return form.ModalResult();
    });
    EXPECT_EQ(folder, QStringLiteral("Rodina Novakova"));
    EXPECT_EQ(prubeh, QStringLiteral("Zakládám tabulky…"));
    EXPECT_TRUE(zaneprazdnen);
    const qint32 id = IdOf(QStringLiteral("Rodina Nováková"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(provider->calls, (QStringList{"SkZazPv", QStringLiteral("open %1 stamp").arg(id),
                                            QStringLiteral("defaults %1").arg(id), "settings window"}));
    const auto firma = Stored(id);
    EXPECT_EQ(firma->TypOrganizace, QStringLiteral("H"));
    EXPECT_FALSE(firma->SitovaData);
    EXPECT_EQ(firma->Adresar, QStringLiteral("Rodina Novakova"));
    EXPECT_EQ(firma->DatumOtevUcetKnih.toDate(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_TRUE(TDbFirma::IsUnitDataFolder(firma->GetDataDir())) << firma->GetDataDir().toStdString();
    EXPECT_TRUE(QFileInfo::exists(JoinPath(firma->GetDataDir(), QStringLiteral("CDATA/S"))));
    TfmFirmy *manager = fmFirmy();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetSelectedName(), QStringLiteral("Rodina Nováková"));
    EXPECT_TRUE(manager->IsMarked(manager->lbSeznam()->currentRow()));
}

// A purely local installation keeps its shared data in its own root: no sharing is offered,
// as the program settings say.
TEST_F(UnitWizardTest, SharedDataInTheInstallationsRootAreNoSharing) {
    Param().SetNetFileDir(Root(QString()));
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        EXPECT_TRUE(ui.rbLokalniFirma->isChecked());
        EXPECT_FALSE(ui.rbNovaSitovaFirma->isEnabled());
        EXPECT_EQ(ui.laSdileni->text(), QStringLiteral("sdílení dat není dostupné"));
        Wizard(form).bibStorno()->click();
        return form.ModalResult();
    });
}

TEST_F(UnitWizardTest, ExampleDataTakeTheExamplesIdentityAndNoDefaults) {
    RunWizard([&](TfmAbs &form) {
        ToStart(form, QStringLiteral("Ukázka"));
        WizardPages(form).rbZPrikladu->setChecked(true);
        Next(form);
        return form.ModalResult();
    });
    const qint32 id = IdOf(QStringLiteral("Ukázka"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(provider->calls,
              (QStringList{"SkZazPv", QStringLiteral("open %1 stamp").arg(id), "settings window"}));
    const auto firma = Stored(id);
    EXPECT_TRUE(firma->Nazev.startsWith(QStringLiteral("Příklad"))) << firma->Nazev.toStdString();
    EXPECT_EQ(firma->Oznaceni, QStringLiteral("Ukázka"));
}

// The unit's row held by another station when the wizard saves the sample's identity: the unit
// stays made and open, and the user learns that its identity was not saved.
TEST_F(UnitWizardTest, ARefusedSaveOfTheExamplesIdentityIsShownAndLogged) {
    std::unique_ptr<OtherStationEdit> holder;
    provider->onOpen = [&] {
        holder = std::make_unique<OtherStationEdit>(
            QStringLiteral("petr"), Root(QStringLiteral("pri2")), SystemApp().DbFirma().DatabasePath(),
            QStringLiteral("GFIRMY.DB"), QStringLiteral("Oznaceni"), QStringLiteral("Ukázka"));
        EXPECT_TRUE(holder->Held());
    };
    ScriptedResponder boxes{IDOK};
    LogCapture log;
    RunWizard([&](TfmAbs &form) {
        ToStart(form, QStringLiteral("Ukázka"));
        WizardPages(form).rbZPrikladu->setChecked(true);
        Next(form);
        return form.ModalResult();
    });
    holder.reset();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("Registraci Ukázka nelze uložit.\n")))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(
        log.has(QStringLiteral("varnel.forms"), QStringLiteral("sample identity of the unit was not saved")));
    const qint32 id = IdOf(QStringLiteral("Ukázka"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(provider->calls,
              (QStringList{"SkZazPv", QStringLiteral("open %1 stamp").arg(id), "settings window"}));
    EXPECT_FALSE(Stored(id)->Nazev.startsWith(QStringLiteral("Příklad"))) << "the stored row as it was";
}

TEST_F(UnitWizardTest, ListsOfAnotherUnitCopyOnlyTheCheckedTablesWithTheirDetails) {
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    QString msg;
    const qint32 byt = firmy.NovaFirmaZeSablony(QStringLiteral("Byt"), QStringLiteral("Byt"), false, {}, msg,
                                                false, false, TDateTime::encodeDate(2020, 1, 1),
                                                QStringLiteral("H"), QStringLiteral("byt"));
    ASSERT_GT(byt, 0) << msg.toStdString();
    const QString source = Stored(byt)->GetDataDir() + QStringLiteral("/LDATA/S/");
    for (const char *table : {"LAdresy.DB", "LAdros.DB", "Lmeny.DB"}) {
        TTable t;
        t.SetTableName(source + QLatin1String(table));
        t.Open();
        t.Append();
        t.Fields()[0]->SetAsString(QStringLiteral("X"));
        t.Post();
    }
    QStringList offered;
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        ToStart(form, QStringLiteral("Nová"));
        EXPECT_TRUE(ui.rbZJineFirmy->isEnabled());
        ui.rbZJineFirmy->setChecked(true);
        Next(form);
        EXPECT_EQ(ui.lbFirmyProPrevzeti->currentItem()->text(), QStringLiteral("Byt"));
        for (int i = 0; i < ui.clbZJineFirmyFiles->count(); ++i) {
            QListWidgetItem *item = ui.clbZJineFirmyFiles->item(i);
            offered << item->text();
            EXPECT_EQ(item->checkState(), Qt::Checked) << "all lines start checked";
            item->setCheckState(item->text() == u"Adresář" ? Qt::Checked : Qt::Unchecked);
        }
        Next(form);
        return form.ModalResult();
    });
    EXPECT_TRUE(offered.contains(QStringLiteral("Adresář")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Druhy příjmů a výdajů")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Typy spotřeb")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Účtový rozvrh"))) << "no chart of accounts in a household";
    EXPECT_EQ(offered.filter(QStringLiteral("LAD")).size(), 0) << "details are not offered alone";
    const qint32 id = IdOf(QStringLiteral("Nová"));
    ASSERT_GT(id, 0);
    const auto firma = Stored(id);
    EXPECT_EQ(firma->Nazev, QStringLiteral("Nová - Byt"));
    const QString made = firma->GetDataDir() + QStringLiteral("/LDATA/S/");
    EXPECT_EQ(Rows(made + QStringLiteral("LAdresy.DB")), 1);
    EXPECT_EQ(Rows(made + QStringLiteral("LAdros.DB")), 1) << "the persons go with the address book";
    EXPECT_EQ(Rows(made + QStringLiteral("Lmeny.DB")), 0) << "an unchecked list is not taken";
    EXPECT_EQ(provider->calls,
              (QStringList{"SkZazPv", QStringLiteral("open %1 stamp").arg(id), "settings window"}));
}

TEST_F(UnitWizardTest, JoiningTwoSharedUnitsKeepsTheFirstWhenTheSecondIsGone) {
    ShareData();
    const qint32 alfa = Unit(QStringLiteral("Alfa"), QStringLiteral("alfa"), true, stationB);
    const qint32 beta = Unit(QStringLiteral("Beta"), QStringLiteral("beta"), true, stationB);
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        EXPECT_TRUE(ui.rbPripojitSitovouFirmu->isChecked()) << "units to join are offered first";
        EXPECT_EQ(ui.cklbSitoveNepripojeneFirmy->count(), 2);
        EXPECT_FALSE(Wizard(form).bibDalsi()->isEnabled()) << "nothing checked";
        ui.btOznacitVse->click();
        EXPECT_EQ(ui.btOznacitVse->text(), QStringLiteral("Zrušit v&še"));
        // Beta's registration disappears meanwhile (deleted at another station).
        TDbFirma().DeleteId(beta);
        ScriptedResponder boxes{IDOK};
        Next(form);
        EXPECT_EQ(Wizard(form).PageIndex(), 0);
        EXPECT_TRUE(boxes.shown().size() == 1 &&
                    boxes.shown()[0].text.startsWith(QStringLiteral("Chyba při připojení k datům.")));
        EXPECT_EQ(ui.cklbSitoveNepripojeneFirmy->count(), 0) << "Alfa is joined, Beta gone";
        ui.rbLokalniFirma->setChecked(true);
        Wizard(form).bibStorno()->click();
        return form.ModalResult();
    });
    EXPECT_TRUE(Stored(alfa)->Stanice.contains(stationA));
    EXPECT_TRUE(provider->calls == QStringList{"SkZazPv"}) << provider->calls.join(u',').toStdString();
}

TEST_F(UnitWizardTest, JoiningOpensTheLastUnitAndShowsNoSettingsWindow) {
    ShareData();
    Unit(QStringLiteral("Alfa"), QStringLiteral("alfa"), true, stationB);
    const qint32 beta = Unit(QStringLiteral("Beta"), QStringLiteral("beta"), true, stationB);
    RunWizard([&](TfmAbs &form) {
        WizardPages(form).btOznacitVse->click();
        Next(form);
        return form.ModalResult();
    });
    EXPECT_EQ(provider->calls, (QStringList{"SkZazPv", QStringLiteral("open %1 stamp").arg(beta)}));
}

// Joining a unit and taking its lists read it whole: the wizard offers only the units the user
// may open (his own, or every one with access to all).
TEST_F(UnitWizardTest, OnlyUnitsTheUserMayOpenAreOfferedToJoinOrToTakeListsFrom) {
    ShareData();
    const qint32 moje = Unit(QStringLiteral("Moje"), QStringLiteral("moje"));
    Unit(QStringLiteral("Cizí"), QStringLiteral("cizi"));
    const qint32 sitMoje = Unit(QStringLiteral("Síť moje"), QStringLiteral("sitmoje"), true, stationB);
    Unit(QStringLiteral("Síť cizí"), QStringLiteral("sitcizi"), true, stationB);
    const auto texts = [](const QListWidget *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    for (const bool forAll : {false, true}) {
        SCOPED_TRACE(forAll ? "access to all units" : "a new user given two units");
        const qint32 id = AddUser(forAll ? QStringLiteral("Všude") : QStringLiteral("Eva"));
        {
            TBoUser user(&SystemApp().DbUser());
            user.SetID(id);
            ASSERT_TRUE(user.Load());
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, forAll, RightAccessForAll);
            user.SetFirma(moje, true, &user.RightsFor(kFirmaSpolecne));
            user.SetFirma(sitMoje, true, &user.RightsFor(kFirmaSpolecne));
            ASSERT_EQ(user.Save(), id);
        }
        LogOnAs(id);
        QStringList toJoin, sources;
        RunWizard([&](TfmAbs &form) {
            const WizardPages ui(form);
            toJoin = texts(ui.cklbSitoveNepripojeneFirmy);
            ui.rbLokalniFirma->click();
            ToStart(form, QStringLiteral("Nová"));
            sources = texts(ui.lbFirmyProPrevzeti);
            Wizard(form).bibStorno()->click();
            return form.ModalResult();
        });
        EXPECT_EQ(toJoin, forAll ? (QStringList{"Síť cizí", "Síť moje"}) : QStringList{"Síť moje"});
        EXPECT_EQ(sources, forAll ? (QStringList{"Cizí", "Moje"}) : QStringList{"Moje"});
    }
}

TEST_F(UnitWizardTest, SettingUpSharingThroughNastavitOffersTheNetworkChoices) {
    provider->nastavitSdileni = [this] { ShareData(); };
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        EXPECT_FALSE(ui.rbNovaSitovaFirma->isEnabled());
        EXPECT_TRUE(ui.btNastavitSdileniDat->isVisibleTo(&form));
        ui.btNastavitSdileniDat->click();
        EXPECT_TRUE(ui.rbNovaSitovaFirma->isEnabled());
        EXPECT_TRUE(ui.rbNovaSitovaFirma->isChecked()) << "no shared unit to join: a new shared one";
        EXPECT_EQ(ui.laSdileni->text(), QStringLiteral("sdílení dat je dostupné"));
        Wizard(form).bibStorno()->click();
        return form.ModalResult();
    });
    EXPECT_EQ(provider->calls, (QStringList{"SkZazPv", "sharing"}));
}

TEST_F(UnitWizardTest, DesignationAndFolderNameRefuseWhatCannotBeAUnit) {
    Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    RunWizard([&](TfmAbs &form) {
        const WizardPages ui(form);
        QPushButton *next = Wizard(form).bibDalsi();
        Next(form);
        struct Case {
            const char *designation;
            const char *typed; // null: the folder follows the designation
            const char *folder;
            bool ok;
        } cases[] = {
            {"BYT", nullptr, "BYT", false},
            {"", nullptr, "", false},
            {"Čtvrť A/B: 2", nullptr, "Ctvrt A%1B%3 2", true},
            {"Nový", "..", "..", false},
            {"Nový", "a/b", "a/b", false},
            {"Nový", "", "", false},
            {"Nový", "nove", "nove", true},
            {"..", nullptr, "..", false},
        };
        for (const Case &c : cases) {
            ui.ckNazevSlozky->setChecked(c.typed != nullptr);
            ui.edOznaceniFirmy->setText(QString::fromUtf8(c.designation));
            if (c.typed)
                ui.edNazevSlozky->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(ui.edNazevSlozky->isEnabled(), c.typed != nullptr) << c.designation;
            EXPECT_EQ(ui.edNazevSlozky->text(), QString::fromUtf8(c.folder)) << c.designation;
            EXPECT_EQ(next->isEnabled(), c.ok) << c.designation << " / " << (c.typed ? c.typed : "-");
        }
        Wizard(form).bibStorno()->click();
        return form.ModalResult();
    });
}

TEST_F(UnitWizardTest, StornoWhileTheDataAreMadeStopsWithoutAUnit) {
    RunWizard([&](TfmAbs &form) {
        ToStart(form, QStringLiteral("Přerušená"));
        ScriptedResponder boxes{IDOK};
        // Pressed while the services work: the progress report lets the click in.
        QTimer::singleShot(0, &form, [&form] {
            EXPECT_TRUE(Wizard(form).Busy());
            Wizard(form).bibStorno()->click();
        });
        Next(form);
        EXPECT_EQ(boxes.texts(), QStringList{"Příprava dat byla přerušena."});
        EXPECT_EQ(Wizard(form).PageIndex(), 2) << "the wizard stays";
        EXPECT_EQ(form.ModalResult(), 0);
        Wizard(form).bibStorno()->click();
        return form.ModalResult();
    });
    EXPECT_EQ(IdOf(QStringLiteral("Přerušená")), -1);
    EXPECT_EQ(provider->calls, QStringList{"SkZazPv"});
}

// Making a unit's tables disconnects the modules' databases under the open unit: it is closed
// first, and opened again (not stamped as used) when Storno or a failure leaves no new unit.
TEST_F(UnitWizardTest, TheOpenUnitIsClosedWhileDataAreMadeAndOpenedAgainWithoutANewUnit) {
    ShareData();
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    const qint32 beta = Unit(QStringLiteral("Beta"), QStringLiteral("beta"), true, stationB);
    const auto storno = [&](TfmAbs &form) {
        WizardPages(form).rbLokalniFirma->click();
        ToStart(form, QStringLiteral("Přerušená"));
        QTimer::singleShot(0, &form, [&form] { Wizard(form).bibStorno()->click(); });
        Next(form);
    };
    // Beta's registration disappears meanwhile (deleted at another station).
    const auto pripojeni = [&](TfmAbs &form) {
        WizardPages(form).btOznacitVse->click();
        TDbFirma().DeleteId(beta);
        Next(form);
    };
    const struct {
        const char *name;
        std::function<void(TfmAbs &)> run;
    } cases[] = {{"Storno", storno}, {"join", pripojeni}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        provider->open = byt;
        ScriptedResponder boxes{IDOK};
        RunWizard([&](TfmAbs &form) {
            const qsizetype pred = provider->calls.size();
            c.run(form);
            EXPECT_EQ(boxes.texts().size(), 1);
            EXPECT_EQ(provider->calls.mid(pred),
                      (QStringList{QStringLiteral("close %1").arg(byt), QStringLiteral("open %1").arg(byt)}));
            Wizard(form).bibStorno()->click();
            return form.ModalResult();
        });
        EXPECT_EQ(provider->open, byt);
    }
}

} // namespace
