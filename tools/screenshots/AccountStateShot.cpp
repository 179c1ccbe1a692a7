// The dialog "Aktualizace stavu účtů" of a sample firm with double entry whose chart holds the
// figures of its tracked period, asked for the second quarter.

#include "ShotUnit.h"

#include "platform/db/TTable.h"
#include "reports/FormPrepareUcRozvrh.h"

#include <QtWidgets/QLineEdit>

bool SaveAccountStateDialog(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.MakeUnit();
    {
        TTable settings;
        ShotEditSettings(settings, sample.S());
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 1, 1));
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 12, 31));
        settings.Post();
    }
    if (!sample.Open())
        return false;
    auto *dialog = CreateForm<TfmPrepareUcRozvrh>();
    dialog->Prepare();
    // The controls by their names: the picture needs nothing of the design's class.
    dialog->findChild<QLineEdit *>(QStringLiteral("feDatumOd"))->setText(QStringLiteral("1.4.2024"));
    dialog->findChild<QLineEdit *>(QStringLiteral("feDatumDo"))->setText(QStringLiteral("30.6.2024"));
    dialog->show();
    const bool ok = ShotSave(dialog, out + QStringLiteral("/account-state-dialog.png"));
    dialog->CloseForm();
    return ok;
}
