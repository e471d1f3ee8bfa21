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

}  // namespace vorl
