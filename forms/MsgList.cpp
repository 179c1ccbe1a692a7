#include "forms/MsgList.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

#include "ui_MsgList.h"

#include <QtWidgets/QDialog>

namespace {
// The dialog's result code of "&Ignorovat" (QDialog gives 1 for accept and 0 for reject).
constexpr int kIgnoreCode = IDIGNORE;
} // namespace

TMsgList2Result ShowMsgList2(const QString &caption, const TCheckList &errors, const TCheckList &warnings) {
    QDialog dialog;
    Ui::fmMsgList ui;
    ui.setupUi(&dialog);
    dialog.setWindowTitle(caption);
    for (const TCheckLine &line : errors) {
        auto *item = new QListWidgetItem(line.Text, ui.lbMsgs);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    for (const TCheckLine &line : warnings)
        new QListWidgetItem(line.Text, ui.lbMsgs);
    if (ui.lbMsgs->count() > 0)
        ui.lbMsgs->setCurrentRow(0);
    ui.btIgnore->setEnabled(errors.empty());
    QObject::connect(ui.btOK, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(ui.btIgnore, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kIgnoreCode); });
    QObject::connect(ui.lbMsgs, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    const int code = DialogService::exec(dialog);
    TMsgList2Result result;
    if (code == QDialog::Accepted) {
        result.modalResult = IDOK;
        const int row = ui.lbMsgs->currentRow();
        const int errorCount = int(errors.size());
        if (row >= 0 && row < errorCount) {
            result.index = row;
        } else if (row >= errorCount && row < ui.lbMsgs->count()) {
            result.index = row - errorCount;
            result.warning = true;
        }
    } else {
        result.modalResult = code == kIgnoreCode ? IDIGNORE : IDCANCEL;
    }
    return result;
}
