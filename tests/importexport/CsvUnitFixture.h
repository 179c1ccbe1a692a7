#pragma once
// The CSV wizards over a whole unit: the unit of a kind opened as the program opens it, its
// fields captioned by the dictionary as in an installation, a user with the rights the test
// names, the wizards and the agendas at hand, and the program's own maintenance, which an import
// offers, answered as a user answers it.

#include "CsvWizardDriver.h"
#include "SpreadsheetSave.h"

#include "tests/agendas/DataClosingFixture.h"
#include "tests/support/ScopedProvider.h"

#include "agendas/AgendasSetup.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "forms/RecordCommands.h"
#include "importexport/ImportExportProviders.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FileUtils.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "platform/core/Cp1250.h"
#include "registers/AgendaServices.h"
#include "registers/SeriesNavigator.h"
#include "system/AccessRights.h"
#include "system/RightsCatalogue.h"

#include "ui_FormImportCSVPruv.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <optional>

class CsvJednotkaTest : public DataClosingTest {
protected:
    void SetUp() override {
        DataClosingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_udrzba = nullptr; // the program's own maintenance runs
        RegisterMaintenance();
    }
    void TearDown() override {
        RegisterAgendyProvider(nullptr);
        m_csv.reset();
        DataClosingTest::TearDown();
    }

    // The unit of the kind opened (with its office module or without), captioned by the
    // dictionary, the export folder the unit's, saves without their confirmation, and a user
    // with the rights given over the entities given.
    void OtevriSCsv(const QString &kind, bool kancelar, std::initializer_list<qint32> entity,
                    std::initializer_list<qint32> prava = {12, 13, 14, 15, 16, 17}) {
        Otevri(kind, kancelar);
        if (HasFatalFailure())
            return;
        g->taFields->Close();
        g->taTables->Close();
        FillDictionaryRows(Param().GetGDataLDir());
        g->OpenDatasets();
        g->NastavPopiskyModulu();
        FormsHost().Settings().SetConfPost(false);
        FormsHost().Settings().SetDirIE(unit);
        for (qint32 entita : entity)
            for (qint32 pravo : prava)
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
        // The maintenance an import offers, as its menu item asks it.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUdrzbaDat, true, RightPouzit);
        m_csv.emplace(FormsProviders().ImportExport, nullptr);
        RegisterCsvServices();
        RegisterAgendas();
    }

