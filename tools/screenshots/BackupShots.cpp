// The backup wizard over two households and the program items, its information page with the
// archive's comment, its settings page (also with blocks), the restore wizard with an archive of both
// households loaded, and the question for a household whose data lie elsewhere.

#include "ShotUnit.h"

#include "lib/FileUtils.h"
#include "maintenance/FormZalArchivace.h"
#include "maintenance/FormZalObnova.h"
#include "maintenance/Zaloha.h"
#include "system/CreateTables.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include <cstdio>
#include <utility>

namespace {

class TShotZalohaEvents : public TZalohaEvents {
public:
    void Label(const QString &, const QString &) override {}
    void SetProgress(int, int) override {}
    bool Step() override { return false; }
    bool StopRequested() override { return false; }
};

} // namespace

bool SaveBackupShots(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Oznaceni = QStringLiteral("Novákovi");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi");
    sample.Firma().KdyPouziti = TDateTime::now();
    sample.Firma().KdyZaloha = TDateTime(double(TDateTime::now()) - 12);
    // Both households registered at this station, so that the wizards list them.
    const QString station = QStringLiteral("{5A1C0000-0000-0000-0000-000000000001}");
    SystemApp().PrgParam().SetIdStanice(station);
    sample.Firma().Stanice = QStringList{station};
    sample.MakeUnit();
    // The documents' and the office's tables too: a unit's backup holds its whole set of tables.
    for (const auto &[level, sub] : {std::pair{TableLevel::CS, QStringLiteral("/CDATA/S")},
                                     std::pair{TableLevel::KS, QStringLiteral("/KDATA/S")}}) {
        QDir().mkpath(sample.Unit() + sub);
        CreateLevelTables(level, sample.Unit() + sub);
    }
    auto second = sample.Firma().CloneFirma();
    second->SetID(0);
    second->Oznaceni = QStringLiteral("Dvořákovi");
    second->Nazev = QStringLiteral("Domácnost Dvořákových");
    second->Adresar = QStringLiteral("dvorakovi");
    second->KdyZaloha = TDateTime(0);
    second->Save();
    // Tables of its own, so that its backup has what a unit's backup must hold.
    if (CopyDirTree(sample.Unit(), second->GetDataDir()) < 0) {
        std::printf("FAILED backup shots: the second household's tables were not copied\n");
        return false;
    }

    bool ok = true;
    {
        TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
        wizard->Initialise();
        wizard->SetZipName(
            QDir::cleanPath(sample.Unit() + QStringLiteral("/../../ZALOHY/VARNELv32/1215výběr.zip")));
        wizard->resize(760, 420);
        wizard->show();
        ok = ShotSave(wizard, out + QStringLiteral("/backup-wizard.png")) && ok;
        auto *tabs = wizard->findChild<QTabWidget *>(QStringLiteral("pcZaloha"));
        tabs->setCurrentIndex(1);
        ok = ShotSave(wizard, out + QStringLiteral("/backup-wizard-info.png")) && ok;
        tabs->setCurrentIndex(2);
        ok = ShotSave(wizard, out + QStringLiteral("/backup-wizard-settings.png")) && ok;
        // The archive cut into blocks of a first and a further size.
        wizard->findChild<QCheckBox *>(QStringLiteral("ckBlocks"))->setChecked(true);
        wizard->findChild<QLineEdit *>(QStringLiteral("edFirstBlock"))->setText(QStringLiteral("100"));
        wizard->findChild<QLineEdit *>(QStringLiteral("edNextBlock"))->setText(QStringLiteral("2000"));
        ok = ShotSave(wizard, out + QStringLiteral("/backup-blocks.png")) && ok;
        wizard->CloseForm();
        delete wizard;
    }

    const QString archive = QDir::cleanPath(sample.Unit() + QStringLiteral("/../../ZALOHY/1215vše.zip"));
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAllSorted();
    std::vector<std::unique_ptr<TArchivaceItem>> items;
    TZalohaList list;
    for (int i = 0; i < firmy.Count(); ++i)
        list.push_back(items.emplace_back(std::make_unique<TArchivaceItem>(firmy.GetFirma(i))).get());
    for (int code : {zcSeznamyProgramu, zcSystemoveTabulky})
        list.push_back(items.emplace_back(std::make_unique<TArchivaceItem>(code)).get());
    TZalohaOptions options;
    options.Poznamka = QStringLiteral("Záloha před uzávěrkou roku");
    TShotZalohaEvents events;
    if (!BuildArchive(archive, list, options, events, QStringLiteral("Zálohování"))) {
        std::printf("FAILED restore-wizard.png: the archive was not built\n");
        return false;
    }
    {
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->SetTicked(0, true);
        wizard->resize(620, 420);
        wizard->show();
        if (wizard->LineCount() != 4)
            std::printf("FAILED restore-wizard.png: %d lines listed\n", wizard->LineCount());
        ok = wizard->LineCount() == 4 && ShotSave(wizard, out + QStringLiteral("/restore-wizard.png")) && ok;
        wizard->findChild<QTabWidget *>(QStringLiteral("pcZaloha"))->setCurrentIndex(1);
        ok = ShotSave(wizard, out + QStringLiteral("/restore-wizard-info.png")) && ok;
        wizard->CloseForm();
        delete wizard;
    }
    {
        auto *ask = CreateForm<TfmAskObnova>();
        ask->Prepare(QStringLiteral("Novákovi"), false);
        ask->findChild<QRadioButton *>(QStringLiteral("rbJakoSdilena"))->setChecked(true);
        ask->show();
        ok = ShotSave(ask, out + QStringLiteral("/restore-ask.png")) && ok;
        ask->CloseForm();
        delete ask;
    }
    return ok;
}
