// Byte sources, sinks and buffers: what the character streams read from and write to.
//
// A source or sink is a small record of an opaque state and function pointers, so the
// same decoder and encoder serve files, standard input and output, and memory blocks.
#pragma once

#include <cstddef>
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

// Growable bytes. The storage is owned once the buffer has grown it, and borrowed when
// the buffer was set up over existing data (never append to a borrowed buffer).
struct ByteBuffer {
    unsigned char* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t allocated = 0;
    std::uint32_t readPos = 0;
};

void initByteBuffer(ByteBuffer& buffer);
void initByteBufferOver(ByteBuffer& buffer, const void* data, std::uint32_t length);
void appendByte(ByteBuffer& buffer, unsigned char byte);
int popByte(ByteBuffer& buffer);  // -1 when empty
void releaseByteBuffer(ByteBuffer& buffer);
void clearByteBuffer(ByteBuffer& buffer);  // forgets borrowed storage without freeing it

// The state of a file source: the file, a stack of pushed-back bytes (read first, last
// pushed first), and the block read ahead from the file. `endOfFile` is set only once a
// read has found no more bytes, like a C stream's end-of-file indicator. The input stream
// reads the block directly on its fast path.
struct FileSourceState {
    std::FILE* file = nullptr;
    ByteBuffer pushedBack;
    unsigned char* block = nullptr;
    std::uint32_t blockPos = 0;
    std::uint32_t blockEnd = 0;
    bool endOfFile = false;
    int readError = 0;  // errno of the read that failed, 0 while every read went well
};
inline constexpr std::uint32_t kFileBlockSize = 64 * 1024;

// A source over an open file (binary mode), reading through a block of its own.
ByteSource newFileSource(std::FILE* file);
// Frees the state (and closes the file when `closeFile` is set); clears `source`, so a
// second free does nothing.
void freeFileSource(ByteSource& source, bool closeFile);
int fileSourceNextByte(void* state);
// The errno of the read of a file source that failed (EIO when the system gave none), or 0.
int fileSourceError(const ByteSource& source);
inline bool isFileSource(const ByteSource& source) { return source.nextByte == fileSourceNextByte; }
// A source over a caller-owned buffer, which is neither copied nor freed.
ByteSource newBufferSource(ByteBuffer& buffer);
void freeBufferSource(ByteSource& source);
int bufferSourceNextByte(void* state);
inline bool isBufferSource(const ByteSource& source) { return source.nextByte == bufferSourceNextByte; }

// Writes `count` bytes to the sink, as `emitByte` for each would; a file sink or a buffer
// sink takes them in one copy.
void emitBytes(ByteSink& sink, const unsigned char* bytes, std::size_t count);

// A sink over an open file, buffered; flushFileSink pushes the bytes out to the file and
// flushes the file. The sink neither opens nor closes the file.
ByteSink newFileSink(std::FILE* file);
void flushFileSink(ByteSink& sink);
// The errno of the first write or flush of a file sink that failed, or 0 (always 0 for
// other sinks). After a failure the sink drops every further byte; the owner decides
// what the failure means (a file that must not replace anything, a message).
int fileSinkError(const ByteSink& sink);
// Tests put a writer in place of fwrite for every file sink to make writes fail where
// they choose (it returns the bytes written and sets errno on a shortfall); null
// restores fwrite.
using FileSinkWriter = std::size_t (*)(const void* bytes, std::size_t count, std::FILE* file);
void setFileSinkWriter(FileSinkWriter writer);
// Flushes, then frees the state (not the file); clears `sink`.
void freeFileSink(ByteSink& sink);
std::FILE* fileOfSink(const ByteSink& sink);  // null for a sink that is not a file sink
// A sink that appends to a caller-owned buffer (diagnostics or output kept in memory).
ByteSink newBufferSink(ByteBuffer& buffer);
bool isBufferSink(const ByteSink& sink);

}  // namespace vorl
