#pragma once
// Reads an MS-NRBF stream (as a BinaryFormatter writes it) into the object model.
// Damaged input never reads out of bounds: it gives an error naming the offset and
// what was wrong.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/serial/NrbfModel.h"

namespace platform {

struct NrbfReadOptions {
    // Array slots made in all (runs of nulls cost no bytes, so they need a bound).
    std::size_t maxElements = std::size_t{1} << 24;
    // Memory the graph may take, counting every shared value once more at each place
    // that holds it, as the plain records copied from it would: a few bytes of null
    // runs, class references or string references must not grow into gigabytes.
    std::size_t maxExpandedBytes = std::size_t{16} << 20;
    // Longest chain of objects and arrays holding one another.
    int maxDepth = 512;
};

struct NrbfReadResult {
    NrbfValue root;      // the header's root: an object, an array or a string
    std::string error;   // empty when read
    std::size_t bytesRead = 0;  // up to and with the end record
    bool Ok() const { return error.empty(); }
    NrbfObjectPtr RootObject() const { return root.AsObject(); }
};

class NrbfReader {
public:
    // Objects referenced before they are defined are resolved at the end; a reference
    // to an id never defined, and a graph that holds itself, are errors (a cycle could
    // not be owned by the model's shared pointers). Bytes after the end record are
    // left unread.
    static NrbfReadResult Read(std::span<const std::uint8_t> bytes, const NrbfReadOptions& options = {});
};

}  // namespace platform
