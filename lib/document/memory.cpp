#include "lib/document/memory.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace vorl {

namespace {
inline unsigned char lowerByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char upperByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
inline int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

namespace {
constexpr int kFatalStopHookCount = 4;
void (*gFatalStopHooks[kFatalStopHookCount])() = {};
}  // namespace

void addFatalStopHook(void (*hook)()) {
    for (auto& slot : gFatalStopHooks) {
        if (slot == nullptr) {
            slot = hook;
            return;
        }
    }
}

[[noreturn]] void fatalStop(const char* message) {
    // Each hook runs once: a fatal stop inside one must not come back to it.
    for (auto& slot : gFatalStopHooks) {
        if (void (*hook)() = slot) {
            slot = nullptr;
            hook();
        }
    }
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::fflush(stderr);
    std::_Exit(2);
}

namespace {
std::atomic<std::uint64_t> gAllocationsLeft{kNeverFailAllocations};

// Counts one allocation against the test limit: false once it is used up.
inline bool allocationAllowed() {
    std::uint64_t left = gAllocationsLeft.load(std::memory_order_relaxed);
    if (left == kNeverFailAllocations) return true;
    do {
        if (left == 0) return false;
    } while (!gAllocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
    return true;
}
}  // namespace

void failAllocationsAfter(std::uint64_t count) { gAllocationsLeft.store(count, std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__)
#define VORL_PLAIN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORL_PLAIN_ALLOCATOR 1
#endif
#endif

#ifdef VORL_PLAIN_ALLOCATOR

// Under the address sanitizer every block comes straight from malloc, so that a block
// used after it was freed is caught where it happens.
void* allocate(std::size_t size) {
    void* p = allocationAllowed() ? std::malloc(size == 0 ? 1 : size) : nullptr;
    if (p == nullptr) fatalStop("Out of memory!");
    return p;
}

void* reallocate(void* block, std::size_t size) {
    if (block == nullptr) return allocate(size);
    void* p = allocationAllowed() ? std::realloc(block, size == 0 ? 1 : size) : nullptr;
    if (p == nullptr) fatalStop("Out of memory!");
    return p;
}

void release(void* block) { std::free(block); }

#else

// A parse makes and frees small blocks by the hundred thousand (element names,
// attribute names and values), and freeing a whole tree at once overruns malloc's
// per-thread caches. Small blocks therefore come from size classes of 8-byte steps,
// carved from slabs and kept on a free list per class once given back; the slabs stay
// for the next document. Every block carries one word before it: its class, or zero
// for a block that came from malloc (whose header takes 16 bytes, so that it stays
// aligned like malloc's own).
namespace {

constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::size_t kLargestSmall = 120;                      // payload bytes
constexpr std::size_t kClassCount = kLargestSmall / kWord + 1;  // class c: c words of payload
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kLargeHeader = 16;

struct SmallBlocks {
    void* freeList[kClassCount] = {};
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;
    SmallBlocks* nextSpare = nullptr;
};

// Each thread carves and reuses blocks through a cache of its own, so that documents
// processed on several threads at once take no lock per block (a block freed on another
// thread than the one that made it simply joins the freeing thread's lists). A thread that
// ends leaves its cache, free lists and the rest of its slab, to the next one that starts.
std::mutex gSpareLock;
SmallBlocks* gSpare = nullptr;
thread_local SmallBlocks* tBlocks = nullptr;

struct CacheReturn {
    bool armed = false;
    ~CacheReturn() {
        if (tBlocks == nullptr) return;
        const std::lock_guard<std::mutex> hold(gSpareLock);
        tBlocks->nextSpare = gSpare;
        gSpare = tBlocks;
        tBlocks = nullptr;
    }
};
thread_local CacheReturn tCacheReturn;

[[gnu::noinline]] SmallBlocks& takeCache() {
    SmallBlocks* blocks = nullptr;
    {
        const std::lock_guard<std::mutex> hold(gSpareLock);
        if (gSpare != nullptr) {
            blocks = gSpare;
            gSpare = blocks->nextSpare;
        }
    }
    if (blocks == nullptr) blocks = new SmallBlocks;
    blocks->nextSpare = nullptr;
    tBlocks = blocks;
    tCacheReturn.armed = true;  // its first use makes the thread hand the cache back at its end
    return *blocks;
}

inline SmallBlocks& threadBlocks() {
    SmallBlocks* blocks = tBlocks;
    return blocks != nullptr ? *blocks : takeCache();
}

inline std::uint64_t& headerOf(void* block) { return static_cast<std::uint64_t*>(block)[-1]; }

void* allocateLarge(std::size_t size) {
    auto* base = static_cast<unsigned char*>(std::malloc(size + kLargeHeader));
    if (base == nullptr) fatalStop("Out of memory!");
    void* block = base + kLargeHeader;
    headerOf(block) = 0;
    return block;
}

void* carve(SmallBlocks& smallBlocks, std::size_t cls) {
    const std::size_t bytes = kWord + cls * kWord;
    if (static_cast<std::size_t>(smallBlocks.end - smallBlocks.next) < bytes) {
        // The rest of the old slab is too small for this class; it is simply left.
        auto* slab = static_cast<unsigned char*>(std::malloc(kSlabBytes));
        if (slab == nullptr) fatalStop("Out of memory!");
        smallBlocks.next = slab;
        smallBlocks.end = slab + kSlabBytes;
    }
    void* block = smallBlocks.next + kWord;
    smallBlocks.next += bytes;
    headerOf(block) = cls;
    return block;
}

inline std::size_t classOf(std::size_t size) { return size == 0 ? 1 : (size + kWord - 1) / kWord; }

}  // namespace

void* allocate(std::size_t size) {
    if (!allocationAllowed()) fatalStop("Out of memory!");
    if (size > kLargestSmall) return allocateLarge(size);
    const std::size_t cls = classOf(size);
    SmallBlocks& smallBlocks = threadBlocks();
    if (void* block = smallBlocks.freeList[cls]) {
        smallBlocks.freeList[cls] = *static_cast<void**>(block);
        return block;
    }
    return carve(smallBlocks, cls);
}

void release(void* block) {
    if (block == nullptr) return;
    const std::uint64_t cls = headerOf(block);
    if (cls == 0) {
        std::free(static_cast<unsigned char*>(block) - kLargeHeader);
        return;
    }
    SmallBlocks& smallBlocks = threadBlocks();
    *static_cast<void**>(block) = smallBlocks.freeList[cls];
    smallBlocks.freeList[cls] = block;
}

void* reallocate(void* block, std::size_t size) {
    if (block == nullptr) return allocate(size);
    const std::uint64_t cls = headerOf(block);
    if (cls == 0 && size > kLargestSmall) {
        if (!allocationAllowed()) fatalStop("Out of memory!");
        auto* base = static_cast<unsigned char*>(
            std::realloc(static_cast<unsigned char*>(block) - kLargeHeader, size + kLargeHeader));
        if (base == nullptr) fatalStop("Out of memory!");
        return base + kLargeHeader;
    }
    if (cls != 0 && size <= cls * kWord) return block;
    // Between the two kinds, or into a larger class: a new block takes the contents.
    void* moved = allocate(size);
    const std::size_t had = cls != 0 ? cls * kWord : size;
    std::memcpy(moved, block, had < size ? had : size);
    release(block);
    return moved;
}

#endif

void clearMemory(void* block, std::size_t size) {
    if (block != nullptr && size > 0) std::memset(block, 0, size);
}

void installOutOfMemoryHandler() {
    std::set_new_handler([] { fatalStop("Out of memory!"); });
}

namespace {

// Below this address the calling thread has used half of its stack; 0 when unknown.
thread_local std::uintptr_t tNestingFloor = 0;
thread_local bool tNestingFloorKnown = false;

void learnNestingFloor() {
    tNestingFloorKnown = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* base = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &base, &size) == 0 && base != nullptr && size > 0;
    pthread_attr_destroy(&attributes);
    if (known) tNestingFloor = reinterpret_cast<std::uintptr_t>(base) + size / 2;
}

}  // namespace

bool stackHasRoomForNesting() {
    if (!tNestingFloorKnown) learnNestingFloor();
    return tNestingFloor == 0 || reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) > tNestingFloor;
}

std::size_t stringLength(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

char* duplicateString(const char* text) {
    if (text == nullptr) return nullptr;
    std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(allocate(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

char* duplicateStringN(const char* text, std::size_t n) {
    if (text == nullptr || n == 0) return nullptr;
    std::size_t len = 0;
    while (len < n && text[len] != '\0') ++len;
    char* copy = static_cast<char*>(allocate(len + 1));
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

std::size_t copyString(char* destination, const char* source) {
    std::size_t n = std::strlen(source);
    std::memcpy(destination, source, n + 1);
    return n;
}

std::size_t appendString(char* destination, const char* source) {
    return copyString(destination + std::strlen(destination), source);
}

std::size_t copyStringLimited(char* destination, const char* source, std::size_t size) {
    if (size == 0) return 0;
    std::size_t i = 0;
    while (i + 1 < size && source[i] != '\0') {
        destination[i] = source[i];
        ++i;
    }
    destination[i] = '\0';
    return size - i;
}

int compareStrings(const char* a, const char* b) { return sign(std::strcmp(a, b)); }

int compareStringsIgnoreCase(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        unsigned char cx = lowerByte(*x), cy = lowerByte(*y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

int compareStringsN(const char* a, const char* b, std::size_t n) { return sign(std::strncmp(a, b, n)); }

int compareStringsIgnoreCaseN(const char* a, const char* b, std::size_t n) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char cx = lowerByte(x[i]), cy = lowerByte(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
    return 0;
}

const char* findInBuffer(const char* buffer, std::size_t length, const char* text) {
    std::size_t n = std::strlen(text);
    if (n > length) return nullptr;
    if (n == 0) return buffer;
    const void* hit = memmem(buffer, length, text, n);
    return static_cast<const char*>(hit);
}

const char* findIgnoreCase(const char* text, const char* part) {
    std::size_t n = std::strlen(part);
    for (const char* p = text; *p != '\0'; ++p) {
        if (compareStringsIgnoreCaseN(p, part, n) == 0) return p;
    }
    return n == 0 ? text : nullptr;
}

char* lowerString(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p; ++p) *p = static_cast<char>(lowerByte(static_cast<unsigned char>(*p)));
    return text;
}

char* upperString(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p; ++p) *p = static_cast<char>(upperByte(static_cast<unsigned char>(*p)));
    return text;
}

int formatStringV(char* buffer, std::size_t size, const char* format, std::va_list args) {
    if (size == 0) return 0;
    int n = std::vsnprintf(buffer, size, format, args);
    // On a formatting failure the buffer's contents are unspecified; callers rely on a text.
    if (n < 0) buffer[0] = '\0';
    return n;
}

int formatString(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = formatStringV(buffer, size, format, args);
    va_end(args);
    return n;
}

void replaceString(char*& slot, const char* text) {
    char* copy = duplicateString(text);
    release(slot);
    slot = copy;
}

}  // namespace vorl
