#pragma once
// TFormPswd ("Zadejte heslo"): asks for the password of a protected table during the table
// check. OK takes only a password whose checksum is the table's ("Chybné heslo" otherwise, and
// the dialog stays; an empty one is not taken, without a word); "&Vynechat" skips the table,
// "K&onec" ends the whole maintenance run. The typed text lives only in the edit while the
// dialog lives.

#include "forms/FormAbs.h"
#include "maintenance/TablePasswords.h"

#include <memory>

namespace Ui {
class FormPswd;
}

class TFormPswd : public TfmAbs {
    Q_OBJECT
public:
    explicit TFormPswd(QWidget *parent = nullptr);
    ~TFormPswd() override;

    // The table's name (without extension), the cache's key sets and the table's checksum.
    void Prepare(const QString &table, const QStringList &keySets, quint32 checksum);
    // After OK: the typed password and the key set it fits.
    QString Password() const;
    const QString &KeySet() const { return m_keySet; }

    bool CloseQuery() override;
    bool RememberAtStartUp() const override { return false; }
    Ui::FormPswd &Controls() { return *m_ui; }

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::FormPswd> m_ui;
    QStringList m_keySets;
    quint32 m_checksum = 0;
    QString m_keySet;
};

// The dialog as the table check asks it (registered by RegisterMaintenance).
class TFormPswdDialog : public TTablePasswordDialogProvider {
public:
    bool AskTablePassword(const QString &table, const QStringList &keySets, quint32 checksum, QString &keySet,
                          QString &password) override;
};
