/*
 * Loads a whole zip archive into memory, indexes the entries whose names start with a filter, and
 * returns single entries decoded. The unzip library reads the archive through the Bytes callbacks
 * and only finds entries and hands out their raw bytes. Decryption, inflation and the size and CRC
 * checks happen here, in that order. The library handle has one current entry, which locate()
 * moves, so calls that read entries on one ZipFile must not overlap.
 */
#include "engine/base/ZipFile.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/ZipCrypto.h"

namespace engine {

namespace {

const unsigned kChunk = 64 * 1024;

// Reads exactly length bytes of the open entry's stored data.
bool readExact(unzFile zip, uint8_t* out, unsigned length) {
    while (length > 0) {
        // May return fewer bytes than asked, hence the loop; 0 means the data has ended and a
        // negative value is an error.
        int n = unzReadCurrentFile(zip, out, length);
        if (n <= 0) return false;
        out += n;
        length -= unsigned(n);
    }
    return true;
}

// The entry being read: where its stored data stands and how it decrypts.
struct EntryReader {
    unzFile zip;
    // A reference, so the caller's info must outlive this reader.
    const unz_file_info64& info;
    // Must be declared before crypto, whose initialiser reads it; members are initialised in
    // declaration order.
    bool encrypted;
    ZipCrypto crypto;
    unsigned long long remaining;  // stored bytes not read yet

    // compressed_size includes the 12-byte encryption header: an encrypted stored entry of 100
    // bytes starts with 112 remaining, and 100 once checkHeader has run.
    EntryReader(unzFile z, const unz_file_info64& i, const std::string& password)
        : zip(z),
          info(i),
          encrypted((i.flag & 1) != 0),
          crypto(encrypted ? password : std::string()),
          remaining(i.compressed_size) {}

    // Up to `length` stored bytes, decrypted; false when the data is short.
    bool read(uint8_t* out, unsigned length) {
        if (!readExact(zip, out, length)) return false;
        // The cipher state moves on with every byte, so each stored byte has to pass through here
        // exactly once and in order.
        if (encrypted) crypto.decrypt(out, length);
        remaining -= length;
        return true;
    }
};

// The current entry's information, when it is one this reader can read.
bool readEntryInfo(unzFile zip, const std::string& name, unz_file_info64& info) {
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        log("unsupported compression method %lu: %s", info.compression_method, name.c_str());
        return false;
    }
    if (info.flag & 0x40) {  // strong encryption
        log("unsupported encryption: %s", name.c_str());
        return false;
    }
    // Checked before getFileData allocates memory from this stated size.
    if (info.uncompressed_size > ZipFile::kMaxEntrySize) {
        log("entry too large: %s (%llu bytes)", name.c_str(), (unsigned long long)info.uncompressed_size);
        return false;
    }
    return true;
}

// Reads and decrypts the encryption header of an encrypted entry and checks the password against
// its check byte. An unencrypted entry has no header.
bool checkHeader(EntryReader& entry, const std::string& name) {
    if (!entry.encrypted) return true;
    uint8_t header[ZipCrypto::kHeaderSize];
    if (entry.remaining < sizeof header || !entry.read(header, sizeof header)) return false;
    const uint8_t expected = ZipCrypto::checkByte(uint32_t(entry.info.flag), uint32_t(entry.info.crc),
                                                  uint32_t(entry.info.dosDate));
    // A single byte is compared, so about 1 in 256 wrong passwords gets past this; the later size
    // and CRC checks are what reject those.
    if (header[sizeof header - 1] != expected) {
        log("wrong password or damaged entry: %s", name.c_str());
        return false;
    }
    return true;
}

// A stored entry: its data is exactly its stated size.
bool readStored(EntryReader& entry, uint8_t* out, size_t expected, size_t& produced) {
    // Holds only after checkHeader has consumed the header of an encrypted entry.
    if (entry.remaining != expected) return false;
    while (produced < expected) {
        // 150000 bytes are read as 65536, 65536 and 18928. An empty entry skips the loop and
        // succeeds.
        unsigned n = unsigned(std::min<size_t>(kChunk, expected - produced));
        if (!entry.read(out + produced, n)) return false;
        produced += n;
    }
    return true;
}

// A deflated entry, into `out` of expected + 1 bytes: the spare byte shows data longer than stated.
bool inflateEntry(EntryReader& entry, uint8_t* out, size_t expected, size_t& produced) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    uint8_t* in = static_cast<uint8_t*>(std::malloc(kChunk));
    // A failed allocation goes through ok instead of returning, so that inflateEnd still runs.
    bool ok = in != nullptr;
    zs.next_out = out;
    zs.avail_out = uInt(expected + 1);
    int ret = Z_OK;
    while (ok && ret != Z_STREAM_END) {
        // Refills only once inflate has used up the previous chunk, as the new one overwrites the
        // same buffer.
        if (zs.avail_in == 0) {
            if (entry.remaining == 0) {
                ok = false;  // the stream ends before its data does
                break;
            }
            unsigned n = unsigned(std::min<unsigned long long>(kChunk, entry.remaining));
            if (!entry.read(in, n)) {
                ok = false;
                break;
            }
            zs.next_in = in;
            zs.avail_in = n;
        }
        // With 100 bytes stated there is room for 101. Filling that room before the stream ends
        // fails here; a stream that ends at exactly 101 passes and is refused by the caller's size
        // comparison.
        ret = inflate(&zs, Z_NO_FLUSH);
        // A broken stream, or more than stated.
        if ((ret != Z_OK && ret != Z_STREAM_END) || (ret == Z_OK && zs.avail_out == 0)) ok = false;
    }
    produced = zs.total_out;
    inflateEnd(&zs);
    std::free(in);
    return ok;
}

