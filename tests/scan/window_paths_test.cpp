// The tokenizer takes runs of text, names and values straight from the input's window and
// looks at the character after a construct in place; characters that the window cannot
// give, and every character of an input that has no window, take the full steps one at a
// time. Both ways must give the same tokens, the same messages and the same positions.
//
// Each document is tokenized twice: once from a buffer (the window is open) and once from
// a source of its own kind over the same bytes (the stream never opens a window on it).
// The token modes rotate from token to token, and script and style content is read as raw
// text, so that every state of the tokenizer meets every mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/tokenizer.h"

namespace vorl {
namespace {

// Bytes with a push-back stack, like a file source, but of a kind of its own.
struct PlainBytes {
    std::string bytes;
    std::size_t position = 0;
    std::vector<int> pushedBack;
};

int plainNextByte(void* state) {
    auto* s = static_cast<PlainBytes*>(state);
    if (!s->pushedBack.empty()) {
        const int byte = s->pushedBack.back();
        s->pushedBack.pop_back();
        return byte;
    }
    if (s->position >= s->bytes.size()) return -1;
    return static_cast<unsigned char>(s->bytes[s->position++]);
}

void plainPushBackByte(void* state, int byte) { static_cast<PlainBytes*>(state)->pushedBack.push_back(byte); }

bool plainIsExhausted(void* state) {
    auto* s = static_cast<PlainBytes*>(state);
    return s->pushedBack.empty() && s->position >= s->bytes.size();
}

using Options = std::vector<std::pair<OptionId, std::uint64_t>>;

const char* kindName(NodeKind kind) {
    static const char* const kNames[] = {"root",  "doctype", "comment", "pi",  "text", "start", "end",
                                         "empty", "cdata",   "section", "asp", "jste", "php",   "xmldecl"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kNames) ? kNames[index] : "?";
}

void describeToken(const Document& doc, const Node* token, std::ostringstream& out) {
    out << kindName(token->kind) << ' ' << token->line << ':' << token->column;
    if (token->elementName != nullptr) out << " <" << token->elementName << '>';
    if (token->tag != nullptr) out << " tag";
    if (token->closed) out << " closed";
    if (token->newlineAfter) out << " newline-after";
    out << " [" << nodeText(doc, token).view() << ']';
    for (const AttrValue* a = token->attributes; a != nullptr; a = a->next) {
        out << ' ';
        if (a->aspNode != nullptr) out << "<%" << nodeText(doc, a->aspNode).view() << "%>";
        if (a->phpNode != nullptr) out << "<?" << nodeText(doc, a->phpNode).view() << "?>";
        if (a->name != nullptr) out << a->name;
        if (a->def != nullptr) out << '#' << static_cast<int>(a->def->id);
        if (a->value != nullptr) out << "=" << a->value;
        out << '(' << a->quote << ')';
    }
}

// Every token of the document, the stream's position after each, and the messages.
std::string tokenize(const std::string& bytes, CharEncoding encoding, const Options& options, bool window) {
    Document* doc = createDocument();
    for (const auto& [id, value] : options) storeOptionInt(*doc, id, value);
    ByteBuffer messages;
    doc->diagnosticOutput = newBufferOutputStream(messages, CharEncoding::Latin1, 0);

    ByteBuffer buffer;
    initByteBufferOver(buffer, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    PlainBytes plain{bytes, 0, {}};
    InputStream* input = nullptr;
    if (window) {
        input = newBufferInputStream(*doc, buffer, encoding);
    } else {
        ByteSource source{&plain, plainNextByte, plainPushBackByte, plainIsExhausted};
        input = newInputStreamOver(source, 1, encoding);
        input->document = doc;
    }
    doc->parseInput = input;
    Scanner* scanner = newScanner(*doc);

    static const TokenMode kModes[] = {TokenMode::TrimLeading,  TokenMode::Collapse, TokenMode::TrimLeading,
                                       TokenMode::Preformatted, TokenMode::Literal,  TokenMode::Collapse};
    std::ostringstream out;
    std::size_t count = 0;
    for (Node* token; (token = getToken(*doc, kModes[count % std::size(kModes)])) != nullptr; ++count) {
        describeToken(*doc, token, out);
        out << " @" << input->line << ':' << input->column << '\n';
        const bool rawText =
            token->kind == NodeKind::StartTag && token->elementName != nullptr &&
            (std::string(token->elementName) == "script" || std::string(token->elementName) == "style");
        if (rawText) {
            scanner->rawTextElement = token;
            Node* content = getToken(*doc, TokenMode::RawText);
            scanner->rawTextElement = nullptr;
            if (content != nullptr) {
                out << "  raw: ";
                describeToken(*doc, content, out);
                out << " @" << input->line << ':' << input->column << '\n';
                freeNode(*doc, content);
            }
        }
        // Now and then the parser asks for raw text right after a text token, while the
        // tag after that text may be half read.
        if (token->kind == NodeKind::Text && count % 5 == 3) {
            static char name[] = "style";
            Node element;
            element.kind = NodeKind::StartTag;
            element.elementName = name;
            scanner->rawTextElement = &element;
            Node* content = getToken(*doc, TokenMode::RawText);
            scanner->rawTextElement = nullptr;
            out << "  raw after text: ";
            if (content != nullptr) describeToken(*doc, content, out);
            out << " @" << input->line << ':' << input->column << '\n';
            if (content != nullptr) freeNode(*doc, content);
            element.elementName = nullptr;
        }
        scanner->token = nullptr;
        freeNode(*doc, token);
    }
    out << "messages:\n" << std::string(reinterpret_cast<const char*>(messages.bytes), messages.size);

    releaseScanner(*doc);
    doc->parseInput = nullptr;
    releaseInputStream(input);
    releaseOutputStream(doc->diagnosticOutput);
    doc->diagnosticOutput = nullptr;
    releaseByteBuffer(messages);
    releaseDocument(doc);
    return out.str();
}

struct OptionSet {
    const char* name;
    Options options;
};

// clang-format off
const OptionSet kOptionSets[] = {
    {"defaults", {}},
    {"xml input", {{OptionId::InputXml, 1}}},
    {"literal attributes, no numeric references, comments kept",
     {{OptionId::LiteralAttributes, 1}, {OptionId::Ncr, 0}, {OptionId::FixBadComments, 0}}},
    {"tabs of 3, instructions end at ?>, ampersands kept", {{OptionId::TabSize, 3},
                                                            {OptionId::AssumeXmlProcins, 1},
                                                            {OptionId::QuoteAmpersand, 0}}},
};
// clang-format on

const CharEncoding kEncodings[] = {CharEncoding::Utf8,     CharEncoding::Latin1, CharEncoding::Win1252,
                                   CharEncoding::ShiftJis, CharEncoding::Big5,   CharEncoding::Raw};

void expectSameBothWays(const std::string& document, const std::string& label) {
    for (const OptionSet& set : kOptionSets) {
        for (CharEncoding encoding : kEncodings) {
            const std::string byWindow = tokenize(document, encoding, set.options, true);
            const std::string byCharacter = tokenize(document, encoding, set.options, false);
            ASSERT_EQ(byWindow, byCharacter)
                << label << ", " << set.name << ", encoding " << static_cast<int>(encoding);
        }
    }
}

// Documents that put each kind of run next to what ends it: white space to collapse or
// keep, line ends of every kind, tabs, references, markup in and out of place, names and
// values of every kind, and characters the stream must decode, repair or report.
// clang-format off
const char* const kDocuments[] = {
    "plain words  with   spaces\nand lines\r\nand\rcarriage returns\tand tabs",
    "a b  c   d    e     f      g       h        i !  ! !! a!b  !c <p title=\"a b  c   d    e !  !\">"
    "12345678 1234567  123456   12345    1234     123      12       1        x",
    "   leading space<p>  after a tag\n\n  <b>bold</b>  trailing   ",
    "\n<td>\n  cell</td>\n<td>x</td>  <td> y </td>",
    "caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 \xF0\x9F\x98\x80 \xC2\xA0nbsp\xC2\xA0 \xE9t\xE9 \x93q\x94 \x81",
    "bad utf-8: \xC3 \xE2\x80 \xED\xA0\x80 \xEF\xBF\xBE \xF4\x90\x80\x80 \xFF end",
    "&amp; &amp &nbsp; &copy &hellip &#8212; &#150; &#129; &#x41; &#; &#x; & alone &apos; &unknown; a&b",
    "<p class=\"a  b\" title=' spaced  title ' id=x1 lang=en-US data-x=\"&amp;&lt;\">text</p>",
    "<img src=\"a.png\" alt=\"a &quot;photo&quot;\" width=10 height=\"20\"/><br/><hr>\n<br>\nafter",
    "<input checked/><input value = \"v\" ><option selected>one<a href=/x/y/>link</a>",
    "<a href=\"x\n<b>\n<c>\n<d>\n<e>\n<f>\n<g>\n\">unterminated</a><p title=\"it's \\\n fine\">",
    "<p =x \"y\" 'z' a-\"b\" c=d\"e f='g\"h' i=\"j'k\" l=<%= v %> m=<?php x ?>>q</p>",
    "<div <span>cut</span> <b a=\"x\" <i>cut again</i>",
    "<P ALIGN=Center><Table BORDER=1><TR><TD NoWrap>Mixed CASE</td></tr></table>",
    "<!-- a comment -->\n<!--a--b-->text<!---->x<!-- - -- --- -->\n<!-x->y<!>z",
    "<![CDATA[ cdata <b> ]] ]]>after<![if IE]>marked<![endif]>x<![CDATA[open",
    "<?xml version='1.0' encoding=\"UTF-8\" standalone='yes'?>\n<?target data?><?php echo 1; ?><?pi>",
    "<% asp block %><# jste block #><%= x %>text<%%>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n<html>",
    "<!doctype broken\n<p>after a broken declaration",
    "<script type=\"text/javascript\">\nvar s = '</p>' + \"<b>\";\nif (a < b && c > d) {}\n</script>\n"
    "<style>\np { color: red }\n</STYLE>x<script src=\"a.js\"></script><script>x<\\/p></script>",
    "<pre>\n  keep   these\n\tspaces\xC2\xA0&nbsp;</pre>  <textarea>\n raw  text </textarea>",
    "</p></ b></3 x</>y</",
    "text<",
    "<p",
    "<a href=\"",
    "<!--",
    "\x1B$Bjis\x1B(B after escape \x01\x02 controls \x7F del",
    "\x82\xA0\x88\x9F \xA4\xA4 \xB1 two-byte text<p title=\"\x82\xA0\">\x81\x40</p>",
};
// clang-format on

TEST(WindowPaths, TheWindowAndTheFullStepsGiveTheSameTokens) {
    for (std::size_t i = 0; i < std::size(kDocuments); ++i)
        expectSameBothWays(kDocuments[i], "document " + std::to_string(i));
}

// Runs longer than the text buffer's room and the input's window, and a long line.
TEST(WindowPaths, LongRunsGiveTheSameTokens) {
    std::string document;
    // Each line ends the raw text that the tokenizing above asks for now and then, so that
    // the lines after it are read as text again.
    for (int i = 0; i < 3000; ++i)
        document += "word  caf\xC3\xA9 &amp;   several   spaces and words <b class=\"c" + std::to_string(i) +
                    "\">b</b></style>\n";
    document += "<p title=\"" + std::string(20000, 'x') + "\">" + std::string(70000, 'y') + "</p>";
    expectSameBothWays(document, "long document");
}

// Runs are taken sixteen bytes at a time: whatever ends a run (a second space, markup, a
// reference, a control or non-ASCII byte, a line end) must be found at every offset in
// such a block, in text that collapses spaces and in text that keeps them.
TEST(WindowPaths, WhatEndsARunAtEveryOffsetGivesTheSameTokens) {
    const char* const enders[] = {"  ",   "   x",     " <b>", "&amp;", "&",  "\x01",
                                  "\x7F", "\xC3\xA9", "\x80", "\n",    "\t", " \n "};
    std::string document;
    for (const char* ender : enders) {
        for (int offset = 0; offset < 40; ++offset) {
            const std::string lead(offset, static_cast<char>('a' + offset % 26));
            // Tails long enough that another block of sixteen follows what ended the run.
            document +=
                lead + ender + "tail words  that fill the next block" + std::string(offset % 3, ' ') + "<i>";
            document += "<pre>" + lead + ender + " kept  as they are in the next block" +
                        std::string(offset % 4, ' ') + "</pre>";
            // Ends the raw text that the tokenizing above asks for now and then.
            document += "</style>";
        }
    }
    expectSameBothWays(document, "enders at every offset");
}

// The shared broken-markup corpus, when it is there.
TEST(WindowPaths, CorpusDocumentsGiveTheSameTokens) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(VORL_SHARED_DIR) / "corpus" / "html5lib" / "tree";
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string byWindow = tokenize(document, CharEncoding::Utf8, {}, true);
        const std::string byCharacter = tokenize(document, CharEncoding::Utf8, {}, false);
        ASSERT_EQ(byWindow, byCharacter) << file.filename();
    }
}

}  // namespace
}  // namespace vorl
