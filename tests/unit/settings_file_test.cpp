// visor.ini: the record's bytes at their offsets, damaged records, and the file replacement.
#include "files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/stored_files.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The values are picked to expose mistakes in the record. Negative numbers and both limits of 16
// bits test the sign. Numbers above 255 need both bytes. The three-letter parity pushes the
// integers behind it to odd offsets. Several tests rest on these values: 567 bytes in all, with
// the parity length 3 at offset 556. A change here must be carried into their offsets and sizes.
AppSettings SampleSettings() {
    AppSettings s;
    s.panelEnabled = {-1, 0, 1};
    s.panelMode = {1, 2, 3};
    s.panelStation = {1, 17, 255};
    s.panelSpare = {0, -32768, 32767};
    s.panelFrameKind = {1, 0, 1};
    s.panelBase = {0, 560, 688};
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // written in one piece, \xD1 and the 1 would be read as a single value too large for a char.
    // The name is 10 bytes long.
    s.lastFileName =
        "PROG\xD1"
        "1.equ";  // a Latin-1 byte stays as it is
    s.lastDirectory = "/home/op/visor/";
    s.comPort = 2;
    s.baudRate = 9600;
    s.stopBits = 2;
    s.dataBits = 8;
    s.parity = "abc";
    s.showCoordinates = 1;
    s.delayExtraMs = -150;
    s.timeoutExtraMs = 700;
    return s;
}

// Uses EXPECT, not ASSERT, so one run reports every field that differs. A field not listed here
// goes unchecked in the round trip, trailing-bytes and file-writing tests, so a new setting needs
// its line here too.
void ExpectSame(const AppSettings& a, const AppSettings& b) {
    EXPECT_EQ(a.panelEnabled, b.panelEnabled);
    EXPECT_EQ(a.panelMode, b.panelMode);
    EXPECT_EQ(a.panelStation, b.panelStation);
    EXPECT_EQ(a.panelSpare, b.panelSpare);
    EXPECT_EQ(a.panelFrameKind, b.panelFrameKind);
    EXPECT_EQ(a.panelBase, b.panelBase);
    EXPECT_EQ(a.lastFileName, b.lastFileName);
    EXPECT_EQ(a.lastDirectory, b.lastDirectory);
    EXPECT_EQ(a.comPort, b.comPort);
    EXPECT_EQ(a.baudRate, b.baudRate);
    EXPECT_EQ(a.stopBits, b.stopBits);
    EXPECT_EQ(a.dataBits, b.dataBits);
    EXPECT_EQ(a.parity, b.parity);
    EXPECT_EQ(a.showCoordinates, b.showCoordinates);
    EXPECT_EQ(a.delayExtraMs, b.delayExtraMs);
    EXPECT_EQ(a.timeoutExtraMs, b.timeoutExtraMs);
}

// Puts the low byte first and lets the cast bring back the sign: 0x6A and 0xFF give 0xFF6A, which
// is 65386 as an int and -150 after the cast. at() throws on a record that is too short, so the
// test fails instead of reading past the end.
int Int16At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

TEST(SettingsCodec, RoundTripKeepsEveryField) {
    for (const char* parity : {"", "e", "abc"}) {
        SCOPED_TRACE(parity);
        AppSettings original = SampleSettings();
        original.parity = parity;
        const Bytes bytes = EncodeSettings(original);
        // 558 bytes come before the parity text and three 2-byte integers after it, so the size is
        // 558 + n + 6: 564 for an empty parity, 565 for "e", 567 for "abc".
        EXPECT_EQ(bytes.size(), 564u + original.parity.size());
        const auto decoded = DecodeSettings(bytes);
        ASSERT_TRUE(decoded.has_value());
        ExpectSame(*decoded, original);
    }
}

TEST(SettingsCodec, FieldsSitAtTheirOffsets) {
    const Bytes bytes = EncodeSettings(SampleSettings());  // parity "abc", n = 3
    ASSERT_EQ(bytes.size(), 567u);

    struct Field {
        std::size_t offset;
        int value;
    };
    // The offsets follow from the sizes: six groups of three 2-byte integers fill 0 to 35, two
    // texts of 256 bytes reach 547, four integers and the parity length end at 557. The parity
    // text has no padding, so with n = 3 the last integers start at 561, 563 and 565.
    const Field fields[] = {
        {0, -1},  {2, 0},       {4, 1},                 // panelEnabled
        {6, 1},   {8, 2},       {10, 3},                // panelMode
        {12, 1},  {14, 17},     {16, 255},              // panelStation
        {18, 0},  {20, -32768}, {22, 32767},            // panelSpare
        {24, 1},  {26, 0},      {28, 1},                // panelFrameKind
        {30, 0},  {32, 560},    {34, 688},              // panelBase
        {548, 2}, {550, 9600},  {552, 2},    {554, 8},  // comPort, baudRate, stopBits, dataBits
        {556, 3},                                       // parity length
        {561, 1}, {563, -150},  {565, 700},             // showCoordinates, delay, timeout at 558+n..
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(Int16At(bytes, f.offset), f.value);
    }

    // Little-endian at the byte level: 688 = 0x02B0, -150 = 0xFF6A.
    EXPECT_EQ(bytes[34], 0xB0);
    EXPECT_EQ(bytes[35], 0x02);
    EXPECT_EQ(bytes[563], 0x6A);
    EXPECT_EQ(bytes[564], 0xFF);
    EXPECT_EQ(std::string(bytes.begin() + 558, bytes.begin() + 561), "abc");

    // The texts: their bytes, then spaces up to 256 each, no terminator.
    const std::string name = SampleSettings().lastFileName;
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 36 + 256),
              name + std::string(256 - name.size(), ' '));
    const std::string dir = SampleSettings().lastDirectory;
    EXPECT_EQ(std::string(bytes.begin() + 292, bytes.begin() + 548),
              dir + std::string(256 - dir.size(), ' '));
}

