// The POSIX names the settings files speak in, on a host that lacks some of them. The
// FileSystem seam stays in open(2) flags, stat(2) modes, owner ids and error numbers on
// every host; on Windows the host's file system gives each of them its meaning there.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

// Every build uses 64-bit file offsets and times, 32-bit hosts too (_FILE_OFFSET_BITS=64 and
// _TIME_BITS=64, set by the build): a file past 2 GiB or dated after 2038 is one like any
// other, and struct stat is the same in everything linked together.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "build with _TIME_BITS=64");

#ifdef _WIN32

// Windows files have no owner ids in this sense: its file system reports 0 for both, so
// the save never has to change them (the replace keeps the old file's owner and access list).
using uid_t = unsigned int;
using gid_t = unsigned int;

// Kinds of entries Windows' file system never reports.
#define S_IFLNK 0xA000
#define S_IFSOCK 0xC000
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)

// Open flags of our own, above the C run-time's: there is nothing to wait for on Windows
// (no FIFOs among its files), and a directory is opened only to name files in it.
#define O_NONBLOCK 0x100000
#define O_DIRECTORY 0x200000
#define O_PATH 0x400000

#endif
