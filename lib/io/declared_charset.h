// The character set a document declares in its first bytes: a meta element's charset, the
// http-equiv="Content-Type" form of it, or the XML declaration's encoding.
#pragma once

#include <cstddef>

#include "lib/io/charsets.h"

namespace vorl {

struct InputStream;

// How many bytes at the start of a document are searched.
inline constexpr std::size_t kDeclarationWindow = 1024;

// The encoding the bytes declare, or -1 when they declare none that can be read.
int declaredEncodingIn(const unsigned char* bytes, std::size_t length);
// The encoding that the first bytes of the stream declare, or -1; the bytes stay to be
// read. Call it before the first character is read (right after readBom).
int sniffDeclaredEncoding(InputStream& stream);
// The encoding of a declared character-set name, ASCII case ignored; -1 when unknown.
int encodingForDeclaredName(const char* name, std::size_t length);

}  // namespace vorl
