/*
 * Hands work by pointer to a pthread, halving the stack size until one starts, then blocks until
 * it ends; the size is recorded in the calling thread's own variable.
 */
#include "lib/document/deep_stack.h"

#include <pthread.h>
#include <sys/resource.h>

namespace vorl {

namespace {

thread_local std::size_t tLastStackBytes = 0;

void* runWork(void* arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}

bool startThread(const std::function<void()>& work, std::size_t stackBytes, pthread_t& thread) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const bool started =
        pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
        pthread_create(&thread, &attr, runWork, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attr);
    return started;
}

// A stack may take at most a quarter of a limited address space: the rest is for the tree.
std::size_t firstStackSize(std::size_t wanted) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // Under a 2 GiB limit the share is 512 MiB, which replaces a 4 GiB request.
        const std::size_t share = static_cast<std::size_t>(limit.rlim_cur / 4);
        if (share < wanted) return share;
    }
    return wanted;
}

}  // namespace

void runWithDeepStack(const std::function<void()>& work, std::size_t stackBytes) {
    // From 4 GiB down to 1 MiB makes at most 13 tries; a request under 1 MiB skips the loop.
    for (std::size_t size = firstStackSize(stackBytes); size >= kSmallestDeepStackBytes; size /= 2) {
        pthread_t thread;
        if (!startThread(work, size, thread)) continue;
        tLastStackBytes = size;
        // The thread borrows `work`, so returning before it ends could leave it a dangling
        // pointer.
        pthread_join(thread, nullptr);
        return;
    }
    tLastStackBytes = 0;
    work();
}

std::size_t lastDeepStackBytes() { return tLastStackBytes; }

}  // namespace vorl
