#pragma once
// The CSV wizards run by a user who takes what they propose: the file dialog takes the path, a
// wizard ends with OK and its closing box answered, and an import must report that it was done.
// Any other window fails the test.

#include "importexport/FormExportCSVPruv.h"
#include "importexport/FormImportCSVPruv.h"
#include "lib/AskValue.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedResponder.h"

#include <QtWidgets/QFileDialog>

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
            ScriptedResponder done;
            if (vazba)
                done.push(IDYES);
            done.push(IDOK);
            wizard->bibDalsiClick();
            EXPECT_EQ(done.texts().value(done.texts().size() - 1),
                      QStringLiteral("Import dat byl proveden."));
            return wizard->ModalResult();
        }
        if (const int vysledek = jine ? jine(w) : mrCancel; vysledek != mrCancel)
            return vysledek;
        ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
        return mrCancel;
    });
}
