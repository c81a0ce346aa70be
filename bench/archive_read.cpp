// Reading every entry of a packed archive and of a zip archive (stored and deflated) against
// reading the same files loose from the disk (page cache). Each entry is looked up by name, opened
// and read to its end.
#include "engine/io/FileSystem.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/PathUtils.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// One file of the corpus: its relative path, used both inside the archives and below the loose
// folder, and its bytes.
struct Sample
{
    std::string name;
    std::string data;
};

// Appends the low 16 bits of value, least significant byte first, which is how the zip and packed
// layouts store their numbers; higher bits are dropped, so 0x12345 writes 0x45 then 0x23.
void put16(std::string& out, u32 value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void put32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Compresses in a single call to a raw deflate stream: the negative window bits leave out the zlib
// header and checksum, as zip method 8 stores data. deflateBound sizes the output for the worst
// case, so Z_FINISH completes at once, and total_out trims the string to what was written.
std::string deflateRaw(const std::string& data)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Local headers only: the reader walks them from the start.
std::string makeZip(const std::vector<Sample>& samples, bool deflated)
{
    std::string out;
    for (const Sample& s : samples)
    {
        // Deflated entries hold the compressed bytes, but the checksum and the uncompressed size
        // below still describe the original data.
        const std::string stored = deflated ? deflateRaw(s.data) : s.data;
        // The local file header signature of the zip format, followed by version needed 20, flags
        // 0 and method 8 (deflate) or 0 (stored).
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, deflated ? 8 : 0);
        // Modification time and date, both zero.
        put32(out, 0);
        put32(out, u32(crc32(0, reinterpret_cast<const Bytef*>(s.data.data()), uInt(s.data.size()))));
        put32(out, u32(stored.size()));
        put32(out, u32(s.data.size()));
        // Name length, then an extra field length of zero, so the name is followed directly by the
        // entry's bytes.
        put16(out, u32(s.name.size()));
        put16(out, 0);
        out += s.name;
        out += stored;
    }
    return out;
}

// Lays out a 16-byte header, every entry's bytes back to back from offset 16, then a table holding
// each entry's name length, name, offset and size.
std::string makePacked(const std::vector<Sample>& samples, const char* passPhrase)
{
    std::string out("QCA\0", 4);
    // Placeholder for the table offset, patched into bytes 4 to 7 once the data is laid out.
    put32(out, 0);
    put32(out, u32(samples.size()));
    put32(out, 0);
    std::vector<u32> offsets;
    for (const Sample& s : samples)
    {
        // Offsets count from the start of the archive, so the first entry sits at 16.
        offsets.push_back(u32(out.size()));
        out += s.data;
    }
    const u32 table = u32(out.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        put16(out, u32(samples[i].name.size()));
        out += samples[i].name;
        put32(out, offsets[i]);
        put32(out, u32(samples[i].data.size()));
    }
    for (int i = 0; i < 4; ++i)
        out[size_t(4 + i)] = char((table >> (8 * i)) & 0xFF);
    // The whole buffer, header included, goes through scramblePackedBytes with the pass phrase the
    // reader later gets, so this must come after the table offset is patched.
    scramblePackedBytes(reinterpret_cast<u8*>(out.data()), u32(out.size()), 0, passPhrase,
                        u32(std::strlen(passPhrase)));
    return out;
}

