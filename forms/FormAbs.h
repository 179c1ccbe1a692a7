#pragma once
// TfmAbs: the root of every window. Each window keeps its placement and colours in the current
// user's settings file (section: the component name without a leading "fm", cut to 8
// characters), refuses to open for a user with the no-access level on its secured entity,
// closes with Esc, offers "Z&měnit barvu ..." in its system menu (MDI children) or context menu
// (top-level windows), and answers the protocol through which the main window talks to any
// window without knowing its class.
//
// Windows are made by CreateForm<T>(), which runs the construction protocol with the window's
// own overrides: InitEntity, CheckEntityAccess (a refusal deletes the object and raises EAbort,
// so no window exists), SetupDesign (the .ui), FormCreate (loads the settings), the default
// colours, AccessChanged.
//
// Placement keys: "RootColors", "clForm", "WS" (0 normal, 1 minimised, 2 maximised), "L", "T",
// "W", "H" (the normal rectangle) and, kept for MDI children, "MinX", "MinY", "MaxX", "MaxY"
// (default -1; Qt has no use for them, they are read and written back).

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QEventLoop;
class QMenu;
class QAction;
class TAccessEntity;
class TDataSource;
class TExIniFile;
class TFDBGrid;

// The command identifier of the colour item in the system menu.
constexpr int kColorDialogCommand = 61505;

// The section of a window's settings: the name without a leading "fm" (case-sensitive), cut to
// its first 8 characters; any other name whole.
QString FormSectionName(const QString &componentName);

class TfmAbs : public QWidget {
    Q_OBJECT
public:
    explicit TfmAbs(QWidget *parent = nullptr);
    ~TfmAbs() override;

    // Runs the construction protocol (see above); called by CreateForm.
    void Construct();
    // Deletes a window whose construction failed, with the sub-window it may already have.
    void DiscardFailed();

    // --- virtual operations -------------------------------------------------------------------
    virtual void SetBaseCaption(const QString &text) { m_baseCaption = text; }
    const QString &BaseCaption() const { return m_baseCaption; }
    virtual void SetFormColor(const QColor &color);
    virtual QColor GetFormColor() const { return m_formColor; }
    virtual bool DefaultRootColors() const { return true; }
    virtual QColor GetDesignColor() const { return m_designColor; }
    virtual void SetHighlightCurrent(bool on) { m_highlightCurrent = on; }
    virtual void SetGridColor(const QColor &color);
    virtual void SetCalcColor(const QColor &color);
    virtual void SetLookupColor(const QColor &color);
    virtual void SetMarkColor(const QColor &color) { m_markColor = color; }
    virtual void SetReadOnlyFontColor(const QColor &color) { m_readOnlyFontColor = color; }
    virtual void SetSelFontColor(const QColor &color) { m_selFontColor = color; }
    virtual void SetSelColor(const QColor &color);
    virtual void SetInterfaceMode(int mode);
    virtual QString GetIniSection() const { return GetSectionName(); }
    virtual QString GetStationIniSection() const;

