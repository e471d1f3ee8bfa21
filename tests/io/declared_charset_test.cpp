// The character set a document declares in its first bytes.
#include "lib/io/declared_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::ByLabel;

// A row pairs the first bytes of a document with the encoding they should declare. The bytes are a
// std::string, so their length travels with them and the rows that are cut short end exactly where
// the literal does.
struct DeclarationCase {
    const char* label;
    std::string bytes;
    int encoding;  // -1: none
};

// Also the answer when a declaration is found but cannot be used: "koi8-r" and "utf-16" both give
// it, and a valid meta after the unknown name is not consulted.
constexpr int kNone = -1;
// The constants are converted to int because the function returns an int, which can also express
// that nothing was found.
constexpr int kUtf8 = int(CharEncoding::Utf8);
constexpr int kLatin1 = int(CharEncoding::Latin1);
constexpr int kWin1252 = int(CharEncoding::Win1252);
constexpr int kShiftJis = int(CharEncoding::ShiftJis);

// clang-format off
const DeclarationCase kDeclarations[] = {
    {"meta charset", "<!DOCTYPE html><meta charset=\"utf-8\">", kUtf8},
    {"meta charset unquoted in capitals", "<META CHARSET=UTF-8>", kUtf8},
    {"meta charset self-closed", "<meta charset='windows-1252'/>", kWin1252},
    {"http-equiv content type", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">", kShiftJis},
    {"content before http-equiv", "<meta content=\"text/html;charset=utf-8\" http-equiv=content-type>", kUtf8},
    {"charset quoted inside content", "<meta http-equiv=\"content-type\" content='text/html; charset=\"utf-8\"'>", kUtf8},
    {"content type without http-equiv", "<meta content=\"text/html; charset=utf-8\">", kNone},
    {"other http-equiv", "<meta http-equiv=\"refresh\" content=\"charset=utf-8\">", kNone},
    {"first meta that declares wins", "<meta name=a content=b><meta charset=latin1><meta charset=utf-8>", kLatin1},
    {"unknown name declares nothing readable", "<meta charset=\"koi8-r\"><meta charset=utf-8>", kNone},
    {"utf-16 is not taken from ASCII", "<meta charset=\"utf-16\">", kNone},
    {"meta in a comment", "<!-- <meta charset=utf-8> --><p>x", kNone},
    {"metadata is no meta", "<metadata charset=utf-8>", kNone},
    {"xml declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", kUtf8},
    {"xml declaration without encoding", "<?xml version=\"1.0\"?><meta charset=utf-8>", kNone},
    {"xml declaration cut short", "<?xml version=\"1.0\" encoding=\"utf-8\"", kNone},
    {"tag cut short", "<meta charset=\"utf-8", kNone},
    {"nothing declared", "<html><p>plain</p></html>", kNone},
    {"empty input", "", kNone},
};
// clang-format on

class DeclaredCharset : public testing::TestWithParam<DeclarationCase> {};

TEST_P(DeclaredCharset, IsFoundInTheBytes) {
    const DeclarationCase& c = GetParam();
    // The length is passed beside the pointer, so the scan has to stop there: "<meta
    // charset=\"utf-8" without its closing quote declares nothing, and an empty input passes a
    // length of 0.
    EXPECT_EQ(declaredEncodingIn(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.encoding);
}
INSTANTIATE_TEST_SUITE_P(Io, DeclaredCharset, testing::ValuesIn(kDeclarations), ByLabel{});

}  // namespace
}  // namespace vorl
