#pragma once
// The program-wide data modules and what they share, held by the application object
// (SystemApp().DataModules()) so that a test replaces them with the rest of the program's state.
//
// The modules are made once at start-up in a fixed order, the global module first: every
// other module binds the system events of its tables to the global one, so the period guard
// of every table consults the global module's PeriodCheck. Install() takes a module and runs
// the steps that follow its construction (TdmAbs::Initialize). They are freed in the reverse
// order.
//
// Services: what the base data modules call of higher subsystems (the key-violation handler,
// the table and field dictionaries). Each is unset until that subsystem registers it, and an
// unset service does nothing harmful: the error keeps its default handling, the table keeps
// its label, every field may be duplicated.

#include "platform/db/DbTypes.h"
#include "system/CheckList.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class EDatabaseError;
class TDataSet;
class TField;
class TFTable;
class TdmAbs;

struct TDataModuleServices {
    // A failed post: for a key violation the duplicate-key message under the table's label,
    // action daAbort and the first field of the primary index focused; other errors untouched.
    std::function<void(TDataSet *dataSet, const EDatabaseError &error, TDataAction &action)>
        HandleKeyViolation;
    // The label of a table for the open accounting unit's kind; empty: no label known.
    std::function<QString(TFTable *table)> PopisTabulky;
    // Whether the field metadata marks the field read-only (never duplicated into a new record).
    std::function<bool(TField *field)> PoleJenProCteni;
};

// The modules in their order of creation.
enum class TDataModuleKind { G, Lsys, L, C, K };

class TDataModules {
public:
    TDataModules();
    // Frees the modules from the last made to the first.
    ~TDataModules();
    TDataModules(const TDataModules &) = delete;
    TDataModules &operator=(const TDataModules &) = delete;

    // Takes the module (in place of one of that kind, which is freed) and initializes it;
    // returns it.
    TdmAbs *Install(TDataModuleKind kind, std::unique_ptr<TdmAbs> module);
    // Null until installed.
    TdmAbs *Module(TDataModuleKind kind) const { return m_modules[std::size_t(kind)].get(); }
    TdmAbs *dmG() const { return Module(TDataModuleKind::G); }
    TdmAbs *dmLsys() const { return Module(TDataModuleKind::Lsys); }
    TdmAbs *dmL() const { return Module(TDataModuleKind::L); }
    TdmAbs *dmC() const { return Module(TDataModuleKind::C); }
    TdmAbs *dmK() const { return Module(TDataModuleKind::K); }
    // The installed modules in the order of creation.
    std::vector<TdmAbs *> All() const;

    TDataModuleServices Services;

    // The shared lists of the record checks of every module (errors, warnings, tips): a check
    // fills them, the module's post handler refuses or asks, and the system data module stores
    // them with the record (TdmLsys::ReplaceSysMsgs, which empties them).
    TCheckList Errors;
    TCheckList Warnings;
    TCheckList Tips;

    // Depth of the master-record updates running now (MasterUpdate.h).
    int VazbyUpdateDepth = 0;

private:
    std::array<std::unique_ptr<TdmAbs>, 5> m_modules;
};