    // --- dynamic operations -------------------------------------------------------------------
    virtual void ShowColorDialog();
    // The workspace rectangle in the coordinates the window is placed in.
    virtual QRect PlacementArea() const;
    virtual int GetCentredTop() const;
    virtual int GetCentredLeft() const;
    virtual int GetDefaultTop() const { return GetCentredTop(); }
    virtual int GetDefaultLeft() const { return GetCentredLeft(); }
    virtual int GetDefaultWidth() const { return PlacementRect().width(); }
    virtual int GetDefaultHeight() const;
    virtual bool HasTallDesignCaption() const { return false; }
    int GetDesignCaptionHeight() const { return HasTallDesignCaption() ? 26 : 19; }
    virtual bool IsRestoreSize() const;
    virtual void RestoreDefaultSize();
    virtual void KeepOnScreen();
    virtual bool CanCloseByEsc() const { return true; }
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void LoadFromIni(TExIniFile &ini);
    virtual void SaveToIni(TExIniFile &ini);
    virtual void InitEntity() {}
    virtual void CheckEntityAccess();
    virtual void ActiveControlChanged() {}
    virtual QString GetSectionName() const { return FormSectionName(objectName()); }
    virtual QString GetUserIniFileName() const;
    virtual bool RememberAtStartUp() const { return true; }
    void SaveSettingsIfLoggedOn(TExIniFile &ini);
    virtual void ShowExisting();
    virtual void PreviewDefaultReport() {}
    virtual void PrintDefaultReport() {}
    virtual bool CanPrint() const { return false; }
    virtual void AccessChanged();
    virtual TFDBGrid *FindGridOfSource(TDataSource *source) const;
    virtual void CompanyChanged() {}
    virtual void SettingsChanged() {}
    virtual void UpdateVariantTexts() {}
    virtual void ApplyThousandSeparator();
    virtual void RefreshData() {}
    virtual bool CalcForActiveField() { return false; }
    virtual bool TextHelperForActiveField() { return false; }
    virtual bool IsEditing() const { return false; }
    // Whether the window may close now: it asks what its close asks (a data window about its
    // typed record, which the answer saves or drops) and, refusing (Storno, a refused save),
    // stays as it is. The program's end asks every window before any of them closes.
    virtual bool MayClose() { return true; }

    // --- state --------------------------------------------------------------------------------
    const TAccessEntity *Entity() const { return m_entity; }
    void SetEntity(const TAccessEntity *entity) { m_entity = entity; }
    bool RootColors() const { return m_rootColors; }
    // Whether the window uses the main window's common colours (the colour dialogs switch it).
    void SetRootColors(bool on) { m_rootColors = on; }
    bool HighlightCurrent() const { return m_highlightCurrent; }
    QColor GridColor() const { return m_gridColor; }
    QColor CalcColor() const { return m_calcColor; }
    QColor LookupColor() const { return m_lookupColor; }
    QColor MarkColor() const { return m_markColor; }
    QColor ReadOnlyFontColor() const { return m_readOnlyFontColor; }
    QColor ReadOnlyColor() const { return m_readOnlyColor; }
    QColor ReadOnlyControlFontColor() const { return m_readOnlyCtrlFontColor; }
    QColor SelFontColor() const { return m_selFontColor; }
    QColor SelColor() const { return m_selColor; }
    int InterfaceMode() const { return m_interfaceMode; }
    QSize DesignSize() const { return {m_designWidth, m_designHeight}; }
    // Replaces the design width used by RestoreDefaultSize and IsRestoreSize.
    void SetRestoreWidth(int width) { m_designWidth = width; }
    bool IsCreatingOrDestroying() const { return m_creating || m_destroying; }
    bool IsDestroying() const { return m_destroying; }
    // The window whose frame is placed: the MDI sub-window of a child, else the form itself.
    virtual QWidget *PlacementWidget() { return this; }
    const QWidget *PlacementWidget() const { return const_cast<TfmAbs *>(this)->PlacementWidget(); }
    // The normal (restored) rectangle of the placed window.
    virtual QRect PlacementRect() const;
    virtual void SetPlacementRect(const QRect &rect);
    // What the placed window adds to the form's size (the frame of an MDI sub-window).
    virtual QSize FrameExtra() const { return {}; }
    // The grid colour of the design (the default of "clGrid").
    virtual QColor DesignGridColor() const { return QColor(Qt::white); }
    // 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;
    void ApplyWindowStateCode(int state);
    // Makes the control active when it can take the focus; with postTab, moves on by Tab.
    void FocusControl(QWidget *control, bool postTab);
    // The data sources of the data controls and grids of the form, once each.
    void CollectDataSources(std::vector<TDataSource *> &list) const;
    // The pop-up that carries the colour command of a top-level window and Ctrl+F11.
    QMenu *HotKeysMenu() const { return m_pmHotKeys; }
    // The control of the window that had the focus last (the windows of the workspace share
    // one top-level window, whose focus moves between them).
    QWidget *LastActiveControl() const { return m_activeControl; }
    // Closes the window (an MDI child closes its sub-window).
    virtual void CloseForm();

