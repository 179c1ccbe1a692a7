// The choice of the paid document over a sample firm with double entry: three receivables of
// one variable symbol, the second one under the cursor.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCVyberUhrDoklPZ.h"
#include "forms/OneCallDialog.h"
#include "platform/sql/TQuery.h"

// Stores one document series and three rows of CPZ.DB, then opens the firm and connects the
// module, so that the dialog's query finds the rows already on disk. The dialog is prepared with a
// query on VarSym, shown, moved to its second row and saved as a picture. A failed opening or
// connection ends the run with false before a dialog exists.
bool SavePaidDocumentChoice(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"FV", "Vydané faktury", "PZ", "0004", "CZK"}});
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "VarSym", "KdyVystaveno", "Text", "Celkem",
              "CelkemVlastni", "Uhrazeno", "Zalohy", "Mena", "FirmaNazev", "FirmaMisto", "Stredisko",
              "ParZnak", "SmerPlatby"},
             {{"FV", "0001", "FV0001", "PZ", "2024015", "5.3.2024", "Stůl dubový", "12500", "12500", "0", "0",
               "CZK", "Jan Novák", "Brno", "DIL", "FV0001", "P"},
              {"FV", "0002", "FV0002", "PZ", "2024015", "12.3.2024", "Montáž kuchyně", "8400", "8400", "4000",
               "0", "CZK", "Jan Novák", "Brno", "DIL", "FV0002", "P"},
              {"FV", "0003", "FV0003", "PZ", "2024015", "19.3.2024", "Police", "1860", "1860", "0", "500",
               "CZK", "Jan Novák", "Brno", "", "FV0003", "P"}});
    bool ok = sample.Open();
    if (!ok)
        return false;
    if (!ShotConnectModuleC(unit, "paid-document-choice.png"))
        return false;
    auto *dialog = CreateForm<TfmCVyberUhrDoklPZ>();
    dialog->Priprav(QStringLiteral("Pohledávky a závazky s variabilním symbolem 2024015 "),
                    DotazVyberuPZ(QStringLiteral("VarSym")), {QStringLiteral("2024015")}, false, true, false);
    dialog->resize(760, 260);
    dialog->show();
    // First and Next put the cursor on the second row of the query's order, whatever row the
    // dialog opened on.
    dialog->Q()->First();
    dialog->Q()->Next();
    // The count is tested first: with two or four rows && skips ShotSave, so no picture of a wrong
    // choice is written. The dialog is released either way.
    ok = dialog->Q()->RecordCount() == 3 &&
         ShotSave(dialog, out + QStringLiteral("/paid-document-choice.png"));
    ReleaseOneCallDialog(dialog);
    return ok;
}
