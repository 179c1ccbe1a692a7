#pragma once
// TfmAbsMdi: the base of every window inside the main window's workspace. The form lives in a
// QMdiSubWindow of the workspace (its placement is the sub-window's, in workspace
// coordinates), is freed when closed, keeps the main window's window menu in step with its size
// and position, and toggles between its design size and the size it had before.
//
// TfmAbsMdiData: the base of every workspace window that shows data. It keeps the window's data
// sources (the first is the main table), finds the active field, dataset and data source, wires
// the field hints and read-only flags of the field dictionary, locks and unlocks the editors,
// and carries the lookup of register values between two windows:
//
//   target window                                  register window (source)
//   F12 / click on a lookup label
//     LookupOpenByKey: LookupOpen finds or opens ─> BecomeLookupSource(target), LocateMain
//     the register window (FindAgendaForm)           ... the user picks a record ...
//                                                  GridDblClick / Enter: LookupReturn(true)
//                                                  Esc: LookupReturn(false)
//   activation while returning: LookupAccept copies the source fields into the target fields,
//   the focus moves to the next cell, a register window opened for the lookup is closed.

#include "forms/FormAbs.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QMdiSubWindow>

#include <optional>
#include <vector>

class QMdiSubWindow;
class TDataSet;
class TField;
class TFLabel;

class TfmAbsMdi : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbsMdi(QWidget *parent = nullptr);
    ~TfmAbsMdi() override;

    QMdiSubWindow *SubWindow() const { return m_sub; }
    QWidget *PlacementWidget() override;
    QRect PlacementArea() const override;
    void KeepOnScreen() override;
    void RestoreDefaultSize() override;
    // The width and height the window had before its last return to the design size.
    virtual void RestoreFirstSize();
    QRect FirstBounds() const { return m_firstBounds; }
    virtual void SetCaption(const QString &text);
    // The window has its design size and lies in the workspace (see the rules in the .cpp).
    static bool IsPlacementValid(const TfmAbs &form);
    void CloseForm() override;
    void ShowExisting() override;
    // The MinX, MinY, MaxX, MaxY keys as read (kept for the settings file).
    const int *MinMaxPositions() const { return m_minMax; }
    QRect NormalRect() const;
    QRect PlacementRect() const override { return NormalRect(); }
    void SetPlacementRect(const QRect &rect) override;
    QSize FrameExtra() const override;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void LetGo() noexcept override;
    // The main window's activation step of the window.
    virtual void FormActivate();
    void LoadPlacement(TExIniFile &ini, const QString &section, int w, int h, int l, int t, int ws) override;
    void SavePlacementExtras(TExIniFile &ini, const QString &section) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QMdiSubWindow> m_sub;
    QRect m_firstBounds;
    QRect m_normalRect;
    int m_minMax[4] = {-1, -1, -1, -1};
    int m_pendingState = 0;
};

// The lookup state of the window that asks for a value.
struct TLookupState {
    QPointer<class TfmAbsMdiData> source; // the register window opened for this window
    bool closeSourceAfter = false;
    QVariant keyValue;
    QString keyFields;
    QString targetFieldName;
    QString sourceFields;
    QString targetFields;
    QPointer<TDataSet> targetDataSet;
    bool recordChosen = false;
};

