// The fixed texts besides the one-line reports: the error summary after each document,
// the needs-fixing warning, the advice chosen by what the whole run found, the general
// information at the end, and the accessibility checker's two texts. All go through
// printInfoText (silent when quiet is on).
#pragma once

namespace vorl {

struct Document;

void printErrorSummary(Document& doc);
void printNeedsFixing(Document& doc);
void printAdvice(Document& doc);
void printGeneralInfo(Document& doc);
void printAccessBanner(Document& doc);
void printTableHeaderAdvice(Document& doc);

}  // namespace vorl
