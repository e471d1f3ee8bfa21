// Output quality over the shared broken-markup corpus: what vorl prints, read back with
// the same options, comes out the same and reports no repair that the first reading did
// not; XHTML output is well-formed XML in every output encoding, with and without
// numeric entities. Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "tests/support/corpus.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;

using testing_support::ByteCapture;
using testing_support::corpusFiles;
using testing_support::MemoryInput;
using testing_support::readFile;

using Options = std::vector<std::pair<const char*, const char*>>;

// The result of one reading and printing. The repairs must stay sorted, because the round trip
// looks them up with a binary search.
struct PipelineRun {
    std::string out;
    std::vector<std::string> repairs;  // warnings and errors, without their positions
};

// The warning and error texts of a report, without the position prefix, sorted. The
// document type messages stay out: the first run may well give the page the document
// type that the second then reads.
std::vector<std::string> repairsOf(const std::string& err) {
    std::vector<std::string> repairs;
    std::size_t from = 0;
    while (from < err.size()) {
        std::size_t end = err.find('\n', from);
        // A last line without a line break still counts: end becomes the size, and from then lands
        // one past it, which ends the loop.
        if (end == std::string::npos) end = err.size();
        std::string_view line(err.data() + from, end - from);
        // The carriage return belongs to the line ending; left in place, it would make equal
        // messages compare as different.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        from = end + 1;
        std::size_t at = line.find("Warning: ");
        if (at == std::string_view::npos) at = line.find("Error: ");
        if (at == std::string_view::npos || line.find("DOCTYPE") != std::string_view::npos) continue;
        repairs.emplace_back(line.substr(at));
    }
    std::sort(repairs.begin(), repairs.end());
    return repairs;
}

// Runs one text through the whole chain on a document of its own: options, parse, repair,
// diagnosis, print. Each call starts from a new document, so the second run of a round trip knows
// nothing of the first but its bytes.
PipelineRun runPipeline(const std::string& bytes, const Options& options) {
    Document* doc = createDocument();
    ByteCapture errors;
    // The capture is attached before anything else happens, so that later messages land in memory.
    // It has to live as long as the stream writes to it.
    doc->diagnosticOutput = errors.newStream(CharEncoding::Ascii, 0);
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a PipelineRun.
    for (const auto& [name, value] : options) EXPECT_EQ(setOptionByName(*doc, name, value), 1) << name;
    // Set after the caller's options so that these two hold whatever the caller chose. The corpus
    // is broken markup, and the comparison needs output even where errors are reported.
    storeOptionInt(*doc, OptionId::ForceOutput, 1);
    storeOptionInt(*doc, OptionId::Quiet, 1);
    {
        // The encoding is read back from the options, so they must be set by now. The block ends
        // the input's life after the parse; the later steps work on the document.
        MemoryInput input(*doc, bytes, static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
        parseInputStream(*doc, input.stream());
    }
    repairTree(*doc);
    diagnoseDocument(*doc);
    ByteCapture out;
    OutputStream* output = out.newStream(static_cast<CharEncoding>(optionInt(*doc, OptionId::OutputEncoding)),
                                         static_cast<int>(optionInt(*doc, OptionId::Newline)));
    writeOutputStream(*doc, *output);
    releaseOutputStream(output);
    // The messages may still sit in the stream's buffer, so they are flushed before errors.bytes()
    // is read in the next line.
    flushOutputStream(*doc->diagnosticOutput);
    PipelineRun run{out.bytes(), repairsOf(errors.bytes())};
    releaseDocument(doc);
    return run;
}

// --- A small well-formedness check ------------------------------------------------

bool isXmlChar(Char c) {
    // Surrogates, U+FFFE, U+FFFF and the control characters other than tab, line feed and carriage
    // return are left out. The surrogate gap matters for UTF-16, where decodeOutput passes an
    // unpaired one through as it is.
    return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameChar(Char c) {
    // One rule serves every position in a name. All values from 0x80 up count, so a letter from an
    // undecoded eight-bit output does not break a name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == ':' || c >= 0x80;
}

// The characters of the output: UTF-8 and UTF-16 decoded (an invalid sequence is an
// error), every other encoding byte by byte, since markup is ASCII in all of them.
bool decodeOutput(const std::string& bytes, CharEncoding encoding, std::u32string& chars, std::string& why) {
    // Read as unsigned, since a plain char may be negative from 0x80 up and would spoil the
    // comparisons and shifts below.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (encoding == CharEncoding::Utf8) {
        for (std::size_t i = 0; i < n;) {
            Char c = b[i];
            int extra = 0;
            if (c >= 0x80) {
                // The lead byte tells how many bytes follow. From 0x80 to 0xC1 it is either a
                // continuation byte or the start of an overlong form, and gives -1. The next test
                // also makes sure that the last byte of the sequence lies inside the input.
                extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
                if (extra < 0 || i + static_cast<std::size_t>(extra) >= n) {
                    why = "invalid UTF-8";
                    return false;
                }
                // Keeps the payload bits of the lead byte. For E2 82 AC extra is 2 and the mask
                // 0x0F, so c goes from 2 to 130 and then to 8364, which is U+20AC.
                c &= 0x3F >> extra;
                for (int k = 1; k <= extra; ++k) {
                    if ((b[i + k] & 0xC0) != 0x80) {
                        why = "invalid UTF-8";
                        return false;
                    }
                    c = (c << 6) | (b[i + k] & 0x3F);
                }
            }
            chars.push_back(c);
            i += 1 + static_cast<std::size_t>(extra);
        }
        return true;
    }
    if (encoding == CharEncoding::Utf16le || encoding == CharEncoding::Utf16be ||
        encoding == CharEncoding::Utf16) {
        if (n % 2 != 0) {
            why = "odd UTF-16 length";
            return false;
        }
        // Plain Utf16 is read as big-endian, like Utf16be. A byte order mark is not looked at here
        // but decoded like any other unit, and XmlCheck then skips it.
        const bool little = encoding == CharEncoding::Utf16le;
        for (std::size_t i = 0; i < n; i += 2) {
            Char unit = little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1];
            // The bound makes sure that a whole second unit is there. A pair becomes one character
            // and moves i two bytes further; a high surrogate without its partner is kept, to be
            // refused by isXmlChar in text.
            if (isHighSurrogate(unit) && i + 3 < n) {
                const Char low = little ? b[i + 2] | (b[i + 3] << 8) : (b[i + 2] << 8) | b[i + 3];
                if (isLowSurrogate(low)) {
                    unit = combineSurrogates(low, unit);
                    i += 2;
                }
            }
            chars.push_back(unit);
        }
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) chars.push_back(b[i]);
    return true;
}

