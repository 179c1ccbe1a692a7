#pragma once
// TfmUlozJako ("Uložit %s jako"): asks for the name under which something is saved, listing the
// names that exist. A listed name is either one that may be overwritten (after a question) or
// one that may not (refused). The name must be usable as a file name.
//
// The openers build the dialog, show it modally and release it; each is true when the user
// chose "&Uložit". Those with a name and a list give the entered name back whatever the answer.

#include "forms/FormAbs.h"

#include <memory>
#include <utility>
#include <vector>

class TFormPohled;
class TFormPohledy;
namespace Ui {
class fmUlozJako;
}

class TfmUlozJako : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUlozJako(QWidget *parent = nullptr);
    ~TfmUlozJako() override;

    // The names offered, each with whether it may be overwritten.
    using TNames = std::vector<std::pair<QString, bool>>;
    void Prepare(const QString &name, const QString &singular, const TNames &names, const QString &plural);
    QString Name() const;
    Ui::fmUlozJako *ui() const { return m_ui.get(); }
    // "&Uložit": closes with OK unless the name is empty, protected, or taken and not to be
    // overwritten.
    void btUlozitClick();
    void UpdateButtons();

protected:
    void SetupDesign() override;

private:
    // The index of the listed name, -1 when not listed.
    int Listed(const QString &name) const;

    std::unique_ptr<Ui::fmUlozJako> m_ui;
    QString m_singular;
    TNames m_names;
};

// A view: the window's views are offered, those the user may not edit protected; after OK a
// different view stored under the chosen name is deleted and the view takes the name.
bool AskUlozPohledJako(TFormPohled &view, TFormPohledy &views);
// A record template: all names may be overwritten; the name comes back cleaned of the
// characters a file name may not hold.
bool AskUlozVzorJako(QString &name, const QStringList &names);
// A filter of the filter history: all names may be overwritten.
bool AskUlozFiltrJako(QString &name, const QStringList &names);
// An accounting unit (the nouns by the program variant): no name may be overwritten.
bool AskUlozJako(QString &name, const QStringList &names);
