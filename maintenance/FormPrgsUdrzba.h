#pragma once
// TfmPrgsUdrzba ("Údržba dat"): carries out a maintenance run. One line per work item with its
// status image, result and time; the current step with its bar; the protocol of the running item
// in a rich-text view (each item's protocol is saved as an RTF file of the work folder when the
// item ends). After the run the window shows the overall verdict, and the protocol of any item
// can be viewed, saved, printed and sent by e-mail. "Storno" asks and then stops the run at its
// next step; the window cannot be closed while the run goes on.

#include "forms/FormAbs.h"
#include "maintenance/UdrzbaFirmaItem.h"

#include <QtCore/QHash>

#include <memory>

namespace Ui {
class fmPrgsUdrzba;
}
class QIcon;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class TUdrzbaItems;

class TfmPrgsUdrzba : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPrgsUdrzba(QWidget *parent = nullptr);
    ~TfmPrgsUdrzba() override;

    // The items to run, the options, and whether the window closes by itself after a run
    // without a problem.
    void Prepare(TUdrzbaItems &items, const TUdrzbaOptions &options, bool autoClose);
    // Runs the maintenance (posted when the window is first shown; a test's handler of modal
    // windows runs it itself). Nothing once the run was started.
    void RunMaintenance();
    bool Running() const { return m_running; }
    // The file the item's protocol was saved to; empty when it was not saved.
    QString ProtocolFile(const TUdrzbaFirmaItem &item) const { return m_protocolFiles.value(&item); }

    QTabWidget *PageControl1() const;
    QTreeWidget *lbObsah() const;
    QTextEdit *rePrubeh() const;
    QLabel *laJobTitle() const;
    QLabel *laUdrzbaStatus1() const;
    QLabel *laUdrzbaStatus2() const;
    QProgressBar *pbJob() const;
    QPushButton *btStornoOK() const;
    QPushButton *btMailTo() const;
    QPushButton *btTisk() const;
    QPushButton *btUlozit() const;

    void btStornoOKClick();
    void btUlozitClick();
    void btTiskClick();
    void btMailToClick();
    // Shows the saved protocol of the item of the list's current line (not during a run).
    void ShowSelectedProtocol();

    bool CanCloseByEsc() const override { return !m_running; }
    bool CloseQuery() override { return !m_running; }
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class TUdalosti;
    friend class TUdalosti;

    void SizeColumns();
    void ShowStep(bool visible);
    void ClearStep();
    void UpdateLine(const TUdrzbaFirmaItem &item);
    void UpdateStorno();
    TUdrzbaFirmaItem *SelectedItem() const;
    void ScrollToCaret();

    std::unique_ptr<Ui::fmPrgsUdrzba> m_ui;
    TUdrzbaItems *m_items = nullptr;
    TUdrzbaOptions m_options;
    bool m_autoClose = false;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_started = false;
    // The widths of the result and time columns from the settings; -1 when not stored.
    int m_wVysl = -1;
    int m_wCas = -1;
    QHash<const TUdrzbaFirmaItem *, QString> m_protocolFiles;
};

// The image of a maintenance state: 0 errors, 1 without problems, 2 data not accessible,
// 3 stopped by the user, 4 running, 5 tables repaired, 6 warnings only.
QIcon UdrzbaStatusIcon(int index);

// Runs the maintenance of the items in the progress and protocol window, modally; the window
// is placed at the position when it is not negative. With autoClose the window closes by itself
// after a run without a problem.
void SpustUdrzbu(TUdrzbaItems &items, const TUdrzbaOptions &options, bool autoClose, int left = -1,
                 int top = -1);
