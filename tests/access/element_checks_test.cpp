// The checks of images, maps, objects, scripts, embedded media, image buttons and links,
// each run over the elements it is for in a parsed page, at a given level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ParsedDocument;

using Check = std::function<void(Document&, AccessState&, const Node&)>;

// Parses the page, then runs `check` on every element with the tag, in document order,
// and returns the reports it made in the short form ("line:column Access: text").
std::vector<std::string> reportsOf(const std::string& page, TagId tag, int level, const Check& check) {
    ParsedDocument parsed;
    // The tree is used as the parser leaves it; the repair step that CheckedPage runs is not
    // called here.
    parsed.parse(page);
    // Capturing is set up after the parse and before the walk, because the expected lists hold
    // only what the check reports.
    parsed.captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    Document& doc = *parsed.doc;
    // One state serves the whole walk, so whatever a check records in it is still there for the
    // later elements of the same page.
    AccessState state;
    // The check is called directly, not through runAccessibilityChecks, so the level is put into
    // the state by hand instead of being stored as an option.
    state.checkLevel = level;
    const Node* node = doc.root.firstChild;
    while (node != nullptr) {
        // Runs before the step down to the children, which makes the order of the reports that of
        // the start tags.
        if (hasTagId(node, tag)) check(doc, state, *node);
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        // Climbs until some ancestor has a following sibling. Reaching the document's root ends
        // the walk: node becomes null, which stops both this loop and the outer one.
        while (node != nullptr && node->next == nullptr)
            node = node->parent == &doc.root ? nullptr : node->parent;
        if (node != nullptr) node = node->next;
    }
    return parsed.shortMessages();
}

struct Case {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its instantiation.
    const char* name;
    const char* body;  // what stands in the body, on line 1 from column 7
    int level;
    std::vector<std::string> reports;
};

// Adds no newline: the body tag's six characters are what put the first element at column 7 in the
// expected reports.
std::string pageWith(const char* body) { return std::string("<body>") + body + "</body>"; }

std::string longText(std::size_t length) { return std::string(length, 'x'); }

class ImageCheck : public ::testing::TestWithParam<Case> {};

// Serves both instantiations below, one for the alt text and one for the long description. Each
// holds the other subject constant, so that a row shows the reports of one rule.
TEST_P(ImageCheck, ReportsWhatTheImageLacks) {
    const Case& c = GetParam();
    EXPECT_EQ(reportsOf(pageWith(c.body), TagId::Img, c.level, checkImage), c.reports);
}

// The long description and the d-link are present so that the length of the alt text is the only
// thing left to report. These pages are strings built at start-up because the length is computed;
// the test takes c_str() from them, which stays valid as they live as long as the program.
const std::string kAlt151 =
    "<img src=\"a.png\" alt=\"" + longText(151) + "\" longdesc=\"d.html\"><a href=\"d.html\">d</a>";
const std::string kAlt150 =
    "<img src=\"a.png\" alt=\"" + longText(150) + "\" longdesc=\"d.html\"><a href=\"d.html\">d</a>";

// Images that have a long description and a d-link, so that only the alt text counts.
#define DESCRIBED(attrs) "<img src=\"a.png\" " attrs " longdesc=\"d.html\"><a href=\"d.html\">d</a>"

