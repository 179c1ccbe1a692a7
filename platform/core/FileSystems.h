#pragma once
// Kinds of mounted file systems, as QStorageInfo::fileSystemType names them.

#include <QtCore/QByteArrayView>

// Whether the file system is a network one (nfs, cifs/smb, sshfs and the like): a folder on
// it is a "network drive" that other stations may share.
bool IsNetworkFileSystem(QByteArrayView type);
