// The pull parser every XML document of the system is read through. The whole file is read up
// front (16- and 32-bit text is converted to 16-bit units, UTF-8 and single bytes are parsed as
// read); each read() then yields one node. It neither validates nor builds a tree: callers pick
// the elements and attributes they know.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/io/ReadFile.h"

#include <string>
#include <vector>

enum class XmlNodeType : s32
{
    None = 0,
    Element = 1,
    ElementEnd = 2,
    Text = 3,
    Comment = 4,
    CData = 5,
    // Markup opened by "<?".
    Declaration = 6,
};

struct XmlAttribute
{
    StringW Name;
    StringW Value;
};

class IXMLReader : public CRefCounted
{
public:
    // Parses the next node; false at the end of the text.
    virtual bool read() = 0;
    virtual bool isEmptyElement() const = 0;
    virtual XmlNodeType getNodeType() const = 0;
    virtual const StringW& getNodeName() const = 0;
    // The same string as getNodeName: the text of a Text, Comment or CData node.
    virtual const StringW& getNodeData() const = 0;
    virtual u32 getAttributeCount() const = 0;
    virtual const Array<XmlAttribute>& getAttributes() const = 0;
    // Each getter gives the shared empty string, or the default, when there is no such attribute.
    virtual const StringW& getAttributeName(u32 index) const = 0;
    virtual const StringW& getAttributeValue(const StringW& name) const = 0;
    virtual const StringW& getAttributeValue(u32 index) const = 0;
    virtual s32 getAttributeValueAsInt(u32 index, s32 defaultValue) const = 0;
    virtual s32 getAttributeValueAsInt(const StringW& name, s32 defaultValue) const = 0;
    virtual s64 getAttributeValueAsInt64(u32 index, s32 defaultValue) const = 0;
    virtual s64 getAttributeValueAsInt64(const StringW& name, s32 defaultValue) const = 0;
    virtual f32 getAttributeValueAsFloat(u32 index, f32 defaultValue) const = 0;
    virtual f32 getAttributeValueAsFloat(const StringW& name, f32 defaultValue) const = 0;
    // The entities replaced in text and attribute values, shared by every reader: each entry is the
    // character followed by the entity's name and its ';' ("&amp;", "<lt;" ...).
    virtual const Array<StringW>& getSpecialCharacters() const = 0;
    virtual void addSpecialCharacter(const StringW& entry) = 0;
    // Whether the document was cut short: the text ended inside a tag, a comment or a section, or
    // read() found no further node while elements were still open. A reader left on an end tag
    // that closes everything read so far is not cut short, whatever follows.
    virtual bool isCutShort() const = 0;
};

// For each of names (none empty), the index of the first attribute of that name on the element
// the reader stands on, or -1, as a search by name would find it: one pass over the attributes
// instead of one search per name. getAttributeValue(u32(found[n])) is then the value or empty.
template <u32 N>
void findFirstAttributes(const IXMLReader* reader, const StringW* const (&names)[N], s32 (&found)[N])
{
    for (u32 n = 0; n < N; ++n)
        found[n] = -1;
    const Array<XmlAttribute>& attributes = reader->getAttributes();
    for (u32 a = 0; a < attributes.getSize(); ++a)
    {
        for (u32 n = 0; n < N; ++n)
        {
            if (found[n] < 0 && attributes[a].Name == *names[n])
            {
                found[n] = s32(a);
                break;
            }
        }
    }
}

class CXMLReader : public IXMLReader
{
public:
    // Reads the whole file now; a null, empty or unreadable file gives a reader with nothing to read.
    explicit CXMLReader(IReadFile* file);
    ~CXMLReader() override;
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    bool read() override;
    bool isEmptyElement() const override { return isEmpty; }
    XmlNodeType getNodeType() const override { return nodeType; }
    const StringW& getNodeName() const override { return nodeName; }
    const StringW& getNodeData() const override { return nodeName; }
    u32 getAttributeCount() const override { return attributes.getSize(); }
    const Array<XmlAttribute>& getAttributes() const override { return attributes; }
    const StringW& getAttributeName(u32 index) const override;
    const StringW& getAttributeValue(const StringW& name) const override;
    const StringW& getAttributeValue(u32 index) const override;
    s32 getAttributeValueAsInt(u32 index, s32 defaultValue) const override;
    s32 getAttributeValueAsInt(const StringW& name, s32 defaultValue) const override;
    s64 getAttributeValueAsInt64(u32 index, s32 defaultValue) const override;
    s64 getAttributeValueAsInt64(const StringW& name, s32 defaultValue) const override;
    f32 getAttributeValueAsFloat(u32 index, f32 defaultValue) const override;
    f32 getAttributeValueAsFloat(const StringW& name, f32 defaultValue) const override;
    const Array<StringW>& getSpecialCharacters() const override;
    void addSpecialCharacter(const StringW& entry) override;
    bool isCutShort() const override { return markupCut || (textEnded && openElements > 0); }

