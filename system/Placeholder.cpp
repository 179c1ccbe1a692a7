// The system core of the program; its routines live in the files beside this one.
namespace varnel_system_anchor {
int anchor() { return 0; }
}
