// Writing a file that may replace one the user has. The new bytes go to a temporary file
// in the target's folder (unnamed where the system allows, so that not even a kill leaves
// it behind), which takes the target's place only once every byte is written and on disk; until then the
// target stays as it was, whatever fails or whoever stops the program. Targets that are not regular files (a
// terminal, a pipe, /dev/null) are written directly, since there is nothing there to keep.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace vorl {

// The step that failed, so that the message can say what happened to the target.
enum class TargetFailure {
    None,
    CantOpen,     // not a file that can be written (a folder, a read-only file, no such folder)
    NoTemporary,  // no temporary file can be made beside it; the target is left alone
    CantWrite,    // writing, flushing or syncing the new bytes failed; the target is left alone
    CantReplace,  // the complete new file could not take the target's place
};

struct TargetFile {
    std::string path;       // as given, for messages
    std::string target;     // where the bytes go: the path given, a symbolic link followed
    std::string temporary;  // the temporary file's name, empty while it has none (unnamed)
    std::FILE* file = nullptr;
    bool direct = false;   // not a regular file: written in place
    bool inPlace = false;  // a file with several names: the new bytes are copied back into it
    bool existed = false;
    struct stat original {};
    TargetFailure failure = TargetFailure::None;
    int error = 0;  // errno of the failure
};

// Opens `path` for writing. With `regularOnly` anything but a regular file (or a name that
// does not exist yet) is refused; always refused are folders and a file the user could not
// open for writing. A name of an open descriptor (/dev/stdout, /dev/fd/N, /proc/...) is
// written directly unless `regularOnly`, like a terminal or a pipe.
bool openTargetFile(TargetFile& target, const char* path, bool regularOnly);
// Flushes, syncs and closes the file, then lets it take the target's place and sets the
// target's access and modification times to `times` when given. On failure the target is
// unchanged (unless the failure came while copying back into a file with several names)
// and the temporary file is gone.
bool commitTargetFile(TargetFile& target, const std::timespec* times);
// Closes the file and removes the temporary file; the target stays as it was.
void abandonTargetFile(TargetFile& target);
// The device and inode the new bytes end up at (the temporary file's until the commit,
// which gives it the target's name).
bool targetIdentity(const TargetFile& target, dev_t& device, ino_t& inode);

// The system's reason for a failure, and the failure described in a few words.
const char* failureReason(int error);

// Every temporary file is removed when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the
// program; installed with the first temporary file, and not for a signal that is ignored.
void installTemporaryCleanup();

}  // namespace vorl
