// The engine's XML pull reader against pugixml (DOM parse and a walk of the tree) and libxml2's
// xmlTextReader (pull parser, attributes visited) on one generated 10 MB scene-like document, in
// UTF-8 and UTF-16LE; every node and attribute is read on each side.
#include "bench/BenchSupport.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <pugixml.hpp>

#include <string>

namespace
{
const bool allocatorSettled = settleAllocator();

// Nested nodes with many attributes, property lists and states, as scene files have them.
std::u16string makeDocument(size_t targetBytes)
{
    std::u16string doc = u"<?xml version=\"1.0\"?>\r\n<Scene Name=\"Generated\" Version=\"3\">\r\n";
    auto append = [&doc](const std::string& text) { doc.append(text.begin(), text.end()); };
    unsigned n = 0;
    while (doc.size() < targetBytes)
    {
        for (int depth = 1; depth <= 3; ++depth, ++n)
        {
            const std::string tabs(size_t(depth), '\t');
            append(tabs + "<Node Type=\"SpriteNode\" Name=\"sprite_" + std::to_string(n) + "\" Position=\"" +
                   std::to_string(n % 800) + ".5;" + std::to_string(n % 600) +
                   ";0\" Scale=\"1;1\" Rotation=\"" + std::to_string(n % 360) +
                   "\" Visible=\"true\" Texture=\"images/buildings/mill_" + std::to_string(n % 40) +
                   ".png\" Color=\"ffffffff\">\r\n");
            append(tabs + "\t<Properties>\r\n");
            append(tabs + "\t\t<float Name=\"Alpha\" Value=\"0.75\" />\r\n");
            append(tabs + "\t\t<string Name=\"Caption\" Value=\"%key_" + std::to_string(n) +
                   "% &amp; more\" />\r\n");
            append(tabs + "\t\t<int Name=\"Layer\" Value=\"" + std::to_string(n % 7) + "\" />\r\n");
            append(tabs + "\t</Properties>\r\n");
            append(tabs + "\t<States>\r\n");
            append(tabs +
                   "\t\t<State Name=\"Hover\"><KeyFrame Time=\"100\" Property=\"Scale\" Value=\"1.1;1.1\" "
                   "Easing=\"3\" /></State>\r\n");
            append(tabs + "\t</States>\r\n");
        }
        for (int depth = 3; depth >= 1; --depth)
            append(std::string(size_t(depth), '\t') + "</Node>\r\n");
    }
    append("</Scene>\r\n");
    return doc;
}

const std::string& document(bool utf16)
{
    static const std::u16string text = makeDocument(10u << 20);
    static const std::string utf8 = []
    {
        std::string out = "\xEF\xBB\xBF";
        for (char16_t c : text)
            out.push_back(char(c)); // the generated text is ASCII
        return out;
    }();
    static const std::string utf16le = []
    {
        std::string out = "\xFF\xFE";
        for (char16_t c : text)
        {
            out.push_back(char(c & 0xFF));
            out.push_back(char(c >> 8));
        }
        return out;
    }();
    return utf16 ? utf16le : utf8;
}

// Every node and every attribute is read: the first character of each name and value is summed,
// so that the text is touched as a caller would touch it.
void engineReader(benchmark::State& state)
{
    const std::string& doc = document(state.range(0) != 0);
    size_t items = 0;
    for (auto _ : state)
    {
        IReadFile* file =
            new CMemoryReadFile(const_cast<char*>(doc.data()), s32(doc.size()), u"scene.qscn", false);
        CXMLReader* reader = new CXMLReader(file);
        file->drop();
        items = 0;
        u32 sum = 0;
        while (reader->read())
        {
            sum += reader->getNodeName()[0];
            const Array<XmlAttribute>& attributes = reader->getAttributes();
            for (const XmlAttribute& attribute : attributes)
                sum += attribute.Name[0] + attribute.Value[0];
            items += attributes.getSize() + 1;
        }
        reader->drop();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(doc.size()));
    state.counters["items"] = double(items);
}

// The document parsed into pugixml's tree, then the same walk over every node and attribute.
void pugixmlDom(benchmark::State& state)
{
    const std::string& doc = document(state.range(0) != 0);
    size_t items = 0;
    for (auto _ : state)
    {
        pugi::xml_document dom;
        pugi::xml_parse_result result = dom.load_buffer(doc.data(), doc.size());
        if (!result)
            state.SkipWithError("pugixml refused the document");
        items = 0;
        u32 sum = 0;
        pugi::xml_node node = dom.first_child();
        while (node)
        {
            sum += u8(node.name()[0]) + u8(node.value()[0]);
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                 attribute = attribute.next_attribute())
            {
                sum += u8(attribute.name()[0]) + u8(attribute.value()[0]);
                ++items;
            }
            ++items;
            if (pugi::xml_node child = node.first_child())
            {
                node = child;
                continue;
            }
            while (node && !node.next_sibling())
                node = node.parent();
            if (node)
                node = node.next_sibling();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(doc.size()));
    state.counters["items"] = double(items);
}

void libxml2Reader(benchmark::State& state)
{
    const std::string& doc = document(state.range(0) != 0);
    size_t items = 0;
    for (auto _ : state)
    {
        xmlTextReaderPtr reader = xmlReaderForMemory(doc.data(), int(doc.size()), "scene.qscn", nullptr, 0);
        items = 0;
        while (xmlTextReaderRead(reader) == 1)
        {
            ++items;
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
            {
                benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
                ++items;
            }
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(doc.size()));
    state.counters["items"] = double(items);
}
} // namespace

// Argument: 0 UTF-8 with a byte-order mark, 1 UTF-16LE with its mark.
BENCHMARK(engineReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pugixmlDom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(libxml2Reader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
