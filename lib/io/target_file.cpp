#include "lib/io/target_file.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "lib/document/memory.h"

namespace vorl {

namespace {

// --- Removing temporary files when a signal ends the program -------------------------

// A handler may only touch what is ready before it runs: fixed slots whose name is
// complete before the slot is marked in use.
constexpr int kSlotCount = 4;
char gSlotNames[kSlotCount][PATH_MAX];
volatile std::sig_atomic_t gSlotUsed[kSlotCount];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTemporariesAndDie(int signal) {
    for (int i = 0; i < kSlotCount; ++i)
        if (gSlotUsed[i]) ::unlink(gSlotNames[i]);
    // Die of the signal itself, so that the caller sees how the program ended.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

// A fatal stop (out of memory) ends the program without unwinding: its temporary files go
// the same way as at a signal.
void removeTemporaries() {
    for (int i = 0; i < kSlotCount; ++i)
        if (gSlotUsed[i]) ::unlink(gSlotNames[i]);
}

int claimSlot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        if (gSlotUsed[i]) continue;
        std::memcpy(gSlotNames[i], name.c_str(), name.size() + 1);
        gSlotUsed[i] = 1;
        return i;
    }
    return -1;
}

void releaseSlot(const std::string& name) {
    for (int i = 0; i < kSlotCount; ++i)
        if (gSlotUsed[i] && name == gSlotNames[i]) gSlotUsed[i] = 0;
}

// Signals held off while a file with several names is being rewritten in place: stopped
// halfway it would hold neither the old bytes nor the new ones.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kCleanupSignals) sigaddset(&set, signal);
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

  private:
    sigset_t saved_;
};

// --- Checks before the target is touched ---------------------------------------------

// Where the bytes really go: a link is followed, so that the link itself survives.
std::string resolveTarget(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) != nullptr) return resolved;
    }
    return path;
}

// Whether the user could have opened the file for writing. Root passes every permission
// check, so for root a file that nobody may write counts as read-only on purpose.
bool userMayWrite(const std::string& path, const struct stat& st) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    if (geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// These name whatever a descriptor is open on, often a pipe or a terminal, and when a
// regular file, one the caller opened: it is written where it is.
bool namesDescriptor(const std::string& path) {
    return path.starts_with("/dev/fd/") || path.starts_with("/dev/std") || path.starts_with("/proc/");
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// --- What the new file takes over from the old one -----------------------------------

void copyExtendedAttributes(const std::string& from, int to) {
    ssize_t size = listxattr(from.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = listxattr(from.c_str(), names.data(), names.size());
    if (size <= 0) return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<std::size_t>(length) + 1);
        length = getxattr(from.c_str(), name, value.data(), value.size());
        if (length < 0) continue;
        // Attributes the user may not set (another user's trusted ones) stay behind.
        fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0);
    }
}

// Owner and group where the user may set them; a set-user-id or set-group-id bit is kept
// only with the owner or group it belongs to, so that nobody's program becomes another's.
void carryOver(int fd, const std::string& from, const struct stat& original) {
    struct stat now;
    if (fstat(fd, &now) != 0) now = original;
    if (now.st_uid != original.st_uid || now.st_gid != original.st_gid) {
        if (fchown(fd, original.st_uid, original.st_gid) != 0)
            fchown(fd, static_cast<uid_t>(-1), original.st_gid);
        if (fstat(fd, &now) != 0) now.st_uid = static_cast<uid_t>(-1);
    }
    // After the owner, because changing the owner drops file capabilities.
    copyExtendedAttributes(from, fd);
    mode_t mode = original.st_mode & 07777;
    if (now.st_uid != original.st_uid) mode &= ~S_ISUID;
    if (now.st_gid != original.st_gid) mode &= ~S_ISGID;
    fchmod(fd, mode);
}

void newFileMode(int fd) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

bool fail(TargetFile& t, TargetFailure failure, int error) {
    if (t.file != nullptr) std::fclose(t.file);
    t.file = nullptr;
    if (!t.temporary.empty()) {
        ::unlink(t.temporary.c_str());
        releaseSlot(t.temporary);
        t.temporary.clear();
    }
    t.failure = failure;
    t.error = error != 0 ? error : EIO;
    return false;
}

