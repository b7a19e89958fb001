// The encoding a document declares for itself, found the way browsers find it: a scan of
// its first bytes for a `meta` element with a `charset` attribute, or with `http-equiv`
// Content-Type and a `content` that names a charset. Comments, other tags and their
// attributes are stepped over, so a charset named in a comment or in some other
// attribute's value does not count. When no `meta` declares one, an XML declaration at
// the very start (`<?xml ... encoding="..."?>`) does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/encoding_labels.h"

namespace vesk {

// How many bytes at the start of a document are scanned.
constexpr size_t DeclarationScanLength = 1024;

// The declared encoding, or nothing when the bytes declare none that browsers know.
// A declared UTF-16 means UTF-8 (the bytes were readable as ASCII), and x-user-defined
// means windows-1252.
const WebEncoding* findDeclaredEncoding(const uint8_t* bytes, size_t length);

}  // namespace vesk
