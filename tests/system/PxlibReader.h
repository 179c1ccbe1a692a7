#pragma once
// The structure of a Paradox table as pxlib, a library nobody here wrote, reads it (through the
// test-support library's pxlib oracle), in the terms of the expected structures, so that the
// files our engine makes are checked by an independent reader.

#include "ExpectedStructures.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

struct PxlibTable {
    int keyFields = 0;
    int records = 0;
    int codePage = 0;
    std::vector<ExpectedField> fields; // M with the bytes kept in the record, as defined
};

// Whether the tests were built with pxlib.
bool HavePxlib();

// The table's structure as pxlib reads it; nullopt when pxlib cannot open it.
std::optional<PxlibTable> ReadWithPxlib(const QString &path);
