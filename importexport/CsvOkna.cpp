/*
 * Helpers and a base window that let a long run over a CSV file share the user interface thread
 * with its own wizard. The run calls Krok once per step, which moves the bar and lets waiting
 * events in. A cancel or close arriving there only sets a flag in TPrubehOkna, and the same Krok
 * then puts the question. Zacni must come before the first step and Skonci after the last, because
 * the window refuses to close while Bezi holds.
 */
#include "importexport/CsvOkna.h"

#include "forms/OneCallDialog.h"
#include "lib/FDBGrid.h"
#include "lib/MessageBoxes.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/DialogService.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QProgressBar>

namespace csv {

QStringList FiltryDialogu(QStringView filter) {
    QStringList names;
    const QList<QStringView> parts = filter.split(u'|');
    // Captions sit at the even positions, and one without a pattern after it is dropped: "A|*.a|B"
    // gives only "A".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i].toString();
    return names;
}

void NaplnZnaky(QComboBox *separator, QComboBox *delimiter) {
    separator->clear();
    separator->addItems({QStringLiteral(","), QStringLiteral(";"), Tabelator.toString()});
    delimiter->clear();
    delimiter->addItems({QStringLiteral("\""), QStringLiteral("'")});
}

QString SeparatorTabulky() {
    // With a decimal comma and a comma as list separator, 1,5 would split into two values, so ";"
    // is taken.
    return OddelovacSeznamu == QChar(FormatSettings::DecimalSeparator) ? QStringLiteral(";")
                                                                       : QString(OddelovacSeznamu);
}

QString SeparatorPosty() {
    return QString(OddelovacSeznamu);
}

bool GridShowsField(const TField *field, const TFDBGrid *grid) {
    if (!field || !grid || !grid->GridModel())
        return false;
    const TDBGridModel *model = grid->GridModel();
    // Fields are compared by address, so a field of the same name from another dataset does not
    // match.
    for (int i = 0; i < model->ColumnCount(); ++i)
        if (model->ColumnField(i) == field)
            return true;
    return false;
}

void TPrubehOkna::Zacni(QProgressBar *bar, int maximum) {
    m_bar = bar;
    m_stop = false;
    m_preruseno = false;
    m_bezi = true;
    m_bar->setRange(0, std::max(maximum, 0));
    m_bar->setValue(0);
    m_bar->show();
}

// m_preruseno is left as it is, so the outcome can still be read after the run.
void TPrubehOkna::Skonci() {
    m_bezi = false;
    if (m_bar)
        m_bar->hide();
}

bool TPrubehOkna::Krok() {
    if (m_bar && m_bar->value() < m_bar->maximum())
        m_bar->setValue(m_bar->value() + 1);
    // Must precede the test of m_stop, since the click that sets it is delivered here.
    QCoreApplication::processEvents();
    if (!m_stop)
        return true;
    // Cleared before asking, so that after a No the next step does not ask again without a new
    // request.
    m_stop = false;
    if (MsgQuestion(QString(), m_question, mb::YESNO | mb::ICONQUESTION) != IDYES)
        return true;
    m_preruseno = true;
    return false;
}

TfmAbsCsvPruv::TfmAbsCsvPruv(const QString &stopQuestion, QWidget *parent)
    : TfmAbsPruv(parent), m_prubeh(stopQuestion) {}

void TfmAbsCsvPruv::SetupDesign() {
    TfmAbsPruv::SetupDesign();
    bibZpet()->hide();
    bibDalsi()->setText(QStringLiteral("&OK"));
}

QString TfmAbsCsvPruv::SouborNastaveni() const {
    const QString user = GetUserIniFileName();
    // The qualification is needed because the member of the same name hides the free function.
    return user.isEmpty() ? QString() : csv::SouborNastaveni(user);
}

void TfmAbsCsvPruv::CancelWizard() {
    if (m_prubeh.Bezi())
        return m_prubeh.PozadujStop();
    TfmAbsPruv::CancelWizard();
}

bool TfmAbsCsvPruv::CloseQuery() {
    if (!m_prubeh.Bezi())
        return TfmAbsPruv::CloseQuery();
    m_prubeh.PozadujStop();
    return false;
}

void TfmAbsCsvPruv::closeEvent(QCloseEvent *event) {
    if (m_prubeh.Bezi()) {
        event->ignore();
        m_prubeh.PozadujStop();
        return;
    }
    TfmAbsPruv::closeEvent(event);
}

int SpustPruvodce(TfmAbs *wizard, const std::function<void()> &nastav) {
    int result = 0;
    try {
        nastav();
        result = wizard->ShowModal();
    } catch (...) {
        // The wizard is released on both paths, here before the exception goes on to the caller.
        ReleaseOneCallDialog(wizard);
        throw;
    }
    ReleaseOneCallDialog(wizard);
    return result;
}

QString VyberSouborImportu(QWidget *parent, const QString &filter, const QString &folder) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("odImport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FiltryDialogu(filter));
    dialog.setDirectory(folder);
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace csv