    // --- modal use ----------------------------------------------------------------------------
    // Shows the window as a modal dialog of its parent until a modal result other than 0 is set
    // (SetModalResult, which asks CloseQuery first) or the window is closed (mrCancel, 2); the
    // result is returned and the window stays whole for its caller, who releases it by closing
    // it (CloseForm), which saves its settings. It runs through the door of the modal windows
    // (DialogService), so a test's handler gets the shown window and answers instead of a
    // nested event loop.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    bool IsShownModal() const { return m_modalRunning; }
    // Whether a window may end its modal run with the result now set; may show its refusal.
    virtual bool CloseQuery() { return true; }

    // The numeric fields whose display format the thousand separator changes; the root form
    // takes the fields of the datasets of its data controls.
    virtual void CollectNumericFields(std::vector<class TNumericField *> &list) const;

protected:
    // Loads the window's design (the .ui); the root has none.
    virtual void SetupDesign() {}
    // The creation handler; subclasses call the inherited one first.
    virtual void FormCreate();
    virtual void FormDestroy();
    // The last step of the construction, after the default colours are set.
    virtual void AfterConstruction() {}
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A window that closes runs its destruction protocol (FormDestroy saves the settings) while
    // it is still whole, then goes: windows are released by closing them.
    void closeEvent(QCloseEvent *event) override;
    // The last step of a close, after FormDestroy whether it ran through or not: the window lets
    // go of its signals (a data window also of its data controls and own datasets) before it is
    // destroyed. Logs, never throws.
    virtual void LetGo() noexcept;
    // The placement keys of a top-level window or an MDI child.
    virtual void LoadPlacement(TExIniFile &ini, const QString &section, int w, int h, int l, int t, int ws);
    virtual void SavePlacementExtras(TExIniFile &ini, const QString &section);
    // No settings file to read: the defaults of every key.
    void LoadFromIniDefaults();

    const TAccessEntity *m_entity = nullptr;
    QString m_baseCaption;
    int m_designWidth = 0;
    int m_designHeight = 0;
    bool m_highlightCurrent = false;
    QColor m_readOnlyFontColor;
    QColor m_gridColor = QColor(Qt::white);
    QColor m_calcColor = QColor(0x00, 0x00, 0x80);
    QColor m_lookupColor = QColor(Qt::blue);
    QColor m_markColor = QColor(Qt::yellow);
    QColor m_readOnlyColor;
    QColor m_readOnlyCtrlFontColor = QColor(Qt::gray);
    QColor m_selFontColor;
    QColor m_selColor;
    int m_interfaceMode = 0;
    QColor m_formColor;
    QColor m_designColor;
    bool m_rootColors = true;
    bool m_creating = false;
    bool m_destroying = false;
    bool m_released = false;
    QMenu *m_pmHotKeys = nullptr;
    QAction *m_colorAction = nullptr;
    QAction *m_restoreSizeAction = nullptr;
    QPointer<QWidget> m_activeControl;
    void endModal();
    int m_modalResult = 0;
    bool m_modalRunning = false;
    QEventLoop *m_modalLoop = nullptr;
};

// Makes a window of class T through the construction protocol. A refused access or an error
// deletes the object and passes the exception on; the error is reported first as
// "<class>.Create <name>: <message>" (a silent abort is not reported).
template <class T, class... Args> T *CreateForm(Args &&...args) {
    auto *form = new T(std::forward<Args>(args)...);
    try {
        form->Construct();
    } catch (...) {
        form->DiscardFailed();
        throw;
    }
    return form;
}