// Whether the text is well-formed XML (the checks an XML parser makes without reading the
// DTD); `why` says what is wrong when it is not.
class XmlCheck {
  public:
    // The text is held by reference and must outlive the check. The position and the doctype flag
    // start fresh only here, so an object serves for one run.
    XmlCheck(const std::u32string& text, bool eightBit) : t_(text), eightBit_(eightBit) {}

    bool run(std::string& why) {
        if (!t_.empty() && t_[0] == 0xFEFF) ++i_;
        std::vector<std::u32string> open;
        bool rootSeen = false;
        while (i_ < t_.size()) {
            // The order of the branches matters: comments, CDATA sections and the doctype must be
            // tried before the bare "<!", and "</" before "<", or the general branch would take
            // them and fail.
            if (starts(U"<?")) {
                if (!skipPast(U"?>")) return fail(why, "unclosed instruction");
            } else if (starts(U"<!--")) {
                // The first "--" has to be the end of the comment. In "<!--a--b-->" it is found at
                // 5, and the character at 7 is b instead of ">", so the check fails.
                const std::size_t end = t_.find(U"--", i_ + 4);
                if (end == std::u32string::npos || end + 2 >= t_.size() || t_[end + 2] != '>')
                    return fail(why, "\"--\" inside a comment, or an unclosed comment");
                if (!charsAllowed(i_ + 4, end))
                    return fail(why, "a character XML does not allow in a comment");
                i_ = end + 3;
            } else if (starts(U"<![CDATA[")) {
                if (open.empty()) return fail(why, "CDATA outside the root");
                if (!skipPast(U"]]>")) return fail(why, "unclosed CDATA section");
            } else if (starts(U"<!DOCTYPE")) {
                if (rootSeen || !open.empty()) return fail(why, "misplaced doctype");
                doctypeSeen_ = true;
                // The brackets enclose the internal subset, whose declarations have a ">" of their
                // own. In "<!DOCTYPE a [<!ENTITY b 'c'>]>" the first ">" is met at depth 1 and
                // passed over. An unclosed doctype runs to the end and is reported as a missing
                // root.
                int depth = 0;
                for (; i_ < t_.size(); ++i_) {
                    if (t_[i_] == '[') ++depth;
                    if (t_[i_] == ']') --depth;
                    if (t_[i_] == '>' && depth == 0) break;
                }
                ++i_;
            } else if (starts(U"<!")) {
                return fail(why, "a markup declaration XML does not know");
            } else if (starts(U"</")) {
                i_ += 2;
                const std::u32string name = readName();
                skipSpace();
                // Elements must close in reverse order and in the same case. readName may return
                // an empty name, but that never matches, because a start tag without a name is
                // refused before it can be pushed.
                if (open.empty() || open.back() != name || i_ >= t_.size() || t_[i_] != '>')
                    return fail(why, "an end tag that closes no open element");
                open.pop_back();
                ++i_;
            } else if (t_[i_] == '<') {
                ++i_;
                if (rootSeen && open.empty()) return fail(why, "a second root element");
                const std::u32string name = readName();
                if (name.empty()) return fail(why, "a \"<\" that starts no tag");
                if (!readAttributes(why)) return false;
                // Set for both forms of tag: "<a/>" is never pushed on the stack, yet it counts as
                // the root, and a second element after it is refused.
                rootSeen = true;
                if (starts(U"/>")) {
                    i_ += 2;
                } else if (i_ < t_.size() && t_[i_] == '>') {
                    ++i_;
                    open.push_back(name);
                } else {
                    return fail(why, "an unclosed start tag");
                }
            } else {
                const Char c = t_[i_];
                // This comes before the test for "&", so a reference outside the root is refused
                // as text, even one that stands for a space.
                if (open.empty() && c != ' ' && c != '\n' && c != '\r' && c != '\t')
                    return fail(why, "text outside the root element");
                if (c == '&') {
                    if (!readReference(why)) return false;
                } else if (c == '>' && i_ >= 2 && t_[i_ - 1] == ']' && t_[i_ - 2] == ']') {
                    return fail(why, "\"]]>\" in text");
                } else {
                    if (!allowed(c)) return fail(why, "a character XML does not allow");
                    ++i_;
                }
            }
        }
        if (!open.empty()) return fail(why, "an element left open");
        if (!rootSeen) return fail(why, "no root element");
        return true;
    }

