// A file replaced whole: the new text goes to a temporary file beside it,
// which is then renamed over the old one, so that a reader or a reset in the
// middle finds the old file or the new one, never half of one.
#pragma once

#include <string>

namespace cli {

// Flushed: on the disk before it replaces the old file, so that a reset right
// after leaves the new one whole; the records need that, metrics written
// again each round do not.
enum class Durability { Flushed, Unflushed };

// Writes `content` to `path`; an empty answer, or why it failed. The
// temporary file has a random name and is made new, so that nothing planted
// in its place beforehand is written through or moved; `path` itself is
// replaced, never followed if it is a link.
std::string ReplaceFileAtomically(const std::wstring &path, const std::string &content,
                                  Durability durability = Durability::Flushed);

}  // namespace cli
