#pragma once
// TfmKopieOpravneni ("Přidat práva"): adds an accounting unit to a user's units with a copy of
// the rights the user has in the common settings or in another of the user's units. It works
// on the user object it is given (the working copy of the user properties dialog): nothing is
// stored until that dialog is confirmed.

#include "forms/FormAbs.h"

#include <QtCore/QPointer>

#include <memory>

namespace Ui {
class fmKopieOpravneni;
}

class TBoFirmy;
class TBoUser;

class TfmKopieOpravneni : public TfmAbs {
    Q_OBJECT
public:
    // owner: the window the dialog belongs to; anchor: the rights tree it opens over.
    explicit TfmKopieOpravneni(QWidget *owner, QWidget *anchor = nullptr);
    ~TfmKopieOpravneni() override;

    // units: the accounting units known to the program (loaded).
    void Prepare(TBoUser &user, TBoFirmy &units);
    // The unit added (after OK), -1 when none was.
    qint32 Result() const { return m_result; }

    int GetDefaultLeft() const override;
    int GetDefaultTop() const override;
    bool CloseQuery() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmKopieOpravneni> m_ui;
    QPointer<QWidget> m_anchor;
    TBoUser *m_user = nullptr;
    qint32 m_result = -1;
};

// "Práva - společná a výchozí" and "Práva pro <designation>": the texts of the branches of a
// user's rights.
QString RightsBranchCommonText();
QString RightsBranchUnitText(const QString &oznaceni);