  private:
    bool fail(std::string& why, const char* what) {
        // The position counts decoded characters from 0 and is where reading stood, which may lie
        // past the cause: readReference, for one, steps over the ";" before it judges the name.
        why = std::string(what) + " at character " + std::to_string(i_);
        return false;
    }
    // i_ must not be beyond the end of the text, where compare would throw. At the end itself, or
    // when the text breaks off inside the prefix, the answer is simply false.
    bool starts(std::u32string_view s) const { return t_.compare(i_, s.size(), s) == 0; }
    // Moves behind the closing mark only if it is found and everything before it is allowed; on
    // failure i_ stays where it was.
    bool skipPast(std::u32string_view s) {
        const std::size_t end = t_.find(s, i_);
        if (end == std::u32string::npos) return false;
        if (!charsAllowed(i_, end)) return false;
        i_ = end + s.size();
        return true;
    }
    bool allowed(Char c) const {
        // An eight-bit output was not decoded, so c is a byte of some character set, and only
        // control characters can be told apart.
        return eightBit_ ? (c >= 0x20 || c == 9 || c == 10 || c == 13) : isXmlChar(c);
    }
    bool charsAllowed(std::size_t from, std::size_t to) const {
        for (std::size_t k = from; k < to; ++k)
            if (!allowed(t_[k])) return false;
        return true;
    }
    void skipSpace() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    std::u32string readName() {
        const std::size_t from = i_;
        while (i_ < t_.size() && isNameChar(t_[i_])) ++i_;
        return t_.substr(from, i_ - from);
    }
    bool readReference(std::string& why) {
        const std::size_t end = t_.find(';', i_);
        // The distance runs from "&" to ";", so a name may have up to 11 characters. "&#x10FFFF;"
        // has a distance of 9 and fits, while a ";" far along in the text is not taken for the end
        // of a reference.
        if (end == std::u32string::npos || end - i_ > 12) return fail(why, "a bare \"&\"");
        const std::u32string body = t_.substr(i_ + 1, end - i_ - 1);
        i_ = end + 1;
        if (!body.empty() && body[0] == '#') {
            const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
            Char value = 0;
            std::size_t k = hex ? 2 : 1;
            if (k >= body.size()) return fail(why, "an empty character reference");
            for (; k < body.size(); ++k) {
                const Char d = body[k];
                // Letters count as digits only in the hexadecimal form, so "&#1F;" is malformed.
                const int digit = d >= '0' && d <= '9'          ? int(d - '0')
                                  : hex && d >= 'a' && d <= 'f' ? int(d - 'a' + 10)
                                  : hex && d >= 'A' && d <= 'F' ? int(d - 'A' + 10)
                                                                : -1;
                if (digit < 0) return fail(why, "a malformed character reference");
                value = value * (hex ? 16 : 10) + static_cast<Char>(digit);
                // Tested after each digit, so value never exceeds 0x10FFFF before the next
                // multiplication and cannot wrap, however many digits there are. "&#x20AC;" gives
                // 2, 32, 522 and 8364.
                if (value > 0x10FFFF) return fail(why, "a character reference beyond Unicode");
            }
            // Writing a character as a reference does not make it allowed: "&#0;" fails here.
            if (!isXmlChar(value)) return fail(why, "a reference to a character XML does not allow");
            return true;
        }
        for (const char32_t* name : {U"lt", U"gt", U"amp", U"quot", U"apos"})
            if (body == name) return true;
        // Without a document type, XML knows no other names.
        if (!doctypeSeen_) return fail(why, "an entity XML does not define");
        // With a document type other names pass, because the DTD that may define them is not read.
        return true;
    }
    bool readAttributes(std::string& why) {
        std::vector<std::u32string> names;
        for (;;) {
            skipSpace();
            if (i_ >= t_.size()) return fail(why, "an unclosed start tag");
            // Leaves i_ on the ">" or "/>", so that run can tell an open element from an empty
            // one.
            if (t_[i_] == '>' || starts(U"/>")) return true;
            const std::u32string name = readName();
            if (name.empty()) return fail(why, "an attribute without a name");
            if (std::find(names.begin(), names.end(), name) != names.end())
                return fail(why, "a repeated attribute");
            names.push_back(name);
            skipSpace();
            if (i_ >= t_.size() || t_[i_] != '=') return fail(why, "an attribute without a value");
            ++i_;
            skipSpace();
            if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) return fail(why, "an unquoted value");
            const Char quote = t_[i_++];
            while (i_ < t_.size() && t_[i_] != quote) {
                if (t_[i_] == '<') return fail(why, "a \"<\" in an attribute value");
                if (t_[i_] == '&') {
                    if (!readReference(why)) return false;
                    // readReference has already moved past the ";", so the step at the end of the
                    // loop must not be taken as well.
                    continue;
                }
                if (!allowed(t_[i_])) return fail(why, "a character XML does not allow in a value");
                ++i_;
            }
            if (i_ >= t_.size()) return fail(why, "an unclosed attribute value");
            ++i_;
        }
    }

    const std::u32string& t_;
    bool eightBit_;
    // Every pass of the loop in run must move this forward or return, or the loop would not end.
    std::size_t i_ = 0;
    bool doctypeSeen_ = false;
};

