// The CSV wizards over a small price list of a joinery: the export on its page of fields (one of
// them unticked) and on its page of settings, and the import of a file of that list, its columns mapped to
// the table's fields by their captions, the unknown column left unticked, and the first line previewed.

#include "ShotUnit.h"

#include "forms/OneCallDialog.h"
#include "importexport/FormExportCSVPruv.h"
#include "importexport/FormImportCSVPruv.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>

bool SaveCsvWizards(const QString &out) {
    QTemporaryDir dir;
    {
        TTable def;
        def.SetDatabaseName(dir.path());
        def.SetTableName(QStringLiteral("CENIK.DB"));
        def.FieldDefs()->Add(QStringLiteral("Kod"), ftString, 6);
        def.FieldDefs()->Add(QStringLiteral("Nazev"), ftString, 30);
        def.FieldDefs()->Add(QStringLiteral("Cena"), ftFloat);
        def.FieldDefs()->Add(QStringLiteral("Skladem"), ftBoolean);
        def.FieldDefs()->Add(QStringLiteral("Poznamka"), ftString, 40);
        def.IndexDefs()->Add(QString(), QStringLiteral("Kod"), ixPrimary);
        def.CreateTable();
    }
    ShotRows(dir.path(), "CENIK.DB", {"Kod", "Nazev", "Cena", "Skladem", "Poznamka"},
             {{"D01", "Dubový stůl", "12500", "T", "masiv, olejovaný"},
              {"D02", "Židle s opěrkou", "2890", "T", ""},
              {"B07", "Bukový regál", "6400", "", "na objednávku"}});
    TFTable cenik;
    cenik.setObjectName(QStringLiteral("taCenik"));
    cenik.SetDatabaseName(dir.path());
    cenik.SetTableName(QStringLiteral("CENIK.DB"));
    cenik.SetDisplayLabel(QStringLiteral("Ceník"));
    cenik.Open();
    const char *labels[] = {"Kód", "Název zboží", "Cena s DPH", "Skladem", "Poznámka"};
    for (int i = 0; i < 5; ++i)
        cenik.Fields()[i]->SetDisplayLabel(QString::fromUtf8(labels[i]));

    bool ok = true;
    {
        auto *wizard = CreateForm<TfmExportCSVPruv>();
        wizard->Nastav(&cenik, nullptr, {});
        auto *udaje = wizard->findChild<QListWidget *>(QStringLiteral("lbUdaje"));
        udaje->item(4)->setCheckState(Qt::Unchecked);
        udaje->setCurrentRow(1);
        wizard->resize(620, 440);
        wizard->show();
        ok = ShotSave(wizard, out + QStringLiteral("/csv-export.png")) && ok;
        wizard->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        ok = ShotSave(wizard, out + QStringLiteral("/csv-export-settings.png")) && ok;
        ReleaseOneCallDialog(wizard);
    }
    {
        auto *wizard = CreateForm<TfmImportCSVPruv>();
        wizard->Nastav(QStringLiteral("cenik-2025.csv"),
                       QStringLiteral("Kód;Název zboží;Cena s DPH;Skladem;Dodavatel\r\n"
                                      "D03;\"Stolek; ořech\";4 150;PRAVDA;Dřevo Kolín\r\n"
                                      "D04;Lavice;3200;NEPRAVDA;Pila Hronov\r\n"),
                       &cenik, {});
        wizard->resize(620, 440);
        wizard->show();
        ok = ShotSave(wizard, out + QStringLiteral("/csv-import.png")) && ok;
        ReleaseOneCallDialog(wizard);
    }
    return ok;
}
