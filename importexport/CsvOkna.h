#pragma once
// What the two CSV wizards share as windows: the settings file beside the user's settings, the
// separator and delimiter boxes with their presets, the file dialogs, and the progress of a run
// with its stop request.

#include "forms/FormAbsPruv.h"
#include "importexport/CsvSoubor.h"

#include <QtCore/QString>

#include <functional>

#include <utility>

class QComboBox;
class QProgressBar;
class QWidget;
class TDataSet;
class TFDBGrid;
class TField;
struct TVolbaCSV;

namespace csv {

// The filter of the open and save dialogs, in the "caption|pattern|..." form.
inline constexpr QStringView FiltrSouboru =
    u"Textové CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*";

// The name filters of a file dialog from a filter of that form (the captions).
QStringList FiltryDialogu(QStringView filter);

// The separator box (",", ";", the tab entry) and the delimiter box (the double quote and the
// apostrophe), both editable.
void NaplnZnaky(QComboBox *separator, QComboBox *delimiter);
// The presets: the spreadsheet's separator is ";" when the list separator equals the decimal
// separator, else the list separator; the mail program's is the list separator (a program of
// this system carries no version number to tell an older address book). Both take the double
// quote as the delimiter.
QString SeparatorTabulky();
QString SeparatorPosty();

// Whether one of the grid's columns shows the field.
bool GridShowsField(const TField *field, const TFDBGrid *grid);

// A run's progress in a bar, with the message loop running between lines. A stop request
// (Storno, closing the window) is asked about at the next line with the question given; Yes
// stops the run.
class TPrubehOkna : public TPrubehCsv {
public:
    explicit TPrubehOkna(QString question) : m_question(std::move(question)) {}
    // Shows the bar with the maximum; the stop request of an earlier run is forgotten.
    void Zacni(QProgressBar *bar, int maximum);
    void Skonci();
    bool Bezi() const { return m_bezi; }
    bool Preruseno() const { return m_preruseno; }
    void PozadujStop() { m_stop = true; }
    bool Krok() override;

private:
    QProgressBar *m_bar = nullptr;
    QString m_question;
    bool m_bezi = false;
    bool m_stop = false;
    bool m_preruseno = false;
};

// The base of both wizards: one page whose Next button reads "&OK", the settings file they share,
// and a run under the progress bar that Storno and closing the window only ask to stop.
class TfmAbsCsvPruv : public TfmAbsPruv {
    Q_OBJECT
public:
    explicit TfmAbsCsvPruv(const QString &stopQuestion, QWidget *parent = nullptr);
    bool Preruseno() const { return m_prubeh.Preruseno(); }
    void CancelWizard() override;
    bool CloseQuery() override;
    bool CanCloseByEsc() const override { return !m_prubeh.Bezi(); }
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;
    void closeEvent(QCloseEvent *event) override;
    // The settings file beside the user's settings file; empty without one.
    QString SouborNastaveni() const;

    TPrubehOkna m_prubeh;
};

// Sets the wizard up, shows it modally and frees it, also when the set-up fails; its result.
int SpustPruvodce(TfmAbs *wizard, const std::function<void()> &nastav);

// The wizards as the data windows open them.
void SpustExportCSV(QWidget *form, TDataSet *dataSet, TFDBGrid *grid, const TVolbaCSV &volba);
// Reads the file first: a file that cannot be read is refused with its Czech message before
// any window opens. True when the import ran (the wizard ended with OK).
bool SpustImportCSV(const QString &fileName, QWidget *form, TDataSet *dataSet, TFDBGrid *grid,
                    const TVolbaCSV &volba);
// The open dialog of the import in the folder; empty when cancelled.
QString VyberSouborImportu(QWidget *parent, const QString &filter, const QString &folder);

} // namespace csv
