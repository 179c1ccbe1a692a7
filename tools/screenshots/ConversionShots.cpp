// The conversion wizard of older installations over a small household installation of version
// 2.1 made here: its folder page with the installation chosen, and its company page with two
// households, one of them ticked.

#include "ShotUnit.h"

#include "importexport/FormImportPruv.h"
#include "lib/IniFiles.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
#include "system/FolderLayout.h"
#include "tests/support/PeFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

// "V2000.exe" of version 2.1 and its list of households.
QString StaraInstalace(const QString &root) {
    // Lays out what the wizard is to find: a program file carrying the version and, under
    // DATAPRG/GDATA/L, the table of households. The path is returned with a closing slash.
    const QString stara = root + QStringLiteral("/V2000");
    QDir().mkpath(stara + QStringLiteral("/DATAPRG/GDATA/L"));
    pefixture::VersionFixture verze;
    // The version has to match the kind DruhVarnel21 chosen in the wizard.
    verze.major = 2;
    verze.minor = 1;
    QFile exe(stara + QStringLiteral("/V2000.exe"));
    if (exe.open(QIODevice::WriteOnly))
        exe.write(pefixture::peFile(false, pefixture::versionResource(verze)));
    px::TableDef def;
    def.fields = {{"Adresar", px::FieldType::Alpha, 40},
                  {"Nazev", px::FieldType::Alpha, 40},
                  {"UsrPozn", px::FieldType::Alpha, 30}};
    const QString list = stara + QStringLiteral("/DATAPRG/GDATA/L");
    // The handle from create is dropped at once, so the new file is not held when the TTable below
    // opens it.
    px::Table::create(list + QStringLiteral("/GUcFirmy.db"), def).reset();
    TTable t;
    t.SetDatabaseName(list);
    t.SetTableName(QStringLiteral("GUcFirmy.db"));
    t.Open();
    for (const auto &[adresar, nazev] :
         {std::pair{"NOVAKOVI", "Domácnost Novákových"}, std::pair{"CHATA", "Chata Lipno"}}) {
        t.Append();
        t.FieldByName(QStringLiteral("Adresar"))->SetAsString(QString::fromUtf8(adresar));
        t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(nazev));
        t.Post();
    }
    return stara + u'/';
}

} // namespace

// Makes the old installation under the sample's root and walks the wizard over it with real
// clicks. ShotSave stands before ok in each step, so the second picture is attempted even when the
// first failed.
bool SaveConversionWizard(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString stara = StaraInstalace(GetRootDir());
    bool ok = true;
    TfmImportPruv *wizard = CreateForm<TfmImportPruv>();
    {
        // The kind's help was offered before.
        TExIniFile ini(wizard->GetUserIniFileName());
        ini.WriteBool(wizard->GetIniSection(), QStringLiteral("HelpStarsiVerze"), false);
        // The setting is written out before Nastav chooses the kind; later it could no longer keep
        // the help offer away from the picture.
        ini.UpdateFile();
    }
    wizard->Nastav(DruhVarnel21);
    wizard->findChild<QComboBox *>(QStringLiteral("cbDirLRoot"))
        ->setEditText(QDir::toNativeSeparators(stara));
    wizard->resize(640, 430);
    wizard->show();
    QApplication::processEvents();
    ok = ShotSave(wizard, out + QStringLiteral("/conversion-wizard-folder.png")) && ok;
    // click() runs the button's handlers before it returns, so the list of households can be read
    // straight after it. Ticking item 0 needs at least one household in the list.
    wizard->bibDalsi()->click();
    wizard->findChild<QTreeWidget *>(QStringLiteral("clbFirmy"))
        ->topLevelItem(0)
        ->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    ok = ShotSave(wizard, out + QStringLiteral("/conversion-wizard-companies.png")) && ok;
    wizard->CloseForm();
    return ok;
}
