# A rules target whose sources reach no widget header and that links no widget library passes.
set(VARNEL_RULES_TARGETS registers_rules)
set(VARNEL_RULES_registers_rules_SOURCES registers/Rule.cpp)
set(VARNEL_RULES_registers_rules_LIBRARIES system lib accounting_rules platform_db Qt6::Core)
