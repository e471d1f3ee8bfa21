// Text runs are appended a stretch at a time, not one character at a time. Whatever the
// margin, the indentation, the mode and the encoding, the result must be what the
// character rules give one character at a time: the overflow test before each character,
// a line feed ending the line, every other character through printChar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/print/markup_printer.h"
#include "tests/print/markup_fixture.h"

namespace vorl {
namespace {

using testing_print::PrintTest;

// The state a run of text leaves behind: what was written, what is pending, and the
// bookkeeping that decides the next lines.
struct Outcome {
    std::string written;
    std::string pending;
    std::uint32_t wrapPoint;
    std::uint32_t capacity;
    std::uint32_t indentSlot;
    std::int32_t spaces[2];
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "written \"" << o.written << "\" pending \"" << o.pending << "\" wrapPoint " << o.wrapPoint
        << " capacity " << o.capacity << " slot " << o.indentSlot << " spaces " << o.spaces[0] << ","
        << o.spaces[1];
}

class TextRuns : public PrintTest {
  public:
    Outcome outcome() {
        const LineBuffer& l = line();
        return {output(),   pending(),    l.wrapPoint,
                l.capacity, l.indentSlot, {l.indents[0].spaces, l.indents[1].spaces}};
    }

    // The line as a printer leaves it before the text: some markup, and the text's
    // indentation for the line it continues.
    void startLine(const char* before, std::uint32_t indent) {
        restart();
        flushLine(*doc, indent);
        addAscii(*doc, before);
    }

    void printOneByOne(PrintMode mode, std::uint32_t indent, const std::string& run) {
        const auto* at = reinterpret_cast<const unsigned char*>(run.c_str());
        while (*at != 0) {
            Char c = *at;
            const int extra = c >= 0x80 ? decodeUtf8FromString(at, c) : 0;
            at += 1 + extra;
            wrapLineIfFull(*doc, indent);
            if (c == '\n')
                flushLine(*doc, indent);
            else
                printChar(*doc, c, mode);
        }
    }
};

std::string repeated(const std::string& piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// Each character that needs the rules, at every offset in a block of sixteen, so that
// the stretches that are scanned a block at a time end where the rules begin.
std::string specialsAtEveryOffset() {
    const char* const specials[] = {"<",    ">",  "&",        "\"",       "'",  "\x7F",
                                    "\x01", "\t", "\xC3\xA9", "\xC2\xA0", "  ", "\n"};
    std::string out;
    for (const char* special : specials)
        for (std::size_t offset = 0; offset < 34; ++offset)
            out += std::string(offset, 'w') + special + "tail ";
    return out;
}

TEST_F(TextRuns, AppendAsTheCharacterRulesDoOneByOne) {
    // clang-format off
    const std::string texts[] = {
        specialsAtEveryOffset(),
        "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk",
        "exactly  two  spaces  between   words    and trailing   ",
        "a-word-much-longer-than-any-margin-used-here-so-that-it-overflows then short words",
        "markup <b> & \"quotes\" 'too' caf\xC3\xA9 na\xC3\xAFve\xC2\xA0space \xE2\x82\xAC euro \xE4\xB8\x80\xE3\x80\x82\xE3\x80\x8C",
        "lines\nend  here\n\n  and\n   here \n",
        repeated("word ", 120),       // longer than the line's first allocation, with wrap points
        repeated("x", 700) + " y",    // one stretch that makes the line grow in its middle
        repeated("ab cd\xC3\xA9 ", 90),
    };
    // clang-format on
    const PrintMode modes[] = {ModeNormal,    ModeNoWrap,  ModePreformatted, ModePreformatted | ModeNoWrap,
                               ModeAttrValue, ModeComment, ModeCdata};
    const std::uint64_t margins[] = {1, 9, 10, 17, 68, 2147483647, 4294967295u};
    const CharEncoding encodings[] = {CharEncoding::Ascii, CharEncoding::Utf8, CharEncoding::Latin1};
    struct Start {
        const char* before;
        std::uint32_t indent;
    };
    const Start starts[] = {{"", 0}, {"<p>", 4}, {"<td class=x>", 2}};

    for (CharEncoding encoding : encodings) {
        useEncoding(encoding);
        for (std::uint64_t margin : margins) {
            set({{OptionId::Wrap, margin}, {OptionId::PunctuationWrap, margin == 9 ? 1u : 0u}});
            for (PrintMode mode : modes) {
                for (const Start& start : starts) {
                    for (const std::string& run : texts) {
                        SCOPED_TRACE(testing::Message()
                                     << "encoding " << int(encoding) << " margin " << margin << " mode "
                                     << mode << " after \"" << start.before << "\" text \"" << run << "\"");
                        // A comment node: copied modes trim layout blanks only from text nodes, a
                        // step outside the per-character rules.
                        startLine(start.before, start.indent);
                        printText(*doc, mode, start.indent, text(run.c_str(), nullptr, NodeKind::Comment));
                        const Outcome stretched = outcome();
                        startLine(start.before, start.indent);
                        printOneByOne(mode, start.indent, run);
                        ASSERT_EQ(stretched, outcome());
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorl
