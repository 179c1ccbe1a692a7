#pragma once
// TfmAbsZalohy: the base of the backup and restore wizards. One page whose Next button reads
// "&OK"; the item list (each line owns one TZalohaItem: the units, then the program items),
// the all-units box under it, the archive location with its history (THistZipName, at most 15
// entries, only existing files kept) and the queries and commands over the ticked lines that
// both wizards use.

#include "forms/FormAbsPruv.h"
#include "system/UserParams.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TZalohaItem;

class THistZipName : public TQParametrHist {
public:
    THistZipName() { SetOnlyExistingFiles(true); }
    QString Name() const override { return QStringLiteral("THistZipName"); }
};

class TfmAbsZalohy : public TfmAbsPruv {
    Q_OBJECT
public:
    explicit TfmAbsZalohy(QWidget *parent = nullptr);
    ~TfmAbsZalohy() override;

    QTreeWidget *cklbZaloha() const { return m_list; }
    QCheckBox *fckVsechnyFirmy() const { return m_vsechny; }
    QComboBox *cbZipName() const { return m_zipName; }

    int LineCount() const;
    TZalohaItem *Item(int line) const;
    bool Ticked(int line) const;
    void SetTicked(int line, bool on);

    // Queries over the ticked lines.
    bool AnyTicked() const;
    bool AllTicked() const;
    bool AllUnitsTicked() const;
    bool OnlyUnitsTicked() const;
    bool OnlyProgramTicked() const;
    int TickedUnitCount() const;
    int TickedProgramCount() const;
    bool ProgramTicked(int code) const;
    bool AnyUnitTicked() const { return TickedUnitCount() > 0; }
    // Commands.
    void TickAll(bool on);
    void TickAllUnits(bool on);
    void TickProgram(int code, bool on);
    int TickUnitById(qint32 id);
    int TickUnitByCaption(const QString &caption);

    // The location as typed.
    QString ZipName() const;
    void SetZipName(const QString &name);
    THistZipName &History() { return m_history; }
    // Puts the name at the top of the history and of the combo box.
    void AddToHistory(const QString &name);
    // The archive chosen in the file dialog (odZipName), starting at the location; empty when
    // the user cancelled.
    QString BrowseZipName(bool forSaving);

protected:
    // The derived wizard hands over its controls after its design is set up.
    void BindControls(QTreeWidget *list, QCheckBox *vsechny, QComboBox *zipName);
    void ClearLines();
    QTreeWidgetItem *AddLine(std::unique_ptr<TZalohaItem> item, bool ticked);
    // The all-units box: ticked remembers every line and ticks the units; unticked gives each
    // unit its remembered tick.
    void fckVsechnyFirmyClick();
    void RememberTicks();
    // Follows the list: ticked exactly when every unit is.
    void SyncVsechnyFirmy();
    // A line's tick changed (by the user or a command).
    virtual void TickChanged(int line) { (void)line; }
    // The caption of the lines' colours: navy for program items.
    void PaintLine(int line);
    void FillHistoryCombo();

    bool m_updating = false;

private:
    QTreeWidget *m_list = nullptr;
    QCheckBox *m_vsechny = nullptr;
    QComboBox *m_zipName = nullptr;
    std::vector<std::unique_ptr<TZalohaItem>> m_items;
    std::vector<bool> m_remembered;
    THistZipName m_history;
};
