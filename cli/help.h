// The help texts and option listings: usage, command-line options in XML, the option
// table as text and XML, and the current settings. All go to standard output.
#pragma once

namespace vorl {

struct Document;

void printUsage(const Document& doc, const char* programName);
void printXmlHelp(const Document& doc);
void printConfigHelp(const Document& doc);
void printXmlConfig(const Document& doc);
void printCurrentConfig(const Document& doc);

// Prints to standard output. A write that fails part way through a listing sets the
// stream's error flag, but its errno is gone by the time the run's closing flush looks,
// so the first failure's errno is kept here.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
int firstStandardOutputError();

}  // namespace vorl
