// Writes XML documents as UTF-16 little-endian text with a byte-order mark. The caller decides the
// structure and the line breaks; the writer indents with tabs, quotes and escapes.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/io/WriteFile.h"

class IXMLWriter : public CRefCounted
{
public:
    virtual void writeXMLHeader() = 0;
    // Attributes paired by index up to the shorter array.
    virtual void writeElement(const wchar* name, bool empty, const Array<StringW>& names,
                              const Array<StringW>& values) = 0;
    // Up to five attributes; a pair with a null name or value is skipped.
    virtual void writeElement(const wchar* name, bool empty, const wchar* name1 = nullptr,
                              const wchar* value1 = nullptr, const wchar* name2 = nullptr,
                              const wchar* value2 = nullptr, const wchar* name3 = nullptr,
                              const wchar* value3 = nullptr, const wchar* name4 = nullptr,
                              const wchar* value4 = nullptr, const wchar* name5 = nullptr,
                              const wchar* value5 = nullptr) = 0;
    virtual void writeComment(const wchar* text) = 0;
    virtual void writeClosingTag(const wchar* name) = 0;
    virtual void writeText(const wchar* text) = 0;
    virtual void writeLineBreak() = 0;
    // Writes that the file did not take in full; a save with any is not to be trusted.
    virtual u32 getFailedWriteCount() const = 0;
};

class CXMLWriter : public IXMLWriter
{
public:
    // Takes a reference to file; a null file makes every operation do nothing.
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;
    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    void writeXMLHeader() override;
    void writeElement(const wchar* name, bool empty, const Array<StringW>& names,
                      const Array<StringW>& values) override;
    void writeElement(const wchar* name, bool empty, const wchar* name1 = nullptr,
                      const wchar* value1 = nullptr, const wchar* name2 = nullptr,
                      const wchar* value2 = nullptr, const wchar* name3 = nullptr,
                      const wchar* value3 = nullptr, const wchar* name4 = nullptr,
                      const wchar* value4 = nullptr, const wchar* name5 = nullptr,
                      const wchar* value5 = nullptr) override;
    void writeComment(const wchar* text) override;
    void writeClosingTag(const wchar* name) override;
    void writeText(const wchar* text) override;
    void writeLineBreak() override;
    u32 getFailedWriteCount() const override { return failedWrites; }

private:
    void writeUnits(const wchar* text, u32 count);
    void writeUnits(const wchar* text);
    void writeTabs();
    void openElement(const wchar* name);
    void writeAttribute(const wchar* name, const wchar* value);
    void closeElement(bool empty);
    void writeEscaped(const wchar* text);

    IWriteFile* file;
    s32 tabs = 0;
    bool textWrittenLast = false;
    u32 failedWrites = 0;
};