// The file name row has its extension in capitals and is still recognised, while the placeholder
// words are compared with case: "a photo of us" is reported and "Photo" is not. An alt attribute
// without a value and one with an empty value give the same message as no attribute at all.
INSTANTIATE_TEST_SUITE_P(
    Alt, ImageCheck,
    ::testing::Values(
        Case{"missing", DESCRIBED(""), 1, {"1:7 Access: [1.1.1.1]: <img> missing 'alt' text."}},
        Case{"without_value", DESCRIBED("alt"), 1, {"1:7 Access: [1.1.1.1]: <img> missing 'alt' text."}},
        Case{"good", DESCRIBED("alt=\"Our team\""), 1, {}},
        // An empty value is no value at all once scanned.
        Case{"empty", DESCRIBED("alt=\"\""), 1, {"1:7 Access: [1.1.1.1]: <img> missing 'alt' text."}},
        Case{"file_name",
             DESCRIBED("alt=\"team.JPG\""),
             1,
             {"1:7 Access: [1.1.1.2]: suspicious 'alt' text (filename)."}},
        Case{"placeholder",
             DESCRIBED("alt=\"a photo of us\""),
             1,
             {"1:7 Access: [1.1.1.4]: suspicious 'alt' text (placeholder)."}},
        Case{"placeholder_is_case_sensitive", DESCRIBED("alt=\"Photo\""), 1, {}},
        Case{"file_size",
             DESCRIBED("alt=\"2048 bytes\""),
             1,
             {"1:7 Access: [1.1.1.3]: suspicious 'alt' text (file size)."}},
        Case{"only_object_is_no_alt_text",
             DESCRIBED("alt=\"an object\""),
             1,
             {"1:7 Access: [1.1.1.1]: <img> missing 'alt' text."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two lengths stand on either side of the limit, so a change of one byte in the comparison
// shows. At 151 the report is about the length; at 150 it is the one for missing alt text. The
// suite may share its name with the fixture because the parameterised tests are registered under a
// prefix, such as Alt/ImageCheck.
TEST(ImageCheck, AltTextOfMoreThan150BytesIsTooLongAnd150IsNoAltText) {
    EXPECT_EQ(reportsOf(pageWith(kAlt151.c_str()), TagId::Img, 1, checkImage),
              std::vector<std::string>{"1:7 Access: [1.1.1.10]: suspicious 'alt' text (too long)."});
    EXPECT_EQ(reportsOf(pageWith(kAlt150.c_str()), TagId::Img, 1, checkImage),
              std::vector<std::string>{"1:7 Access: [1.1.1.1]: <img> missing 'alt' text."});
}

INSTANTIATE_TEST_SUITE_P(
    LongDescription, ImageCheck,
    ::testing::Values(Case{"neither",
                           "<img src=\"a.png\" alt=\"x\">",
                           1,
                           {"1:7 Access: [1.1.2.1]: <img> missing 'longdesc' and d-link."}},
                      Case{
                          "small_picture", "<img src=\"a.png\" alt=\"x\" height=\"20\" width=\"10\">", 1, {}},
                      Case{"thin_rule", "<img src=\"a.png\" alt=\"x\" height=\"2\" width=\"400\">", 1, {}},
                      Case{"low_but_mid_width",
                           "<img src=\"a.png\" alt=\"x\" height=\"20\" width=\"100\">",
                           1,
                           {"1:7 Access: [1.1.2.1]: <img> missing 'longdesc' and d-link."}},
                      Case{"narrow_but_tall",
                           "<img src=\"a.png\" alt=\"x\" height=\"200\" width=\"10\">",
                           1,
                           {"1:7 Access: [1.1.2.1]: <img> missing 'longdesc' and d-link."}},
                      Case{"longdesc_only",
                           "<img src=\"a.png\" alt=\"x\" longdesc=\"d.html\">",
                           1,
                           {"1:7 Access: [1.1.2.2]: <img> missing d-link."}},
                      Case{"longdesc_of_one_byte_does_not_count",
                           "<img src=\"a.png\" alt=\"x\" longdesc=\"d\"><a href=\"d.html\">D</a>",
                           1,
                           {"1:7 Access: [1.1.2.3]: <img> missing 'longdesc'."}},
                      Case{"d_link_only",
                           "<img src=\"a.png\" alt=\"x\"><a href=\"d.html\">d</a>",
                           1,
                           {"1:7 Access: [1.1.2.3]: <img> missing 'longdesc'."}},
                      Case{"d_link_after_text",
                           "<img src=\"a.png\" alt=\"x\" longdesc=\"d.html\"> see <a href=\"d.html\">d</a>",
                           1,
                           {}},
                      Case{"d_link_after_a_link_and_text",
                           "<img src=\"a.png\" alt=\"x\" longdesc=\"d.html\"><a href=\"big.png\">big</a> or "
                           "<a href=\"d.html\">d</a>",
                           1,
                           {}},
                      Case{"link_with_other_text_is_no_d_link",
                           "<img src=\"a.png\" alt=\"x\" longdesc=\"d.html\"><a href=\"d.html\">dd</a>",
                           1,
                           {"1:7 Access: [1.1.2.2]: <img> missing d-link."}},
                      Case{"server_side_map",
                           DESCRIBED("alt=\"x\" ismap"),
                           1,
                           {"1:7 Access: [9.1.1.1]: image map (server-side) requires conversion.",
                            "1:7 Access: [1.2.1.1]: image map (server-side) requires text links."}},
                      Case{"everything_missing",
                           "<img src=\"a.png\" ismap>",
                           1,
                           {"1:7 Access: [1.1.1.1]: <img> missing 'alt' text.",
                            "1:7 Access: [1.1.2.1]: <img> missing 'longdesc' and d-link.",
                            "1:7 Access: [9.1.1.1]: image map (server-side) requires conversion.",
                            "1:7 Access: [1.2.1.1]: image map (server-side) requires text links."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlickerAndColourUse, AnimatedGifsAndEveryImage) {
    // The second image is there to show that only the gif is reported; the capitals in a.GIF show
    // that the extension is matched without case.
    EXPECT_EQ(reportsOf(pageWith("<img src=\"a.GIF\" alt=\"x\"><img src=\"a.png\" alt=\"y\">"), TagId::Img, 1,
                        checkFlicker),
              std::vector<std::string>{"1:7 Access: [7.1.1.5]: remove flicker (animated gif)."});
    // The image has an alt text and is reported all the same: this check is a reminder for an
    // image as such, not a finding about its attributes.
    EXPECT_EQ(reportsOf(pageWith("<img src=\"a.png\" alt=\"y\">"), TagId::Img, 1, checkColorUse),
              std::vector<std::string>{
                  "1:7 Access: [2.1.1.1]: ensure information not conveyed through color alone (image)."});
}

class LinkCheck : public ::testing::TestWithParam<Case> {};

TEST_P(LinkCheck, ReportsLinksThatSayNothingOrSurprise) {
    const Case& c = GetParam();
    EXPECT_EQ(reportsOf(pageWith(c.body), TagId::A, c.level, checkLink), c.reports);
}

// Link text is judged from level 2 on. Both "here" and "more" have four letters, yet only the
// first is reported, so "more" is an exception to the rule on short texts. The long text has 69
// characters. An anchor with a name and no href still needs text, but a link whose content is an
// element is left alone, even when that element holds a single letter.
INSTANTIATE_TEST_SUITE_P(
    Text, LinkCheck,
    ::testing::Values(
        Case{"meaningful", "<a href=\"a.html\">The annual report</a>", 3, {}},
        Case{"click_here",
             "<a href=\"a.html\">click here</a>",
             2,
             {"1:7 Access: [13.1.1.4]: link text not meaningful (click here)."}},
        Case{
            "short", "<a href=\"a.html\">here</a>", 2, {"1:7 Access: [13.1.1.1]: link text not meaningful."}},
        Case{"short_at_level_1", "<a href=\"a.html\">here</a>", 1, {}},
        Case{"more_is_allowed", "<a href=\"a.html\">more</a>", 2, {}},
        Case{"too_long",
             "<a href=\"a.html\">"
             "a link text that goes on and on for much longer than sixty characters</a>",
             2,
             {"1:7 Access: [13.1.1.3]: link text too long."}},
        Case{"missing", "<a name=\"top\"></a>", 2, {"1:7 Access: [13.1.1.2]: link text missing."}},
        Case{"text_inside_an_element_is_not_judged", "<a href=\"a.html\"><b>x</b></a>", 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The link texts are long enough to draw no report of their own, so only the target or the file
// type counts. Window warnings start at level 2, while media reports already appear at level 1.
// Text after an audio link is taken as its transcript, but white space before a br is not. In
// songs.wav/list the dot lies before the last slash, so the name has no extension and the link is
// not taken for audio.
INSTANTIATE_TEST_SUITE_P(
    Targets, LinkCheck,
    ::testing::Values(Case{"blank",
                           "<a href=\"a.html\" target=\"_blank\">The report</a>",
                           2,
                           {"1:7 Access: [10.1.1.2]: new windows require warning (_blank)."}},
                      Case{"new_in_any_case",
                           "<a href=\"a.html\" target=\"_NEW\">The report</a>",
                           2,
                           {"1:7 Access: [10.1.1.1]: new windows require warning (_new)."}},
                      Case{"blank_at_level_1", "<a href=\"a.html\" target=\"_blank\">The report</a>", 1, {}},
                      Case{"named_frame", "<a href=\"a.html\" target=\"main\">The report</a>", 2, {}},
                      Case{"multimedia",
                           "<a href=\"clip.MPEG\">The clip itself</a>",
                           1,
                           {"1:7 Access: [1.4.1.1]: multimedia requires synchronized text equivalents."}},
                      Case{"audio_without_transcript",
                           "<a href=\"song.wav\">The song</a>",
                           1,
                           {"1:7 Access: [1.1.6.1]: audio missing text transcript (wav)."}},
                      Case{"audio_followed_by_text", "<a href=\"song.ra\">The song</a> la la la", 1, {}},
                      Case{"audio_followed_by_blank_text",
                           "<a href=\"song.aiff\">The song</a> <br>",
                           1,
                           {"1:7 Access: [1.1.6.3]: audio missing text transcript (aiff)."}},
                      Case{
                          "audio_in_a_folder_with_a_dot", "<a href=\"songs.wav/list\">The songs</a>", 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapCheck, EachAreaNeedsAMatchingTextLinkSomewhere) {
    const char* page =
        "<body><p><a href=\"a.html\">Area A</a></p><a href=\"x.html\">X <a href=\"b.html\">B</a></a>\n"
        "<map name=\"m\"><area href=\"a.html\" alt=\"A\"><area href=\"b.html\" alt=\"B\">"
        "<area href=\"c.html\" alt=\"C\"><area href=\" \" alt=\"none\"></map></body>";
    // Only c.html lacks a link; b.html has one, since the parser closes the first link
    // before the second opens.
    EXPECT_EQ(reportsOf(page, TagId::Map, 1,
                        [facts = AccessFacts{}](Document& doc, AccessState& state, const Node& map) mutable {
                            // The facts are an extra argument that the Check signature has no room
                            // for, so the lambda carries them. They persist from one map to the
                            // next within a walk, and mutable lets the call receive them as a
                            // non-const object.
                            checkMapLinks(doc, state, map, facts);
                        }),
              std::vector<std::string>{"2:1 Access: [1.5.1.1]: image map (client-side) missing text links."});
}

TEST(AreaCheck, AltAndNewWindows) {
    const char* page =
        "<body><map name=\"m\"><area href=\"a.html\" target=\"_blank\"><area href=\"b.html\" alt=\"B\">"
        "</map></body>";
    // The vector is in parentheses because the preprocessor would otherwise take the comma between
    // its two strings as separating macro arguments. Both reports belong to the first area; the
    // second has an alt text and no target.
    EXPECT_EQ(reportsOf(page, TagId::Area, 2, checkArea),
              (std::vector<std::string>{"1:21 Access: [1.1.9.1]: <area> missing 'alt' text.",
                                        "1:21 Access: [10.1.1.2]: new windows require warning (_blank)."}));
    // The missing alt text is reported from level 1, the new window only from level 2.
    EXPECT_EQ(reportsOf(page, TagId::Area, 1, checkArea),
              std::vector<std::string>{"1:21 Access: [1.1.9.1]: <area> missing 'alt' text."});
}

TEST(ImageButtonCheck, AnImageInputNeedsNonBlankAlt) {
    const char* page =
        "<body><form action=\"x\"><p><input type=\"IMAGE\" src=\"go.png\">"
        "<input type=\"image\" src=\"go.png\" alt=\" \"><input type=\"image\" src=\"go.png\" alt=\"Go\">"
        "<input type=\"text\" name=\"q\"></p></form></body>";
    // The first input is at column 27 and takes 33 characters, so the second is at 60. The first
    // shows that the type is matched without case, the second that an alt of one space counts as
    // missing. The third has a real alt and the last is no image button, so neither is reported.
    EXPECT_EQ(reportsOf(page, TagId::Input, 1, checkImageButton),
              (std::vector<std::string>{"1:27 Access: [1.1.3.1]: <img> (button) missing 'alt' text.",
                                        "1:60 Access: [1.1.3.1]: <img> (button) missing 'alt' text."}));
}

TEST(ObjectChecks, AppletNeedsAltOrText) {
    const char* page =
        "<body><applet code=\"a\" alt=\"x\"></applet><applet code=\"b\">Your browser</applet>"
        "<applet code=\"c\"><p>Your browser</p></applet><applet code=\"d\"> </applet>"
        "<applet code=\"e\"></applet></body>";
    // Only the last two applets are reported: d holds a single space and e nothing. An alt
    // attribute is enough for a, and the text of c counts although it is inside a paragraph.
    EXPECT_EQ(reportsOf(page, TagId::Applet, 1, checkAppletContent),
              (std::vector<std::string>{"1:124 Access: [1.1.4.1]: <applet> missing alternate content.",
                                        "1:151 Access: [1.1.4.1]: <applet> missing alternate content."}));
}

TEST(ObjectChecks, ObjectNeedsTextOrAlt) {
    const char* page =
        "<body><object data=\"a\" alt></object><object data=\"b\">Movie</object>"
        "<object data=\"c\"><p>Movie</p></object><object data=\"d\"></object>"
        "<object data=\"e\" alt=\"x\"> </object></body>";
    // Only d, at column 106, has neither text nor alt. The alt of a has no value and still
    // satisfies this check, unlike the one for images; e passes by its alt, since its content is
    // only a space.
    EXPECT_EQ(reportsOf(page, TagId::Object, 1, checkObjectContent),
              std::vector<std::string>{"1:106 Access: [1.1.5.1]: <object> missing alternate content."});
}

TEST(ObjectChecks, ScriptNeedsNoscriptRightAfterIt) {
    const char* page =
        "<body><script type=\"text/javascript\">a()</script><noscript><p>No</p></noscript>"
        "<script type=\"text/javascript\">b()</script><p>x</p></body>";
    // The first script is followed at once by its noscript. The second, at column 80, has a
    // paragraph as its next sibling and is reported; the earlier noscript does not count for it.
    EXPECT_EQ(reportsOf(page, TagId::Script, 1, checkNoscript),
              std::vector<std::string>{"1:80 Access: [1.1.10.1]: <script> missing <noscript> section."});
}

TEST(ObjectChecks, EmbeddedMultimedia) {
    const char* page =
        "<body><p><embed src=\"movie.swf\"><embed src=\"song.mid\"><embed src=\"\"></p></body>";
    // Only the swf file is reported. The mid file and the empty src draw nothing from this check,
    // so an empty name must be handled as having no media extension.
    EXPECT_EQ(reportsOf(page, TagId::Embed, 1, checkEmbeddedMedia),
              std::vector<std::string>{
                  "1:10 Access: [1.4.1.1]: multimedia requires synchronized text equivalents."});
}

// File names.
TEST(FileExtension, RunsFromTheLastDotAfterTheLastSlash) {
    // A backslash separates folders just as a slash does, and a dot that begins the name starts no
    // extension, so .htaccess has none. A final dot is an extension by itself. A long extension is
    // cut to 19 characters, dot included: the last row loses its ending "ijk".
    struct {
        const char* name;
        const char* extension;
    } const cases[] = {
        {"a.jpg", ".jpg"},   {"dir.d/file", ""}, {"a\\b.c", ".c"},
        {"a.b\\c", ""},      {".htaccess", ""},  {"a.tar.gz", ".gz"},
        {"noextension", ""}, {"x.", "."},        {"f.0123456789abcdefghijk", ".0123456789abcdefgh"},
    };
    // The name is added to the failure message because the rows share one assertion and could not
    // be told apart otherwise.
    for (const auto& c : cases) EXPECT_EQ(fileExtension(c.name), c.extension) << c.name;
}

TEST(FileExtension, ListsCompareWithoutCase) {
    // Only the last extension decides, so a.jpg.html is no image. The lists overlap: smil counts
    // both as media and as a frame source.
    EXPECT_TRUE(isImageFile("A.JPEG"));
    EXPECT_FALSE(isImageFile("a.jpg.html"));
    EXPECT_TRUE(isMediaFile("clip.Smil"));
    EXPECT_TRUE(isFrameSourceFile("clip.smil"));
    EXPECT_FALSE(isFrameSourceFile("page.php"));
    EXPECT_EQ(audioMessageFor("x.RM"), MessageCode::AudioMissingTextRm);
    EXPECT_EQ(audioMessageFor("x.au"), MessageCode::AudioMissingTextAu);
    // An extension without a message of its own gives code 0, which a caller has to test for
    // before reporting.
    EXPECT_EQ(audioMessageFor("x.mp3"), MessageCode{0});
}

}  // namespace
}  // namespace vorl
