#pragma once
// The CSV wizards run by a user who takes what they propose: the file dialog takes the path, a
// wizard ends with OK and its closing box answered, and an import must report that it was done
// (or list the lines whose typing warns, every line imported). Any other window fails the test.

#include "forms/FormShowRTF.h"
#include "importexport/FormExportCSVPruv.h"
#include "importexport/FormImportCSVPruv.h"
#include "lib/AskValue.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedResponder.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTextEdit>

#include <functional>

#include <gtest/gtest.h>

// vazba: the import asks first whether the link to the current record goes (answered "Ano").
// jine: the windows that come after the wizards (a maintenance the import offers), answered
// with their result; without it, or when it answers mrCancel, another window fails the test.
inline DialogDriver PruvodceSNavrhem(const QString &path, bool vazba = false,
                                     std::function<int(QWidget &)> jine = {}) {
    return DialogDriver([path, vazba, jine](QWidget &w) -> int {
        if (auto *dialog = qobject_cast<QFileDialog *>(&w)) {
            dialog->selectFile(path);
            return QDialog::Accepted;
        }
        if (auto *wizard = dynamic_cast<TfmExportCSVPruv *>(&w)) {
            ScriptedResponder done{IDOK};
            wizard->bibDalsiClick();
            return wizard->ModalResult();
        }
        if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
            QStringList boxy;
            const MessageService::Handler predchozi =
                MessageService::setHandler([&](const MessageRequest &r) {
                    boxy << r.text;
                    return vazba && boxy.size() == 1 ? IDYES : IDOK;
                });
            wizard->bibDalsiClick();
            MessageService::setHandler(predchozi);
            // Every line imported; the list of what typing them warned of (shown in place of the
            // closing box) or the closing box.
            EXPECT_EQ(wizard->Chyby().filter(QStringLiteral("Řádek nebyl importován")), QStringList())
                << wizard->Chyby().join(u'\n').toStdString();
            EXPECT_EQ(boxy.size(), (vazba ? 1 : 0) + (wizard->Chyby().isEmpty() ? 1 : 0))
                << boxy.join(u'\n').toStdString();
            if (wizard->Chyby().isEmpty()) {
                EXPECT_EQ(boxy.value(boxy.size() - 1), QStringLiteral("Import dat byl proveden."));
            }
            return wizard->ModalResult();
        }
        // The list of the lines imported with what typing them warned of.
        if (auto *seznam = dynamic_cast<TfmShowRTF *>(&w);
            seznam && !seznam->RichEdit1()->toPlainText().contains(QStringLiteral("Řádek nebyl importován")))
            return int(mrOk);
        if (const int vysledek = jine ? jine(w) : mrCancel; vysledek != mrCancel)
            return vysledek;
        ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
        return mrCancel;
    });
}
