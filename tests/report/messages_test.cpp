// The catalogue, node descriptions, and the arguments, level, position and advice bits of
// each typed report operation.
#include <cstring>
#include <string>
#include <tuple>

#include "tests/report/report_fixture.h"

namespace vorl {
namespace {

using enum MessageCode;

// --- Catalogue --------------------------------------------------------------------

TEST(Catalogue, EveryMarkupCodeHasARowExceptTheRetiredOnes) {
    // Walks the whole numbered range, so adding or retiring a code in 1 to 88 means changing this
    // test together with the catalogue.
    for (int code = 1; code <= 88; ++code) {
        const bool retired = code == 43 || code == 67 || code == 81;
        // Comparing the two conditions checks both directions: a missing row fails for a live
        // code, and a row that is still there fails for a retired one.
        EXPECT_EQ(messageFormat(static_cast<MessageCode>(code)) == nullptr, retired) << "code " << code;
    }
    // Values below, between and far above the ranges in use must give null as well, not read
    // outside the catalogue.
    for (int code : {0, -1, 999, 1000, 5000})
        EXPECT_EQ(messageFormat(static_cast<MessageCode>(code)), nullptr) << "code " << code;
}

using TypedReports = ReportFixture;

// Covers both kinds of code without a row, the retired numbers and one beyond the catalogue,
// across the tag, inline, replace, attribute, reference, character and access operations. The
// scanner is attached, so a missing position cannot be what keeps the output empty.
TEST_F(TypedReports, CodeWithoutRowReportsAndCountsNothing) {
    withScanner();
    const auto retired = static_cast<MessageCode>(43);
    reportTagWarning(*doc, ul, li, retired);
    reportTagError(*doc, ul, li, retired);
    reportInlineWarning(*doc, ul, li, retired);
    reportReplaceWarning(*doc, ul, li, retired);
    reportAttributeProblem(*doc, p, colour, static_cast<MessageCode>(67));
    reportReferenceProblem(*doc, static_cast<MessageCode>(81), "&x");
    reportCharacterProblem(*doc, static_cast<MessageCode>(81), 65, true);
    // Silent here, but not without effect: the advice case access_problem_without_row shows that
    // the same call still changes accessAdvice.
    reportAccessProblem(*doc, img, static_cast<MessageCode>(1000));
    EXPECT_EQ(reports(), "");
    // The counters are unsigned, so one comparison of the sum with zero covers all three.
    EXPECT_EQ(doc->warningCount + doc->errorCount + doc->accessWarningCount, 0u);
}

// --- Node descriptions --------------------------------------------------------------

struct DescribeCase {
    // Also becomes the gtest name of the case, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    NodeKind kind;
    // May be null. The table pairs kinds with and without a name: text, doctype and XML
    // declaration have a fixed wording, the three tag kinds wrap the name in brackets, and the
    // remaining kinds give the bare name, or an empty string when there is none.
    const char* elementName;
    const char* expected;
};
// clang-format off
const DescribeCase kDescribeCases[] = {
    {"start_tag", NodeKind::StartTag, "table", "<table>"},
    {"empty_element_tag", NodeKind::EmptyElementTag, "br", "<br>"},
    {"end_tag", NodeKind::EndTag, "table", "</table>"},
    {"doctype", NodeKind::Doctype, "html", "<!DOCTYPE>"},
    {"text", NodeKind::Text, nullptr, "plain text"},
    {"xml_declaration", NodeKind::XmlDeclaration, "xml", "XML declaration"},
    {"root_with_name", NodeKind::Root, "html", "html"},
    {"comment_with_name", NodeKind::Comment, "c", "c"},
    {"processing_instruction_with_name", NodeKind::ProcessingInstruction, "php", "php"},
    {"cdata_with_name", NodeKind::CdataSection, "x", "x"},
    {"section_with_name", NodeKind::MarkedSection, "x", "x"},
    {"asp_with_name", NodeKind::AspBlock, "x", "x"},
    {"jste_with_name", NodeKind::JsteBlock, "x", "x"},
    {"php_with_name", NodeKind::PhpBlock, "x", "x"},
    {"root", NodeKind::Root, nullptr, ""},
    {"comment", NodeKind::Comment, nullptr, ""},
    {"processing_instruction", NodeKind::ProcessingInstruction, nullptr, ""},
    {"cdata", NodeKind::CdataSection, nullptr, ""},
    {"section", NodeKind::MarkedSection, nullptr, ""},
    {"asp", NodeKind::AspBlock, nullptr, ""},
    {"jste", NodeKind::JsteBlock, nullptr, ""},
    {"php", NodeKind::PhpBlock, nullptr, ""},
};
// clang-format on

class Describe : public testing::TestWithParam<DescribeCase> {};
TEST_P(Describe, Text) {
    const DescribeCase& c = GetParam();
    TestNode node{c.kind, c.elementName, 1, 1};
    // Starts with content so that the rows expecting "" prove something: describeNode() has to
    // write the terminator itself, or "stale" would still be there.
    char buffer[256] = "stale";
    describeNode(node, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Report, Describe, testing::ValuesIn(kDescribeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the size limit from both ends: a buffer smaller than the description, and one with no
// room even for the terminator.
TEST(DescribeNode, NoNodeIsEmptyAndTheBufferIsNeverOverrun) {
    char buffer[8] = "stale";
    describeNode(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");

    TestNode table{NodeKind::EndTag, "table", 1, 1};
    char small[8];
    // Fills every byte with a visible mark, so a write past the stated size can be seen.
    std::memset(small, 'x', sizeof small);
    // The full text </table> needs 9 bytes with its terminator. A size of 5 leaves four characters
    // and the terminator at index 4, so index 5 must still hold the x.
    describeNode(table, small, 5);
    EXPECT_STREQ(small, "</ta");
    EXPECT_EQ(small[5], 'x');
    describeNode(table, small, 0);  // no room: nothing written
    // The content of the previous call must survive, terminator included; writing just an empty
    // string would already break the rule for size 0.
    EXPECT_STREQ(small, "</ta");
}

// Attribute reports describe the element in at most 63 bytes, the others in at most 255.
TEST_F(TypedReports, DescriptionsAreCutTo63ForAttributesAnd255Elsewhere) {
    // Longer than both limits, so each of the four reports below has to cut. The name alone fills
    // what the opening bracket leaves.
    const std::string longName(300, 'n');
    TestNode element{NodeKind::StartTag, longName.c_str(), 4, 2};
    reportAttributeProblem(*doc, element, colour, MessageCode::UnknownAttribute);
    reportRequiredAttribute(*doc, element, "alt");
    // The two 255-byte reports take the long element through different parameters, once as the
    // node and once as the element, with null for the other one.
    reportTagWarning(*doc, nullptr, element, MessageCode::DiscardingUnexpected);
    reportReplaceWarning(*doc, element, nullptr, MessageCode::TrimEmptyElement);
    // The bracket counts towards the limit: 1 + 62 = 63 bytes here and 1 + 254 = 255 in the next
    // line. The closing bracket falls off the end in both. No scanner is attached, so the position
    // 4:2 comes from the element itself.
    const std::string short63 = "<" + std::string(62, 'n');
    const std::string long255 = "<" + std::string(254, 'n');
    EXPECT_EQ(reports(), "line 4 column 2 - Warning: " + short63 + " unknown attribute \"colour\"\n" +
                             "line 4 column 2 - Warning: " + short63 + " lacks \"alt\" attribute\n" +
                             "line 4 column 2 - Warning: discarding unexpected " + long255 + "\n" +
                             "line 4 column 2 - Warning: trimming empty " + long255 + "\n");
}

// --- Arguments, level and position of each typed operation ----------------------------

struct TypedCase {
    const char* name;
    // Lambdas without captures convert to this pointer, so a row cannot hold state of its own: it
    // changes the document through the first argument and takes its nodes and attributes from the
    // fixture.
    void (*act)(Document& doc, const ReportFixture& f);
    // The complete output, line end included, so a second report or a stray space fails the case.
    // In attr_no_node the two spaces after "Warning:" are right: the description of a null node is
    // empty, but the space after it is still printed.
    const char* expected;
    ReportLevel level;  // Warning, Error or Access: the one counter that goes up
};

// The scanner is at 3:7, the input at 9:20; ul 5:1, li 6:3, </div> 7:2, b 8:4, p 12:4, img 13:1.
// clang-format off
const TypedCase kTypedCases[] = {
    // References: at the scanner; a missing text prints NULL; 4 and 5 take no text.
    {"entity_text", [](Document& d, const ReportFixture&) { reportReferenceProblem(d, MissingSemicolon, "&nbsp"); },
     "line 3 column 7 - Warning: entity \"&nbsp\" doesn't end in ';'\n", ReportLevel::Warning},
    {"numeric_reference_text",
     [](Document& d, const ReportFixture&) { reportReferenceProblem(d, MissingSemicolonNcr, "&#169"); },
     "line 3 column 7 - Warning: numeric character reference \"&#169\" doesn't end in ';'\n", ReportLevel::Warning},
    {"entity_null", [](Document& d, const ReportFixture&) { reportReferenceProblem(d, UnknownEntity, nullptr); },
     "line 3 column 7 - Warning: unescaped & or unknown entity \"NULL\"\n", ReportLevel::Warning},
    {"entity_without_argument",
     [](Document& d, const ReportFixture&) { reportReferenceProblem(d, AposUndefined, "&apos;"); },
     "line 3 column 7 - Warning: named entity &apos; only defined in XML/XHTML\n", ReportLevel::Warning},

    // Characters: the action word, decimal for 76, 77 and 82, U+%04X for 78 and 79.
    {"vendor_char_discarded",
     [](Document& d, const ReportFixture&) { reportCharacterProblem(d, VendorSpecificChars, 150, true); },
     "line 3 column 7 - Warning: discarding invalid character code 150\n", ReportLevel::Warning},
    {"sgml_char_replaced",
     [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidSgmlChars, 7, false); },
     "line 3 column 7 - Warning: replacing invalid character code 7\n", ReportLevel::Warning},
    {"utf8_four_digits", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidUtf8, 0x1F, false); },
     "line 3 column 7 - Warning: replacing invalid UTF-8 bytes (char. code U+001F)\n", ReportLevel::Warning},
    {"utf8_more_digits", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidUtf8, 0x1FFFFF, true); },
     "line 3 column 7 - Warning: discarding invalid UTF-8 bytes (char. code U+1FFFFF)\n", ReportLevel::Warning},
    {"utf16_upper_case_hex",
     [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidUtf16, 0xDC0A, true); },
     "line 3 column 7 - Warning: discarding invalid UTF-16 surrogate pair (char. code U+DC0A)\n",
     ReportLevel::Warning},
    {"numeric_reference_decimal",
     [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidNcr, 0xD800, false); },
     "line 3 column 7 - Warning: replacing invalid numeric character reference 55296\n", ReportLevel::Warning},

    // The configured encoding is the input stream's before it switches.
    {"encoding_mismatch",
     [](Document& d, const ReportFixture&) { reportEncodingMismatch(d, EncodingMismatch, CharEncoding::Utf8); },
     "line 3 column 7 - Warning: specified input encoding (iso-8859-1) does not match actual input encoding "
     "(utf-8)\n",
     ReportLevel::Warning},
    {"encoding_without_name",
     [](Document& d, const ReportFixture&) { reportEncodingMismatch(d, EncodingMismatch, CharEncoding::Iso2022); },
     "line 3 column 7 - Warning: specified input encoding (iso-8859-1) does not match actual input encoding "
     "(unknown)\n",
     ReportLevel::Warning},

    // Attributes: at the node; NULL for a missing attribute, name or value; the order of 55.
    {"attr_name", [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, UnknownAttribute); },
     "line 12 column 4 - Warning: <p> unknown attribute \"colour\"\n", ReportLevel::Warning},
    {"attr_missing", [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, nullptr, UnknownAttribute); },
     "line 12 column 4 - Warning: <p> unknown attribute \"NULL\"\n", ReportLevel::Warning},
    {"attr_without_name",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.noName, ProprietaryAttribute); },
     "line 12 column 4 - Warning: <p> proprietary attribute \"NULL\"\n", ReportLevel::Warning},
    {"attr_name_and_value",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, BadAttributeValue); },
     "line 12 column 4 - Warning: <p> attribute \"colour\" has invalid value \"red\"\n", ReportLevel::Warning},
    {"attr_without_value",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.img, f.noValue, InvalidAttribute); },
     "line 13 column 1 - Warning: <img> attribute name \"alt\" (value=\"NULL\") is invalid\n", ReportLevel::Warning},
    {"attr_value_only",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, ProprietaryAttrValue); },
     "line 12 column 4 - Warning: <p> proprietary attribute value \"red\"\n", ReportLevel::Warning},
    {"attr_anchor_value",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, AnchorNotUnique); },
     "line 12 column 4 - Warning: <p> anchor \"red\" already defined\n", ReportLevel::Warning},
    {"attr_value_before_name",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, RepeatedAttribute); },
     "line 12 column 4 - Warning: <p> dropping value \"red\" for repeated attribute \"colour\"\n",
     ReportLevel::Warning},
    {"attr_replaced",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, BadAttributeValueReplaced); },
     "line 12 column 4 - Warning: <p> attribute \"colour\" had invalid value \"red\" and has been replaced\n",
     ReportLevel::Warning},
    {"attr_desc_only", [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, f.colour, UnexpectedGt); },
     "line 12 column 4 - Warning: <p> missing '>' for end of tag\n", ReportLevel::Warning},
    {"attr_no_node", [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, nullptr, f.colour, JoiningAttribute); },
     "line 3 column 7 - Warning:  joining values of repeated attribute \"colour\"\n", ReportLevel::Warning},
    // 75 is placed where the input ended, not at the tag.
    {"attr_end_of_file",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.p, nullptr, UnexpectedEndOfFileAttr); },
     "line 9 column 20 - Warning: <p> end of file while parsing attributes\n", ReportLevel::Warning},
    {"required_attribute", [](Document& d, const ReportFixture& f) { reportRequiredAttribute(d, f.img, "alt"); },
     "line 13 column 1 - Warning: <img> lacks \"alt\" attribute\n", ReportLevel::Warning},
    {"required_attribute_null", [](Document& d, const ReportFixture& f) { reportRequiredAttribute(d, f.img, nullptr); },
     "line 13 column 1 - Warning: <img> lacks \"NULL\" attribute\n", ReportLevel::Warning},

    // Parser messages: names versus descriptions, and element, node or either placement.
    {"missing_end_at_element",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.li, MissingEndTagFor); },
     "line 5 column 1 - Warning: missing </ul>\n", ReportLevel::Warning},
    {"missing_end_at_node_without_element",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, nullptr, f.b, MissingEndTagBefore); },
     "line 8 column 4 - Warning: missing </> before <b>\n", ReportLevel::Warning},
    {"missing_end_before",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.endDiv, MissingEndTagBefore); },
     "line 5 column 1 - Warning: missing </ul> before </div>\n", ReportLevel::Warning},
    {"discarding_at_node",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.endDiv, DiscardingUnexpected); },
     "line 7 column 2 - Warning: discarding unexpected </div>\n", ReportLevel::Warning},
    {"discarding_as_error",
     [](Document& d, const ReportFixture& f) {
         // The flag has to be set before the report, since it raises this code from Warning to
         // Error. The row above makes the same call without it and expects a Warning, so the pair
         // also checks which counter goes up.
         d.formAdvice = true;
         reportTagWarning(d, f.ul, f.endDiv, DiscardingUnexpected);
     },
     "line 7 column 2 - Error: discarding unexpected </div>\n", ReportLevel::Error},
    {"form_advice_affects_only_8",
     [](Document& d, const ReportFixture& f) {
         // Same flag, same nodes, other code: the level stays Warning. This keeps the raise from
         // spreading to a neighbouring end tag message.
         d.formAdvice = true;
         reportTagWarning(d, f.ul, f.endDiv, UnexpectedEndTag);
     },
     "line 7 column 2 - Warning: unexpected </div>\n", ReportLevel::Warning},
    {"nested_emphasis", [](Document& d, const ReportFixture& f) { reportInlineWarning(d, f.ul, f.b, NestedEmphasis); },
     "line 5 column 1 - Warning: nested emphasis <b>\n", ReportLevel::Warning},
    {"non_matching_names",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, nullptr, f.endDiv, NonMatchingEndTag); },
     "line 7 column 2 - Warning: replacing unexpected div by </div>\n", ReportLevel::Warning},
    {"not_allowed_in", [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.p, TagNotAllowedIn); },
     "line 5 column 1 - Warning: <p> isn't allowed in <ul> elements\n", ReportLevel::Warning},
    {"missing_start_at_node", [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.li, MissingStartTag); },
     "line 6 column 3 - Warning: missing <li>\n", ReportLevel::Warning},
    {"unexpected_end_error",
     [](Document& d, const ReportFixture& f) { reportTagError(d, f.ul, f.endDiv, UnexpectedEndTag); },
     "line 7 column 2 - Error: unexpected </div>\n", ReportLevel::Error},
    {"inserting_implicit", [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.li, InsertingTag); },
     "line 6 column 3 - Warning: inserting implicit <li>\n", ReportLevel::Warning},
    {"no_arguments_error", [](Document& d, const ReportFixture& f) { reportTagError(d, f.ul, f.li, UnterminatedQuote); },
     "line 5 column 1 - Error: missing quote mark for attribute value\n", ReportLevel::Error},
    {"obsolete_element", [](Document& d, const ReportFixture& f) { reportInlineWarning(d, f.ul, f.li, ObsoleteElement); },
     "line 5 column 1 - Warning: replacing obsolete element <ul> by <li>\n", ReportLevel::Warning},
    {"unknown_element_error",
     [](Document& d, const ReportFixture& f) { reportTagError(d, f.ul, f.b, UnknownElement); },
     "line 8 column 4 - Error: <b> is not recognized!\n", ReportLevel::Error},
    {"trimming_at_element",
     [](Document& d, const ReportFixture& f) { reportReplaceWarning(d, f.p, nullptr, TrimEmptyElement); },
     "line 12 column 4 - Warning: trimming empty <p>\n", ReportLevel::Warning},
    {"coerce_tag_warning", [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.b, CoerceToEndTag); },
     "line 5 column 1 - Warning: <b> is probably intended as </b>\n", ReportLevel::Warning},
    {"coerce_inline_warning",
     [](Document& d, const ReportFixture& f) { reportInlineWarning(d, nullptr, f.b, CoerceToEndTagInline); },
     "line 8 column 4 - Warning: <b> is probably intended as </b>\n", ReportLevel::Warning},
    {"end_of_file_in_element",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, nullptr, UnexpectedEndOfFile); },
     "line 5 column 1 - Warning: unexpected end of file <ul>\n", ReportLevel::Warning},
    {"too_many_in", [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, f.li, TooManyElementsIn); },
     "line 6 column 3 - Warning: too many li elements in <ul>\n", ReportLevel::Warning},
    {"unexpected_end_in_error",
     [](Document& d, const ReportFixture& f) { reportTagError(d, f.ul, f.endDiv, UnexpectedEndTagIn); },
     "line 7 column 2 - Error: unexpected </div> in <ul>\n", ReportLevel::Error},
    {"node_position_without_node",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.ul, nullptr, MissingDoctype); },
     "line 3 column 7 - Warning: missing <!DOCTYPE> declaration\n", ReportLevel::Warning},
    {"replacing_element", [](Document& d, const ReportFixture& f) { reportReplaceWarning(d, f.b, f.li, ReplacingElement); },
     "line 8 column 4 - Warning: replacing <b> by <li>\n", ReportLevel::Warning},
    {"replacing_unexpected",
     [](Document& d, const ReportFixture& f) { reportTagWarning(d, f.b, f.endDiv, ReplacingUnexpected); },
     "line 8 column 4 - Warning: replacing unexpected <b> by </div>\n", ReportLevel::Warning},

    // Accessibility: at the node, no arguments.
    {"access_at_node", [](Document& d, const ReportFixture& f) { reportAccessProblem(d, f.img, MissingDoctype); },
     "line 13 column 1 - Access: missing <!DOCTYPE> declaration\n", ReportLevel::Access},
};
// clang-format on

