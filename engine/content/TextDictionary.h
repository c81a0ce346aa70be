// The key-to-text table of the current language. Texts shown to the player are written as a key
// between two '%' characters and expanded here; a key without an entry shows as itself between
// percent signs, so untranslated texts stay visible on screen.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/RefCounted.h"
#include "engine/core/SharedService.h"
#include "engine/core/String.h"

class IXMLReader;

class CTextDictionary : public CRefCounted
{
public:
    static constexpr u32 kNoLimit = 0xFFFFFFFEu;

    CTextDictionary() = default;
    ~CTextDictionary() override;

    // Expansion calls the virtual lookup and formatting the virtual expansion, so an override of
    // either changes the others.

    // The text with every key between two '%' replaced by its lookup, "%%" by one '%'.
    virtual StringW expand(const StringW& text) const;
    // The first maxLength characters of the expansion, reading no further into the text than
    // they need: a text of any size costs no more than its shown part.
    StringW expandUpTo(const StringW& text, u32 maxLength) const;
    // The key's text, or the key between two '%' when it has no entry.
    virtual StringW lookup(const String& key) const;
    // The expanded text with its first four "#p" (or "#P") markers replaced by the arguments in order.
    virtual StringW format(const StringW& text, const StringW& argument1 = getEmptyStringW(),
                           const StringW& argument2 = getEmptyStringW(),
                           const StringW& argument3 = getEmptyStringW(),
                           const StringW& argument4 = getEmptyStringW()) const;
    // Stores or replaces one entry.
    virtual void set(const String& key, const StringW& text);
    // Reads a document of "Dictionary" and/or "texts" sections. Entries it defines replace earlier
    // ones; others stay. False only for a null reader.
    virtual bool load(IXMLReader* reader);
    virtual void clear();

    u32 getCount() const { return entries.getSize(); }
    bool contains(const String& key) const { return entries.contains(key); }

private:
    void loadDictionarySection(IXMLReader* reader);
    void loadPhraseSection(IXMLReader* reader);

    Map<String, StringW> entries;
};

// The service registry's dictionary, for code below the application; null before start-up.
inline CTextDictionary* getSharedDictionary()
{
    return SharedService<CTextDictionary>::get();
}
