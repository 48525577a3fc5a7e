#pragma once
// Inside the host layer: whether an output file would write the storage a mapped drive reads.

#include <sys/stat.h>

#include <string>

#include "platform/host_drives.h"

/// Whether writing the file described by FACTS (its stat; DESCRIPTOR, when it is open, or -1)
/// would write the storage behind DRIVE: the same file; the same block device; a partition of
/// the drive's disk or the disk of the drive's partition; a loop device whose backing file is
/// the drive's image, or the backing file of the drive's loop device; two loop devices over one
/// file; a file or folder on a file system mounted from any of these; the device the drive's
/// image is stored on, or its disk or partition. The kernel tells the
/// relations through /sys/dev/block and the loop device's status. When it would, HOW says how,
/// in a few words. Reads nothing but what the kernel says of the devices.
bool SHARESSTORAGE(const struct stat& FACTS, const int& DESCRIPTOR, const HOSTDRIVE& DRIVE,
                   std::string& HOW);

/// Whether FACTS (of an output, or of the folder it would be made in; DESCRIPTOR as above) is
/// storage of any mapped drive; WHY then says which, naming the output HOSTNAME.
bool ONADRIVE(const std::string& HOSTNAME, const struct stat& FACTS, const int& DESCRIPTOR,
              std::string& WHY);

/// The folder a new file or folder NAME would be made in (trailing slashes aside).
std::string FOLDEROF(const std::string& NAME);