class Typed : public ReportFixture, public testing::WithParamInterface<TypedCase> {};

// Runs each row with both position sources attached, the scanner at 3:7 and the input at 9:20. As
// the two differ from each other and from the nodes, the expected line shows which source the
// operation chose.
TEST_P(Typed, ArgumentsLevelAndPosition) {
    const TypedCase& c = GetParam();
    // Both calls come before the action, because a report takes its position when it is made.
    withScanner();
    withInput();
    c.act(*doc, *this);
    EXPECT_EQ(reports(), c.expected);
    // All the counters are compared, not only the one expected to rise. For an Error row they must
    // read 0, 1, 0 and 0, so a report counted twice or under two levels fails even when its text
    // is right.
    EXPECT_EQ(doc->warningCount, c.level == ReportLevel::Warning ? 1u : 0u);
    EXPECT_EQ(doc->errorCount, c.level == ReportLevel::Error ? 1u : 0u);
    EXPECT_EQ(doc->accessWarningCount, c.level == ReportLevel::Access ? 1u : 0u);
    // No typed operation in the table may count as a configuration error, whatever its level.
    EXPECT_EQ(doc->configErrorCount, 0u);
}
INSTANTIATE_TEST_SUITE_P(Report, Typed, testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reports are placed, never moved: an attribute cut off by the end of the input stands
// where the input ended, and a report given a position stands there, while the scan
// position stays where the token began.
TEST_F(TypedReports, ReportsLeaveTheScanPositionAlone) {
    withScanner();
    withInput();
    // Stands at 9:20, where the input ended, although p is at 12:4. The next call passes the same
    // node with another code and goes back to 12:4, so the override belongs to this code alone.
    reportAttributeProblem(*doc, p, nullptr, UnexpectedEndOfFileAttr);
    reportAttributeProblem(*doc, p, nullptr, UnexpectedGt);
    // From here the overloads that take an explicit position are used. The three positions differ
    // from each other and from the scanner, so a position kept over from an earlier call would
    // show in the text.
    reportReferenceProblem(*doc, SourcePosition{5, 6}, MissingSemicolon, "&amp");
    reportCharacterProblem(*doc, SourcePosition{5, 8}, InvalidNcr, 150, true);
    reportTagWarning(*doc, SourcePosition{2, 11}, BadCdataContent);
    // The same operation as above without a position: it must read 3:7 again, which shows that
    // 5:6, 5:8 and 2:11 were not stored.
    reportReferenceProblem(*doc, MissingSemicolon, "&lt");
    EXPECT_EQ(reports(),
              "line 9 column 20 - Warning: <p> end of file while parsing attributes\n"
              "line 12 column 4 - Warning: <p> missing '>' for end of tag\n"
              "line 5 column 6 - Warning: entity \"&amp\" doesn't end in ';'\n"
              "line 5 column 8 - Warning: discarding invalid numeric character reference 150\n"
              "line 2 column 11 - Warning: '<' + '/' + letter not allowed here\n"
              "line 3 column 7 - Warning: entity \"&lt\" doesn't end in ';'\n");
    // Read directly as well, since the reports alone would not show a position that was changed by
    // the last call.
    EXPECT_EQ(doc->scanPosition.line, 3);
    EXPECT_EQ(doc->scanPosition.column, 7);
}

// Neither withScanner() nor withInput() is called, so the "line ... column ..." prefix disappears
// while the message itself is still written and counted.
TEST_F(TypedReports, WithoutScannerTypedReportsHaveNoPosition) {
    reportReferenceProblem(*doc, MissingSemicolon, "&amp");
    reportCharacterProblem(*doc, InvalidUtf8, 0xC3, false);
    // The position of p is not used as a substitute: this code asks for the end of the input, and
    // without one the report has no position at all, even though p has one.
    reportAttributeProblem(*doc, p, nullptr, UnexpectedEndOfFileAttr);
    // A null node normally falls back to the scanner, as the node_position_without_node row shows;
    // here that fallback has nothing to give either.
    reportTagWarning(*doc, ul, nullptr, MissingDoctype);
    EXPECT_EQ(reports(),
              "Warning: entity \"&amp\" doesn't end in ';'\n"
              "Warning: replacing invalid UTF-8 bytes (char. code U+00C3)\n"
              "Warning: <p> end of file while parsing attributes\n"
              "Warning: missing <!DOCTYPE> declaration\n");
    EXPECT_EQ(doc->warningCount, 4u);
}

TEST_F(TypedReports, EncodingMismatchOnlyForItsCode) {
    withScanner();
    withInput();
    // The operation accepts only its own code. Another valid code that has a row must leave no
    // text, no count and no advice bit, not even the bit that InvalidUtf8 sets when it goes
    // through reportCharacterProblem().
    reportEncodingMismatch(*doc, InvalidUtf8, CharEncoding::Utf8);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(doc->warningCount, 0u);
    EXPECT_EQ(doc->charAdvice, 0u);
    // Changed after withInput(), and the report below still sees it, so the configured encoding is
    // read from the input when the report is made. Raw has no printable name and gives "unknown",
    // and Utf16le is printed as "utf-16" without its byte order.
    input.encoding = CharEncoding::Raw;
    reportEncodingMismatch(*doc, EncodingMismatch, CharEncoding::Utf16le);
    EXPECT_EQ(
        reports(),
        "line 3 column 7 - Warning: specified input encoding (unknown) does not match actual input encoding "
        "(utf-16)\n");
}

// --- Advice bits -------------------------------------------------------------------

struct AdviceCase {
    // Joined with a suffix to form the test name, because every row runs twice.
    const char* name;
    void (*act)(Document& doc, const ReportFixture& f);
    // Compared as a whole value, so a bit set by mistake fails the row just like a missing one.
    // The character codes use 1, 2, 4, 8 and 64, and the encoding mismatch 16.
    unsigned charAdvice;    // starting from 0
    // The starting value tells adding from replacing: a missing image map adds 8 and gives 2 | 8 =
    // 10, while an access problem overwrites the field and gives 1, where adding would have given
    // 3.
    unsigned accessAdvice;  // starting from 2
};
// clang-format off
const AdviceCase kAdviceCases[] = {
    {"vendor_chars", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, VendorSpecificChars, 150, true); },
     1, 2},
    {"sgml_chars", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidSgmlChars, 7, true); }, 2, 2},
    {"utf8", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidUtf8, 0x80, false); }, 4, 2},
    {"utf16", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidUtf16, 0xD800, false); }, 8, 2},
    {"encoding_mismatch",
     [](Document& d, const ReportFixture&) { reportEncodingMismatch(d, EncodingMismatch, CharEncoding::Utf8); }, 16, 2},
    {"numeric_reference", [](Document& d, const ReportFixture&) { reportCharacterProblem(d, InvalidNcr, 0, false); }, 64,
     2},
    {"all_character_bits",
     [](Document& d, const ReportFixture&) {
         // Six reports on one document must collect their bits: 1 + 2 + 4 + 8 + 16 + 64 = 95. If
         // one of them assigned instead of adding, the bits before it would be lost, and with the
         // last one doing so only 64 would remain.
         reportCharacterProblem(d, VendorSpecificChars, 150, true);
         reportCharacterProblem(d, InvalidSgmlChars, 7, true);
         reportCharacterProblem(d, InvalidUtf8, 0x80, false);
         reportCharacterProblem(d, InvalidUtf16, 0xD800, false);
         reportEncodingMismatch(d, EncodingMismatch, CharEncoding::Utf8);
         reportCharacterProblem(d, InvalidNcr, 0, false);
     },
     1 | 2 | 4 | 8 | 16 | 64, 2},
    {"image_map_adds_bit",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.img, nullptr, MissingImagemap); }, 0, 2 | 8},
    {"other_attribute_code",
     [](Document& d, const ReportFixture& f) { reportAttributeProblem(d, f.img, nullptr, UnexpectedGt); }, 0, 2},
    {"access_problem_replaces",
     [](Document& d, const ReportFixture& f) { reportAccessProblem(d, f.img, MissingDoctype); }, 0, 1},
    {"access_problem_without_row",
     [](Document& d, const ReportFixture& f) { reportAccessProblem(d, f.img, static_cast<MessageCode>(1000)); }, 0, 1},
    {"reference_sets_nothing",
     [](Document& d, const ReportFixture&) { reportReferenceProblem(d, UnknownEntity, "&x"); }, 0, 2},
};
// clang-format on