    // A row of a register of the unit: the one whose first field has the value gets the other
    // values, else a new row is appended.
    void Zapis(const char *soubor, std::initializer_list<std::pair<const char *, const char *>> hodnoty) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        const auto &[klic, hodnota] = *hodnoty.begin();
        if (t.Locate(QLatin1String(klic), QString::fromUtf8(hodnota)))
            t.Edit();
        else
            t.Append();
        for (const auto &[pole, text] : hodnoty)
            t.FieldByName(QLatin1String(pole))->SetAsString(QString::fromUtf8(text));
        t.Post();
    }

    // The unit's folder copied into the folder (DATA/Novak2025) of the next year's unit of its
    // kind "Novák 2025", registered on this station: its id (0 when it was not made whole).
    int DruhaDomacnost(const QString &slozka) {
        if (CopyDirTree(unit, slozka) <= 0)
            return 0;
        TBoFirma druha(&SystemApp().DbFirma());
        druha.Oznaceni = QStringLiteral("Novák 2025");
        druha.Nazev = QStringLiteral("Novák");
        druha.Adresar = QFileInfo(slozka).fileName();
        druha.TypOrganizace = typ;
        druha.DatumOtevUcetKnih = TDateTime::encodeDate(2025, 1, 1);
        druha.Stanice << Param().IdStanice();
        const int id = druha.Save();
        return id > 0 && druha.GetDataDir() == slozka ? id : 0;
    }
    // The registered unit of the id opened as the user switches to it.
    void Prepni(int id) {
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(id, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
    }

    // The file of the lines under the captions of the table's fields, as a user writes it.
    QString Soubor(TDataSet *t, const std::vector<const char *> &pole,
                   const std::vector<std::vector<const char *>> &radky) {
        QStringList text;
        QStringList zahlavi;
        for (const char *name : pole)
            zahlavi << t->FieldByName(QLatin1String(name))->DisplayLabel();
        text << zahlavi.join(u';');
        for (const auto &radek : radky) {
            QStringList hodnoty;
            for (const char *hodnota : radek)
                hodnoty << QString::fromUtf8(hodnota);
            text << hodnoty.join(u';');
        }
        const QString path = unit + QStringLiteral("/vlastni.csv");
        QFile soubor(path);
        EXPECT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(cp1250::encode(text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }

    // The lines of the window's own export with the fields it proposes, written to the path; the
    // window is closed after.
    static QStringList Export(TfmAbsDb *f, const QString &path) {
        QFile::remove(path);
        {
            DialogDriver driver = PruvodceSNavrhem(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        ZavriOkna();
        return RadkySouboru(path);
    }
    // The lines of a file as the export writes them (Windows-1250, CR LF), empty ones left out.
    static QStringList RadkySouboru(const QString &path) {
        QFile soubor(path);
        EXPECT_TRUE(soubor.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList radky = cp1250::decode(soubor.readAll()).split(QStringLiteral("\r\n"));
        radky.removeAll(QString());
        return radky;
    }
    // The lines written to the file as the export writes them.
    static void ZapisRadky(const QString &path, const QStringList &radky) {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        soubor.write(cp1250::encode(radky.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // Every row of the table file in the unit's folder (as "/KDATA/S") written by the user of the
    // id; a table without authors is left as it is.
    void Autor(const QString &slozka, const char *soubor, qint32 uid) {
        TTable t;
        t.SetDatabaseName(unit + slozka);
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        if (!t.FindField(QStringLiteral("UID")))
            return;
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.FieldByName(QStringLiteral("UID"))->SetAsInteger(uid);
            t.Post();
        }
    }

    // The file imported through the window over the stored records ("přepsat"), the user holding
    // on the entity neither the right to enter records nor to change them: the list of refused
    // lines. The rights are given back after.
    static QStringList PrepisBezPrav(TfmAbsDb *f, const QString &path, qint32 entita) {
        const auto prava = [entita](bool udelena) {
            for (qint32 pravo : {RightInsert, RightEditOwn, RightEditAll, RightFull})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, udelena, pravo);
        };
        prava(false);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
        prava(true);
        return chyby;
    }

    // The list names each of the lines refused for the missing right on the entity, in the words
    // of the typed refusal.
    static void OdmitnutoProPravo(const QStringList &chyby, qsizetype radku, const QString &pravo,
                                  qint32 entita) {
        ASSERT_EQ(chyby.size(), 2 * radku) << chyby.join(u'\n').toStdString();
        for (qsizetype i = 1; i < chyby.size(); i += 2)
            EXPECT_EQ(chyby[i], QStringLiteral("- Nemáte přístupové oprávnění\n'%1' pro %2.")
                                    .arg(pravo, EntityTree().FindById(entita)->GetCaption()));
    }

    // The bank of the code in the global bank register.
    void Banka(const char *kod) {
        TTable banky;
        banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
        banky.Open();
        if (!banky.Locate(QStringLiteral("Kod"), QLatin1String(kod))) {
            banky.Append();
            banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QLatin1String(kod));
            banky.Post();
        }
        g->taBanky->Refresh();
    }

    // The window of the class shown and active, on the node of the series or of the record's
    // code (a vehicle of the logbook) (none: as it opens; "*": its root node, every record).
    static TfmAbsDb *Zobraz(const char *trida, const char *rada = nullptr) {
        auto *f = dynamic_cast<TfmAbsDb *>(FormsHost().FindAgendaForm(QLatin1String(trida), true));
        if (!f) {
            ADD_FAILURE() << trida << ": the window does not open";
            return nullptr;
        }
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        if (auto *nvg = dynamic_cast<TfmAbsDbNvg *>(f); nvg && rada) {
            if (QLatin1String(rada) == u"*")
                nvg->twNavig()->setCurrentItem(nvg->NodeAt(0));
            else
                for (int i = 0; QTreeWidgetItem *node = nvg->NodeAt(i); ++i) {
                    const TNavigNodeData *data = TfmAbsDbNvg::NodeData(node);
                    if (RadaUzlu(node) == QLatin1String(rada) ||
                        (data && !data->NodeKod().isEmpty() && data->NodeKod() == QLatin1String(rada)))
                        nvg->twNavig()->setCurrentItem(node);
                }
        }
        return f;
    }
    // The same with the grid of the data source holding the focus.
    static TfmAbsDb *OknoSMrizkou(const char *trida, TDataSource *zdroj, const char *rada = nullptr) {
        TfmAbsDb *f = Zobraz(trida, rada);
        return f && Zamer(f, zdroj) ? f : nullptr;
    }
    // The grid of the data source in the window takes the focus; null when it has none.
    static TFDBGrid *Zamer(TfmAbsDb *f, TDataSource *zdroj) {
        for (TFDBGrid *grid : f->findChildren<TFDBGrid *>()) {
            if (grid->DataSource() != zdroj)
                continue;
            QApplication::setActiveWindow(f);
            grid->setFocus();
            QCoreApplication::processEvents();
            EXPECT_EQ(f->ActiveDataSource(), zdroj);
            return grid;
        }
        ADD_FAILURE() << f->metaObject()->className() << ": no grid of its table";
        return nullptr;
    }

    // The municipality of the postcode's main post office in the program's register.
    void Obec(const char *psc, const char *obec) {
        TTable obce;
        obce.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GOBCE.DB"));
        obce.Open();
        obce.Append();
        obce.FieldByName(QStringLiteral("PSC"))->SetAsString(QLatin1String(psc));
        obce.FieldByName(QStringLiteral("Obec"))->SetAsString(QString::fromUtf8(obec));
        obce.FieldByName(QStringLiteral("HlavniPosta"))->SetAsBoolean(true);
        obce.Post();
        g->taObce->Refresh();
    }

    // The record menu of the window over the grid offers the export and the import.
    static void NabiziExportAImport(TfmAbsDb *f, TFDBGrid *grid) {
        const TRecordCommandContext kontext = f->RecordCommandContext(grid);
        for (const char *prikaz : {"miDataExport", "miDataImport"}) {
            EXPECT_TRUE(RecordCommandState(*FindRecordCommand(QLatin1String(prikaz)), kontext).enabled)
                << prikaz;
        }
    }

    // Answers every box (OK, a question with `otazka`), keeping their texts.
    class TOdpovedi {
    public:
        explicit TOdpovedi(int otazka) {
            m_predchozi = MessageService::setHandler([this, otazka](const MessageRequest &r) {
                texty << r.text;
                const unsigned typ = r.flags & mb::TYPEMASK;
                return typ == mb::YESNO || typ == mb::YESNOCANCEL ? otazka : IDOK;
            });
        }
        ~TOdpovedi() { MessageService::setHandler(std::move(m_predchozi)); }
        TOdpovedi(const TOdpovedi &) = delete;
        TOdpovedi &operator=(const TOdpovedi &) = delete;
        QStringList texty;

    private:
        MessageService::Handler m_predchozi;
    };

    // The file imported through the window with the collision choice, the wizard's boxes answered
    // in turn (a list of refused lines shows none), or each with OK or No (`kazdyBox`); the
    // error list and every box, the maintenance's question answered No. A field the file gives
    // in two columns (a caption found twice) takes the first.
    static void ImportujSoubor(TfmAbsDb *f, const QString &path, QRadioButton *Ui::fmImportCSVPruv::*volba,
                               std::initializer_list<int> odpovedi, QStringList &chyby, QStringList &texty,
                               bool sUdrzbou = false, bool kazdyBox = false) {
        DialogDriver driver([&](QWidget &w) -> int {
            if (auto *dialog = qobject_cast<QFileDialog *>(&w)) {
                dialog->selectFile(path);
                return QDialog::Accepted;
            }
            if (dynamic_cast<TfmShowRTF *>(&w))
                return mrOk;
            if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
                Ui::fmImportCSVPruv &ui = wizard->Controls();
                (ui.*volba)->setChecked(true);
                QStringList pole;
                for (int i = 0; i < ui.lbUdaje->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *item = ui.lbUdaje->topLevelItem(i);
                    if (item->checkState(0) != Qt::Checked)
                        continue;
                    if (pole.contains(item->text(1)))
                        item->setCheckState(0, Qt::Unchecked);
                    pole << item->text(1);
                }
                if (kazdyBox) {
                    TOdpovedi boxy(IDNO);
                    wizard->bibDalsiClick();
                    texty << boxy.texty;
                } else {
                    ScriptedResponder boxy(odpovedi);
                    wizard->bibDalsiClick();
                    texty << boxy.texts();
                }
                chyby = wizard->Chyby();
                return wizard->ModalResult();
            }
            if (sUdrzbou && (dynamic_cast<TfmUdrzba *>(&w) || dynamic_cast<TfmPrgsUdrzba *>(&w)))
                return OdpovezUdrzbe(w);
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return mrCancel;
        });
        ScriptedResponder udrzba{sUdrzbou ? IDYES : IDNO};
        f->RecordCommand(QStringLiteral("miDataImport"));
        texty << udrzba.texts();
    }

    // The table the window opened by `okno` shows, exported with the fields the wizard proposes,
    // opened and saved by a spreadsheet (SpreadsheetSave.h) and imported back with "přepsat"
    // through the window opened again: the list of the lines refused or noted (none when the
    // closing box was shown).
    static QStringList PrepisPresTabulku(const std::function<TfmAbsDb *()> &okno, const QString &path) {
        {
            TfmAbsDb *f = okno();
            if (!f)
                return {QStringLiteral("no window")};
            DialogDriver driver = PruvodceSNavrhem(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        ZavriOkna();
        EXPECT_TRUE(UlozJakoTabulka(path));
        TfmAbsDb *f = okno();
        if (!f)
            return {QStringLiteral("no window")};
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
        ZavriOkna();
        return chyby;
    }

    // Every record of the document table saved once more as it stands, in every series, as a
    // user saves it: its save posts it.
    static void UlozVse(TFTable *t) {
        const bool otevrena = t->Active();
        t->Open();
        TDataSource *rady = t->MasterSource();
        t->SetMasterSource(nullptr);
        for (t->First(); !t->Eof(); t->Next()) {
            t->Edit();
            t->Post();
        }
        t->SetMasterSource(rady);
        if (!otevrena)
            t->Close();
    }

    // The maintenance as a user starts it: the open unit checked, its run to the end. The run
    // closes the unit, and the data windows with it, as the main window closes them.
    static int OdpovezUdrzbe(QWidget &w) {
        if (auto *dialog = dynamic_cast<TfmUdrzba *>(&w)) {
            // A window takes its posting page with it: the list is copied first.
            std::vector<QPointer<TfmAbsDb>> okna;
            for (TfmAbs *form : FormsHost().OpenForms())
                if (auto *okno = qobject_cast<TfmAbsDb *>(form))
                    okna.emplace_back(okno);
            for (const QPointer<TfmAbsDb> &okno : okna)
                if (okno)
                    okno->CloseForm();
            dialog->cklbObsah()->item(0)->setCheckState(Qt::Unchecked); // the program's data
            dialog->btOK()->click();
            return dialog->ModalResult();
        }
        if (auto *okno = dynamic_cast<TfmPrgsUdrzba *>(&w)) {
            okno->RunMaintenance();
            if (okno->ModalResult() == 0)
                okno->btStornoOK()->click();
            return okno->ModalResult();
        }
        return mrCancel;
    }
    static void SpustUdrzbu() {
        DialogDriver driver(&OdpovezUdrzbe);
        SystemApp().Providers().Maintenance().Udrzba();
    }

    std::optional<ScopedProvider<TProviderSlot<TImportExportProvider, TNullImportExport>>> m_csv;
};
