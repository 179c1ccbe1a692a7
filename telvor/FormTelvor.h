#pragma once
// The window of the conversion tool: it finds an installation of the accounting program, lists
// its units, loads the address book of the chosen unit into the grid with the new numbers
// (step 1), converts them again after corrections (step 2) and writes them back (step 3); or
// converts and writes back every ticked unit at once. The grid can be printed, only its faulty
// rows too, and exported as comma-separated text.
//
// The three marks of the steps (cbNacist, cbPrevest, cbZapsat) record the state of the loaded
// unit: loaded, converted since the last change, written; choosing another unit clears them.
// Esc pressed anywhere in the window during a load stops it.

#include "telvor/Installation.h"
#include "telvor/TelData.h"

#include <QtWidgets/QMainWindow>

#include <memory>
#include <vector>

class TDataSource;
class TTelGrid;
namespace Ui {
class TfmTelvor;
}

namespace telvor {

class TfmMain : public QMainWindow, private TTelvorProgress {
    Q_OBJECT
public:
    // The tool's own folder: its area-code table and, without its "UTILS" folder, the
    // installation.
    explicit TfmMain(const QString &toolFolder, QWidget *parent = nullptr);
    ~TfmMain() override;

    TTelData &Data() { return *m_data; }
    TTelGrid *Grid() const;
    const std::vector<TTelvorUnit> &Units() const { return m_units; }
    // The chosen unit's index, -1 for none.
    int ChosenUnit() const;
    void ChooseUnit(int index);
    bool LoadedMark() const;
    bool ConvertedMark() const;
    bool WrittenMark() const;

    // Loads the area-code table from the folder; a failure is told and answers false.
    bool LoadKordanTable(const QString &folder);
    void FindInstallation(const QString &folder);
    void LoadAndConvert(const QString &dataFolder);
    void ConvertAll();
    void WriteBack(const QString &dataFolder);
    void ResetUnit();
    void ApplyMode();

    // A box with the window's caption; the window comes to the front afterwards.
    int ToolMessage(const QString &text, unsigned flags);

    // The handlers of the window's controls.
    void btNacistClick();
    void btPrevestClick();
    void btZapsatClick();
    void btPrevestVseClick();
    void lbFirmyClick();
    void clbFirmyClick();
    void clbFirmyDblClick();
    void clbFirmyKeyPress(int key);
    void cbFormatovatClick();
    void dxDBGrid1Edited();
    void miExportClick();
    void miTiskClick();
    void miTiskChybneClick();
    void miOpenPathClick();
    void miKonecClick();
    void FormKeyPress(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TTelvorProgress: the bar and laPrubeh.
    void Begin(const QString &text, int total) override;
    bool Step() override;
    void End() override;

    void taTelAfterPost();
    void UpdateVybrana(const QString &name);
    void ShowReport(const QString &typ);

    std::unique_ptr<Ui::TfmTelvor> ui;
    std::unique_ptr<TTelData> m_data;
    TDataSource *dsTel = nullptr;
    std::vector<TTelvorUnit> m_units;
    bool m_stop = false;
};

} // namespace telvor
