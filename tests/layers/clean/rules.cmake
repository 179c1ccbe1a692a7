# A rules target whose sources reach no widget header and that links no widget library passes.
set(VARNEL_RULES_TARGETS registers_rules)
set(VARNEL_RULES_registers_rules_SOURCES registers/Rule.cpp)
set(VARNEL_RULES_registers_rules_LIBRARIES system lib accounting_rules platform_report platform_db Qt6::Core)
# The links below them end without widgets: the message door of platform/ui is a rules target of
# its own, the report engine paints with Qt Gui only, and a chain that comes back to a library
# already seen ends there.
set(VARNEL_LINKS_system lib platform_db)
set(VARNEL_LINKS_lib platform_ui_rules platform_db Qt6::Gui)
set(VARNEL_LINKS_platform_ui_rules platform_core Qt6::Core)
set(VARNEL_LINKS_platform_report platform_ui_rules platform_db Qt6::Gui)
set(VARNEL_LINKS_accounting_rules registers_rules system lib)
set(VARNEL_LINKS_registers_rules system lib accounting_rules)
set(VARNEL_LINKS_platform_db platform_core Qt6::Core)
