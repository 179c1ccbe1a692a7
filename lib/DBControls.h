#pragma once
// The data controls every data form is built from: the edit TFDBEdit, the check box
// TFDBCheckBox, the radio group TFDBRadioGroup, and the scroll box TFScrollBox that carries
// them. In a form's .ui file they are promoted widgets whose "dataSource" and "dataField"
// properties name the data source and the field (BindDataControls binds them).
//
// All three data controls follow one keyboard convention (the key tables in DBControls.cpp):
// Enter and the arrows move between controls, PgUp/PgDn and Ctrl combinations between
// records, fixed keys insert, delete, save, cancel, duplicate and mark records. After Enter a
// control notifies its form (TEnterNotifyEvent: sent by the edit, posted by the others).
//
// The edit has two states. In the frame state (on whenever it has the focus and the user has
// not begun typing) the field's display text is shown highlighted and the keys navigate; in
// the text state the keys edit the text. Typing, Insert, F2 (imNew) and a second click leave
// the frame state; Enter, Esc and a new entry bring it back.
//
// Input reaches the field when the control is left or the record is saved; a text the field
// cannot take shows the field's error, the focus stays and the typed text is kept. Keys that
// would change a read-only field or dataset beep and change nothing.

#include "lib/DataControl.h"
#include "lib/EditPainting.h"
#include "lib/KeyTables.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <vector>

class QAbstractItemView;
class QRadioButton;

class TFDBEdit : public QLineEdit, public TFDataControl {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ dataSourceName WRITE setDataSourceName)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int interfaceMode READ interfaceModeValue WRITE setInterfaceModeValue)
    Q_PROPERTY(bool framed READ Frame WRITE SetFrame)
    Q_PROPERTY(bool readOnly READ IsReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int lastTextLen READ LastTextLen WRITE SetLastTextLen)
public:
    explicit TFDBEdit(QWidget *parent = nullptr);
    ~TFDBEdit() override;

    QWidget *Widget() override { return this; }
    bool Frame() const { return m_frame; }
    void SetFrame(bool on);
    bool IsReadOnly() const override { return m_link.ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link.SetReadOnly(readOnly); }
    int LastTextLen() const { return m_lastTextLen; }
    void SetLastTextLen(int length) { m_lastTextLen = length; }
    // The normal background colour (the forms use the window and button-face colours for
    // editable and read-only edits); shown once the frame state ends.
    void SetBaseColor(const QColor &color);

    TKeyEnterPressEvent OnKeyEnterPress;
    void DoKeyEnterPress(QWidget *&nextControl);

    // The actions of the key table.
    KeyOutcome FrameEnter(KeyMods mods);
    KeyOutcome TextEnter(KeyMods mods);
    KeyOutcome FrameSpace();
    void LeaveFrame(bool atEnd);
    KeyOutcome ShowContextMenu();
    void AccentCycle();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void SaveInputState() override;
    void RestoreInputState() override;
    void ValueChangedMeanwhile() override;

private:
    void ShowField();
    void PlatformKey(QKeyEvent *event, bool typeOver);
    bool HandleAltKey(QKeyEvent *event);
    // Enter on the last stop: the first control, and the next record.
    void WrapToNextRecord(bool checkEnd);

    bool m_frame = false;
    bool m_focusByClick = false;
    TEntryTracker m_entry;
    int m_lastTextLen = 0;
    EditColors m_colors;
    int m_savedCursor = 0;
    int m_savedSelStart = -1;
    int m_savedSelLength = 0;
};

class TFDBCheckBox : public QCheckBox, public TFDataControl {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ dataSourceName WRITE setDataSourceName)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int interfaceMode READ interfaceModeValue WRITE setInterfaceModeValue)
    Q_PROPERTY(bool readOnly READ IsReadOnly WRITE SetReadOnly)
public:
    explicit TFDBCheckBox(QWidget *parent = nullptr);
    QWidget *Widget() override { return this; }
    bool IsReadOnly() const override { return m_link.ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link.SetReadOnly(readOnly); }

    // Sets the box from a key: beeps when the field cannot change.
    void SetCheckedByKey(bool checked);
    KeyOutcome Enter(KeyMods mods);
    KeyOutcome Escape();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowField();

    Qt::CheckState m_entryState = Qt::Unchecked;
    bool m_changed = false;
    TEntryTracker m_entry;
};

class TFDBRadioGroup : public QGroupBox, public TFDataControl {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ dataSourceName WRITE setDataSourceName)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int interfaceMode READ interfaceModeValue WRITE setInterfaceModeValue)
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList values READ Values WRITE SetValues)
    Q_PROPERTY(bool readOnly READ IsReadOnly WRITE SetReadOnly)
public:
    explicit TFDBRadioGroup(QWidget *parent = nullptr);
    QWidget *Widget() override { return this; }
    bool IsReadOnly() const override { return m_link.ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link.SetReadOnly(readOnly); }

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    // The values stored in the field for the items; without them the item texts are stored.
    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &values);
    int ItemIndex() const { return m_itemIndex; }
    QRadioButton *Button(int index) const { return m_buttons.at(std::size_t(index)); }
    int ButtonCount() const { return int(m_buttons.size()); }
    // Focuses the selected item's button; without a selection the first one, the group then
    // showing the field's value again.
    void FocusSelectedButton();

    KeyOutcome Enter();
    KeyOutcome Escape(KeyMods mods);
    KeyOutcome Page(bool down, KeyMods mods);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowField();
    void SelectIndex(int index);
    bool HandleKey(QKeyEvent *event);
    void Entered();

    QStringList m_items;
    QStringList m_values;
    std::vector<QRadioButton *> m_buttons;
    int m_itemIndex = -1;
    bool m_changed = false;
    bool m_inside = false;
    bool m_showing = false;
};

// The scroll box of the data forms. Without full repaint its contents are static: a resize
// repaints only the newly exposed part.
class TFScrollBox : public QScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool fullRepaint READ FullRepaint WRITE SetFullRepaint)
public:
    explicit TFScrollBox(QWidget *parent = nullptr);
    bool FullRepaint() const { return m_fullRepaint; }
    void SetFullRepaint(bool on);

private:
    bool m_fullRepaint = false;
};

// The first visible grid (a data control that is a table view) under the owner whose dataset
// is the data source's dataset; nullptr when none (or no data source).
QAbstractItemView *FindDataGrid(QWidget *owner, TDataSource *dataSource);
