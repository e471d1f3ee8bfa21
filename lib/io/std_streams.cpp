/*
 * Probes descriptors 0 to 2 and records the closed ones in a shared array that
 * standardStreamWasClosed reads, so the opening pass must run first.
 */
#include "lib/io/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vorl {

namespace {
bool gClosed[3] = {false, false, false};
}  // namespace

void openClosedStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        gClosed[fd] = true;
        // The lowest free number is the one that is closed.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Differs when an earlier open failed: descriptor 1 may then get number 0.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool standardStreamWasClosed(int descriptor) {
    return descriptor >= 0 && descriptor < 3 && gClosed[descriptor];
}

}  // namespace vorl
