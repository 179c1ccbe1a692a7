#pragma once
// TfmPohledy ("Pohledy"): the views manager. One window at most; it lists the views of the
// active data window and follows the workspace when another data window becomes active. The
// user applies a view, makes a new one from the window's present state, edits a view's
// properties, copies and deletes views. Views the user may not change (system views, other
// users' common views) are drawn bold, common views of another user in navy, and the window's
// current view carries a mark.

#include "forms/FormAbsSpravce.h"

#include <QtCore/QPointer>

class TExIniFile;
class TfmAbsDb;
class TFormPohledy;

class TfmPohledy : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmPohledy(QWidget *parent = nullptr);
    ~TfmPohledy() override;
    static constexpr int HelpContext = -105040;

    // The data window whose views are shown (none when no data window is active).
    TfmAbsDb *DataForm() const { return m_form; }
    // Takes the workspace's active data window, updates the buttons and fills the list.
    void Refresh();

    void NewItem() override;
    void CopyItem() override;
    void DeleteItem() override;
    void ItemProperties() override;
    void UseItem() override;
    void UpdateButtons() override;
    void FillList() override { FillList(QString()); }
    void FillList(const QString &select);
    void RefreshData() override { Refresh(); }

    int GetDefaultTop() const override { return 21; }
    int GetDefaultLeft() const override { return 21; }

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;

private:
    void SetDataForm(TfmAbsDb *form);
    TFormPohledy *Views() const;
    // Edits the view in the editor; true after OK.
    bool EditView(class TFormPohled &view);
    // The selected view loaded; on failure the error and a refilled list.
    std::unique_ptr<class TFormPohled> LoadSelected();

    QPointer<TfmAbsDb> m_form;
    QMetaObject::Connection m_titleConnection;
    int m_filling = 0;
};

// Brings the manager forward, or makes it.
TfmPohledy *ShowPohledy();
// The manager when it exists.
TfmPohledy *fmPohledy();
// Makes the manager at start-up when it was open at the last end.
void RestorePohledyForm(TExIniFile &ini);
