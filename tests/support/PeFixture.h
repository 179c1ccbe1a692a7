/*
 * Builds the file from the inside out as plain byte arrays. versionResource nests length-prefixed
 * blocks around the version numbers and strings, and its result is passed to peFile, which has
 * resourceSection put the directories in front of it and then joins headers and section. The put
 * functions overwrite bytes in place, so a buffer must have its size before anything is stored in
 * it. Lengths and offsets are filled in once the data they describe are complete.
 */
#pragma once
// A small Windows executable with a version resource, assembled byte by byte, for the tests of
// the version reader and of what recognises older installations by their executables.

#include "lib/VersionInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QtEndian>

namespace pefixture {

inline void putU16(QByteArray &b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}

inline void putU32(QByteArray &b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// The four new bytes hold nothing defined until putU32 fills them, so the resize and the store
// belong together.
inline void appendU32(QByteArray &b, quint32 v) {
    b.resize(b.size() + 4);
    putU32(b, b.size() - 4, v);
}

inline void pad4(QByteArray &b) {
    while (b.size() % 4)
        b.append('\0');
}

// The terminator is converted along with the text: "5.8" gives 8 bytes, three characters and the
// zero.
inline QByteArray utf16z(const QString &text) {
    QByteArray out;
    for (QChar c : text + QChar(0)) {
        out.resize(out.size() + 2);
        putU16(out, out.size() - 2, c.unicode());
    }
    return out;
}

// One block of a version resource: header, key, value and children at 4-byte boundaries.
inline QByteArray versionBlock(const QString &key, bool text, const QByteArray &value, quint16 valueLength,
                               const QList<QByteArray> &children = {}) {
    // The header is three 16-bit words, filled in at the end because the total length is known
    // only after the children are in.
    QByteArray out(6, '\0');
    out += utf16z(key);
    pad4(out);
    out += value;
    for (const QByteArray &child : children) {
        // Padding goes before each child, not after the last, so the stored length leaves out
        // trailing padding. Alignment counts from the block's own start, which holds in the parent
        // too because blocks begin there at multiples of 4.
        pad4(out);
        out += child;
    }
    putU16(out, 0, quint16(out.size()));
    putU16(out, 2, valueLength);
    putU16(out, 4, text ? 1 : 0);
    return out;
}

inline QByteArray stringValue(const QString &name, const QString &value) {
    return versionBlock(name, true, utf16z(value), quint16(value.size() + 1));
}

struct VersionFixture {
    quint16 major = 5, minor = 8, release = 0, build = 12;
    quint32 translation = 0x04E20405; // Czech, code page 1250
    // The same pair as in translation, as hexadecimal text with the language first: 0405, then
    // 04E2. Change both together.
    QString stringTable = "040504E2";
    QList<QPair<QString, QString>> strings = {{"FileVersion", "5.8.0.12"}, {"ProductName", "Účetnictví"}};
};

inline QByteArray versionResource(const VersionFixture &f) {
    QByteArray fixed;
    // Thirteen words, 52 bytes. Each version number packs two parts into a word: 5.8 becomes
    // 0x00050008. The file version and the product version get the same numbers.
    for (quint32 w : {TFixedFileInfo::SignatureValue, 0x10000u, quint32(f.major) << 16 | f.minor,
                      quint32(f.release) << 16 | f.build, quint32(f.major) << 16 | f.minor,
                      quint32(f.release) << 16 | f.build, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u})
        appendU32(fixed, w);
    QList<QByteArray> strings;
    for (const auto &[name, value] : f.strings)
        strings << stringValue(name, value);
    QByteArray translation;
    appendU32(translation, f.translation);
    return versionBlock(
        "VS_VERSION_INFO", false, fixed, quint16(fixed.size()),
        {versionBlock("StringFileInfo", true, {}, 0, {versionBlock(f.stringTable, true, {}, 0, strings)}),
         versionBlock("VarFileInfo", true, {}, 0, {versionBlock("Translation", false, translation, 4)})});
}

inline constexpr quint32 SectionRva = 0x1000;
// Differs from SectionRva, so a reader has to translate addresses through the section table:
// 0x1070 in memory is 0x270 in the file.
inline constexpr quint32 SectionFileOffset = 0x200;
inline constexpr quint32 HighBit = 0x80000000u;

// The resource section: type directory (an icon type first, then the version type), name
// directory (a named entry first, then number 1), language directory, data entry, data.
inline QByteArray resourceSection(const QByteArray &version, qsizetype &versionAt) {
    // The directories and the data entry take 0x68 bytes; the rest pads the start of the version
    // data to 0x70.
    QByteArray s(0x70, '\0');
    auto directory = [&](qsizetype at, quint16 named, quint16 numbered) {
        putU16(s, at + 12, named);
        putU16(s, at + 14, numbered);
    };
    directory(0x00, 0, 2);
    putU32(s, 0x10, 3); // icons: never followed
    putU32(s, 0x14, HighBit | 0x6000);
    putU32(s, 0x18, 16);
    putU32(s, 0x1C, HighBit | 0x20);
    directory(0x20, 1, 1);
    putU32(s, 0x30, HighBit | 0x7000); // a named resource: skipped
    putU32(s, 0x34, HighBit | 0x6000);
    putU32(s, 0x38, 1);
    putU32(s, 0x3C, HighBit | 0x40);
    directory(0x40, 0, 1);
    putU32(s, 0x50, 0x405);
    // No high bit here: this offset leads to the data entry, not to a further directory.
    putU32(s, 0x54, 0x58);
    versionAt = 0x70;
    // The data entry holds an address in memory, unlike the directory offsets, which count from
    // the section's start.
    putU32(s, 0x58, SectionRva + quint32(versionAt));
    putU32(s, 0x5C, quint32(version.size()));
    return s + version;
}

// A PE file with one section; without a version block the resource directory is left empty.
inline QByteArray peFile(bool pe32plus, const QByteArray &version, qsizetype *versionEnd = nullptr) {
    qsizetype versionAt = 0;
    QByteArray section = version.isEmpty() ? QByteArray(0x20, '\0') : resourceSection(version, versionAt);
    const quint32 virtualSize = quint32(section.size());
    // The outer remainder keeps a section that already fills whole 0x200 units from growing by
    // another one.
    section.append(QByteArray((0x200 - section.size() % 0x200) % 0x200, '\0'));

    const quint16 optionalSize = pe32plus ? 240 : 224;
    const qsizetype countAt = pe32plus ? 108 : 92;
    QByteArray file(SectionFileOffset, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    putU32(file, 0x3C, 0x40);
    file.replace(0x40, 4, QByteArray("PE\0\0", 4));
    putU16(file, 0x44, pe32plus ? 0x8664 : 0x14C);
    putU16(file, 0x46, 1);
    putU16(file, 0x54, optionalSize);
    putU16(file, 0x56, 0x0102);
    const qsizetype optionalAt = 0x58;
    putU16(file, optionalAt, pe32plus ? 0x20B : 0x10B);
    putU32(file, optionalAt + countAt, 16);
    if (!version.isEmpty()) {
        // The resource directory is entry 2 of the table that follows the count, at 8 bytes an
        // entry.
        putU32(file, optionalAt + countAt + 4 + 16, SectionRva);
        putU32(file, optionalAt + countAt + 4 + 20, virtualSize);
    }
    const qsizetype sectionAt = optionalAt + optionalSize;
    file.replace(sectionAt, 8, QByteArray(".rsrc\0\0\0", 8));
    putU32(file, sectionAt + 8, virtualSize);
    putU32(file, sectionAt + 12, SectionRva);
    putU32(file, sectionAt + 16, quint32(section.size()));
    putU32(file, sectionAt + 20, SectionFileOffset);
    putU32(file, sectionAt + 36, 0x40000040);
    // The file offset just past the version data, before the section's padding; without version
    // data it is the section's start.
    if (versionEnd)
        *versionEnd = SectionFileOffset + versionAt + version.size();
    return file + section;
}

} // namespace pefixture
