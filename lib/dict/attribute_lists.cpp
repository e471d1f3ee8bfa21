#include "lib/dict/attribute_lists.h"

#include "lib/dict/attributes.h"

namespace vorl {

namespace {

// VORL_RUN(mask, A, B, ...) gives {A, mask}, {B, mask}, ...: one pair per attribute,
// so a list reads as the runs of attributes that share a mask.
#define VORL_PARENS ()
#define VORL_EXPAND(...) VORL_EXPAND4(VORL_EXPAND4(VORL_EXPAND4(VORL_EXPAND4(__VA_ARGS__))))
#define VORL_EXPAND4(...) VORL_EXPAND3(VORL_EXPAND3(VORL_EXPAND3(VORL_EXPAND3(__VA_ARGS__))))
#define VORL_EXPAND3(...) VORL_EXPAND2(VORL_EXPAND2(VORL_EXPAND2(VORL_EXPAND2(__VA_ARGS__))))
#define VORL_EXPAND2(...) VORL_EXPAND1(VORL_EXPAND1(VORL_EXPAND1(VORL_EXPAND1(__VA_ARGS__))))
#define VORL_EXPAND1(...) __VA_ARGS__
#define VORL_RUN(mask, ...) __VA_OPT__(VORL_EXPAND(VORL_RUN_PAIR(mask, __VA_ARGS__)))
#define VORL_RUN_PAIR(mask, attribute, ...) \
    {int(AttrId::attribute), mask}, __VA_OPT__(VORL_RUN_AGAIN VORL_PARENS(mask, __VA_ARGS__))
#define VORL_RUN_AGAIN() VORL_RUN_PAIR

// The four sets of common attributes, each with its own masks.
// clang-format off
#define VORL_GROUP_0
#define VORL_GROUP_1                                                                          \
    VORL_RUN(0x1FFC, Id, Class, Title) VORL_RUN(0x0FFC, Style, Dir) VORL_RUN(0x07FC, Lang)   \
    VORL_RUN(0x1F00, XmlLang) VORL_RUN(0x1800, Xmlns) VORL_RUN(0x0FFC, VORL_GROUP_EVENTS)
#define VORL_GROUP_2                                                                          \
    VORL_RUN(0x0FFC, Id, Class, Title) VORL_RUN(0x0FFC, Style, Dir) VORL_RUN(0x07FC, Lang)   \
    VORL_RUN(0x0F00, XmlLang) VORL_RUN(0x0800, Xmlns) VORL_RUN(0x0FFC, VORL_GROUP_EVENTS)
#define VORL_GROUP_3                                                                          \
    VORL_RUN(0x06D8, Id, Class, Title) VORL_RUN(0x06D8, Style, Dir) VORL_RUN(0x06D8, Lang)   \
    VORL_RUN(0x0600, XmlLang) VORL_RUN(0x06D8, VORL_GROUP_EVENTS)
#define VORL_GROUP_4                                                                          \
    VORL_RUN(0x0800, Id, Class, Title) VORL_RUN(0x0800, Style, Dir) VORL_RUN(0x0800, XmlLang) \
    VORL_RUN(0x0800, Xmlns) VORL_RUN(0x0800, VORL_GROUP_EVENTS)
// The ten mouse and key events.
#define VORL_GROUP_EVENTS \
    Onclick, Ondblclick, Onmousedown, Onmouseup, Onmouseover, Onmousemove, Onmouseout, Onkeypress, Onkeydown, Onkeyup
// clang-format on

}  // namespace

#define VORL_ATTR_LIST(element, group, ...) \
    constexpr AttrVersion kAttrs_##element[] = {VORL_GROUP_##group __VA_ARGS__{0, 0}};
#include "lib/dict/attribute_lists.def"
#undef VORL_ATTR_LIST

}  // namespace vorl