// With a parity two letters shorter than the sample's, the three integers behind it move down by
// two, to 559, 561 and 563. An encoder or decoder with fixed offsets there would pass for one
// length only.
TEST(SettingsCodec, OneLetterParityGives565Bytes) {
    AppSettings s = SampleSettings();
    s.parity = "e";
    const Bytes bytes = EncodeSettings(s);
    ASSERT_EQ(bytes.size(), 565u);
    EXPECT_EQ(Int16At(bytes, 556), 1);
    EXPECT_EQ(bytes[558], 'e');
    EXPECT_EQ(Int16At(bytes, 559), 1);
    EXPECT_EQ(Int16At(bytes, 561), -150);
    EXPECT_EQ(Int16At(bytes, 563), 700);
}

TEST(SettingsCodec, TextsAreCutOrFilledTo256) {
    AppSettings s = SampleSettings();
    // 250 letters leave room for six of the nine digits, so "789" is lost without the encoder
    // refusing the record. The empty directory covers the other end: 256 spaces, which decode to
    // an empty text again.
    s.lastFileName = std::string(250, 'n') + "123456789";  // 259 characters
    s.lastDirectory = "";
    const Bytes bytes = EncodeSettings(s);
    ASSERT_EQ(bytes.size(), 567u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 292), std::string(250, 'n') + "123456");
    EXPECT_EQ(std::string(bytes.begin() + 292, bytes.begin() + 548), std::string(256, ' '));

    const auto decoded = DecodeSettings(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->lastFileName, std::string(250, 'n') + "123456");
    EXPECT_EQ(decoded->lastDirectory, "");
}

TEST(SettingsCodec, DecodingRemovesOnlyTrailingSpaces) {
    Bytes bytes = EncodeSettings(SampleSettings());
    const std::string name = " a b";
    std::copy(name.begin(), name.end(), bytes.begin() + 36);
    // The sample's name is longer than the four bytes just copied, so its rest, from offset 40 on,
    // has to be blanked up to 291. Otherwise the old ending would still be part of the name. Since
    // the fill is also spaces, a name that really ended in spaces could not be told from a filled
    // one.
    std::fill(bytes.begin() + 36 + static_cast<std::ptrdiff_t>(name.size()), bytes.begin() + 292, ' ');
    const auto decoded = DecodeSettings(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->lastFileName, " a b");
}

TEST(SettingsCodec, DamagedRecordsGiveNothing) {
    const Bytes good = EncodeSettings(SampleSettings());  // 567 bytes, parity length 3
    // Changes only the two length bytes in a copy, low byte first, and keeps the size at 567: -1
    // becomes FF FF, and 30000 (0x7530) becomes 30 75.
    auto withParityLength = [&](int n) {
        Bytes b = good;
        b[556] = static_cast<std::uint8_t>(n & 0xFF);
        b[557] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The cuts fall before, inside and just behind the parity length, and in the last integer. For
    // the false lengths the size needed is 558 + n + 6: a length of 4 asks for 568 bytes where
    // there are 567, the nearest miss.
    const Case cases[] = {
        {"empty", Bytes{}},
        {"100 bytes", Bytes(good.begin(), good.begin() + 100)},
        {"557 bytes, no parity length", Bytes(good.begin(), good.begin() + 557)},
        {"558 bytes, nothing behind the length", Bytes(good.begin(), good.begin() + 558)},
        {"last integer cut", Bytes(good.begin(), good.end() - 1)},
        {"parity length -1", withParityLength(-1)},
        {"parity length 30000", withParityLength(30000)},
        {"parity length one too long", withParityLength(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeSettings(c.bytes).has_value());
    }
}

TEST(SettingsCodec, BytesBehindTheRecordAreIgnored) {
    Bytes bytes = EncodeSettings(SampleSettings());
    // Such records do occur: WriteRecordReplacing keeps the tail of a longer old file, and the
    // decoder then gets those bytes behind the record.
    bytes.insert(bytes.end(), 40, 0xEE);
    const auto decoded = DecodeSettings(bytes);
    ASSERT_TRUE(decoded.has_value());
    ExpectSame(*decoded, SampleSettings());
}

// A fresh directory, removed with its content at the end.
class SettingsFileTest : public ::testing::Test {
protected:
    // When this assertion fails, GoogleTest skips the test body but still runs TearDown, which is
    // why TearDown checks for an empty dir_.
    void SetUp() override {
        dir_ = MakeTempDirectory("visor_settings_test_");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup does not fail a test.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Binary mode keeps 0x0D and 0x0A from being translated on Windows. Opening also empties an
    // existing file, which lets a test put a 10-byte file where a longer one stood.
    static void WriteFile(const std::string& path, const Bytes& content) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }

    // Entries of the directory, to see that no temporary file is left behind.
    std::size_t EntryCount() const {
        // Counts folders as well as files, but does not look inside the folders.
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()));
    }

    std::string dir_;
};

