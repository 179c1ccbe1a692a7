/*
 * Runs the two imports of the bank-statements window from the user's choice of files to the
 * closing report. Both first require that the statements table holds no unsaved record, then work
 * out a start folder, let the user pick files and hand them to one shared loop. That loop calls
 * the given import once per file and reads its result: a failure is shown immediately, a success
 * may add a line to the final message. The homebanking import also needs a concrete series tied to
 * a bank account with a known format; the postal orders do not.
 */
#include "agendas/BankImports.h"

#include "accounting/DmC.h"
#include "agendas/FormCDoklad.h"
#include "agendas/HomebankingImport.h"
#include "agendas/ImportProgress.h"
#include "agendas/PostalOrders.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/ui/DialogService.h"
#include "registers/LFormulare.h"
#include "registers/SeriesNavigator.h"
#include "system/ProgramVariant.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kTitulekImportu = QStringLiteral("Bankovní výpisy");

// An inactive table passes as well as a browsing one, since neither holds an edit in progress.
// Without the data module the answer is false and no message appears, so the import ends silently.
bool StatementsInBrowse() {
    TdmC *c = dmC();
    if (c && c->taBanka->State() != dsBrowse && c->taBanka->State() != dsInactive) {
        MsgError(kTitulekImportu,
                 QStringLiteral("Není uložen naposled změněný záznam, uložte jej a spusťte import znovu"));
        return false;
    }
    return c != nullptr;
}

// The selected series of the window's tree; empty for no node and for the first node (all).
QString SelectedSeries(TfmCDoklad &okno) {
    QTreeWidget *tree = okno.twNavig();
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    // Only the first top-level node itself counts as "all"; the comparison is by pointer, so a
    // node beneath it would still give its series.
    if (!node || (tree->topLevelItemCount() > 0 && node == tree->topLevelItem(0)))
        return QString();
    return RadaUzlu(node);
}

// The files chosen in the window's dialog of that name; empty when cancelled.
QStringList ChooseFiles(TfmCDoklad &okno, const char *name, const QString &folder, const QString &filter) {
    QFileDialog dialog(&okno);
    dialog.setObjectName(QLatin1String(name));
    dialog.setWindowTitle(QStringLiteral("Importovat"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    dialog.setDirectory(folder);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The callable takes a file and its progress object and returns the outcome. With Ok false, Zprava
// is the reason shown to the user; with Ok true, a non-empty Zprava is kept for the final message.
template <typename Import>
void ImportFiles(TfmCDoklad &okno, QString &importDir, const QStringList &files, Import &&import) {
    if (files.isEmpty())
        return;
    okno.repaint();
    // Taken from the first file before anything is imported, so the folder is remembered even if
    // every file then fails. A cancelled dialog has already returned above and leaves it as it
    // was.
    importDir = QFileInfo(files.first()).absolutePath();
    int failed = 0;
    QString summary;
    for (const QString &file : files) {
        // Declared outside the inner block because the result must outlive the progress object,
        // which is destroyed before a message box for the file can open.
        TImportSouboruHB r;
        {
            TPrubehVeStavovemRadku prubeh(okno);
            r = import(file, prubeh);
        }
        if (!r.Ok) {
            ++failed;
            MsgError(kTitulekImportu,
                     r.Zprava +
                         QStringLiteral("\r\n(importovaný soubor:%1)").arg(QFileInfo(file).fileName()));
        } else if (!r.Zprava.isEmpty()) {
            summary += QStringLiteral("\r\n") + r.Zprava;
        }
    }
    // Processed means not failed: with 3 files chosen and 1 refused, the text says 3 chosen and 2
    // processed. It appears even when all of them failed.
    QString text = QStringLiteral("Import ukončen, souborů: vybráno %1, zpracováno %2")
                       .arg(files.size())
                       .arg(files.size() - failed);
    if (!summary.isEmpty())
        text += QStringLiteral("\r\n") + summary;
    MsgInfo(kTitulekImportu, text);
}

// The folder set for the account wins over the last used one; its native separators are converted
// to Qt's forward slashes.
QString StartFolder(const QString &cesta, const QString &importDir) {
    return cesta.isEmpty() ? importDir : QDir::fromNativeSeparators(cesta);
}

} // namespace

void THomebankingImports::ImportHomebanking(TfmCDoklad &okno, QString &importDir) {
    if (!StatementsInBrowse())
        return;
    const QString rada = SelectedSeries(okno);
    if (rada.isEmpty()) {
        MsgError(kTitulekImportu,
                 QStringLiteral("Import bankovního výpisu nelze provést při výběru Vše. Vyberte konkrétní "
                                "dokladovou řadu."));
        if (okno.twNavig())
            okno.twNavig()->setFocus();
        return;
    }
    const TUcetRadyHB ucet = UcetRadyHB(rada);
    const std::optional<TFormatHB> format = FormatHBZKodu(ucet.FormatHB);
    // Past this check format holds a value, which the file filter below relies on when it
    // dereferences it.
    if (ucet.BaUcet.isEmpty() || !format) {
        MsgError(
            kTitulekImportu,
            QStringLiteral("Dokladová řada %1 není přiřazena žádnému bankovnímu účtu, nebo nejsou nastaveny "
                           "parametry pro homebanking. V Nastavení %2, v části Homebanking, přiřaďte řadu "
                           "dokladů a nastavte parametry bankovním účtům, u nichž používáte homebanking.")
                .arg(rada, NazevUJ(2)));
        ZobrazNastaveniFirmy();
        return;
    }
    const QStringList files =
        ChooseFiles(okno, "OpenDialog1", StartFolder(ucet.CestaKVypisu, importDir), FiltrVypisuHB(*format));
    ImportFiles(okno, importDir, files, [&](const QString &file, TPrubehImportu &prubeh) {
        return ImportujVypisHB(file, rada, ucet, &prubeh);
    });
}

void THomebankingImports::ImportPostovnichPoukazek(TfmCDoklad &okno, QString &importDir) {
    if (!StatementsInBrowse())
        return;
    const QString rada = SelectedSeries(okno);
    // A series is optional here: it only supplies a preferred folder, and with "all" selected the
    // last used folder is offered. The series is not passed on to the import.
    const QString folder = StartFolder(rada.isEmpty() ? QString() : UcetRadyHB(rada).CestaKVypisu, importDir);
    const QStringList files =
        ChooseFiles(okno, "OpenDialogAV", folder, QStringLiteral("Realizované poštovní poukázky A-V (*)"));
    ImportFiles(okno, importDir, files, [](const QString &file, TPrubehImportu &prubeh) {
        return ImportujPostovniPoukazky(file, &prubeh);
    });
}