// The CRC covers the decrypted, inflated bytes, so it also exposes a wrong password that got past
// the header check.
bool checkCrc(const uint8_t* data, size_t size, const unz_file_info64& info, const std::string& name) {
    if (uint32_t(crc32(0L, data, uInt(size))) == uint32_t(info.crc)) return true;
    log("CRC mismatch: %s", name.c_str());
    return false;
}

}  // namespace

// The in-memory archive and the read position the library sees as a file. It must outlive the
// unzip handle, which holds a raw pointer to it.
struct ZipFile::Bytes {
    std::vector<unsigned char> data;
    // Never above data.size(): read clamps to what is left and seek refuses to pass the end. The
    // subtractions in both rely on this.
    ZPOS64_T pos = 0;

    // The opaque pointer is the Bytes object itself, and returning it makes it the stream passed
    // to the other callbacks.
    static voidpf open(voidpf opaque, const void*, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void* buf, uLong size) {
        auto* b = static_cast<Bytes*>(stream);
        const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, b->data.size() - b->pos));
        if (n > 0) std::memcpy(buf, b->data.data() + b->pos, n);
        b->pos += n;
        return n;
    }
    // Reports nothing written, as the archive is read-only.
    static uLong write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T tell(voidpf, voidpf stream) { return static_cast<Bytes*>(stream)->pos; }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        auto* b = static_cast<Bytes*>(stream);
        // 0 serves seeks from the start.
        ZPOS64_T base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = b->pos;
        if (origin == ZLIB_FILEFUNC_SEEK_END) base = b->data.size();
        // Compared by subtraction, because base + offset could overflow. Offsets are unsigned, so
        // from the end only 0 is accepted.
        if (offset > b->data.size() - base) return -1;
        b->pos = base + offset;
        return 0;
    }
    // Nothing to release: the ZipFile owns the bytes.
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
};

