/*
 * Builds, lists and extracts password-encrypted zip packages. For a build, the folder's files are
 * collected and sorted, the index is checked, and each file is compressed and encrypted here
 * before minizip stores the finished bytes in raw mode. The archive grows in a temporary file that
 * takes the final name only after everything succeeded. Listing and extracting read through
 * engine::ZipFile, and carry on past a bad entry while remembering the failure for the result.
 */
#include "tools/pkgtool/PackageArchive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/logic/PackageIndex.h"
#include "Classes/logic/sha1.h"
#include "engine/base/FileUtils.h"
#include "engine/base/ZipCrypto.h"
#include "engine/base/ZipFile.h"

namespace pkgtool {

namespace {

using Bytes = std::vector<uint8_t>;

// An empty file succeeds with empty output. After a read error out may hold the part read so far,
// so callers must check the result.
bool readFile(const std::string& path, Bytes& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool deflateRaw(const Bytes& in, Bytes& out) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits leave out the zlib header and trailer, since a zip entry holds a bare
    // deflate stream.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&zs, uLong(in.size())) + 16);
    zs.next_in = const_cast<Bytes::value_type*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // One call is enough because the output was sized from deflateBound; any result but
    // Z_STREAM_END means the stream is incomplete.
    int ret = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return ret == Z_STREAM_END;
}

// The eleven leading header bytes only need to differ between entries; deriving them from the
// entry keeps the output reproducible.
void headerBytes(const std::string& name, const Bytes& data, uint8_t* out11) {
    SHAContext ctx;
    SHAInit(&ctx);
    SHAUpdate(&ctx, reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    // The zero byte marks where the name ends, so name "ab" with data "c" hashes differently from
    // name "a" with data "bc".
    unsigned char zero = 0;
    SHAUpdate(&ctx, &zero, 1);
    if (!data.empty()) SHAUpdate(&ctx, data.data(), int(data.size()));
    unsigned char digest[SHA_DIGESTSIZE];
    SHAFinal(digest, &ctx);
    std::memcpy(out11, digest, 11);
}

// extractPackage appends the entry name directly to the output folder, so a name such as "../x" or
// "a/b" would lead out of that folder or into a subfolder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Warns about what the game will miss; the archive is still built.
bool checkIndex(const std::string& srcDir, const std::vector<std::string>& names) {
    Bytes bytes;
    // A missing or unparsable index returns false and stops the build before an archive is
    // created. Missing images only print warnings.
    if (!readFile(srcDir + PackageIndex::kFileName, bytes)) {
        std::fprintf(stderr, "pkgtool: %sindex.json is missing\n", srcDir.c_str());
        return false;
    }
    PackageIndex index;
    if (!PackageIndex::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), index)) {
        std::fprintf(stderr, "pkgtool: index.json is not a JSON object\n");
        return false;
    }
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    for (const char* icon : {"icon.png", "icon_pressed.png"}) {
        if (!has(icon)) std::fprintf(stderr, "pkgtool: warning: no %s\n", icon);
    }
    for (const PackageIndex::Locale& locale : index.locales) {
        for (const PackageIndex::Puzzle& puzzle : locale.puzzles) {
            if (!has(puzzle.key + ".png")) {
                std::fprintf(stderr, "pkgtool: warning: %s lists %s without %s.png\n", locale.code.c_str(),
                             puzzle.key.c_str(), puzzle.key.c_str());
            }
        }
    }
    return true;
}

tm_zip toZipDate(const struct tm& t) {
    tm_zip z;
    // Zip dates start in 1980.
    if (t.tm_year < 80) {
        // tm_year counts from 1900, so 80 is 1980; earlier dates become midnight on 1 January
        // 1980.
        z.tm_sec = 0;
        z.tm_min = 0;
        z.tm_hour = 0;
        z.tm_mday = 1;
        z.tm_mon = 0;
        z.tm_year = 1980;
        return z;
    }
    z.tm_sec = uInt(t.tm_sec);
    z.tm_min = uInt(t.tm_min);
    z.tm_hour = uInt(t.tm_hour);
    z.tm_mday = uInt(t.tm_mday);
    z.tm_mon = uInt(t.tm_mon);
    // minizip gets the full year, 124 becoming 2024, while the month stays zero-based as in struct
    // tm.
    z.tm_year = uInt(t.tm_year + 1900);
    return z;
}

bool addEntry(zipFile zip, const std::string& name, const Bytes& data, const struct tm& date,
              const std::string& password) {
    // The checksum covers the plain data, so it must be taken before compression and encryption.
    // It also supplies the check byte and goes into the entry's record at close.
    uint32_t crc = uint32_t(crc32(0L, data.data(), uInt(data.size())));
    Bytes packed;
    int method = Z_DEFLATED;
    if (!deflateRaw(data, packed)) return false;
    // Data that deflate cannot shrink is stored as it is: 100 bytes that pack to 105 keep their
    // 100 with method 0. An empty file also ends up here, as its deflate stream is longer than
    // nothing.
    if (packed.size() >= data.size()) {
        packed = data;
        method = 0;
    }
    // The encryption header comes first in the entry, followed by the packed bytes.
    Bytes stored(engine::ZipCrypto::kHeaderSize);
    headerBytes(name, data, stored.data());
    // No data descriptor is written (minizip seeks back), so the check byte is the CRC's.
    stored[engine::ZipCrypto::kHeaderSize - 1] = engine::ZipCrypto::checkByte(0, crc, 0);
    stored.insert(stored.end(), packed.begin(), packed.end());
    // Header and data go through one encrypt call because the cipher's state depends on the bytes
    // before. The check byte must therefore be in place by now.
    engine::ZipCrypto(password).encrypt(stored.data(), stored.size());

    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.tmz_date = toZipDate(date);
    // The upper 16 bits hold the Unix mode: a regular file, rw-r--r--.
    info.external_fa = uLong(0100644) << 16;
    const uLong versionMadeBy = (3 << 8) | 20;  // Unix, zip 2.0
    // minizip is given no password, so the encrypted bit has to be set by hand for readers to ask
    // for one.
    const uLong flagEncrypted = 1;
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                method == 0 ? 0 : 9, 1, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY, nullptr, 0,
                                versionMadeBy, flagEncrypted, 0) != ZIP_OK) {
        return false;
    }
    bool ok = zipWriteInFileInZip(zip, stored.data(), unsigned(stored.size())) == ZIP_OK;
    // In raw mode minizip cannot work out the plain size and checksum, so both are passed in. The
    // entry is closed even after a failed write.
    if (zipCloseFileInZipRaw64(zip, data.size(), crc) != ZIP_OK) ok = false;
    return ok;
}

