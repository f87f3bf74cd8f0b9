// zq_probe FILE.bmp CHECK...: reads a screenshot and checks pixel colours, so a
// test can tell that the window drew what it should.
//   at X Y R G B TOL              the pixel at (X, Y) (top-left origin) is that colour
//   any X0 Y0 X1 Y1 R G B TOL     some pixel of the rectangle is that colour
// Exit 0 when every check holds; each failure is printed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Three bytes per pixel with no row padding, so pixel (x, y) starts at (y * width + x) * 3.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top-left first
};

// Reads four bytes, lowest first, and needs at + 3 to lie inside d. The top byte is widened before
// its shift because a byte of 128 or more would not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Counts the zero bits below the mask's lowest set bit: 0x00ff0000 gives 16. A zero mask gives 0,
// as the loop's first test ends it at once.
int Shift(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Leaves img untouched until the header and size checks have passed.
bool Load(const char* path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    // 54 bytes are the 14-byte file header plus a 40-byte info header. The fixed offsets read
    // below all fall inside them, so this test comes first.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    std::uint32_t offset = U32(d, 10), header = U32(d, 14);
    int w = static_cast<int>(U32(d, 18));
    int h = static_cast<int>(U32(d, 22));
    int bpp = d[28] | d[29] << 8;
    std::uint32_t compression = U32(d, 30);
    // A positive height means the bottom row is stored first, a negative one the top row. The sign
    // is noted here before the next line drops it.
    bool bottomUp = h > 0;
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || (bpp != 24 && bpp != 32)) return false;
    std::uint32_t rm = 0x00ff0000, gm = 0x0000ff00, bm = 0x000000ff;
    // Compression 3 means the file brings its own channel masks. A header of 52 bytes or more
    // holds them at byte 54; a shorter one is followed by them.
    if (compression == 3 && header >= 40 && d.size() >= 14 + header + 12) {
        size_t masks = header >= 52 ? 14 + 40 : 14 + header;
        rm = U32(d, masks);
        gm = U32(d, masks + 4);
        bm = U32(d, masks + 8);
    }
    // File rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15
    // + 3) rounded down gives 16.
    size_t stride = (static_cast<size_t>(w) * (bpp / 8) + 3) & ~size_t(3);
    if (offset + stride * static_cast<size_t>(h) > d.size()) return false;
    img.width = w;
    img.height = h;
    img.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // For a bottom-up file, output row 0 comes from stored row h - 1, which gives the top-left
        // origin that the checks use.
        size_t row = offset + stride * static_cast<size_t>(bottomUp ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* out = &img.rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (bpp == 24) {
                const std::uint8_t* p = &d[row + static_cast<size_t>(x) * 3];
                // 24-bit pixels are stored blue, green, red.
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            } else {
                std::uint32_t v = U32(d, row + static_cast<size_t>(x) * 4);
                out[0] = static_cast<std::uint8_t>((v & rm) >> Shift(rm));
                out[1] = static_cast<std::uint8_t>((v & gm) >> Shift(gm));
                out[2] = static_cast<std::uint8_t>((v & bm) >> Shift(bm));
            }
        }
    }
    return true;
}

// Compares each channel on its own, so with a tolerance of 8 every channel may be off by 8 at
// once. A point outside the image never matches, which lets callers pass unchecked coordinates.
bool Near(const Image& img, int x, int y, const int c[3], int tol) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
    const std::uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - c[i]) > tol) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zq_probe FILE.bmp [at X Y R G B TOL | any X0 Y0 X1 Y1 R G B TOL]...\n");
        return 2;
    }
    Image img;
    if (!Load(argv[1], img)) {
        std::fprintf(stderr, "zq_probe: %s is not a readable BMP\n", argv[1]);
        return 2;
    }
    int failures = 0;
    // Takes the next argument as a number and moves the caller's index on. At the end of argv it
    // gives 0 and leaves the index alone.
    auto num = [&](int& i) { return i < argc ? std::atoi(argv[i++]) : 0; };
    for (int i = 2; i < argc;) {
        std::string kind = argv[i++];
        if (kind == "at") {
            // The calls run left to right, also within the braces, so the values arrive in
            // command-line order.
            int x = num(i), y = num(i), c[3] = {num(i), num(i), num(i)}, tol = num(i);
            if (!Near(img, x, y, c, tol)) {
                // Looked up again just for the message; a point outside the image is reported as
                // -1,-1,-1.
                const std::uint8_t* p = (x >= 0 && y >= 0 && x < img.width && y < img.height)
                                            ? &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3]
                                            : nullptr;
                std::fprintf(stderr, "at %d,%d: wanted %d,%d,%d (+-%d), found %d,%d,%d\n", x, y, c[0], c[1],
                             c[2], tol, p ? p[0] : -1, p ? p[1] : -1, p ? p[2] : -1);
                ++failures;
            }
        } else if (kind == "any") {
            int x0 = num(i), y0 = num(i), x1 = num(i), y1 = num(i);
            int c[3] = {num(i), num(i), num(i)}, tol = num(i);
            bool found = false;
            // Both corners are included, and the first match ends both loops. If x1 < x0 or y1 <
            // y0 nothing is scanned and the check fails.
            for (int y = y0; y <= y1 && !found; ++y)
                for (int x = x0; x <= x1 && !found; ++x) found = Near(img, x, y, c, tol);
            if (!found) {
                std::fprintf(stderr, "any %d,%d-%d,%d: no pixel near %d,%d,%d (+-%d)\n", x0, y0, x1, y1, c[0],
                             c[1], c[2], tol);
                ++failures;
            }
        } else {
            std::fprintf(stderr, "zq_probe: unknown check '%s'\n", kind.c_str());
            // An unknown word gives no hint how many arguments belong to it, so parsing stops.
            // Status 2 sets this apart from a failed check, which gives 1.
            return 2;
        }
    }
    return failures == 0 ? 0 : 1;
}
