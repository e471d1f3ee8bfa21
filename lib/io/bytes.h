// Byte sources, sinks and buffers: what the character streams read from and write to.
//
// A source or sink is a small record of an opaque state and function pointers, so the
// same decoder and encoder serve files, standard input and output, and memory blocks.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vorl {

struct ByteSource {
    void* sourceState = nullptr;
    int (*nextByte)(void* state) = nullptr;  // 0..255, or -1 at the end
    void (*pushBackByte)(void* state, int byte) = nullptr;
    bool (*isExhausted)(void* state) = nullptr;
};

struct ByteSink {
    void* sinkState = nullptr;
    void (*emitByte)(void* state, int byte) = nullptr;  // writes the low 8 bits
};

struct ByteBuffer {
    unsigned char* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t allocated = 0;
    std::uint32_t readPos = 0;
};

void initByteBuffer(ByteBuffer& buffer);
void initByteBufferOver(ByteBuffer& buffer, const void* data, std::uint32_t length);
void appendByte(ByteBuffer& buffer, unsigned char byte);
int popByte(ByteBuffer& buffer);        // -1 when empty
void releaseByteBuffer(ByteBuffer& buffer);
void clearByteBuffer(ByteBuffer& buffer);  // forgets borrowed storage without freeing it

// A source over an open file (binary mode), reading through a buffer of its own.
ByteSource newFileSource(std::FILE* file);
void freeFileSource(ByteSource& source, bool closeFile);
// A source over a caller-owned buffer, which is neither copied nor freed.
ByteSource newBufferSource(ByteBuffer& buffer);
void freeBufferSource(ByteSource& source);

// A sink over an open file, buffered; the owner of the file flushes and closes it.
ByteSink newFileSink(std::FILE* file);
void flushFileSink(ByteSink& sink);
void freeFileSink(ByteSink& sink);
std::FILE* fileOfSink(const ByteSink& sink);

}  // namespace vorl
