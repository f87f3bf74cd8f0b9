#pragma once
// SHA-256 (FIPS 180-4), for hashes of short secrets such as redeem codes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    void Update(std::string_view bytes);
    Digest Finish();  // the object is spent afterwards

    static Digest Hash(std::string_view bytes);
    // Lower-case hexadecimal, 64 characters.
    static std::string Hex(std::string_view bytes);
    static std::string ToHex(const Digest& digest);

private:
    void Block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes
};

}  // namespace platform