class Advice : public ReportFixture, public testing::WithParamInterface<std::tuple<AdviceCase, int>> {};

// The bits are set whether or not the report is shown.
TEST_P(Advice, BitsAreSetEvenWhenHidden) {
    const auto& [c, showErrors] = GetParam();
    // Has to be set before the action, since it decides whether the report is shown: 6 lets the
    // reports through and 0 hides them.
    setInt(OptionId::ShowErrors, showErrors);
    withScanner();
    withInput();
    // Set after the fixture is prepared and before the action, so the expected accessAdvice can be
    // worked out from 2. Rows that don't touch the field expect 2 again.
    doc->accessAdvice = 2;
    c.act(*doc, *this);
    EXPECT_EQ(doc->charAdvice, c.charAdvice);
    EXPECT_EQ(doc->accessAdvice, c.accessAdvice);
    // The text is checked only for the hidden run. In the shown run it differs from row to row,
    // and access_problem_without_row prints nothing even there; the wording is covered by the
    // Typed cases.
    if (showErrors == 0) {
        EXPECT_EQ(reports(), "");
    }
}
// Combine() pairs each row with both ShowErrors values, so the 12 rows become 24 tests and a new
// row is tried shown and hidden without further work.
INSTANTIATE_TEST_SUITE_P(Report, Advice,
                         testing::Combine(testing::ValuesIn(kAdviceCases), testing::Values(6, 0)),
                         [](const auto& info) {
                             // The suffix keeps the two runs of a row apart, such as utf8_shown
                             // and utf8_hidden, because gtest refuses duplicate parameter names
                             // within a suite.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0 ? "_hidden" : "_shown");
                         });

}  // namespace
}  // namespace vorl
