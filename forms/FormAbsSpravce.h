#pragma once
// TfmAbsSpravce: the base of the manager windows (accounting units, users, views). A list of
// named items, each entry carrying the item's identity (its object, in the entry's user role),
// and the buttons New, Copy, Delete, Properties, Use and End bound to virtual operations. The
// selection is kept by the object across a refresh, whatever the entry's name or position.
//
// Bindings: New always calls NewItem; Copy, Delete, Properties and Use call their operation
// only while a name is selected; End closes. Keys of the window: Enter (Properties), Ins (New)
// and Del (Delete) act when their button is enabled and a name is selected and are consumed;
// F5 refreshes. A click in the list, entering it and each key in it update the buttons; a
// double click uses the item while Use is enabled.

#include "forms/FormAbsMdi.h"

#include <QtCore/QVariant>

#include <memory>

class QListWidget;
class QPushButton;
class QStatusBar;
namespace Ui {
class fmAbsSpravce;
}

class TfmAbsSpravce : public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmAbsSpravce(QWidget *parent = nullptr);
    ~TfmAbsSpravce() override;

    // --- virtual operations, in slot order -------------------------------------------------------
    // The selected entry's text; empty when the list is empty or nothing is selected.
    virtual QString GetSelectedName() const;
    virtual void NewItem() {}
    virtual void CopyItem() {}
    virtual void DeleteItem() {}
    virtual void ItemProperties() {}
    virtual void UseItem() {}
    virtual void CloseManager() { CloseForm(); }
    virtual void UpdateButtons() {}
    virtual void ReloadList() {}
    virtual void FillList() {}

    int GetDefaultTop() const override { return 1; }
    int GetDefaultLeft() const override { return 1; }
    void AccessChanged() override;
    void RefreshData() override {}

    // --- selection helpers ------------------------------------------------------------------------
    // Stores the selected entry's object (none when nothing is selected).
    void RememberSelection();
    // Selects the first entry with the stored object, else the first entry.
    void RestoreSelection();
    int IndexOfObject(const QVariant &object) const;
    bool ContainsObject(const QVariant &object) const { return IndexOfObject(object) >= 0; }
    QVariant ObjectAt(int index) const;
    // Appends an entry of the text carrying the object.
    void AddEntry(const QString &text, const QVariant &object);

    QListWidget *lbSeznam() const;
    QPushButton *btNovy() const;
    QPushButton *btZkopirovat() const;
    QPushButton *btSmazat() const;
    QPushButton *btVlastnosti() const;
    QPushButton *btPouzit() const;
    QPushButton *btKonec() const;
    QStatusBar *StatusBar1() const;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormActivate() override;
    // The main window re-evaluates its menus when the manager stops being the active window.
    virtual void FormDeactivate();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter, Ins, Del and F5 of the window; whether the key was consumed.
    bool FormKey(int key, Qt::KeyboardModifiers modifiers);
    // Runs the operation only while a name is selected.
    void IfSelected(void (TfmAbsSpravce::*operation)());

    std::unique_ptr<Ui::fmAbsSpravce> m_ui;
    QVariant m_remembered;
    bool m_active = false;
};
