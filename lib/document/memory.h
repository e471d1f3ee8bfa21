// The one allocator and the byte-string helpers every component shares.
//
// Nothing here returns failure: running out of memory ends the program with
// "Fatal error: Out of memory!" and exit status 2. Case mapping is ASCII only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace vorl {

// Blocks of up to 120 bytes are aligned to 8 bytes, larger ones as malloc aligns them.
void* allocate(std::size_t size);
void* reallocate(void* block, std::size_t size);
void release(void* block);
void clearMemory(void* block, std::size_t size);

// Writes "Fatal error: %s\n" to standard error and exits with status 2.
[[noreturn]] void fatalStop(const char* message);
// Hooks that fatalStop calls once each, in the order they were added, before its message,
// so that output still held in buffers (diagnostics) comes before it and files being
// written are finished. At most four.
void addFatalStopHook(void (*hook)());

// Makes a failing `new` take the same fatal stop as `allocate`.
void installOutOfMemoryHandler();

// For tests: the next `count` allocations (allocate, and reallocate of a new or a growing
// block) succeed and every one after them fails as running out of memory does; with
// kNeverFailAllocations (the default) none fails.
inline constexpr std::uint64_t kNeverFailAllocations = UINT64_MAX;
void failAllocationsAfter(std::uint64_t count);

// True while the calling thread has used less than half of its stack, counted from the top
// of the stack. The builders recurse once per level of nesting and nest no deeper once it is
// false, so that the printer, whose frames per level are about as large as theirs, still
// finds room for the whole tree.
bool stackHasRoomForNesting();

// Typed helpers over `allocate`: zeroed storage for one record or an array.
template <typename T>
T* allocateZeroed(std::size_t count = 1) {
    void* p = allocate(sizeof(T) * count);
    clearMemory(p, sizeof(T) * count);
    return static_cast<T*>(p);
}

std::size_t stringLength(const char* text);
char* duplicateString(const char* text);
char* duplicateStringN(const char* text, std::size_t n);
std::size_t copyString(char* destination, const char* source);
std::size_t appendString(char* destination, const char* source);
std::size_t copyStringLimited(char* destination, const char* source, std::size_t size);
int compareStrings(const char* a, const char* b);
int compareStringsIgnoreCase(const char* a, const char* b);
int compareStringsN(const char* a, const char* b, std::size_t n);
int compareStringsIgnoreCaseN(const char* a, const char* b, std::size_t n);
const char* findInBuffer(const char* buffer, std::size_t length, const char* text);
const char* findIgnoreCase(const char* text, const char* part);
char* lowerString(char* text);
char* upperString(char* text);
int formatString(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int formatStringV(char* buffer, std::size_t size, const char* format, std::va_list args);

// Replaces the owned text at `slot` by a copy of `text` (or null), freeing the old one.
void replaceString(char*& slot, const char* text);

}  // namespace vorl