// --- The round trip ----------------------------------------------------------------

struct OptionSet {
    // Serves three ends: the suffix of the test name, which GoogleTest limits to letters, digits
    // and underscores; the start of failure messages; and the key that Exception rows name in set.
    const char* name;
    Options options;
};

// clang-format off
const OptionSet kRoundTripSets[] = {
    {"defaults", {}},
    {"indent",   {{"indent", "auto"}}},
    {"xhtml",    {{"output-xhtml", "yes"}}},
};
// clang-format on

// The documents whose second run still differs from the first, or still reports a repair
// of the first run's output, for reasons no fix has reached yet. The list may only
// shrink: a listed document that now round-trips fails the test too, so that its row is
// taken out.
struct Exception {
    // Either the name of an OptionSet or "well-formed", which the XHTML test looks for. The file
    // is given as directory and file name, such as "dir/page.html", and the reason is not read by
    // the tests.
    const char* set;
    const char* file;
    const char* reason;
};

// The macro turns each row of the included list into an initialiser. Standard C++ needs at least
// one row here, as an array without a stated size cannot be built from an empty list.
constexpr Exception kExceptions[] = {
#define VORL_ROUND_TRIP_EXCEPTION(set, file, reason) {set, file, reason},
#include "tests/print/round_trip_exceptions.def"
#undef VORL_ROUND_TRIP_EXCEPTION
};

