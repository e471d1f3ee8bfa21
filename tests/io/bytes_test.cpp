/*
 * Checks a growable byte buffer and the sources and sinks that move single bytes from and to files
 * or memory. Sources and sinks are called through members that take the state pointer held beside
 * them, so a test hands source.sourceState or sink.sinkState back on each call. nextByte gives 0
 * to 255, or -1 at the end, and pushBackByte makes input readable again. The file kinds hold state
 * that has to be freed, and for a source the caller chooses whether the FILE closes too. The
 * buffer kinds work on a ByteBuffer that the test owns and can inspect between calls.
 */
#include "lib/io/bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/io/io_test_util.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

using testing_support::fileContents;
using testing_support::temporaryFileWith;

// --- ByteBuffer -----------------------------------------------------------------------

TEST(ByteBuffer, GrowsFrom256ByDoublingAndZeroFills) {
    ByteBuffer buffer;
    initByteBuffer(buffer);
    EXPECT_EQ(buffer.allocated, 0u);
    for (int i = 0; i < 255; ++i) appendByte(buffer, 0xAB);
    EXPECT_EQ(buffer.allocated, 256u);  // one spare byte is still there
    EXPECT_EQ(buffer.bytes[255], 0);
    // The buffer keeps one byte spare beyond its contents: 255 bytes fit in 256, but the 256th
    // forces 512.
    appendByte(buffer, 0xAB);
    EXPECT_EQ(buffer.allocated, 512u);
    EXPECT_EQ(buffer.size, 256u);
    for (std::uint32_t i = buffer.size; i < buffer.allocated; ++i) ASSERT_EQ(buffer.bytes[i], 0) << i;
    for (int i = 0; i < 5000; ++i) appendByte(buffer, static_cast<unsigned char>(i));
    // 256 + 5000 = 5256 bytes are stored by now, and doubling from 512 passes 1024, 2048 and 4096
    // before they fit in 8192.
    EXPECT_EQ(buffer.allocated, 8192u);
    EXPECT_EQ(buffer.bytes[256 + 4999], static_cast<unsigned char>(4999));
    releaseByteBuffer(buffer);
    EXPECT_EQ(buffer.bytes, nullptr);
    EXPECT_EQ(buffer.size | buffer.allocated | buffer.readPos, 0u);
}

TEST(ByteBuffer, PopsLastAppendedFirst) {
    ByteBuffer buffer;
    EXPECT_EQ(popByte(buffer), -1);
    appendByte(buffer, 'a');
    // 0xFF must come back as 255, distinct from the -1 that reports an empty buffer.
    appendByte(buffer, 0xFF);
    EXPECT_EQ(popByte(buffer), 0xFF);
    EXPECT_EQ(popByte(buffer), 'a');
    EXPECT_EQ(popByte(buffer), -1);
    releaseByteBuffer(buffer);
}

TEST(ByteBuffer, BorrowsDataUntilCleared) {
    const char text[] = "abc";
    ByteBuffer buffer;
    // sizeof counts the closing zero, so the borrowed length is 4 rather than 3.
    initByteBufferOver(buffer, text, sizeof text);
    EXPECT_EQ(buffer.bytes, reinterpret_cast<const unsigned char*>(text));
    EXPECT_EQ(buffer.size, 4u);
    EXPECT_EQ(buffer.allocated, 4u);
    EXPECT_EQ(buffer.readPos, 0u);
    clearByteBuffer(buffer);  // must not free the borrowed text
    EXPECT_EQ(buffer.bytes, nullptr);
    EXPECT_EQ(buffer.size | buffer.allocated | buffer.readPos, 0u);
}

// --- FileSource -----------------------------------------------------------------------

std::string drain(ByteSource& source) {
    std::string out;
    // Reading stops only at a negative result, so zero bytes are kept too. For a file source that
    // last read is also what makes it exhausted.
    for (int b; (b = source.nextByte(source.sourceState)) >= 0;) out.push_back(static_cast<char>(b));
    return out;
}