// An empty path stays empty, since a slash would turn it into the root folder.
std::string withSlash(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

}  // namespace

bool parseDate(const std::string& text, struct tm& out) {
    int y, mo, d, h, mi, s;
    char sep;
    char rest;
    // The eighth conversion catches trailing text: "2024-01-02T03:04:05" yields 7 values, the same
    // with a "Z" yields 8 and is rejected.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &y, &mo, &d, &sep, &h, &mi, &s, &rest) != 7 ||
        (sep != 'T' && sep != ' ')) {
        return false;
    }
    // A zip date has seven bits for the year, counted from 1980, hence the limit 1980 + 127 =
    // 2107.
    if (y < 1980 || y > 2107 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0) {
        return false;
    }
    out = {};
    out.tm_year = y - 1900;
    out.tm_mon = mo - 1;
    out.tm_mday = d;
    out.tm_hour = h;
    out.tm_min = mi;
    // Clearing the lowest bit rounds down, so 59 becomes 58.
    out.tm_sec = s & ~1;  // zip dates keep even seconds
    return true;
}

bool buildPackage(const std::string& srcDirIn, const std::string& outPath, const BuildOptions& options) {
    std::string srcDir = withSlash(srcDirIn);
    DIR* dir = ::opendir(srcDir.c_str());
    if (!dir) {
        std::fprintf(stderr, "pkgtool: cannot open folder %s\n", srcDir.c_str());
        return false;
    }
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is packed under the link's
        // name; subfolders are skipped with a warning.
        if (::stat((srcDir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "pkgtool: warning: skipping %s (not a file)\n", name.c_str());
            continue;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, and the order of entries shapes the archive's bytes.
    std::sort(names.begin(), names.end());
    if (!checkIndex(srcDir, names)) return false;

    // The temporary file sits beside the target, so rename stays within one folder. Until then an
    // existing package at outPath is untouched.
    std::string tmpPath = outPath + ".tmp";
    zipFile zip = zipOpen64(tmpPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "pkgtool: cannot create %s\n", tmpPath.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& name : names) {
        std::string path = srcDir + name;
        Bytes data;
        struct stat st;
        if (!readFile(path, data) || ::stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "pkgtool: cannot read %s\n", path.c_str());
            ok = false;
            break;
        }
        struct tm date = options.date;
        if (!options.fixedDate) localtime_r(&st.st_mtime, &date);
        if (!addEntry(zip, name, data, date, options.password)) {
            std::fprintf(stderr, "pkgtool: cannot add %s\n", name.c_str());
            ok = false;
            break;
        }
    }
    // zipClose writes the central directory, so its failure spoils the archive. It also runs after
    // a failed entry, to release the handle before the unlink.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (ok && std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::fprintf(stderr, "pkgtool: cannot write %s\n", outPath.c_str());
        ok = false;
    }
    if (!ok) ::unlink(tmpPath.c_str());
    return ok;
}

