#pragma once
// TfmAbout ("O aplikaci"): the program's title and version, where news and updates are found,
// and two address blocks on a tab set: the maker's (always) and the supplier's, read from
// "Dodavatel.txt" of the resource folder (section "Adresa"), shown only when its company,
// street, town, phone and e-mail are all filled in. A missing or unreadable file leaves the
// maker's tab alone.
//
// The e-mail and web labels are links. The maker's e-mail composes the support report; the
// supplier's e-mail, a text from a file, opens a new message only when it is one plain
// address; web labels open only http and https addresses.

#include "forms/FormAbs.h"

#include <memory>

namespace Ui {
class fmAbout;
}
class QLabel;
class QTabBar;

// The address block of the supplier file.
struct TDodavatel {
    QString Firma, Ulice, Misto, Tel, Fax, Email, Www;
    // Whether the block is complete enough for its tab (fax and web may be empty).
    bool IsComplete() const;
};
// Reads the file; a missing or unreadable file gives an empty block.
TDodavatel ReadDodavatel(const QString &fileName);

class TfmAbout : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);
    ~TfmAbout() override;

    QTabBar *TabSet1() const { return m_tabs; }
    QLabel *Label(const QString &name) const;
    // A click on a link label (by name).
    void LinkClick(const QString &name);

    void SetFormColor(const QColor &color) override;
    int GetDefaultLeft() const override;
    int GetDefaultTop() const override;

protected:
    void SetupDesign() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TabChanged(int index);

    std::unique_ptr<Ui::fmAbout> m_ui;
    QTabBar *m_tabs = nullptr;
    QString m_vyrobceWww;
};

// Opens the about box modally and releases it.
void ShowAbout();
