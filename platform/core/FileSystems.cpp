#include "platform/core/FileSystems.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <array>

bool IsNetworkFileSystem(QByteArrayView type) {
    static constexpr std::array<const char *, 22> Network = {"nfs",         "nfs4",          "cifs",
                                                             "smb",         "smb2",          "smb3",
                                                             "smbfs",       "ncpfs",         "afs",
                                                             "9p",          "ceph",          "glusterfs",
                                                             "lustre",      "davfs",         "sshfs",
                                                             "fuse.sshfs",  "fuse.davfs",    "fuse.glusterfs",
                                                             "fuse.rclone", "fuse.smbnetfs", "fuse.curlftpfs",
                                                             "fuse.s3fs"};
    const QByteArray lower = type.toByteArray().toLower();
    return std::any_of(Network.begin(), Network.end(), [&](const char *name) { return lower == name; });
}
