// The base library of the program; its routines live in the files beside this one.
namespace varnel_lib_anchor {
int anchor() { return 0; }
}
