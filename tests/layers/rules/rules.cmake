# The rules target of the tree, as the build describes it: it links Qt Widgets, the windows of its
# own subsystem and the report engine's preview (a window of its layer however little it links),
# and its sources reach widget headers.
set(VARNEL_RULES_TARGETS registers_rules)
set(VARNEL_RULES_registers_rules_SOURCES registers/Rule.cpp registers/Form.cpp)
set(VARNEL_RULES_registers_rules_LIBRARIES system lib Qt6::Core Qt6::Widgets registers platform_report_view)
# What those libraries link in turn: lib reaches a window layer two links down, which the rules
# must not reach through any chain.
set(VARNEL_LINKS_system platform_db)
set(VARNEL_LINKS_platform_db platform_core Qt6::Core)
set(VARNEL_LINKS_lib platform_sql Qt6::Gui)
set(VARNEL_LINKS_platform_sql platform_ui)