bool openDirect(TargetFile& t) {
    t.direct = true;
    int fd = ::open(t.target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(t, TargetFailure::CantOpen, errno);
    t.file = fdopen(fd, "wb");
    if (t.file == nullptr) {
        int error = errno;
        ::close(fd);
        return fail(t, TargetFailure::CantOpen, error);
    }
    return true;
}

// Copies the complete new bytes back into the target, which keeps its inode and so every
// name, owner and attribute it has. Space is claimed first, so a full disk is found out
// before the first old byte is overwritten.
bool copyBack(TargetFile& t, int from) {
    off_t size = lseek(from, 0, SEEK_END);
    if (size < 0) return fail(t, TargetFailure::CantWrite, errno);
    int to = ::open(t.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) return fail(t, TargetFailure::CantReplace, errno);
    SignalsHeld held;
    // The target's size stays as it is, so that a failure before the first write leaves
    // it byte for byte.
    if (size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int error = errno;
        ::close(to);
        return fail(t, TargetFailure::CantWrite, error);
    }
    std::vector<char> block(64 * 1024);
    for (off_t at = 0; at < size;) {
        ssize_t got = pread(from, block.data(), block.size(), at);
        if (got <= 0) {
            int error = got < 0 ? errno : EIO;
            ::close(to);
            return fail(t, TargetFailure::CantReplace, error);
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0) {
                int error = errno;
                ::close(to);
                return fail(t, TargetFailure::CantReplace, error);
            }
            done += put;
        }
        at += got;
    }
    if (ftruncate(to, size) != 0 || fsync(to) != 0) {
        int error = errno;
        ::close(to);
        return fail(t, TargetFailure::CantReplace, error);
    }
    if (::close(to) != 0) return fail(t, TargetFailure::CantReplace, errno);
    return true;
}

// A temporary file with a name in the target's folder; -1 after `fail` when none can be made.
int openNamedTemporary(TargetFile& t) {
    std::string name = folderOf(t.target) + "/.vorl-XXXXXX";
    // A signal between making the file and noting its name would leave it behind.
    SignalsHeld held;
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        // No folder of that name is no file of that name: nothing can be opened there.
        const int error = errno;
        const bool noFolder = error == ENOENT || error == ENOTDIR;
        fail(t, noFolder ? TargetFailure::CantOpen : TargetFailure::NoTemporary, error);
        return -1;
    }
    t.temporary = name;
    claimSlot(t.temporary);
    return fd;
}

// Copies every byte of `from` into `to` from the start, each write checked; 0 or errno.
int copyContents(int from, int to) {
    std::vector<char> block(64 * 1024);
    for (off_t at = 0;;) {
        ssize_t got = pread(from, block.data(), block.size(), at);
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0) return errno;
            done += put;
        }
        at += got;
    }
}

// Gives the complete unnamed file a temporary name beside the target, ready for the
// rename. Where it cannot be linked in (no /proc), its bytes go to a named temporary file.
bool nameUnnamedFile(TargetFile& t, int fd) {
    const std::string folder = folderOf(t.target);
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long seed = static_cast<unsigned long long>(getpid()) * 6364136223846793005ULL ^
                              static_cast<unsigned long long>(std::time(nullptr)) ^
                              reinterpret_cast<std::uintptr_t>(&t);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/.vorl-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
        }
        SignalsHeld held;
        if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.temporary = name;
            claimSlot(t.temporary);
            return true;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    if (error == EEXIST) return fail(t, TargetFailure::NoTemporary, error);
    const int copy = openNamedTemporary(t);
    if (copy < 0) return false;
    if (t.existed)
        carryOver(copy, t.target, t.original);
    else
        newFileMode(copy);
    error = copyContents(fd, copy);
    if (error == 0 && fsync(copy) != 0) error = errno;
    if (::close(copy) != 0 && error == 0) error = errno;
    if (error != 0) return fail(t, TargetFailure::CantWrite, error);
    return true;
}

}  // namespace

