#pragma once
// TfmUzivatele ("Uživatelé"): the manager of the program's users. It lists the users (the
// system user "Správce" first, the rest in Czech alphabetical order, each entry carrying the
// user's ID), creates, copies, edits and deletes them through the user-properties dialog and
// logs on as another user through the log-on dialog. One instance at most; the users, their
// units and rights are kept only through the user objects of the system core.
//
// Rights on the secured entity of user administration (7020): 100 creates and copies, 103
// deletes; nobody deletes himself or "Správce".

#include "forms/FormAbsSpravce.h"

#include <QtWidgets/QStyledItemDelegate>

class TBoUser;

// The users list: the logged-on user's line carries a check mark.
class TUzivateleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TfmUzivatele : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmUzivatele(QWidget *parent = nullptr);
    ~TfmUzivatele() override;

    void FillList() override;
    void ReloadList() override { Refresh(true); }
    void RefreshData() override;
    void UpdateButtons() override;
    void NewItem() override;
    void CopyItem() override;
    void ItemProperties() override;
    void DeleteItem() override;
    void UseItem() override;

    int GetDefaultTop() const override { return TfmAbsSpravce::GetDefaultTop() + 20; }
    int GetDefaultLeft() const override { return TfmAbsSpravce::GetDefaultLeft() + 20; }
    void SaveToIni(TExIniFile &ini) override;

    // The ID carried by the selected line; 0 when none is selected.
    qint32 SelectedId() const;
    // Selects the line of the user; false when the list has none.
    bool SelectId(qint32 id);

protected:
    void SetupDesign() override;
    void FormDestroy() override;

private:
    // Rebuilds the list, keeping the selected user; with reloadUser the logged-on user object is
    // read again from the tables.
    void Refresh(bool reloadUser);
    // The selected user loaded by name; null when it is gone.
    std::unique_ptr<TBoUser> LoadSelected() const;
    // Shows the properties dialog for the user; whether it was confirmed.
    bool RunProperties(TBoUser &user);
    // New and Copy: the dialog for a user not stored yet; on OK its line is selected.
    void CreateUser(TBoUser &user);
    void FocusList();
};

// The open users manager; null when none is open.
TfmUzivatele *fmUzivatele();
// Brings the open users manager forward, else opens it.
TfmUzivatele *OpenUzivatele();
