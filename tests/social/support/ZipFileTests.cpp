#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "social/support/CCZipFile.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

class RecordingDelegate : public CCZipFileDelegate {
public:
    explicit RecordingDelegate(unsigned responds = kErrorMessage, bool allowOverwrite = true)
        : responds_(responds), allowOverwrite_(allowOverwrite)
    {
    }
    unsigned respondsTo() const override { return responds_; }
    void ErrorMessage(const std::string& message) override { messages.push_back(message); }
    bool OverWriteOperation(const std::string& path) override
    {
        asked.push_back(path);
        return allowOverwrite_;
    }
    std::vector<std::string> messages;
    std::vector<std::string> asked;

private:
    unsigned responds_;
    bool allowOverwrite_;
};

struct Entry {
    std::string name;
    std::string data;
    int method = Z_DEFLATED;
    tm_zip date{0, 0, 12, 1, 0, 2020}; // 2020-01-01 12:00:00
};

// An archive written by minizip itself, entry by entry as given.
void writeArchive(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date = entry.date;
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      entry.method, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void putLittleEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

// The entry's data as a deflated zip entry holds it: a raw deflate stream.
std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// An archive laid out as `zip -fz` writes one: each local header gives both
// sizes only in its zip64 extra field, each central record its compressed
// size and, in its zip64 extra field, the uncompressed one (0xFFFFFFFF in the
// record), and a zip64 end record holds where the directory starts.
std::string zip64Archive(const std::vector<Entry>& entries)
{
    constexpr uint64_t kInExtraField = 0xffffffff;
    constexpr uint64_t kDosDate = (2020 - 1980) << 9 | 1 << 5 | 1; // 2020-01-01
    std::string archive;
    std::string directory;
    for (const Entry& entry : entries) {
        const std::string data = entry.method == Z_DEFLATED ? rawDeflate(entry.data) : entry.data;
        const uint64_t crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                   static_cast<uInt>(entry.data.size()));
        const uint64_t offset = archive.size();
        putLittleEndian(archive, 0x04034b50, 4);
        for (const uint64_t field : {45, 0}) putLittleEndian(archive, field, 2); // version needed, flags
        putLittleEndian(archive, static_cast<uint64_t>(entry.method), 2);
        putLittleEndian(archive, 0, 2); // time
        putLittleEndian(archive, kDosDate, 2);
        putLittleEndian(archive, crc, 4);
        putLittleEndian(archive, kInExtraField, 4);
        putLittleEndian(archive, kInExtraField, 4);
        putLittleEndian(archive, entry.name.size(), 2);
        putLittleEndian(archive, 20, 2);
        archive += entry.name;
        for (const auto& [value, bytes] : {std::pair<uint64_t, int>{1, 2}, {16, 2}, {entry.data.size(), 8},
                                          {data.size(), 8}}) {
            putLittleEndian(archive, value, bytes);
        }
        archive += data;

        putLittleEndian(directory, 0x02014b50, 4);
        // Made by, version needed, flags.
        for (const uint64_t field : {0x031e, 45, 0}) putLittleEndian(directory, field, 2);
        putLittleEndian(directory, static_cast<uint64_t>(entry.method), 2);
        putLittleEndian(directory, 0, 2);
        putLittleEndian(directory, kDosDate, 2);
        putLittleEndian(directory, crc, 4);
        putLittleEndian(directory, data.size(), 4);
        putLittleEndian(directory, kInExtraField, 4);
        putLittleEndian(directory, entry.name.size(), 2);
        putLittleEndian(directory, 12, 2);
        for (int field = 0; field < 3; ++field) putLittleEndian(directory, 0, 2); // comment, disk, internal
        putLittleEndian(directory, 0, 4);                                           // external attributes
        putLittleEndian(directory, offset, 4);
        directory += entry.name;
        for (const auto& [value, bytes] : {std::pair<uint64_t, int>{1, 2}, {8, 2}, {entry.data.size(), 8}}) {
            putLittleEndian(directory, value, bytes);
        }
    }
    const uint64_t directoryOffset = archive.size();
    archive += directory;
    const uint64_t end64Offset = archive.size();
    putLittleEndian(archive, 0x06064b50, 4);
    putLittleEndian(archive, 44, 8);
    for (const uint64_t field : {0x031e, 45}) putLittleEndian(archive, field, 2);
    for (const uint64_t disk : {0, 0}) putLittleEndian(archive, disk, 4);
    for (const uint64_t field : {entries.size(), entries.size(), directory.size(), directoryOffset}) {
        putLittleEndian(archive, field, 8);
    }
    putLittleEndian(archive, 0x07064b50, 4); // the zip64 locator: its disk, where the record is, one disk
    putLittleEndian(archive, 0, 4);
    putLittleEndian(archive, end64Offset, 8);
    putLittleEndian(archive, 1, 4);
    putLittleEndian(archive, 0x06054b50, 4);
    for (int disk = 0; disk < 2; ++disk) putLittleEndian(archive, 0, 2);
    for (int count = 0; count < 2; ++count) putLittleEndian(archive, entries.size(), 2);
    putLittleEndian(archive, directory.size(), 4);
    putLittleEndian(archive, kInExtraField, 4); // the directory's offset is in the zip64 record
    putLittleEndian(archive, 0, 2);
    return archive;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every path below a folder with its content ("/" for folders).
std::map<std::string, std::string> tree(const std::string& folder)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        out[relative] = entry.is_directory() ? "/" : readBytes(entry.path().string());
    }
    return out;
}

