#include "lib/document/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorl {

namespace {
inline unsigned char lowerByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char upperByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
inline int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

[[noreturn]] void fatalStop(const char* message) {
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::fflush(stderr);
    std::_Exit(2);
}

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) fatalStop("Out of memory!");
    return p;
}

void* reallocate(void* block, std::size_t size) {
    if (block == nullptr) return allocate(size);
    void* p = std::realloc(block, size == 0 ? 1 : size);
    if (p == nullptr) fatalStop("Out of memory!");
    return p;
}

void release(void* block) { std::free(block); }

void clearMemory(void* block, std::size_t size) {
    if (block != nullptr && size > 0) std::memset(block, 0, size);
}

void installOutOfMemoryHandler() {
    std::set_new_handler([] { fatalStop("Out of memory!"); });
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