// On any failure _zip stays null, and lookups and reads then report failure. An archive that
// cannot be opened is not logged.
ZipFile::ZipFile(const std::string& path, const std::string& filter) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    _bytes = std::make_unique<Bytes>();
    unsigned char chunk[kChunk];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        _bytes->data.insert(_bytes->data.end(), chunk, chunk + n);
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        log("cannot read the archive %s", path.c_str());
        _bytes.reset();
        return;
    }
    zlib_filefunc64_def io{};
    io.zopen64_file = Bytes::open;
    io.zread_file = Bytes::read;
    io.zwrite_file = Bytes::write;
    io.ztell64_file = Bytes::tell;
    io.zseek64_file = Bytes::seek;
    io.zclose_file = Bytes::close;
    io.zerror_file = Bytes::error;
    io.opaque = _bytes.get();
    unzFile zip = unzOpen2_64(path.c_str(), &io);
    if (!zip) {
        _bytes.reset();
        return;
    }
    int err = unzGoToFirstFile(zip);
    while (err == UNZ_OK) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        std::string entry(name);
        // The remembered directory position lets locate() jump straight to an entry instead of
        // searching by name.
        unz64_file_pos pos;
        // The filter is a prefix: "res/" keeps "res/a.png", and an empty filter keeps every entry.
        if (entry.compare(0, filter.size(), filter) == 0 && unzGetFilePos64(zip, &pos) == UNZ_OK) {
            // For a repeated name the first entry wins, so _names has no duplicates and keeps the
            // archive's order.
            if (_entries.emplace(entry, Position{pos.pos_in_zip_directory, pos.num_of_file}).second) {
                _names.push_back(entry);
            }
        }
        err = unzGoToNextFile(zip);
    }
    // Only reaching the end of the list counts as success; the break above leaves err at UNZ_OK
    // and lands here too. A partial index is dropped whole.
    if (err != UNZ_END_OF_LIST_OF_FILE) {
        log("cannot list the archive %s", path.c_str());
        unzClose(zip);
        _bytes.reset();
        _entries.clear();
        _names.clear();
        return;
    }
    _zip = zip;
}

ZipFile::~ZipFile() {
    // Runs before the members are destroyed, so _bytes still exists while the library closes.
    if (_zip) unzClose(_zip);
}

bool ZipFile::fileExists(const std::string& name) const {
    return _zip && _entries.count(name) != 0;
}

// Makes the entry the handle's current one, which the information and open calls that follow act
// on. Names left out by the filter are not found.
bool ZipFile::locate(const std::string& name) {
    if (!_zip || name.empty()) return false;
    auto it = _entries.find(name);
    if (it == _entries.end()) return false;
    unz64_file_pos pos;
    pos.pos_in_zip_directory = it->second.posInZipDirectory;
    pos.num_of_file = it->second.numOfFile;
    return unzGoToFilePos64(_zip, &pos) == UNZ_OK;
}

// The caller owns the result and must release it with free(). Failure gives null and a size of 0,
// whereas an empty entry gives a non-null pointer with size 0.
unsigned char* ZipFile::getFileData(const std::string& name, const std::string& password, long* size) {
    if (size) *size = 0;
    unz_file_info64 info;
    if (!locate(name) || !readEntryInfo(_zip, name, info)) return nullptr;
    int method = 0, level = 0;
    // The last argument asks for raw data, so the library neither inflates nor decrypts.
    if (unzOpenCurrentFile2(_zip, &method, &level, 1) != UNZ_OK) return nullptr;

    EntryReader entry(_zip, info, password);
    const size_t expected = size_t(info.uncompressed_size);
    size_t produced = 0;
    unsigned char* out = nullptr;
    bool ok = checkHeader(entry, name);
    if (ok) {
        // One spare byte, so that data longer than its stated size shows up when inflating.
        out = static_cast<unsigned char*>(std::malloc(expected + 1));
        ok = out != nullptr;
    }
    if (ok)
        ok = method == 0 ? readStored(entry, out, expected, produced)
                         : inflateEntry(entry, out, expected, produced);
    unzCloseCurrentFile(_zip);

    // The order matters: out may be null unless ok holds, and the CRC is taken over expected
    // bytes, all of which must have been produced.
    ok = ok && produced == expected && checkCrc(out, expected, info, name);
    if (!ok) {
        std::free(out);
        return nullptr;
    }
    if (size) *size = long(expected);
    return out;
}

// Returns 0 on success, or -1 with *tm untouched. The weekday and day of the year are not filled
// in.
int ZipFile::getFileModTime(const std::string& name, struct tm* tm) {
    if (!tm || !locate(name)) return -1;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return -1;
    tm->tm_sec = int(info.tmu_date.tm_sec);
    tm->tm_min = int(info.tmu_date.tm_min);
    tm->tm_hour = int(info.tmu_date.tm_hour);
    tm->tm_mday = int(info.tmu_date.tm_mday);
    tm->tm_mon = int(info.tmu_date.tm_mon);
    // The library gives the full year while struct tm counts from 1900, so 2024 becomes 124.
    // Months start at 0 in both.
    tm->tm_year = int(info.tmu_date.tm_year) - 1900;
    tm->tm_isdst = 0;
    return 0;
}

}  // namespace engine