TEST(FileSource, PushedBackBytesComeFirstLastPushedFirst) {
    std::FILE* file = temporaryFileWith("xyz");
    ByteSource source = newFileSource(file);
    EXPECT_EQ(source.nextByte(source.sourceState), 'x');
    for (int b : {'a', 'b', 'c'}) source.pushBackByte(source.sourceState, b);
    EXPECT_EQ(drain(source), "cbayz");
    freeFileSource(source, true);
}

TEST(FileSource, PushingBackInReverseRestoresInput) {
    // Bytes above 0x7F would look like the end if they came back sign-extended; 0xFE must read as
    // 254.
    std::FILE* file = temporaryFileWith("\x01\xFE\x80rest");
    ByteSource source = newFileSource(file);
    int b1 = source.nextByte(source.sourceState);
    int b2 = source.nextByte(source.sourceState);
    int b3 = source.nextByte(source.sourceState);
    source.pushBackByte(source.sourceState, b3);
    source.pushBackByte(source.sourceState, b2);
    source.pushBackByte(source.sourceState, b1);
    EXPECT_EQ(drain(source), "\x01\xFE\x80rest");
    freeFileSource(source, true);
}

// Exhaustion follows a C stream's end-of-file indicator: it needs a read that found
// nothing, and bytes given back revive the source.
TEST(FileSource, ExhaustedOnlyAfterAReadHitTheEnd) {
    std::FILE* file = temporaryFileWith("ab");
    ByteSource source = newFileSource(file);
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), 'a');
    EXPECT_EQ(source.nextByte(source.sourceState), 'b');
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), -1);
    EXPECT_TRUE(source.isExhausted(source.sourceState));

    source.pushBackByte(source.sourceState, 'b');
    source.pushBackByte(source.sourceState, 'a');
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), 'a');
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), 'b');
    // This time no further read is needed: the earlier read already met the end of the file, so
    // the source is exhausted as soon as the given-back bytes are used up.
    EXPECT_TRUE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), -1);
    freeFileSource(source, true);
}

// A read that fails ends the source like the end of the file, and keeps the system's
// reason for the message; a source that read to its end has none.
TEST(FileSource, KeepsTheReasonOfAFailedRead) {
    // Opening a folder for reading succeeds here, but reading from it fails with EISDIR.
    std::FILE* folder = std::fopen("/", "rb");
    ASSERT_NE(folder, nullptr);
    ByteSource failing = newFileSource(folder);
    EXPECT_EQ(failing.nextByte(failing.sourceState), -1);
    EXPECT_EQ(fileSourceError(failing), EISDIR);
    freeFileSource(failing, true);

    ByteSource whole = newFileSource(temporaryFileWith("ab"));
    while (whole.nextByte(whole.sourceState) != -1) {
    }
    EXPECT_EQ(fileSourceError(whole), 0);
    freeFileSource(whole, true);
}

TEST(FileSource, EmptyFile) {
    std::FILE* file = temporaryFileWith("");
    ByteSource source = newFileSource(file);
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), -1);
    EXPECT_TRUE(source.isExhausted(source.sourceState));
    freeFileSource(source, true);
}

TEST(FileSource, ReadsAcrossBlocksByteForByte) {
    std::string data;
    // The length covers two full blocks and a partial one. i * 7 alone repeats every 256 bytes;
    // adding i / 300 shifts the pattern, so byte 512 is 1 instead of 0, which helps a repeated or
    // skipped block show up.
    for (std::uint32_t i = 0; i < 2 * kFileBlockSize + 77; ++i)
        data.push_back(static_cast<char>(i * 7 + i / 300));
    std::FILE* file = temporaryFileWith(data);
    ByteSource source = newFileSource(file);
    // A push-back right at a block end must not disturb the block that follows.
    std::string head;
    for (std::uint32_t i = 0; i < kFileBlockSize; ++i)
        head.push_back(static_cast<char>(source.nextByte(source.sourceState)));
    source.pushBackByte(source.sourceState, static_cast<unsigned char>(head.back()));
    // The last byte was given back, so it leaves head and is counted once, as the first byte drain
    // returns.
    head.pop_back();
    EXPECT_EQ(head + drain(source), data);
    EXPECT_TRUE(source.isExhausted(source.sourceState));
    freeFileSource(source, true);
}