bool listPackage(const std::string& pkgPath, const std::string& password) {
    engine::ZipFile zip(pkgPath);
    if (!zip.isOpen()) {
        std::fprintf(stderr, "pkgtool: cannot open %s\n", pkgPath.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& name : zip.getFileNames()) {
        long size = 0;
        // Reading the whole entry proves that the password fits and the data can be unpacked; the
        // buffer must be released with free.
        unsigned char* data = zip.getFileData(name, password, &size);
        struct tm t {};
        zip.getFileModTime(name, &t);
        if (!data) {
            std::fprintf(stderr, "pkgtool: cannot read %s (wrong package name?)\n", name.c_str());
            ok = false;
            continue;
        }
        std::free(data);
        std::printf("%10ld  %04d-%02d-%02d %02d:%02d:%02d  %s\n", size, t.tm_year + 1900, t.tm_mon + 1,
                    t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, name.c_str());
    }
    return ok;
}

bool extractPackage(const std::string& pkgPath, const std::string& password, const std::string& outDirIn) {
    std::string outDir = withSlash(outDirIn);
    engine::ZipFile zip(pkgPath);
    if (!zip.isOpen()) {
        std::fprintf(stderr, "pkgtool: cannot open %s\n", pkgPath.c_str());
        return false;
    }
    if (!engine::FileUtils::getInstance()->createDirectory(outDir)) {
        std::fprintf(stderr, "pkgtool: cannot create %s\n", outDir.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& name : zip.getFileNames()) {
        if (!isPlainName(name)) {
            std::fprintf(stderr, "pkgtool: refusing entry name %s\n", name.c_str());
            ok = false;
            continue;
        }
        long size = 0;
        unsigned char* data = zip.getFileData(name, password, &size);
        if (!data) {
            std::fprintf(stderr, "pkgtool: cannot read %s (wrong package name?)\n", name.c_str());
            ok = false;
            continue;
        }
        std::string path = outDir + name;
        bool written = engine::FileUtils::getInstance()->writeDataToFile(data, size_t(size), path);
        std::free(data);
        if (!written) {
            ok = false;
            continue;
        }
        struct tm t {};
        if (zip.getFileModTime(name, &t) == 0) {
            // Zip dates do not record daylight saving, so -1 lets mktime decide; a fixed 0 could
            // shift summer times by an hour.
            t.tm_isdst = -1;
            struct utimbuf times;
            times.actime = times.modtime = std::mktime(&t);
            ::utime(path.c_str(), &times);
        }
    }
    return ok;
}

}  // namespace pkgtool