// 300 files of 1 to 64 KiB: two thirds text-like, one third noise (compressed images).
struct Corpus
{
    // Files live below a per-process temporary folder, so concurrent runs do not share files; the
    // fixed seed gives the same names, sizes and contents on every run.
    Corpus()
    {
        root = std::filesystem::temp_directory_path() / ("qrn-archive-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "loose");
        std::mt19937 random(7);
        for (int i = 0; i < 300; ++i)
        {
            Sample s;
            // Files spread over 12 folders; a nonzero i % 3 gives .xml, so files 1, 2, 4, 5 are
            // text and 0, 3, 6 are noise.
            s.name =
                "folder" + std::to_string(i % 12) + "/file" + std::to_string(i) + (i % 3 ? ".xml" : ".png");
            // Sizes run from 1024 to 65535 bytes: a remainder of 0 gives 1024, the largest
            // remainder 64511 gives 65535.
            size_t size = 1024 + random() % (63 * 1024);
            // Text lines are appended whole until the size is passed, and the resize below cuts
            // the last one.
            while (s.data.size() < size)
            {
                if (i % 3)
                    s.data +=
                        "\t<Node Name=\"n" + std::to_string(random() % 1000) + "\" Value=\"1;2;3\" />\r\n";
                else
                    s.data.push_back(char(random()));
            }
            s.data.resize(size);
            totalBytes += size;
            std::filesystem::create_directories((root / "loose" / s.name).parent_path());
            std::ofstream(root / "loose" / s.name, std::ios::binary) << s.data;
            samples.push_back(std::move(s));
        }
        // The archives are written after the loop, once samples holds every file.
        std::ofstream(root / "assets.qca", std::ios::binary)
            << makePacked(samples, getPackedArchivePassPhrase());
        std::ofstream(root / "stored.zip", std::ios::binary) << makeZip(samples, false);
        std::ofstream(root / "deflated.zip", std::ios::binary) << makeZip(samples, true);
    }
    ~Corpus()
    {
        // The error code overload keeps a failed removal at exit from throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    StringW path(const std::string& relative) const
    {
        std::string text = (root / relative).string();
        return fromSystemText(text.data(), text.size());
    }

    std::filesystem::path root;
    std::vector<Sample> samples;
    size_t totalBytes = 0;
};

// Built on the first call, which every benchmark makes before its timing loop, so writing the
// corpus is never timed; destroyed at exit, removing the folder.
const Corpus& corpus()
{
    static const Corpus instance;
    return instance;
}

// Aborts when a file did not open, so a missing entry stops the run instead of counting as a fast
// read. The shared buffer only grows, so once the largest file has been read no call allocates;
// the file is dropped before the count read is returned.
size_t readEntirely(IReadFile* file, std::vector<char>& buffer)
{
    if (!file)
        std::abort();
    buffer.resize(size_t(file->getSize()));
    size_t got = size_t(file->read(buffer.data(), file->getSize()));
    file->drop();
    return got;
}

void looseFiles(benchmark::State& state)
{
    const Corpus& c = corpus();
    // Paths are built before the timing loop, so only opening and reading are measured.
    std::vector<StringW> paths;
    for (const Sample& s : c.samples)
        paths.push_back(c.path("loose/" + s.name));
    std::vector<char> buffer;
    for (auto _ : state)
        for (const StringW& path : paths)
            benchmark::DoNotOptimize(readEntirely(createReadFile(path), buffer));
    // Each iteration reads every sample once, so the bytes per iteration are the corpus total.
    state.SetBytesProcessed(s64(state.iterations()) * s64(c.totalBytes));
}

void archiveEntries(benchmark::State& state, const char* archiveName)
{
    const Corpus& c = corpus();
    CFileSystem* fileSystem = new CFileSystem();
    IFileArchive* archive = fileSystem->addFileArchive(c.path(archiveName), getPackedArchivePassPhrase());
    // Checking the count makes sure every one of the 300 names exists in the archive before timing
    // starts.
    if (!archive || archive->getFileCount() != c.samples.size())
        std::abort();
    std::vector<StringW> names;
    for (const Sample& s : c.samples)
        names.push_back(fromSystemText(s.name.data(), s.name.size()));
    std::vector<char> buffer;
    for (auto _ : state)
        for (const StringW& name : names)
            benchmark::DoNotOptimize(readEntirely(archive->createAndOpenFile(name), buffer));
    state.SetBytesProcessed(s64(state.iterations()) * s64(c.totalBytes));
    fileSystem->drop();
}

void packedArchive(benchmark::State& state)
{
    archiveEntries(state, "assets.qca");
}

void storedZip(benchmark::State& state)
{
    archiveEntries(state, "stored.zip");
}

void deflatedZip(benchmark::State& state)
{
    archiveEntries(state, "deflated.zip");
}
} // namespace

BENCHMARK(looseFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(packedArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(storedZip)->Unit(benchmark::kMillisecond);
BENCHMARK(deflatedZip)->Unit(benchmark::kMillisecond);
