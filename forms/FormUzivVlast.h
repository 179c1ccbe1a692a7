#pragma once
// The user-properties dialog: the user's name and full name; OK stores the user.

#include "forms/FormAbs.h"

class QLineEdit;
class QPushButton;
class TBoUser;

class TfmUzivVlast : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUzivVlast(QWidget *parent = nullptr);
    // The user to edit and the secured entity to show (0: none).
    void Prepare(TBoUser &user, int entityId = 0);

    bool CloseQuery() override;

protected:
    void SetupDesign() override;

private:
    TBoUser *m_user = nullptr;
    QLineEdit *m_fedUzivatel = nullptr;
    QLineEdit *m_fedPlneJmeno = nullptr;
};
