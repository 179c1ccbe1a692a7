#pragma once
// The commands of the main window's menus and tool bars: one table holds, per item, the rule
// that makes it available (an open unit, its kind of book-keeping H, S or D, the user's access
// to a secured entity or the right "Použít" on it, the item it follows, a condition of its
// own) and what serves it (a window opened by its class name through the register finder, or a
// provider). An item whose window or provider nobody registered is unavailable: no menu offers
// a command that does nothing. Availability sets Enabled and Visible together; a menu group is
// visible when it has a visible item, and its separators are tidied.
//
// Captions that depend on the program variant or on the open unit's kind are set first; the
// three journal items give up their shortcut and the available one takes Ctrl+D.

#include "forms/FormsProviders.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TfmMain;

// Connects every command item and tool button of the window to what serves it. A name of the
// tables that the window lacks is logged and left out.
void ConnectMainCommands(TfmMain &main);
// The names of the command tables (items, submenus, menu groups, tool buttons) that the window
// has neither as an action nor as a menu; empty when the tables and the window agree.
QStringList MissingMainCommandItems(const TfmMain &main);
// Re-evaluates the groups Soubor, Účetnictví, Majetek, Kancelář, Nástroje, Ostatní and
// Nápověda, then the tool bars Agendy and Funkce.
void UpdateMainCommands(TfmMain &main);
// Whether the user is not at the no-access level of the entity; an entity the rights catalogue
// does not register grants nothing.
bool CommandAccess(qint32 entity);
// Runs the command of a menu item by its name (as its tool button does).
void RunMainCommand(TfmMain &main, const QString &item);

// The command layer as the main window asks for it.
class TMainMenuCommands : public TMenuCommandsProvider {
public:
    void MenuGroups() override;
};
