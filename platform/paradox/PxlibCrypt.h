#pragma once
// The block decryption and the password checksum of protected Paradox tables, from Debian's
// pxlib (libpx.so.0). The library exports them but its public header does not declare them:
// these are the signatures of pxlib 0.6.8. tests/platform/db/TablePasswordTest.cpp pins
// them against tables pxlib itself protected. Only Passwords.cpp calls them.

extern "C" {
// The checksum of a zero-terminated password. Reads a fixed 256-byte buffer filled with the
// password: a password of more than 255 bytes overruns it.
long px_passwd_checksum(const char *password);
// One data block of a .DB (or of an index file): blocksize bytes, its 1-based number.
void px_decrypt_db_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
// Bytes of a .MB from a 256-byte boundary of the file: blocksize bytes, a multiple of 256.
void px_decrypt_mb_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize);
}
