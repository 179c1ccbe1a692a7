#include "PxlibReader.h"

#ifdef VARNEL_HAVE_PXLIB

#include <QtCore/QFile>

extern "C" {
#include <paradox.h>
}

namespace {

char letterOf(char type) {
    switch (type) {
    case pxfAlpha:
        return 'A';
    case pxfDate:
        return 'D';
    case pxfShort:
        return 'S';
    case pxfLong:
        return 'I';
    case pxfNumber:
        return 'N';
    case pxfLogical:
        return 'L';
    case pxfMemoBLOb:
        return 'M';
    case pxfTime:
        return 'T';
    case pxfTimestamp:
        return '@';
    default:
        return '?';
    }
}

void quiet(pxdoc_t *, int, const char *, void *) {}

} // namespace

bool HavePxlib() {
    return true;
}

std::optional<PxlibTable> ReadWithPxlib(const QString &path) {
    static const bool booted = (PX_boot(), true);
    (void)booted;
    pxdoc_t *doc = PX_new2(quiet, nullptr, nullptr, nullptr);
    if (!doc)
        return std::nullopt;
    std::optional<PxlibTable> result;
    if (PX_open_file(doc, QFile::encodeName(path).constData()) == 0) {
        const pxhead_t *head = doc->px_head;
        PxlibTable t;
        t.keyFields = head->px_primarykeyfields;
        t.records = head->px_numrecords;
        t.codePage = head->px_doscodepage;
        for (int i = 0; i < head->px_numfields; ++i) {
            const pxfield_t &f = head->px_fields[i];
            const char letter = letterOf(f.px_ftype);
            const int size = letter == 'A' ? f.px_flen : letter == 'M' ? f.px_flen - 10 : 0;
            t.fields.push_back({QString::fromLatin1(f.px_fname), letter, size});
        }
        result = t;
        PX_close(doc);
    }
    PX_delete(doc);
    return result;
}

#else

bool HavePxlib() {
    return false;
}
std::optional<PxlibTable> ReadWithPxlib(const QString &) {
    return std::nullopt;
}

#endif
