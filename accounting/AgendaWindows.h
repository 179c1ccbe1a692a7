#pragma once
// Module C's agenda windows as its rules see them, without a window in sight: the class names
// that a rule asks by (system/WindowNames.h; each window registers with the forms host under its
// constant), and the provider that answers for the open windows. The windows' side registers the
// real provider; until then, as in a run without windows (an import, a maintenance run), no
// window is open and the rules' focus moves do nothing.

#include "lib/Providers.h"
#include "system/WindowNames.h"

#include <QtCore/QString>

#include <memory>

class TDataSet;
class TField;

class TOknaAgendProvider {
public:
    virtual ~TOknaAgendProvider() = default;
    // Whether a window of the class is open.
    virtual bool Otevreno(const QString &trida) = 0;
    // In the open window of the class, while the user works in a data edit: the control bound to
    // the field that the window shows (of two layouts, the one in use) takes the focus, and with
    // dalsi the focus moves on to the next control.
    virtual void Zaostri(const QString &trida, TField *field, bool dalsi) = 0;
    // The code of the record chosen in the tree of the open window of the class (the vehicle the
    // logbook shows); empty when no such window is open or it shows every record.
    virtual QString VybranyKod(const QString &trida) = 0;
    // The cash window's step after every saved document (the offer of a paired record).
    virtual void PoUlozeniPokladny() = 0;
    // The series table the receivables window keeps beside the master link of taPZ; null
    // without one.
    virtual TDataSet *RadyDokladuPZ() = 0;
    // Closes every data window and every report preview, so that none holds a table (a window
    // closing takes its own with it, a document window its posting page).
    virtual void ZavriDatovaOkna() = 0;
};

// No windows: none is open, nothing moves; each method logs once that nobody answers.
class TNullOknaAgend : public TOknaAgendProvider, private TNullProvider {
public:
    TNullOknaAgend();
    bool Otevreno(const QString &trida) override;
    void Zaostri(const QString &trida, TField *field, bool dalsi) override;
    QString VybranyKod(const QString &trida) override;
    void PoUlozeniPokladny() override;
    TDataSet *RadyDokladuPZ() override;
    void ZavriDatovaOkna() override;
};

TOknaAgendProvider &OknaAgendProvider();
// Registers the provider (null: the null one again); returns the one registered before.
std::unique_ptr<TOknaAgendProvider> RegisterOknaAgendProvider(std::unique_ptr<TOknaAgendProvider> provider);
