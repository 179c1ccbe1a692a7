#pragma once
// TfmHesloZmena ("Změna hesla"): asks for a new password twice. The typed text stays in the
// edits only while the dialog lives; its caller takes it after OK and hands it straight to the
// user object, which keeps only its slow hash. An empty password is accepted (for the
// administrator it switches the log-on off).

#include "forms/FormAbs.h"

#include <QtCore/QPointer>

#include <memory>

namespace Ui {
class fmHesloZmena;
}

class TfmHesloZmena : public TfmAbs {
    Q_OBJECT
public:
    // owner: the window the dialog belongs to; anchor: the panel it opens just below.
    explicit TfmHesloZmena(QWidget *owner, QWidget *anchor = nullptr);
    ~TfmHesloZmena() override;

    void Prepare(const QString &userName);
    // The new password typed (valid after OK, until the dialog is released).
    QString NewPassword() const;

    int GetDefaultLeft() const override;
    int GetDefaultTop() const override;
    bool CloseQuery() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmHesloZmena> m_ui;
    QPointer<QWidget> m_anchor;
};
