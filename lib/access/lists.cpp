// Lists: a list must begin with an item, and an item must stand in a list.
#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"

namespace vorl {

void checkListUsage(Document& doc, AccessState&, const Node& element) {
    using enum MessageCode;
    if (hasTagId(&element, TagId::Ol)) {
        if (!hasTagId(element.firstChild, TagId::Li)) reportAccess(doc, element, ListUsageOl);
    } else if (hasTagId(&element, TagId::Ul)) {
        if (!hasTagId(element.firstChild, TagId::Li)) reportAccess(doc, element, ListUsageUl);
    } else if (hasTagId(&element, TagId::Li)) {
        if (!hasTagId(element.parent, TagId::Ol) && !hasTagId(element.parent, TagId::Ul))
            reportAccess(doc, element, ListUsageLi);
    }
}

}  // namespace vorl
