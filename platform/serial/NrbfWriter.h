#pragma once
// Writes an object graph as a BinaryFormatter would: header, library records before
// their first use, the root, then every referenced object in the order first met,
// and the end record.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/NrbfModel.h"

namespace platform {

struct NrbfWriteResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty when written
    bool Ok() const { return error.empty(); }
};

class NrbfWriter {
public:
    // The root is an object, an array or a string. Fails (with an error naming the
    // member) on values that do not match their declared type, names that are not
    // UTF-8 and value types nested in themselves. String values that are not UTF-8
    // are written with each broken sequence replaced by U+FFFD.
    static NrbfWriteResult Write(const NrbfValue& root);
};

}  // namespace platform