const char* failureReason(int error) { return std::strerror(error); }

void installTemporaryCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    addFatalStopHook(removeTemporaries);
    for (int signal : kCleanupSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndDie;
        sigemptyset(&handler.sa_mask);
        for (int other : kCleanupSignals) sigaddset(&handler.sa_mask, other);
        sigaction(signal, &handler, nullptr);
    }
}

bool openTargetFile(TargetFile& t, const char* path, bool regularOnly) {
    t = TargetFile{};
    t.path = path;
    if (!regularOnly && namesDescriptor(t.path)) {
        t.target = t.path;
        return openDirect(t);
    }
    t.target = resolveTarget(path);
    if (::stat(t.target.c_str(), &t.original) == 0) {
        t.existed = true;
        if (S_ISDIR(t.original.st_mode)) return fail(t, TargetFailure::CantOpen, EISDIR);
        if (!S_ISREG(t.original.st_mode)) {
            // A pipe opened for writing waits for a reader, and a file written back has
            // been read to its end already: only a regular file can be written back.
            if (regularOnly) return fail(t, TargetFailure::CantOpen, EINVAL);
            return openDirect(t);
        }
        if (!userMayWrite(t.target, t.original)) return fail(t, TargetFailure::CantOpen, errno);
        t.inPlace = t.original.st_nlink > 1;
    } else if (errno != ENOENT) {
        return fail(t, TargetFailure::CantOpen, errno);
    }

    installTemporaryCleanup();
    // An unnamed file, where the system has them, needs no cleaning up whatever ends the
    // program: it gets a name only when complete. Elsewhere a short name, so that it fits
    // wherever the target's name fits.
    int fd = ::open(folderOf(t.target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return fail(t, TargetFailure::CantOpen, error);
        fd = openNamedTemporary(t);
        if (fd < 0) return false;
    }
    if (t.existed && !t.inPlace)
        carryOver(fd, t.target, t.original);
    else if (!t.existed)
        newFileMode(fd);
    t.file = fdopen(fd, "wb");
    if (t.file == nullptr) {
        int error = errno;
        ::close(fd);
        return fail(t, TargetFailure::NoTemporary, error);
    }
    return true;
}

bool commitTargetFile(TargetFile& t, const std::timespec* times) {
    if (t.file == nullptr) return fail(t, TargetFailure::CantWrite, EBADF);
    int fd = fileno(t.file);
    errno = 0;
    if (std::fflush(t.file) != 0 || std::ferror(t.file)) return fail(t, TargetFailure::CantWrite, errno);
    // A terminal or a pipe has nothing to sync.
    if (!t.direct && fsync(fd) != 0) return fail(t, TargetFailure::CantWrite, errno);
    if (t.inPlace && !copyBack(t, fd)) return false;
    if (!t.inPlace && !t.direct && t.temporary.empty() && !nameUnnamedFile(t, fd)) return false;
    std::FILE* file = t.file;
    t.file = nullptr;
    if (std::fclose(file) != 0) return fail(t, TargetFailure::CantWrite, errno);
    if (t.direct) return true;

    if (t.inPlace) {
        if (!t.temporary.empty()) ::unlink(t.temporary.c_str());
    } else if (std::rename(t.temporary.c_str(), t.target.c_str()) != 0) {
        return fail(t, TargetFailure::CantReplace, errno);
    }
    releaseSlot(t.temporary);
    t.temporary.clear();
    // The new name is on disk only once the folder is.
    int folder = ::open(folderOf(t.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    if (times != nullptr) utimensat(AT_FDCWD, t.target.c_str(), times, 0);
    return true;
}

void abandonTargetFile(TargetFile& t) {
    fail(t, TargetFailure::None, 0);
    t.failure = TargetFailure::None;
    t.error = 0;
}

bool targetIdentity(const TargetFile& t, dev_t& device, ino_t& inode) {
    struct stat st;
    bool ok = t.file != nullptr ? fstat(fileno(t.file), &st) == 0 : ::stat(t.target.c_str(), &st) == 0;
    if (!ok) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

}  // namespace vorl
