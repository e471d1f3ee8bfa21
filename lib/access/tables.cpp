// Tables: summaries, captions, the spans that call for header markup, one-row tables
// used for layout, and whether a data table has row or column headers; and the
// abbreviations of long header cells.
//
// The header analysis keeps its flags in AccessState for the whole document: a later
// table sees what earlier ones set, and only the first table whose rows were analysed
// gets the verdict on its headers.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/report/summary.h"

namespace vorl {

namespace {

using enum MessageCode;

// The integer that the value's leading digits make (0 without any).
long leadingNumber(const char* value) { return value == nullptr ? 0 : std::strtol(value, nullptr, 10); }

bool spansMoreThanOne(const Node& cell, AttrId span) { return leadingNumber(attributeValue(cell, span)) > 1; }

// A header cell that names its row or column: its first child is a text that is not
// blank.
bool isHeaderWithText(const Document& doc, AccessState& state, const Node* cell) {
    if (!hasTagId(cell, TagId::Th)) return false;
    const char* text = firstChildText(doc, state, *cell);
    return text != nullptr && !isBlank(text);
}

// True when the table has a summary; reports the summaries that say nothing.
bool checkSummary(Document& doc, const Node& table) {
    bool hasSummary = false;
    for (const AttrValue* a = table.attributes; a != nullptr; a = a->next) {
        if (!isAttribute(*a, AttrId::Summary)) continue;
        hasSummary = true;
        if (a->value == nullptr || a->value[0] == '\0') {
            reportAccess(doc, table, TableSummaryNull);
        } else if (isBlank(a->value)) {
            reportAccess(doc, table, TableSummarySpaces);
        } else if (containsIgnoreCase(a->value, "summary") && containsIgnoreCase(a->value, "table")) {
            reportAccess(doc, table, TableSummaryPlaceholder);
        }
    }
    return hasSummary;
}

// A header cell that spans rows, or a first header row whose headers span columns,
// needs the header markup that says which header belongs to which cell.
void checkSpans(Document& doc, const Node& table) {
    bool firstHeadedRow = true;
    for (const Node* row = table.firstChild; row != nullptr; row = row->next) {
        if (!hasTagId(row, TagId::Tr) || !hasTagId(row->firstChild, TagId::Th)) continue;
        if (spansMoreThanOne(*row->firstChild, AttrId::Rowspan)) {
            reportAccess(doc, table, TableMarkupRowHeaders);
            printTableHeaderAdvice(doc);
        }
        if (!firstHeadedRow) continue;
        firstHeadedRow = false;
        for (const Node* cell = row->firstChild; cell != nullptr; cell = cell->next) {
            if (hasTagId(cell, TagId::Th) && spansMoreThanOne(*cell, AttrId::Colspan)) {
                reportAccess(doc, table, TableMarkupColumnHeaders);
                printTableHeaderAdvice(doc);
                break;
            }
        }
    }
}

void checkCaption(Document& doc, AccessState& state, const Node& table) {
    const Node* first = table.firstChild;
    if (hasTagId(first, TagId::Caption) && !isBlank(collectText(doc, state, *first))) return;
    reportAccess(doc, table, TableMissingCaption);
}

// Whether the first row holds only headers, or mixes cells with two or more headers.
void analyseFirstRow(const Document& doc, AccessState& state, const Node& row) {
    ++state.tableHeaderChecks;
    if (hasTagId(row.firstChild, TagId::Th)) state.seenHeaderCell = 1;
    int headers = 0;
    bool otherCell = false;
    for (const Node* cell = row.firstChild; cell != nullptr; cell = cell->next) {
        if (!hasTagId(cell, TagId::Th))
            otherCell = true;
        else if (isHeaderWithText(doc, state, cell))
            ++headers;
    }
    if (!otherCell && headers > 0) state.firstRowAllHeaders = 1;
    if (otherCell && headers >= 2) state.firstRowSomeHeaders = 1;
}

// Whether the rows from the first one on begin with a header that names them.
void analyseRows(const Document& doc, AccessState& state, const Node& firstRow) {
    ++state.tableHeaderChecks;
    int rows = 0, headed = 0;
    for (const Node* row = &firstRow; row != nullptr; row = row->next) {
        ++rows;
        if (!hasTagId(row->firstChild, TagId::Th)) continue;
        state.seenHeaderCell = 1;
        if (isHeaderWithText(doc, state, row->firstChild)) ++headed;
    }
    if (rows == headed) state.rowHeadersComplete = 1;
    if (rows >= 2 && rows > headed && headed >= 2 && state.seenHeaderCell) state.rowHeadersPartial = 1;
}

// The first row: the first child, or the row right after a leading caption.
const Node* firstRowOf(const Node& table) {
    const Node* first = table.firstChild;
    if (hasTagId(first, TagId::Tr)) return first;
    if (hasTagId(first, TagId::Caption) && hasTagId(first->next, TagId::Tr)) return first->next;
    return nullptr;
}

int rowCount(const Node& table) {
    int rows = 0;
    for (const Node* child = table.firstChild; child != nullptr; child = child->next)
        if (hasTagId(child, TagId::Tr)) ++rows;
    return rows;
}

// The verdict on the headers, given once: for the table that brought the count of
// analyses to two.
void reportMissingHeaders(Document& doc, const AccessState& state, const Node& table) {
    if (state.tableHeaderChecks != 2) return;
    if (!state.rowHeadersComplete) {
        if (!state.firstRowAllHeaders && !state.rowHeadersPartial && !state.firstRowSomeHeaders)
            reportAccess(doc, table, TableMissingHeadersAll);
        if (state.rowHeadersPartial) reportAccess(doc, table, TableMissingHeadersRow);
    }
    if (!state.firstRowAllHeaders && state.firstRowSomeHeaders)
        reportAccess(doc, table, TableMissingHeadersColumn);
}

}  // namespace

void checkTable(Document& doc, AccessState& state, const Node& table) {
    bool hasSummary = false;
    if (runsAt(state, kPriority3)) {
        hasSummary = checkSummary(doc, table);
        if (table.firstChild == nullptr) {
            reportAccess(doc, table, TableMissingHeadersAll);
            return;
        }
    }
    if (runsAt(state, kPriority1)) checkSpans(doc, table);
    if (runsAt(state, kPriority2)) checkCaption(doc, state, table);

    if (const Node* firstRow = firstRowOf(table)) {
        analyseFirstRow(doc, state, *firstRow);
        if (!state.firstRowAllHeaders) analyseRows(doc, state, *firstRow);
    }

    if (runsAt(state, kPriority3) && !hasSummary) reportAccess(doc, table, TableMissingSummary);
    if (runsAt(state, kPriority2) && rowCount(table) == 1) {
        reportAccess(doc, table, LayoutTableLinearize);
        if (state.seenHeaderCell) reportAccess(doc, table, LayoutTableInvalidMarkup);
    }
    reportMissingHeaders(doc, state, table);
}

void checkHeaderAbbreviation(Document& doc, AccessState& state, const Node& th) {
    if (!runsAt(state, kPriority3)) return;
    bool abbreviated = false;
    for (const AttrValue* a = th.attributes; a != nullptr; a = a->next) {
        if (!isAttribute(*a, AttrId::Abbr)) continue;
        abbreviated = true;
        if (a->value == nullptr || a->value[0] == '\0')
            reportAccess(doc, th, TableAbbreviationsNull);
        else if (isBlank(a->value))
            reportAccess(doc, th, TableAbbreviationsSpaces);
    }
    const std::string_view text = nodeTextPrefix(doc, state, th.firstChild);
    if (!abbreviated && !isBlank(text) && text.size() > 15) reportAccess(doc, th, TableMayNeedAbbreviations);
}

}  // namespace vorl