TEST(FileSource, FreeClosesOnlyWhenAsked) {
    std::FILE* file = temporaryFileWith("abc");
    ByteSource source = newFileSource(file);
    EXPECT_EQ(source.nextByte(source.sourceState), 'a');
    // Passing false drops the source's state but leaves the file to the caller. The state is null
    // from here on, and the next call keeps the file open although it asks for a close.
    freeFileSource(source, false);
    EXPECT_EQ(source.sourceState, nullptr);
    freeFileSource(source, true);           // a second free does nothing
    EXPECT_EQ(std::fputc('z', file), 'z');  // still open
    std::fclose(file);
}

// --- BufferSource ---------------------------------------------------------------------

TEST(BufferSource, ReadsTheBufferAndStepsBackOnPushBack) {
    const char text[] = "abc";
    ByteBuffer buffer;
    initByteBufferOver(buffer, text, 3);
    ByteSource source = newBufferSource(buffer);
    EXPECT_EQ(source.nextByte(source.sourceState), 'a');
    EXPECT_EQ(source.nextByte(source.sourceState), 'b');
    // The byte passed in is ignored: the buffer's own byte is read again.
    source.pushBackByte(source.sourceState, 'z');
    // Two reads moved readPos to 2 and the push-back took it to 1, so 'b' comes next.
    EXPECT_EQ(buffer.readPos, 1u);
    EXPECT_FALSE(source.isExhausted(source.sourceState));
    EXPECT_EQ(drain(source), "bc");
    EXPECT_TRUE(source.isExhausted(source.sourceState));
    freeBufferSource(source);
    EXPECT_EQ(buffer.bytes, reinterpret_cast<const unsigned char*>(text));  // untouched
}

TEST(BufferSource, EmptyBufferIsExhaustedAtOnce) {
    ByteBuffer buffer;
    ByteSource source = newBufferSource(buffer);
    // Unlike a file source, a buffer source knows its end without a read that found nothing.
    EXPECT_TRUE(source.isExhausted(source.sourceState));
    EXPECT_EQ(source.nextByte(source.sourceState), -1);
    source.pushBackByte(source.sourceState, 'a');
    // With nothing read yet, a push-back leaves readPos at 0 rather than stepping below the start.
    EXPECT_EQ(buffer.readPos, 0u);
    EXPECT_EQ(source.nextByte(source.sourceState), -1);
}

// --- Sinks ----------------------------------------------------------------------------

TEST(FileSink, BytesReachTheFileByFlushAndByFree) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ByteSink sink = newFileSink(file);
    EXPECT_EQ(fileOfSink(sink), file);
    std::string expected;
    // More than one block, so the sink writes out while it fills.
    for (std::uint32_t i = 0; i < 70000; ++i) {
        sink.emitByte(sink.sinkState, 0x100 + static_cast<int>(i));  // only the low 8 bits count
        expected.push_back(static_cast<char>(i));
    }
    flushFileSink(sink);
    EXPECT_EQ(fileContents(file), expected);

    // A C stream needs repositioning between reading and writing, and the end is where the next
    // byte belongs.
    std::fseek(file, 0, SEEK_END);
    sink.emitByte(sink.sinkState, '!');
    // Freeing writes out what is pending but leaves the file open, since it is read and closed
    // afterwards.
    freeFileSink(sink);
    EXPECT_EQ(sink.sinkState, nullptr);
    EXPECT_EQ(fileContents(file), expected + "!");
    std::fclose(file);
}

TEST(BufferSink, AppendsLowBytesAndIsNoFileSink) {
    ByteBuffer buffer;
    ByteSink sink = newBufferSink(buffer);
    EXPECT_TRUE(isBufferSink(sink));
    EXPECT_EQ(fileOfSink(sink), nullptr);
    sink.emitByte(sink.sinkState, 'o');
    sink.emitByte(sink.sinkState, 0x1FF);
    ASSERT_EQ(buffer.size, 2u);
    EXPECT_EQ(buffer.bytes[0], 'o');
    EXPECT_EQ(buffer.bytes[1], 0xFF);
    releaseByteBuffer(buffer);
}

}  // namespace
}  // namespace vorl
