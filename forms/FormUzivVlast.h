#pragma once
// TfmUzivVlast ("Vlastnosti uživatele"): the modal dialog in which a user's name, full name and
// password are set and the user's rights are granted in a tree of secured entities, one branch
// for the common settings and one for each accounting unit of the user. It edits a working copy
// of the user object it is given; the copy is stored and written back only on OK.
//
// Use: CreateForm<TfmUzivVlast>(parent), Prepare(user[, entity]), ShowModal(), CloseForm().
//
// Who may change what: the rights, the units and another user's user name and full name need
// right 102 ("Změnit") on the users' entity 7020 (a new user's names also right 100, with which
// it was created); a user always keeps his own full name (and, except the administrator, his
// user name) and his own password; the administrator changes every password. The
// administrator's user name and common rights never change.
//
// The rules by which a click on one right changes a branch are in RightsPropagation.h.

#include "forms/FormAbs.h"

#include <memory>

namespace Ui {
class fmUzivVlast;
}

class QAbstractButton;
class QTreeWidgetItem;
class TAccessEntity;
class TBoFirmy;
class TBoUser;

class TfmUzivVlast : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUzivVlast(QWidget *parent = nullptr);
    ~TfmUzivVlast() override;

    // Takes the user (kept until the dialog goes; written back on OK) and, when given, selects
    // the entity's node (in the common settings for a program-level entity, else in the open
    // unit).
    void Prepare(TBoUser &user, int entityId = 0);

    // The working copy (for the tests).
    TBoUser &WorkingCopy() const { return *m_work; }
    // The right control of the selected node for the right code; null when it has none.
    QAbstractButton *RightControl(qint32 code) const;
    // Selects the node of the entity in the branch of the unit (1: the common settings).
    bool SelectNode(qint32 firmaId, qint32 entityId);

    int GetDefaultTop() const override;
    int GetDefaultLeft() const override;
    bool CloseQuery() override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void SaveToIni(TExIniFile &ini) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct NodeInfo;
    bool CanChangeUsers() const;
    void NamesEdited();
    void UpdateLogonStatus();
    void btHesloClick();
    void acPridatOpravneniExecute();
    void acSmazatOpravneniExecute();
    void BuildTree();
    void AddEntityNodes(QTreeWidgetItem *parent, const TAccessEntity &entity, qint32 firmaId, int druh);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const TAccessEntity &entity, qint32 firmaId, int druh,
                             const QString &text);
    void RefreshImages(QTreeWidgetItem *item);
    void ShowNodeRights();
    void FitRightControls();
    void RefreshControlStates();
    void RightClicked(qint32 code, bool checked);
    void SelectFirstLeaf(QTreeWidgetItem *under);
    void RestoreTreeState();
    void SetCommandEnabled(bool add, bool enabled);

    std::unique_ptr<Ui::fmUzivVlast> m_ui;
    std::unique_ptr<TBoFirmy> m_firmy;
    std::unique_ptr<TBoUser> m_work;
    TBoUser *m_user = nullptr;
    bool m_hesloZadano = false;
    bool m_updating = false;
    QList<QAbstractButton *> m_rightControls;
};

// The dialog for the logged-on user (reloaded by name and marked logged on) on the entity, as a
// data window's status line opens it; whether it was confirmed (the logged-on user is then
// reloaded and its change announced).
bool ShowCurrentUserProperties(int entityId);