class RoundTrip : public testing::TestWithParam<OptionSet> {};

TEST_P(RoundTrip, TheOutputPrintedAgainIsTheSameAndNothingIsRepaired) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    const OptionSet& set = GetParam();
    std::vector<std::string> excepted;
    for (const Exception& e : kExceptions)
        if (std::string_view(e.set) == set.name) excepted.push_back(e.file);
    std::sort(excepted.begin(), excepted.end());
    for (const fs::path& file : files) {
        // Only the last directory and the file name are used, so the name does not depend on where
        // the corpus lies. It has to match the rows of the exception list exactly.
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        const PipelineRun first = runPipeline(readFile(file), set.options);
        const PipelineRun second = runPipeline(first.out, set.options);
        std::string fault;
        // The comparison goes one way: a repair that is gone in the second run is fine, and only a
        // new text is a fault. How often a text occurs does not count.
        for (const std::string& repair : second.repairs)
            if (!std::binary_search(first.repairs.begin(), first.repairs.end(), repair)) {
                fault = "new on the second run: " + repair;
                break;
            }
        if (fault.empty() && second.out != first.out) fault = "the output changes when printed again";
        const bool listed = std::binary_search(excepted.begin(), excepted.end(), name);
        if (listed)
            EXPECT_FALSE(fault.empty())
                << set.name << " " << name << " round-trips now: take it off the list";
        else
            EXPECT_TRUE(fault.empty()) << set.name << " " << name << ": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(CorpusRoundTrip, RoundTrip, testing::ValuesIn(kRoundTripSets),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Well-formed XHTML in every encoding --------------------------------------------

class WellFormedXhtml : public testing::TestWithParam<int> {};

TEST_P(WellFormedXhtml, WithAndWithoutNumericEntities) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    const auto encoding = static_cast<CharEncoding>(GetParam());
    const bool unicode = encoding == CharEncoding::Utf8 || encoding == CharEncoding::Utf16le ||
                         encoding == CharEncoding::Utf16be || encoding == CharEncoding::Utf16;
    std::vector<std::string> excepted;
    // Listed files are passed over here, unlike in the round trip, so a row that is no longer
    // needed does not show up as a failure.
    for (const Exception& e : kExceptions)
        if (std::string_view(e.set) == "well-formed") excepted.push_back(e.file);
    std::sort(excepted.begin(), excepted.end());
    for (const fs::path& file : files) {
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        if (std::binary_search(excepted.begin(), excepted.end(), name)) continue;
        const std::string bytes = readFile(file);
        for (const char* numeric : {"no", "yes"}) {
            const PipelineRun run = runPipeline(bytes, {{"output-xhtml", "yes"},
                                                        {"output-encoding", optionNameFor(encoding)},
                                                        {"numeric-entities", numeric}});
            std::u32string chars;
            std::string why;
            // If decoding fails, the XML check is not run, and why keeps the decoding error for
            // the message.
            bool wellFormed = decodeOutput(run.out, encoding, chars, why);
            if (wellFormed) wellFormed = XmlCheck(chars, !unicode).run(why);
            EXPECT_TRUE(wellFormed) << name << ", numeric-entities " << numeric << ": " << why;
        }
    }
}

// Range leaves out its upper end, so the values run from 0 to kEncodingCount - 1 and are cast to
// CharEncoding. The name generator has to give each encoding a different name.
INSTANTIATE_TEST_SUITE_P(CorpusRoundTrip, WellFormedXhtml, testing::Range(0, kEncodingCount),
                         [](const auto& info) {
                             return std::string(optionNameFor(static_cast<CharEncoding>(info.param)));
                         });

}  // namespace
}  // namespace vorl
