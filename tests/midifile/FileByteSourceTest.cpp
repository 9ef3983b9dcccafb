// The buffered byte source: every byte of a file in order, across buffer refills, and
// only regular files opened (a FIFO must not block the program).
#include "FileByteSource.h"
#include "SmfBuilder.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using qorvina::midifile::FileByteSource;
namespace fs = std::filesystem;

namespace {

fs::path scratchDir()
{
    fs::path p = qorvina::testing::freshTestFolder("source");
    return p;
}

TEST(FileByteSource, DeliversEveryByteAcrossRefills)
{
    fs::path dir = scratchDir();
    qorvina::testing::SmfBuilder b;
    for (int i = 0; i < 200000; ++i)
        b.bytes.push_back(static_cast<uint8_t>(i * 7 + (i >> 9)));
    ASSERT_TRUE(b.writeFile(dir / "big.bin"));

    FileByteSource src;
    ASSERT_TRUE(src.open(dir / "big.bin"));
    std::size_t n = 0;
    bool same = true;
    for (int c; (c = src.get()) >= 0; ++n)
        same = same && n < b.bytes.size() && c == b.bytes[n];
    EXPECT_TRUE(same);
    EXPECT_EQ(n, b.bytes.size());
    EXPECT_EQ(src.get(), -1) << "stays at the end";
    src.close();
    EXPECT_EQ(src.get(), -1);
    fs::remove_all(dir);
}

TEST(FileByteSource, OpensOnlyRegularFiles)
{
    fs::path dir = scratchDir();
    ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.mid");
    ASSERT_TRUE(qorvina::testing::SmfBuilder().raw({1, 2}).writeFile(dir / "ok.mid"));

    FileByteSource src;
    EXPECT_FALSE(src.open(dir / "missing.mid"));
    EXPECT_FALSE(src.open(dir / "folder.mid"));
    EXPECT_FALSE(src.open(dir / "pipe.mid")) << "and returns at once instead of waiting";
    EXPECT_FALSE(src.open("/dev/zero"));
    EXPECT_FALSE(src.isOpen());
    ASSERT_TRUE(src.open(dir / "ok.mid"));
    EXPECT_EQ(src.get(), 1);
    EXPECT_EQ(src.get(), 2);
    EXPECT_EQ(src.get(), -1);
    fs::remove_all(dir);
}

} // namespace