    // Characters of the document.
    u32 getTextSize() const { return textSize; }

private:
    // How the text is held: converted to 16-bit units, or as the bytes read, each byte one
    // character or UTF-8 whose multi-byte characters are complete (decoded as names and values are
    // taken out). Markup characters are ASCII, so the nodes come out the same either way.
    enum class Units : u8
    {
        Wide,
        Bytes,
        Utf8,
    };

    // Zero bytes after the text of every buffer the parser reads: copies and scans may read that
    // far past the last character.
    static constexpr u32 kPaddingBytes = 16;
    // Units a UTF-8 lead byte takes: 1 for ASCII, 2 or 3 for the characters kept, 0 for the bytes
    // that would not decode to one character of their own (continuation bytes, longer characters).
    static u32 utf8Length(u8 lead)
    {
        if (lead < 0x80)
            return 1;
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        return 0;
    }

    // Whether the bytes up to end are ASCII and complete two- and three-byte characters only, so
    // that every byte below 0x80 is a character of its own; count is then the number of characters.
    static bool isPlainUtf8(const u8* p, const u8* end, u32& count);
    void readDocument(IReadFile* file);
    void convertUtf8(const u8* bytes, u32 size);
    void convertUtf32(u8* bytes, u32 size, bool bigEndian);
    // The parse steps over the current units (wchar or u8).
    template <typename Unit> void parseNode();
    template <typename Unit> void parseElement();
    template <typename Unit> void parseClosingElement();
    template <typename Unit> void parseComment();
    template <typename Unit> void parseCData();
    // dest = the characters of count units.
    template <typename Unit> void setText(StringW& dest, const Unit* text, u32 count);
    // dest = the characters of count units with the entities of the shared table replaced.
    template <typename Unit> void setTextWithEntities(StringW& dest, const Unit* text, u32 count);
    // Over units of a byte text: past one character, or back over one.
    const u8* nextCharacter(const u8* p) const;
    const u8* previousCharacter(const u8* p) const;
    void replaceEntities(StringW& dest, const wchar* text, const wchar* textEnd);
    const XmlAttribute* findAttribute(const StringW& name) const;
    // Sets attributes to count records, reusing those of an earlier element with as many.
    void takeAttributeRecords(u32 count);
    void clearAttributes();

    struct AttributeSpan
    {
        const void* name;
        u32 nameLength;
        const void* value;
        u32 valueLength;
        bool hasEntity;
    };
    static constexpr u32 kPooledAttributeCounts = 16;

    // The owned buffer: the file as read, or the converted text.
    wchar* textData = nullptr;
    Units units = Units::Wide;
    // Positions in the text, in bytes whatever the units.
    const u8* cursor = nullptr;
    const u8* textBegin = nullptr;
    u32 textSize = 0;
    const u8* textEnd = nullptr;
    XmlNodeType nodeType = XmlNodeType::None;
    StringW nodeName;
    bool isEmpty = false;
    // Elements opened and not yet closed (end tags are not matched by name); whether a node ran
    // into the end of the text; whether read() found no further node.
    u32 openElements = 0;
    bool markupCut = false;
    bool textEnded = false;
    Array<XmlAttribute> attributes;
    // Records of earlier elements by their attribute count. Elements of one kind have as many
    // attributes with mostly the same names, so their strings are rewritten in place.
    Array<XmlAttribute> attributePool[kPooledAttributeCounts];
    std::vector<AttributeSpan> spans;
    std::u16string decoded;
    std::u16string replaced;
};

// The 64-bit attribute parser: optional sign, decimal digits wrapping on overflow, 0 without digits.
s64 parseInt64W(const wchar* text);
