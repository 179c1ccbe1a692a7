#pragma once
// The openers of the windows of module L, the finder of those windows by class name and their
// restore at start-up, and the opener of a document in its agenda window.
//
// Each window exists at most once. An opener brings the open window forward and answers true,
// or has the window made (by the creator the window registers with the forms host under its
// class name) and answers false; all but the texts register work under the wait cursor. A window
// whose creator is not registered is not made.

#include <QtCore/QString>

#include <span>

class TExIniFile;
class TfmAbs;
class TfmAbsDbNvg;

// The open window of the class (exact name); null when none.
TfmAbs *OtevrenyFormular(const QString &className);
// The opener of every window of the registered classes: brings the open window of the class
// forward and answers true, or has it made by its registered creator and answers false (a
// class without a creator: nothing, logged); with waitCursor under the wait cursor.
bool ZobrazFormular(const char *className, bool waitCursor = true);
// The open agenda window of the class with the root of its series tree (every series) chosen;
// null when it is not open.
TfmAbsDbNvg *AgendaVse(const char *className);

// A window class of a module with its opener.
struct TFormularModulu {
    const char *className;
    bool (*zobraz)();
};
// One module's link of the finder chain: whether the class (any letter case) is one of the
// module's. For one of them its open window comes back in form (null when not open); with open
// its opener runs first and alreadyOpen is the opener's answer, else false.
bool NajdiFormularModulu(std::span<const TFormularModulu> formulare, const QString &className, bool open,
                         bool &alreadyOpen, TfmAbs *&form);

bool ZobrazLTexty();
bool ZobrazNastaveniFirmy();
bool ZobrazLAdresy();
bool ZobrazLFirmaUct();
bool ZobrazLDoklRady();
bool ZobrazLDruhy();
bool ZobrazLMeny();
bool ZobrazLStred();
bool ZobrazLVykony();
bool ZobrazLZakazky();
bool ZobrazLRozvrh();
bool ZobrazLSloupce();
bool ZobrazLAlgoritmy();
bool ZobrazLTridy();
// The opening-balances wizard.
bool ZobrazLPSPruv();

// The open window of a module-L register class (any letter case); known tells whether the class
// is one of them. With open the class's opener runs and alreadyOpen is its answer. Another class
// goes on to the finder of the global registers' windows with the same arguments.
TfmAbs *NajdiLFormular(const QString &className, bool &alreadyOpen, bool open, bool &known);

// The same with the out values as pointers (either may be null), as a window's FindAgendaForm
// hands them on.
TfmAbs *NajdiLFormularOkna(const QString &className, bool open, bool *alreadyOpen, bool *known);

// Re-creates at start-up, with a unit open, the register windows the user's StartUp section
// lists (not the texts, own bank accounts nor the company settings).
void ObnovLFormulare(TExIniFile &ini);

// Shows the document of agenda "P", "ID" or "B" in its window (all series shown); for "B" also
// the statement's item paying dokladS. Whether the document was found; any other agenda false.
bool OtevriDokladVAgende(const QString &agenda, const QString &doklad, const QString &dokladS);
