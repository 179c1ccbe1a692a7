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

#include <gtest/gtest.h>

inline DialogDriver PruvodceSNavrhem(const QString &path) {
    return DialogDriver([path](QWidget &w) -> int {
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
            ScriptedResponder done{IDOK};
            wizard->bibDalsiClick();
            EXPECT_EQ(done.texts(), QStringList{QStringLiteral("Import dat byl proveden.")});
            return wizard->ModalResult();
        }
        ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
        return mrCancel;
    });
}
