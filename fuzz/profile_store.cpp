// Loads a profile store from arbitrary bytes. The first byte chooses how the rest is presented: as
// the stored file itself, or as a document that the harness scrambles and seals with a matching
// CRC (so that the XML behind a valid checksum is explored too), with or without a key. Both the
// user file and the common file hold the input; the loaded store is then written out again.
#include "DiscardLog.h"
#include "engine/content/ProfileStore.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Serves the input for every profile file and keeps nothing on the disk.
class MemoryFileSystem : public CFileSystem
{
public:
    std::vector<u8> contents;

    IReadFile* createAndOpenFile(const StringW& path) override
    {
        if (path.findFirst(".bak") != -1 || path.findFirst(".tmp") != -1)
            return nullptr;
        // An exact-size copy, so that any read past the end is caught.
        u8* copy = new u8[contents.size() ? contents.size() : 1];
        if (!contents.empty())
            std::memcpy(copy, contents.data(), contents.size());
        return new CMemoryReadFile(copy, s32(contents.size()), path, true);
    }
    IWriteFile* createAndWriteFile(const StringW& path, bool) override
    {
        return createMemoryWriteFile(path, 4096);
    }
    bool renameFile(const StringW&, const StringW&) override { return true; }
    bool removeFile(const StringW&) override { return true; }
    bool existFile(const StringW&, bool) const override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > size_t(CProfileStore::kMaxFileSize))
        return 0;
    const u8 mode = data[0];
    const bool keyed = mode & 1;
    const bool seal = mode & 2;
    ++data;
    --size;

    RefPtr<MemoryFileSystem> files(new MemoryFileSystem());
    files->setUserDataFolder(u"user");
    files->setCommonDataFolder(u"common");
    files->contents.assign(data, data + size);
    const String key = keyed ? CProfileStore::getDefaultKey() : "";
    if (seal && keyed)
    {
        u32 crc = u32(crc32(0, files->contents.data(), uInt(files->contents.size())));
        for (size_t i = 0; i < files->contents.size(); ++i)
            files->contents[i] ^= u8(key[u32(i % key.length())]);
        for (u32 shift = 0; shift < 32; shift += 8)
            files->contents.push_back(u8(crc >> shift));
    }

    RefPtr<CProfileStore> store(new CProfileStore(files.get(), nullptr));
    store->setKey(key);
    store->getPlayerDefaults()->setInt("LevelIndex", -1);
    store->getCommonDefaults()->setBool("SoundOn", true);
    store->load();
    for (u32 i = 0; i < store->getProfileCount(); ++i)
        store->getProfile(i)->getText("LevelIndex");
    store->saveUserFile();
    store->saveCommonFile();
    return 0;
}
