/*
 * Turns passwords into the checksums protected tables carry, keeps those checksums in a ring held
 * by the application object, and decrypts table bytes with them. A password goes through
 * PxPasswordChecksum first and only its result enters the ring. Zero serves throughout as "no
 * password" and never counts as known. The decrypt functions take the checksum from the caller and
 * don't consult the ring.
 */
#include "platform/paradox/Passwords.h"

#include "platform/core/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/paradox/PxlibCrypt.h"

#include <algorithm>
#include <vector>

namespace {
// pxlib's checksum fills a 256-byte buffer with the password and overruns it for a longer one.
constexpr int kMaxPasswordBytes = 255;
constexpr int kUnit = 256;

struct KeyRing {
    std::vector<quint32> checksums;
};

KeyRing &keyRing() {
    return CurrentApplication().State<KeyRing>();
}
} // namespace

quint32 PxPasswordChecksum(const QString &password) {
    QByteArray bytes = cp1250::encodeLossy(password);
    // A NUL would end the text for pxlib: what follows it never counts.
    bytes.truncate(
        std::min<qsizetype>(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'), kMaxPasswordBytes));
    // Also reached by a password that begins with a NUL, since the cut above leaves nothing of it.
    if (bytes.isEmpty())
        return 0;
    return quint32(px_passwd_checksum(bytes.constData()));
}

namespace px {

QString protectedTableNotWritten() {
    return QStringLiteral("Chráněnou tabulku program neopravuje ani nekomprimuje.");
}

void addPasswordChecksum(quint32 checksum) {
    std::vector<quint32> &ring = keyRing().checksums;
    if (checksum != 0 && std::find(ring.begin(), ring.end(), checksum) == ring.end())
        ring.push_back(checksum);
}

// Passwords with equal checksums share one entry, so removing one of them removes the others too.
void removePasswordChecksum(quint32 checksum) {
    std::vector<quint32> &ring = keyRing().checksums;
    ring.erase(std::remove(ring.begin(), ring.end(), checksum), ring.end());
}

void forgetPasswords() {
    keyRing().checksums.clear();
}

bool passwordKnown(quint32 checksum) {
    const std::vector<quint32> &ring = keyRing().checksums;
    return checksum != 0 && std::find(ring.begin(), ring.end(), checksum) != ring.end();
}

void decryptDbBlock(char *data, int size, quint32 checksum, quint32 block) {
    // pxlib's routines are not documented to work in place: through a copy.
    QByteArray source(data, size);
    px_decrypt_db_block(reinterpret_cast<unsigned char *>(source.data()),
                        reinterpret_cast<unsigned char *>(data), checksum, static_cast<unsigned long>(size),
                        block);
}

// Works on whole 256-byte units only: for a size of 600 the first 512 bytes are decrypted and the
// last 88 stay as they were. Below 256 nothing changes.
void decryptMbBytes(char *data, int size, quint32 checksum) {
    const int whole = size / kUnit * kUnit;
    if (whole <= 0)
        return;
    QByteArray source(data, whole);
    px_decrypt_mb_block(reinterpret_cast<unsigned char *>(source.data()),
                        reinterpret_cast<unsigned char *>(data), checksum, static_cast<unsigned long>(whole));
}

} // namespace px
