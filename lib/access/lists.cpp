// Lists: a list must begin with an item, and an item must stand in a list.
#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"

namespace vorl {

void checkListUsage(Document& doc, AccessState&, const Node& element) {
    using enum MessageCode;
    if (hasTag(&element, TagId::Ol)) {
        if (!hasTag(element.firstChild, TagId::Li)) reportAccess(doc, element, ListUsageOl);
    } else if (hasTag(&element, TagId::Ul)) {
        if (!hasTag(element.firstChild, TagId::Li)) reportAccess(doc, element, ListUsageUl);
    } else if (hasTag(&element, TagId::Li)) {
        if (!hasTag(element.parent, TagId::Ol) && !hasTag(element.parent, TagId::Ul))
            reportAccess(doc, element, ListUsageLi);
    }
}

}  // namespace vorl
