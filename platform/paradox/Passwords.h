#pragma once
// Passwords of protected Paradox tables. A protected table keeps the checksum of its master
// password in its header and its data blocks (and its whole .MB) scrambled with that checksum.
// The engine opens such a table only when the run knows a password of that checksum: the
// key ring of the application object holds the checksums of the passwords given this run (never
// the passwords, never on disk). The table is then read, its blocks decrypted as they are read,
// and never written (Table.h).

#include <QtCore/QString>

// The checksum a protected table keeps for `password` (its Windows-1250 bytes, case-sensitive;
// a character outside the code page counts as "?"). 0 for an empty password; a password is cut
// to 255 bytes (the checksum reads no more).
quint32 PxPasswordChecksum(const QString &password);

namespace px {

// What a refused write of a protected table says (the engine's refusal and the table check's
// report of a repair left undone).
QString protectedTableNotWritten();

// The key ring of the run (in the application object).
void addPasswordChecksum(quint32 checksum);
void removePasswordChecksum(quint32 checksum);
void forgetPasswords();
bool passwordKnown(quint32 checksum);

// Decrypts in place. A data block of a .DB: `size` bytes (a multiple of 256), `block` its
// 1-based number. Bytes of a .MB: `size` a multiple of 256, starting at a 256-byte boundary.
void decryptDbBlock(char *data, int size, quint32 checksum, quint32 block);
void decryptMbBytes(char *data, int size, quint32 checksum);

} // namespace px
