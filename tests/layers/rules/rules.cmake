# The rules target of the tree, as the build describes it: it links Qt Widgets and the windows
# of its own subsystem, and its sources reach widget headers.
set(VARNEL_RULES_TARGETS registers_rules)
set(VARNEL_RULES_registers_rules_SOURCES registers/Rule.cpp registers/Form.cpp)
set(VARNEL_RULES_registers_rules_LIBRARIES system lib Qt6::Core Qt6::Widgets registers)