time_t modificationTime(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

class ZipFileTest : public ::testing::Test {
protected:
    test::TempDir scratch_;
    std::string archive_ = scratch_.file("archive.zip");
    std::string out_ = scratch_.file("out/target");
};

TEST_F(ZipFileTest, RootDirectoryIsTheFirstEntrysFolder)
{
    struct Case {
        std::vector<Entry> entries;
        bool breakFirstEntry;
        std::string root;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {{{"theme/", ""}, {"theme/master.ctd", "{}"}}, false, "theme", {}},
        {{{"theme\\", ""}, {"theme\\master.ctd", "{}"}}, false, "theme", {}},
        {{{"master.ctd", "{}"}, {"theme/", ""}}, false, "", {"Root directory not found"}},
        {{{"theme/", ""}, {"theme/master.ctd", "{}"}}, true, "", {"Failed to open zip file"}},
    };
    for (const Case& c : cases) {
        writeArchive(archive_, c.entries);
        if (c.breakFirstEntry) {
            std::string bytes = readBytes(archive_);
            bytes[0] = 'X'; // the first local header's signature
            writeBytes(archive_, bytes);
        }
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        ASSERT_TRUE(zip.UnzipOpenFile(archive_));
        EXPECT_EQ(zip.rootDirectory(), c.root);
        EXPECT_EQ(delegate.messages, c.messages);
    }
}

TEST_F(ZipFileTest, SingleEntriesAreFoundByNameWithOrWithoutCase)
{
    writeArchive(archive_,
                 {{"theme/", ""}, {"theme/Images/Tab.png", "png"}, {"theme\\skins\\row.ctd", "row"}});
    CCZipFile zip;
    RecordingDelegate delegate;
    zip.setDelegate(&delegate);
    ASSERT_TRUE(zip.UnzipOpenFile(archive_));
    EXPECT_TRUE(zip.UnzipSpecifiedFile("theme/images/tab.png", out_, false));
    EXPECT_EQ(readBytes(out_ + "/theme/Images/Tab.png"), "png");
    EXPECT_FALSE(zip.UnzipSpecifiedFile("theme/images/tab.png", scratch_.file("other"), true));
    EXPECT_FALSE(fs::exists(scratch_.file("other")));
    EXPECT_FALSE(zip.UnzipSpecifiedFile("theme/missing.png", out_, false));
    EXPECT_TRUE(zip.hasEntry("theme/images/tab.png", false));
    EXPECT_FALSE(zip.hasEntry("theme/images/tab.png", true));
    EXPECT_FALSE(zip.hasEntry("theme/missing.png", false));
    EXPECT_TRUE(delegate.messages.empty());
    // Stored with backslashes, extracted under the "/" path.
    EXPECT_TRUE(zip.UnzipSpecifiedFile("theme\\skins\\row.ctd", out_, true));
    EXPECT_EQ(readBytes(out_ + "/theme/skins/row.ctd"), "row");
}

// An entry read into memory, for a reader whose copy on disk cannot be made,
// is whole and checked, or nothing.
TEST_F(ZipFileTest, AnEntryIsReadIntoMemoryWholeAndCheckedOrNotAtAll)
{
    std::string big(2000, '\0');
    uint32_t state = 7; // incompressible, so the damage below lands in its data
    for (char& byte : big) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    writeArchive(archive_, {{"theme/", ""}, {"theme/Row.ctd", "{\"items\":[]}"}, {"theme/big.bin", big, 0}});
    std::string damaged = readBytes(archive_);
    const size_t data = damaged.find(big.substr(0, 16));
    ASSERT_NE(data, std::string::npos);
    damaged[data + 1000] = static_cast<char>(damaged[data + 1000] ^ 0x5A);
    writeBytes(scratch_.file("damaged.zip"), damaged);
    const std::string row = "{\"items\":[{\"type\":\"label\",\"x\":4,\"y\":4,\"w\":120,\"h\":20}]}";
    const std::string zip64 =
        zip64Archive({{"theme/", "", 0}, {"theme/Row.ctd", row}, {"theme/big.bin", big, 0}});
    writeBytes(scratch_.file("zip64.zip"), zip64);
    std::string zip64Damaged = zip64;
    zip64Damaged[zip64.find(big.substr(0, 16)) + 1000] ^= 0x5A;
    writeBytes(scratch_.file("zip64-damaged.zip"), zip64Damaged);
    struct Case {
        const char* name;
        std::string archive;
        std::string entry;
        size_t limit;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"an entry, its name in another case", archive_, "theme/row.ctd", 100, "{\"items\":[]}"},
        {"an entry of exactly the limit", archive_, "theme/big.bin", big.size(), big},
        {"an entry larger than the limit", archive_, "theme/big.bin", big.size() - 1, std::nullopt},
        {"an entry not there", archive_, "theme/none.ctd", 100, std::nullopt},
        {"an entry whose checksum does not match", scratch_.file("damaged.zip"), "theme/big.bin", big.size(),
         std::nullopt},
        // The library reports such an entry's size as 0xFFFFFFFF and checks no checksum at its close.
        {"a zip64 entry, deflated", scratch_.file("zip64.zip"), "theme/row.ctd", 100, row},
        {"a zip64 entry of exactly the limit", scratch_.file("zip64.zip"), "theme/big.bin", big.size(), big},
        {"a zip64 entry larger than the limit", scratch_.file("zip64.zip"), "theme/big.bin", big.size() - 1,
         std::nullopt},
        {"a zip64 entry whose checksum does not match", scratch_.file("zip64-damaged.zip"), "theme/big.bin",
         big.size(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCZipFile zip;
        ASSERT_TRUE(zip.UnzipOpenFile(c.archive));
        EXPECT_EQ(zip.dataOfSpecifiedFile(c.entry, false, c.limit), c.bytes);
        EXPECT_TRUE(tree(scratch_.path() + "/out").empty()) << "nothing is written";
    }
}

// The library checks no checksum at the close of a zip64 entry (it takes
// its size for 0xFFFFFFFF), so a damaged one must be caught by the reader
// itself before the file is renamed into place, whether extracted by name or
// with the whole archive. Incompressible data is stored as it is, also in a
// deflated entry's stored blocks, so its damage is no broken stream.
TEST_F(ZipFileTest, AZip64EntryIsExtractedWholeAndCheckedOrNotAtAll)
{
    std::string big(2000, '\0');
    uint32_t state = 11;
    for (char& byte : big) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    const std::string row = "{\"items\":[]}";
    // The archive of a folder, a small entry and `big` by the given method,
    // with one byte of big's data changed when asked.
    const auto archive = [&](const std::string& file, int method, bool damage) {
        std::string bytes =
            zip64Archive({{"theme/", "", 0}, {"theme/Row.ctd", row}, {"theme/big.bin", big, method}});
        const size_t data = bytes.find(big.substr(0, 16));
        EXPECT_NE(data, std::string::npos) << "big's data lies in the archive as it is";
        if (damage && data != std::string::npos) bytes[data + 1000] ^= 0x5A;
        writeBytes(scratch_.file(file), bytes);
        return scratch_.file(file);
    };
    const std::string good = archive("zip64.zip", 0, false);
    const std::string storedDamaged = archive("zip64-stored-damaged.zip", 0, true);
    const std::string deflatedDamaged = archive("zip64-deflated-damaged.zip", Z_DEFLATED, true);
    using Tree = std::map<std::string, std::string>;
    // Long contents by their size and checksum, so that a failure reads.
    const auto described = [](Tree files) {
        for (auto& [path, content] : files) {
            if (content.size() <= 32) continue;
            const uLong crc =
                crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
            content = std::to_string(content.size()) + " bytes, checksum " + std::to_string(crc);
        }
        return files;
    };
    const Tree folder = {{"theme", "/"}};
    const std::vector<std::string> refused = {"Failed to reading zip file"};
    struct Case {
        const char* name;
        std::string archive;
        const char* entry;                 // extracted by name, or every entry when null
        std::optional<std::string> before; // at theme/big.bin before the extraction
        bool result;
        Tree after;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        // Sound entries, stored and deflated, pass the check and are written whole.
        {"a zip64 archive, whole", good, nullptr, std::nullopt, true,
         {{"theme", "/"}, {"theme/Row.ctd", row}, {"theme/big.bin", big}}, {}},
        {"a damaged zip64 entry, stored", storedDamaged, "theme/big.bin", std::nullopt, false, folder,
         refused},
        {"a damaged zip64 entry, deflated", deflatedDamaged, "theme/big.bin", std::nullopt, false, folder,
         refused},
        {"a damaged zip64 entry over an older file", storedDamaged, "theme/big.bin", "old", false,
         {{"theme", "/"}, {"theme/big.bin", "old"}}, refused},
        {"a zip64 archive with a damaged entry, whole", storedDamaged, nullptr, std::nullopt, false,
         {{"theme", "/"}, {"theme/Row.ctd", row}}, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch_.file("out"));
        if (c.before) scratch_.write("out/target/theme/big.bin", *c.before);
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        ASSERT_TRUE(zip.UnzipOpenFile(c.archive));
        const bool result =
            c.entry ? zip.UnzipSpecifiedFile(c.entry, out_, false) : zip.UnzipFileTo(out_, true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(delegate.messages, c.messages);
        EXPECT_EQ(described(tree(out_)), described(c.after)) << "no partial file, no temporary";
    }
}

// An archive of no entries is an end record alone. The reader's own look at
// that record must find it wherever the library does, or the archive would be
// refused as too costly where the library opens it; opened, it has no root
// folder.
TEST_F(ZipFileTest, AnArchiveOfNoEntriesOpensWhereTheLibraryOpensIt)
{
    std::string endRecord;
    putLittleEndian(endRecord, 0x06054b50, 4);
    endRecord += std::string(18, '\0');
    std::string commented = endRecord;
    commented[20] = 7;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an end record with a comment", "#!stub\n" + commented + "comment"},
        {"an end record behind a stub", "#!stub\n" + endRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(archive_, c.bytes);
        unzFile raw = unzOpen64(archive_.c_str());
        const bool libraryOpens = raw != nullptr;
        if (raw) unzClose(raw);
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        EXPECT_EQ(zip.UnzipOpenFile(archive_), libraryOpens);
        EXPECT_EQ(delegate.messages, std::vector<std::string>{}) << "nothing refused as too costly";
        if (!libraryOpens) continue;
        EXPECT_EQ(zip.rootDirectory(), "");
        EXPECT_EQ(delegate.messages, std::vector<std::string>{"Failed"});
        EXPECT_FALSE(zip.hasEntry("theme/master.ctd", false));
        EXPECT_EQ(zip.dataOfSpecifiedFile("theme/master.ctd", false, 100), std::nullopt);
    }
}

// The library takes a zip64 locator at the file's first byte for none and
// reads the end record instead. The reader's own look at the directory's size
// must pass over it too, or it would judge the archive by what the zip64
// record claims (here a directory of no bytes) and refuse as too costly an
// archive the library opens.
TEST_F(ZipFileTest, AZip64LocatorAtTheFirstByteIsPassedOverAsTheLibraryPassesOverIt)
{
    writeArchive(archive_, {{"theme/", ""}, {"theme/master.ctd", "{}"}});
    std::string prefix;
    putLittleEndian(prefix, 0x07064b50, 4); // the locator: its disk, where the record is, one disk
    putLittleEndian(prefix, 0, 4);
    putLittleEndian(prefix, 20, 8);
    putLittleEndian(prefix, 1, 4);
    putLittleEndian(prefix, 0x06064b50, 4); // the zip64 end record: no entries, a directory of no bytes
    putLittleEndian(prefix, 44, 8);
    for (const uint64_t field : {0x031e, 45}) putLittleEndian(prefix, field, 2);
    for (const uint64_t disk : {0, 0}) putLittleEndian(prefix, disk, 4);
    for (int field = 0; field < 4; ++field) putLittleEndian(prefix, 0, 8);
    writeBytes(archive_, prefix + readBytes(archive_));

    unzFile raw = unzOpen64(archive_.c_str());
    ASSERT_TRUE(raw);
    unz_global_info64 global{};
    EXPECT_EQ(unzGetGlobalInfo64(raw, &global), UNZ_OK);
    unzClose(raw);
    ASSERT_EQ(global.number_entry, 2u) << "the library reads the end record, not the zip64 one";
    CCZipFile zip;
    RecordingDelegate delegate;
    zip.setDelegate(&delegate);
    ASSERT_TRUE(zip.UnzipOpenFile(archive_));
    EXPECT_EQ(delegate.messages, std::vector<std::string>{});
    EXPECT_EQ(zip.dataOfSpecifiedFile("theme/master.ctd", true, 100), "{}");
}

TEST_F(ZipFileTest, OverwritingAsksTheDelegateWhenItAnswers)
{
    writeArchive(archive_, {{"a.txt", "new"}});
    struct Case {
        unsigned responds;
        bool allow;
        bool result;
        std::string content;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {0, false, true, "new", {}}, // no delegate operation: overwrite
        {CCZipFileDelegate::kErrorMessage | CCZipFileDelegate::kOverWriteOperation, false, false, "old",
         {"Error occurs while overwriting file"}},
        {CCZipFileDelegate::kErrorMessage | CCZipFileDelegate::kOverWriteOperation, true, true, "new", {}},
    };
    for (const Case& c : cases) {
        scratch_.write("out/target/a.txt", "old");
        CCZipFile zip;
        RecordingDelegate delegate(c.responds, c.allow);
        zip.setDelegate(&delegate);
        ASSERT_TRUE(zip.UnzipOpenFile(archive_));
        EXPECT_EQ(zip.UnzipSpecifiedFile("a.txt", out_, true), c.result);
        EXPECT_EQ(readBytes(out_ + "/a.txt"), c.content);
        EXPECT_EQ(delegate.messages, c.messages);
    }
    // Without any delegate at all.
    scratch_.write("out/target/a.txt", "old");
    CCZipFile zip;
    ASSERT_TRUE(zip.UnzipOpenFile(archive_));
    EXPECT_TRUE(zip.UnzipSpecifiedFile("a.txt", out_, true));
    EXPECT_EQ(readBytes(out_ + "/a.txt"), "new");
}

TEST_F(ZipFileTest, HostileNamesWriteNothingOutsideTheTarget)
{
    const std::string outside = "/tmp/mosswick-zip-escape-" + std::to_string(::getpid());
    const std::vector<std::string> names = {"../x", "a/../../x",    outside, "C:\\x",
                                            "c:x",  "a\\..\\..\\x", "..",    "a/.."};
    for (const std::string& name : names) {
        writeArchive(archive_, {{"safe.txt", "ok"}, {name, "escaped"}, {"later.txt", "late"}});
        const std::map<std::string, std::string> before = tree(scratch_.path());
        for (const bool whole : {false, true}) {
            CCZipFile zip;
            RecordingDelegate delegate;
            zip.setDelegate(&delegate);
            ASSERT_TRUE(zip.UnzipOpenFile(archive_));
            const bool result =
                whole ? zip.UnzipFileTo(out_, true) : zip.UnzipSpecifiedFile(name, out_, true);
            EXPECT_FALSE(result) << name;
            EXPECT_EQ(delegate.messages, std::vector<std::string>{"Unsafe entry name"}) << name;
        }
        std::map<std::string, std::string> after = tree(scratch_.path());
        // Only what belongs inside the target may have appeared.
        for (auto it = after.begin(); it != after.end();) {
            it =
                it->first.rfind("out", 0) == 0 && (it->second != "escaped") ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before) << name;
        EXPECT_FALSE(fs::exists(outside)) << name;
        fs::remove_all(scratch_.file("out"));
    }
}

TEST_F(ZipFileTest, AFailedEntryLeavesNoPartialFile)
{
    std::string big(200000, '\0');
    uint32_t state = 12345; // incompressible bytes, so the damage lands inside the entry's data
    for (char& byte : big) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    struct Case {
        const char* what;
        int method;
        bool makeFolderAFile;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"stored entry with a wrong checksum", 0, false, "Failed to reading zip file"},
        {"deflated entry with broken data", Z_DEFLATED, false, "Failed to reading zip file"},
        {"folder that cannot be made", 0, true, "Error occurs while writing file"},
    };
    for (const Case& c : cases) {
        writeArchive(archive_, {{"dir/big.bin", big, c.method}});
        if (!c.makeFolderAFile) {
            std::string bytes = readBytes(archive_);
            for (size_t i = 1000; i < 1100; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            writeBytes(archive_, bytes);
        } else {
            scratch_.write("out/target/dir", "a file where the folder should be");
        }
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        ASSERT_TRUE(zip.UnzipOpenFile(archive_));
        EXPECT_FALSE(zip.UnzipSpecifiedFile("dir/big.bin", out_, true)) << c.what;
        EXPECT_EQ(delegate.messages, std::vector<std::string>{c.message}) << c.what;
        for (const auto& [path, content] : tree(out_)) {
            EXPECT_TRUE(content == "/" || content == "a file where the folder should be")
                << c.what << ": " << path;
        }
        fs::remove_all(scratch_.file("out"));
    }
    if (::geteuid() != 0) { // the superuser writes into read-only folders
        writeArchive(archive_, {{"big.bin", big}});
        fs::create_directories(out_);
        ::chmod(out_.c_str(), 0500);
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        ASSERT_TRUE(zip.UnzipOpenFile(archive_));
        EXPECT_FALSE(zip.UnzipSpecifiedFile("big.bin", out_, true));
        EXPECT_EQ(delegate.messages, std::vector<std::string>{"Error occurs while writing file"});
        ::chmod(out_.c_str(), 0700);
        EXPECT_TRUE(tree(out_).empty());
    }
    // A truncated archive does not open at all.
    writeArchive(archive_, {{"big.bin", big}});
    const std::string bytes = readBytes(archive_);
    writeBytes(archive_, bytes.substr(0, bytes.size() / 2));
    CCZipFile zip;
    EXPECT_FALSE(zip.UnzipOpenFile(archive_));
    EXPECT_FALSE(zip.UnzipSpecifiedFile("big.bin", out_, true));
    EXPECT_FALSE(fs::exists(out_ + "/big.bin"));
}

TEST_F(ZipFileTest, ExtractedFilesTakeTheEntrysLocalDateAndTime)
{
    // tm_mon wraps to 0 in minizip's "+1", so this writes a date field of 0.
    const tm_zip zero{0, 0, 0, 0, static_cast<uInt>(-1), 0};
    writeArchive(archive_, {{"dated.txt", "d", Z_DEFLATED, tm_zip{56, 34, 12, 15, 5, 2021}},
                            {"undated.txt", "u", Z_DEFLATED, zero}});
    {
        unzFile raw = unzOpen(archive_.c_str());
        ASSERT_EQ(unzLocateFile(raw, "undated.txt", 1), UNZ_OK);
        unz_file_info info{};
        ASSERT_EQ(unzGetCurrentFileInfo(raw, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
        ASSERT_EQ(info.dosDate, 0u);
        unzClose(raw);
    }
    CCZipFile zip;
    ASSERT_TRUE(zip.UnzipOpenFile(archive_));
    ASSERT_TRUE(zip.UnzipFileTo(out_, true));
    std::tm expected{};
    expected.tm_year = 121;
    expected.tm_mon = 5;
    expected.tm_mday = 15;
    expected.tm_hour = 12;
    expected.tm_min = 34;
    expected.tm_sec = 56;
    expected.tm_isdst = -1;
    EXPECT_EQ(modificationTime(out_ + "/dated.txt"), std::mktime(&expected));
    EXPECT_LE(
        std::llabs(static_cast<long long>(modificationTime(out_ + "/undated.txt") - std::time(nullptr))), 60);

    // A file added by the writer keeps its date to the format's two seconds.
    const std::string source = scratch_.write("source.txt", "text");
    const struct timespec times[2] = {{1500000001, 0}, {1500000001, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    CCZipFile writer;
    ASSERT_TRUE(writer.CreateZipFile2(scratch_.file("written.zip")));
    ASSERT_TRUE(writer.addFileToZip(source, "copy.txt"));
    ASSERT_TRUE(writer.CloseZipFile2());
    CCZipFile reader;
    ASSERT_TRUE(reader.UnzipOpenFile(scratch_.file("written.zip")));
    ASSERT_TRUE(reader.UnzipSpecifiedFile("copy.txt", out_, true));
    EXPECT_LE(std::llabs(static_cast<long long>(modificationTime(out_ + "/copy.txt")) - 1500000001LL), 2);
}

TEST_F(ZipFileTest, WholeArchiveExtractionRebuildsTheTree)
{
    const std::map<std::string, std::string> files = {
        {"theme/master.ctd", "{\"items\":[]}"},
        {"theme/images/a.png", std::string(5000, 'a')},
        {"theme/images/deep/er/b.png", "b"},
        {"theme/empty.txt", ""},
    };
    CCZipFile writer;
    EXPECT_FALSE(writer.addFileToZip(scratch_.write("x", "x"), "x")); // nothing open yet
    EXPECT_FALSE(writer.CloseZipFile2());
    ASSERT_TRUE(writer.CreateZipFile2(archive_));
    for (const auto& [name, content] : files) {
        ASSERT_TRUE(writer.addFileToZip(scratch_.write("source/" + name, content), name));
    }
    EXPECT_FALSE(writer.addFileToZip(scratch_.file("no such file"), "none"));
    ASSERT_TRUE(writer.CloseZipFile2());

    CCZipFile reader;
    ASSERT_TRUE(reader.UnzipOpenFile(archive_));
    ASSERT_TRUE(reader.UnzipFileTo(out_, false));
    EXPECT_EQ(tree(out_), tree(scratch_.file("source")));
    EXPECT_TRUE(reader.UnzipCloseFile());
    EXPECT_TRUE(reader.UnzipCloseFile());
    EXPECT_FALSE(reader.UnzipFileTo(out_, false));
}

// An archive of small entries "theme/<i>.ctd" whose directory records carry
// as many empty extra-field records as given for each: the library reads
// such a field record by record at every look at the entry.
void writeArchiveWithExtraFields(const std::string& path, const std::vector<size_t>& extraRecordsPerEntry,
                                 const std::string& comment = "")
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    for (size_t i = 0; i < extraRecordsPerEntry.size(); ++i) {
        std::string extra;
        for (size_t r = 0; r < extraRecordsPerEntry[i]; ++r) extra += std::string("\x77\x77\x00\x00", 4);
        zip_fileinfo info{};
        const std::string name = "theme/" + std::to_string(i) + ".ctd";
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, extra.data(),
                                      static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, "{}", 2), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, comment.empty() ? nullptr : comment.c_str()), ZIP_OK);
}

// `count` entries with `extraRecords` each.
void writeArchiveWithExtraFields(const std::string& path, int count, size_t extraRecords,
                                 const std::string& comment = "")
{
    writeArchiveWithExtraFields(path, std::vector<size_t>(static_cast<size_t>(count), extraRecords), comment);
}

// Makes the end record claim `count` entries (on this disk and in all).
void declareEntries(const std::string& path, uint16_t count)
{
    std::string bytes = readBytes(path);
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    for (const size_t field : {end + 8, end + 10}) {
        bytes[field] = static_cast<char>(count & 0xff);
        bytes[field + 1] = static_cast<char>(count >> 8);
    }
    writeBytes(path, bytes);
}

// The reader walks an archive's directory within a number of file operations
// that grows with the entries the directory declares, and refuses with a
// clear message what would cost more (a hostile theme could otherwise cost
// hundreds of thousands of calls at every lookup), while a theme of
// thousands of plain entries opens.
TEST_F(ZipFileTest, AnArchiveTooCostlyForItsEntriesIsRefused)
{
    struct Case {
        const char* name;
        int entries;
        size_t extraRecords; // per entry
        bool opens;
        size_t commentBytes = 0;
    };
    const Case cases[] = {
        {"a few entries with a few extra records", 20, 4, true},
        {"5,000 plain entries", 5000, 0, true},
        {"one entry behind a long comment", 1, 0, true, 65000},
        {"long extra fields", 8, 16383, false},
        {"one entry with a long extra field", 1, 16383, false},
        {"entries each with more extra records than an entry may cost", 40, 100, false},
        {"more entries than any theme has", int(CCZipFile::kMostEntries) + 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeArchiveWithExtraFields(archive_, c.entries, c.extraRecords, std::string(c.commentBytes, 'c'));
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        EXPECT_EQ(zip.UnzipOpenFile(archive_), c.opens);
        EXPECT_LE(zip.readerCalls(), CCZipFile::directoryBudget(c.entries)) << "nothing made past the budget";
        const std::string last = "theme/" + std::to_string(c.entries - 1) + ".ctd";
        if (c.opens) {
            EXPECT_TRUE(delegate.messages.empty());
            EXPECT_TRUE(zip.hasEntry(last, true));
            EXPECT_TRUE(zip.UnzipSpecifiedFile(last, out_, true));
            EXPECT_EQ(readBytes(out_ + "/" + last), "{}");
        } else {
            EXPECT_EQ(delegate.messages, std::vector<std::string>{CCZipFile::kDirectoryTooCostly});
            EXPECT_FALSE(zip.UnzipSpecifiedFile(last, out_, true)) << "nothing stays open";
        }
    }
}

// The declared count itself is bounded: an archive that claims more entries
// than any theme has is refused before its directory is walked, whatever
// the directory really holds, so no claim buys a larger budget.
TEST_F(ZipFileTest, AnArchiveDeclaringTooManyEntriesIsRefusedUnwalked)
{
    writeArchiveWithExtraFields(archive_, 2, 0);
    std::string bytes = readBytes(archive_);
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    for (const size_t field : {end + 8, end + 10}) { // entries on this disk, entries in all
        bytes[field] = '\xff';
        bytes[field + 1] = '\xff';
    }
    writeBytes(archive_, bytes);
    CCZipFile zip;
    RecordingDelegate delegate;
    zip.setDelegate(&delegate);
    EXPECT_FALSE(zip.UnzipOpenFile(archive_));
    EXPECT_EQ(delegate.messages, std::vector<std::string>{CCZipFile::kDirectoryTooCostly});
    EXPECT_LE(zip.readerCalls(), CCZipFile::kOpeningCalls);
}

// Only entries that are there buy budget: an end record claiming thousands
// bought a million calls, spent on the long extra fields of a few entries
// (the cap before the budget grew with the claim refused such archives).
TEST_F(ZipFileTest, ClaimedEntriesBuyNoBudget)
{
    constexpr size_t kCapBeforeClaimsCounted = 32768;
    struct Case {
        const char* name;
        size_t laterEntries; // after a plain first one
        size_t extraRecords; // each
        uint16_t declared;
        bool opens;
    };
    const Case cases[] = {
        {"2 entries declaring 8,192", 1, 16383, 8192, false},
        {"13 entries declaring 8,192 in a directory that could hold them", 12, 16383, 8192, false},
        {"2 plain entries declaring 3, more than their directory holds", 1, 0, 3, false},
        {"2 plain entries declaring what their directory holds", 1, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> records(1 + c.laterEntries, c.extraRecords);
        records[0] = 0;
        writeArchiveWithExtraFields(archive_, records);
        declareEntries(archive_, c.declared);
        CCZipFile zip;
        RecordingDelegate delegate;
        zip.setDelegate(&delegate);
        EXPECT_EQ(zip.UnzipOpenFile(archive_), c.opens);
        EXPECT_LE(zip.readerCalls(), kCapBeforeClaimsCounted);
        if (!c.opens) EXPECT_EQ(delegate.messages, std::vector<std::string>{CCZipFile::kDirectoryTooCostly});
    }
}

// The game's own theme sits well within its budget.
TEST_F(ZipFileTest, TheShippedThemeOpensWellWithinItsBudget)
{
    const std::string theme = test::sourceTreePath("resources/mosswick_01.lumoratheme");
    unz_global_info global{};
    unzFile raw = unzOpen(theme.c_str());
    ASSERT_TRUE(raw);
    ASSERT_EQ(unzGetGlobalInfo(raw, &global), UNZ_OK);
    unzClose(raw);
    CCZipFile zip;
    ASSERT_TRUE(zip.UnzipOpenFile(theme));
    EXPECT_LT(zip.readerCalls(), CCZipFile::directoryBudget(global.number_entry) / 2);
    EXPECT_EQ(zip.rootDirectory(), "mosswick_01");
}

} // namespace
} // namespace mw
