// The reader's nodes for thousands of generated documents, held as digests: the scanning may be
// rewritten for speed, but every node, name, value and flag must come out as recorded.
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
// Markup pieces and text that make the parser take each of its paths, including broken ones.
const char* const kPieces[] = {
    "<",
    ">",
    "/",
    "</",
    "/>",
    "<?",
    "?>",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<!DOCTYPE d [<!ENTITY e 'f'>]>",
    " ",
    "\t",
    "\r\n",
    "\n",
    "=",
    "\"",
    "'",
    "&amp;",
    "&lt;",
    "&gt;",
    "&quot;",
    "&apos;",
    "&#xD;",
    "&#xA;",
    "&",
    "&am",
    "Node",
    "Value",
    "a1",
    " x=\"1\"",
    " y='2'",
    "<Node Name=\"n\" Value=\"1;2;3\" />",
    "</Node>",
    "\xC3\xA9",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\x80",
    "\xFF",
    "\xC3",
    "abcdefghijklmnopqrstuvwxyzABCDEFGH",
    "                                        ",
    "<<>>",
    "==",
    "\"\"",
};
constexpr size_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);

std::string makeDocument(std::mt19937& random)
{
    std::string text;
    // Mostly short documents; some long enough for many full runs of wide scanning.
    const u32 pieces = random() % 8 == 0 ? 100 + random() % 400 : random() % 40;
    for (u32 i = 0; i < pieces; ++i)
    {
        const u32 pick = random() % (kPieceCount + 1);
        if (pick == kPieceCount)
            text.push_back('\0');
        else
            text += kPieces[pick];
    }
    // The encodings the reader recognises by their marks, and none.
    std::string out;
    switch (random() % 6)
    {
    case 0:
        return text;
    case 1:
        out = "\xEF\xBB\xBF";
        out += text;
        return out;
    case 2:
    case 3:
    {
        const bool little = random() % 2 == 0;
        out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : text)
            out += little ? std::string{c, char(random() % 4 == 0 ? 0x30 : 0)}
                          : std::string{char(random() % 4 == 0 ? 0x30 : 0), c};
        if (random() % 3 == 0)
            out.push_back('x'); // an odd last byte
        return out;
    }
    case 4:
        out = std::string("\xFF\xFE\0\0", 4);
        for (char c : text)
            out += std::string{c, 0, char(random() % 8 == 0 ? 1 : 0), 0};
        return out;
    default:
        out = std::string("\0\0\xFE\xFF", 4);
        for (char c : text)
            out += std::string{0, 0, 0, c};
        return out;
    }
}

void addToDigest(u64& digest, const void* data, size_t size)
{
    const u8* bytes = static_cast<const u8*>(data);
    for (size_t i = 0; i < size; ++i)
        digest = (digest ^ bytes[i]) * 0x100000001B3ull;
}

void addText(u64& digest, const StringW& text)
{
    const u32 length = text.length();
    addToDigest(digest, &length, sizeof(length));
    addToDigest(digest, text.c_str(), length * sizeof(wchar));
}

// Type, emptiness, name and every attribute of every node.
void addDocument(u64& digest, const std::string& bytes)
{
    std::string copy = bytes;
    IReadFile* file = new CMemoryReadFile(copy.data(), s32(copy.size()), u"doc.xml", false);
    CXMLReader* reader = new CXMLReader(file);
    file->drop();
    const u32 size = reader->getTextSize();
    addToDigest(digest, &size, sizeof(size));
    for (size_t guard = 0; guard < bytes.size() + 4 && reader->read(); ++guard)
    {
        const u8 head[2] = {u8(reader->getNodeType()), u8(reader->isEmptyElement())};
        addToDigest(digest, head, 2);
        addText(digest, reader->getNodeName());
        const u32 count = reader->getAttributeCount();
        addToDigest(digest, &count, sizeof(count));
        for (u32 i = 0; i < count; ++i)
        {
            addText(digest, reader->getAttributeName(i));
            addText(digest, reader->getAttributeValue(i));
        }
    }
    reader->drop();
}
} // namespace

TEST(XMLReader, GeneratedDocumentsGiveTheRecordedNodes)
{
    // One digest per group of 250 documents, so that a change points at a group.
    const u64 expected[] = {
        0x1013232C3709E5D6ull, 0x64AEF9BF179D319Aull, 0x0325B27FD9BAF807ull, 0x7EB5A44FAAABBCC3ull,
        0x2AE857B90FAB0A18ull, 0xC72EA8C9443406B6ull, 0x24100BD9FEDEE92Full, 0x34D4B86CA849F6E5ull,
        0x728F5C08C3240C54ull, 0xA622E1C822269DB8ull, 0x9956EFA879C067F1ull, 0x52B477D320B0E175ull,
        0x57BDA61D3F862EBEull, 0xFCAEC55A46F6B903ull, 0xA8BC442C0B988BF3ull, 0xDA88CB1F4CF1AD84ull,
    };
    std::mt19937 random(2024);
    for (size_t group = 0; group < sizeof(expected) / sizeof(expected[0]); ++group)
    {
        u64 digest = 0xCBF29CE484222325ull;
        for (int i = 0; i < 250; ++i)
            addDocument(digest, makeDocument(random));
        EXPECT_EQ(digest, expected[group]) << "group " << group;
    }
}