class TfmAbsMdiData : public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmAbsMdiData(QWidget *parent = nullptr);
    ~TfmAbsMdiData() override;

    // The window's data sources; the first one is the main table.
    void AddDataSource(TDataSource *source);
    // Takes the data source out of the list (a page that goes takes its own source with it).
    void RemoveDataSource(TDataSource *source);
    const std::vector<QPointer<TDataSource>> &DataSources() const { return m_dataSources; }
    TDataSource *MainDataSource() const;
    TDataSet *MainDataSet() const;

    virtual bool IsEditable() const { return !m_locked.has_value(); }
    void SetHighlightCurrent(bool on) override;

    // --- embedded pages ---------------------------------------------------------------------------
    // A page (a form whose controls the window lends a panel) follows the window's colours, its
    // interface mode and the thousand separator: EmbedPage passes the window's present ones at
    // once, and every later change goes on to each page until ReleasePage.
    void EmbedPage(TfmAbs *page);
    void ReleasePage(TfmAbs *page);
    void SetGridColor(const QColor &color) override;
    void SetCalcColor(const QColor &color) override;
    void SetLookupColor(const QColor &color) override;
    void SetMarkColor(const QColor &color) override;
    void SetReadOnlyFontColor(const QColor &color) override;
    void SetSelFontColor(const QColor &color) override;
    void SetSelColor(const QColor &color) override;
    void SetInterfaceMode(int mode) override;
    void ApplyThousandSeparator() override;
    void LoadFromIni(TExIniFile &ini) override;
    void ActiveControlChanged() override;
    void RefreshData() override;
    bool IsEditing() const override;

    // --- the active control ---------------------------------------------------------------------
    virtual TField *ActiveField() const;
    virtual TDataSet *ActiveDataSet() const;
    virtual TDataSource *ActiveDataSource() const;
    virtual QWidget *GetActiveControl() const;
    virtual QWidget *FindControlOfField(TField *field) const;
    virtual bool FocusField(TField *field);
    // The grid with a column of the field and the column, or null and -1.
    std::pair<class TCustomDBGrid *, int> FindGridColumnOfField(TField *field) const;
    // The control and field a lookup continues with: in a grid the next tab-stop column, else
    // the next data control in tab order.
    virtual std::pair<QWidget *, TField *> GetActiveCell() const;
    virtual void FocusCell(QWidget *control, TField *field);
    virtual QString GetReportGroup() const { return QString(); }
    void SelectReportGroup();

    // --- locking ----------------------------------------------------------------------------------
    virtual void LockControls(QWidget *container);
    virtual void LockEditors() {}
    virtual void UnlockControls();
    virtual void RefreshStatus() {}

    // --- lookup -----------------------------------------------------------------------------------
    virtual bool GetLookupDef(TField *field, QString &formClass, QString &keyFields) const;
    virtual TfmAbsMdiData *LookupOpen();
    virtual void BecomeLookupSource(TfmAbsMdiData *target);
    virtual void LocateMain(const QString &keyFields, const QVariant &keyValue);
    virtual void LookupReturn(bool chosen);
    virtual void LookupAccept();
    virtual void AfterLookupChosen(bool) {}
    virtual void GridDblClick();
    virtual bool OpenListForActiveControl();
    // The calculator on the field: on OK a field that may be changed takes the result (the
    // dataset goes into edit), else "Údaj %s nelze změnit"; whether the field took it.
    virtual bool CalcToField(TField *field);
    // Whether the window lets a command change the field: it may be written, its dictionary
    // entry is not read-only, its dataset can be modified and, for the main dataset, the
    // editors are not locked.
    bool FieldCanChange(TField *field) const;
    // The pick list of a coded text field: on a choice the dataset goes into edit, the field
    // takes the chosen line cut to its size and the focus moves on; false when the field has
    // no list.
    bool ChooseFromPickList(TField *field);
    virtual void ResetLookup();
    virtual bool LookupOpenByKey();
    virtual TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen, bool *known) const;
    void LkpLabelClick(TFLabel *label);
    const TLookupState &Lookup() const { return m_lookup; }
    TfmAbsMdiData *LookupTarget() const { return m_lookupTarget; }

    // --- record templates --------------------------------------------------------------------
    // A template is a named record text of the window's main dataset, kept in the template
    // folder (FormsHost().VzoryDir()): the list file <section>.txt names the window's templates
    // in the order they were added, each template lies in <section><Name>.txt (the name's first
    // character in upper case), all in Windows-1250 with CR LF lines. Names compare without
    // regard to letter case and never hold the characters file names may not; a name read from
    // the list file that holds them (shared data) is skipped.
    //
    // The record text and its use belong to the data form; the base has none.
    virtual QString GetRecordAsText() { return QString(); }
    virtual void ApplyTemplateText(const QString &) {}
    virtual QString ProposeTemplateName() { return QString(); }
    // Adds the name (when not listed), makes the folder ("Nelze vytvořit adresář"), writes the
    // template file and the list file. A name whose file would be the list file of another
    // window ("CPZ" + "Z" is the list of "CPZZ") is refused with a message, nothing written.
    virtual void SaveTemplate(const QString &name, const QString &text);
    // Removes the name from the list and deletes its file.
    virtual void DeleteTemplate(const QString &name);
    const QStringList &Vzory() const { return m_vzory; }
    QString TemplateListFileName() const;
    QString TemplateFileName(const QString &name) const;
    // The template file as text; the file error when it cannot be read.
    QString LoadTemplateText(const QString &name) const;
    QString CaptureTemplate() { return GetRecordAsText(); }
    void ApplyTemplate(const QString &text) { ApplyTemplateText(text); }

protected:
    void FormCreate() override;
    void FormActivate() override;
    void AfterConstruction() override;
    // A window that waits for a value ends the lookup of its register window when it closes.
    void FormDestroy() override;
    void LetGo() noexcept override;
    void keyPressEvent(QKeyEvent *event) override;
    // Confirms the lookup marks of the fields and wires hints, read-only flags and lookup
    // labels (the last step of construction).
    virtual void WireLookups();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

    std::vector<QPointer<TDataSource>> m_dataSources;
    std::optional<std::vector<QPointer<QWidget>>> m_locked;
    TLookupState m_lookup;
    QPointer<TfmAbsMdiData> m_lookupTarget;
    int m_activations = 0;
    std::pair<QPointer<QWidget>, TField *> m_pendingCell;

private:
    void LoadTemplateList();
    void SaveTemplateList();
    void WriteTemplateList() const;
    // Runs the setter on every embedded page still alive.
    template <class Setter> void ForEachPage(Setter &&setter);
    std::vector<QPointer<TfmAbs>> m_pages;
    QStringList m_vzory;
    // Whether the list changed since it was read: only then does closing write (or delete) it.
    bool m_vzoryChanged = false;
};
