/*
 * Reads a table's structure through pxlib, or, in a build without it, gives nullopt for every
 * path. Since an unreadable table gives nullopt too, callers need HavePxlib to tell the two apart.
 */
#include "PxlibReader.h"

#ifdef VARNEL_HAVE_PXLIB

#include "tests/support/PxlibOracle.h"

#include <stdexcept>

bool HavePxlib() {
    return true;
}

std::optional<PxlibTable> ReadWithPxlib(const QString &path) {
    pxoracle::PxlibTable read;
    try {
        read = pxoracle::readWithPxlib(path);
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
    PxlibTable t;
    t.keyFields = read.dump.keyFieldCount;
    t.records = read.dump.recordCount;
    t.codePage = read.dump.codePage;
    for (const dump::Field &f : read.dump.fields) {
        // An M field of size 26 gives 16; letters other than A and M give 0.
        const int size = f.letter == 'A' ? f.size : f.letter == 'M' ? f.size - 10 : 0;
        t.fields.push_back({f.name, f.letter, size});
    }
    return t;
}

#else

bool HavePxlib() {
    return false;
}
std::optional<PxlibTable> ReadWithPxlib(const QString &) {
    return std::nullopt;
}

#endif