TEST_F(SettingsFileTest, FileExistsOnlyForReadableFiles) {
    WriteFile(Path("visor.ini"), Bytes{1, 2, 3});
    ASSERT_TRUE(std::filesystem::create_directory(Path("sub")));
    EXPECT_TRUE(FileExists(Path("visor.ini")));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_FALSE(FileExists(Path("missing/visor.ini")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(SettingsFileTest, ReadWholeFileGivesTheBytes) {
    // Bytes that careless reading would spoil: a zero ends a C string, and Windows text mode joins
    // 0x0D 0x0A into one byte and takes 0x1A for the end of the file.
    const Bytes content = {0, 0xFF, 'a', 0x0D, 0x0A, 0x1A};
    WriteFile(Path("visor.ini"), content);
    // An optional equals a plain value only if it holds one, so a failed read fails here too.
    EXPECT_EQ(ReadWholeFile(Path("visor.ini")), content);
    EXPECT_FALSE(ReadWholeFile(Path("missing")).has_value());
}

TEST_F(SettingsFileTest, WriteCreatesAMissingFile) {
    const Bytes record = EncodeSettings(SampleSettings());
    std::string error;
    ASSERT_TRUE(WriteRecordReplacing(Path("visor.ini"), record, error)) << error;
    EXPECT_EQ(ReadWholeFile(Path("visor.ini")), record);
    const auto decoded = DecodeSettings(*ReadWholeFile(Path("visor.ini")));
    ASSERT_TRUE(decoded.has_value());
    ExpectSame(*decoded, SampleSettings());
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SettingsFileTest, WriteOverALongerFileKeepsItsTail) {
    // 33 bytes lie beyond the 567 of the record: 32 of 0x55 at 567 to 598, and a different last
    // one at 599 that shows the tail keeps its end and its place.
    Bytes old(600, 0x55);
    old[599] = 0x99;
    WriteFile(Path("visor.ini"), old);
#if !defined(_WIN32)
    // A mode unlike the usual 0644 of a new file or the 0600 of a mkstemp file, so the check below
    // can tell a kept mode from a default one.
    ASSERT_EQ(::chmod(Path("visor.ini").c_str(), 0640), 0);
#endif

    const Bytes record = EncodeSettings(SampleSettings());  // 567 bytes
    std::string error;
    ASSERT_TRUE(WriteRecordReplacing(Path("visor.ini"), record, error)) << error;

    const auto written = ReadWholeFile(Path("visor.ini"));
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(written->size(), 600u);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), written->begin()));
    EXPECT_EQ(Bytes(written->begin() + 567, written->end() - 1), Bytes(32, 0x55));
    EXPECT_EQ(written->back(), 0x99);
    EXPECT_EQ(EntryCount(), 1u);

#if !defined(_WIN32)  // Windows keeps no owner's mode bits
    struct stat info {};
    ASSERT_EQ(::stat(Path("visor.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
#endif

    // A shorter old file is simply replaced.
    WriteFile(Path("visor.ini"), Bytes(10, 0x55));
    ASSERT_TRUE(WriteRecordReplacing(Path("visor.ini"), record, error)) << error;
    EXPECT_EQ(ReadWholeFile(Path("visor.ini")), record);
}

TEST_F(SettingsFileTest, FailedWriteLeavesEverythingAsItWas) {
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(Path("visor.ini"), old);
    ASSERT_TRUE(std::filesystem::create_directory(Path("sub")));
    const Bytes record = EncodeSettings(SampleSettings());

    struct Case {
        const char* what;
        std::string path;
    };
    // In the first case there is no folder to hold the file; in the second a folder already has
    // the name and must survive.
    const Case cases[] = {
        {"directory does not exist", Path("missing/visor.ini")},
        {"path is a directory", Path("sub")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(WriteRecordReplacing(c.path, record, error));
        EXPECT_FALSE(error.empty());
    }
    // Neither case aimed at this file: it shows that failed writes leave their neighbours alone.
    EXPECT_EQ(ReadWholeFile(Path("visor.ini")), old);
    EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
    EXPECT_EQ(EntryCount(), 2u);  // visor.ini and sub, no temporary file
}

}  // namespace
}  // namespace visor::test
