// Loading a generated scene file of 2,000 nodes (properties, a state with a key-frame, a property
// and a state item each) through the content manager and its "snod" processor, against pulling the
// same document through the XML reader alone (every node and attribute visited); and cloning the
// loaded prototype, as the content manager does for every later load.
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "engine/scene/SetProps.h"
#include "engine/scene/SetStates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kNodes = 2000;

std::string makeScene()
{
    std::string doc = "<?xml version=\"1.0\"?>\r\n<SceneNode Type=\"BaseNode\">\r\n";
    int n = 0;
    auto node = [&doc, &n](int depth, bool close)
    {
        const std::string tabs(size_t(depth), '\t');
        const std::string id = std::to_string(n);
        doc += tabs + "<SceneNode Type=\"" + (n % 5 == 0 ? "PolygonNode" : "BaseNode") + "\">\r\n";
        doc += tabs + "\t<Properties>\r\n";
        doc += tabs + "\t\t<string Name=\"Name\" Value=\"node_" + id + "\" />\r\n";
        doc += tabs + "\t\t<vector3d Name=\"Position\" Value=\"" + std::to_string(n % 800) + ";" +
               std::to_string(n % 600) + ";" + std::to_string(n % 7) + "\" />\r\n";
        doc +=
            tabs + "\t\t<color Name=\"TintColor\" Value=\"ff80" + std::to_string(10 + n % 80) + "ff\" />\r\n";
        if (n % 5 == 0)
            doc += tabs + "\t\t<string Name=\"Vertices\" Value=\"0;0,40;0,40;30,0;30\" />\r\n";
        doc += tabs + "\t</Properties>\r\n";
        doc += tabs + "\t<States>\r\n";
        doc += tabs + "\t\t<State Name=\"Hover\" NextState=\"Idle\">\r\n";
        doc += tabs +
               "\t\t\t<Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Scale\" Value=\"1;1;1\" "
               "/></Properties><KeyFrame t=\"0\" Value0=\"1;1;1\" /><KeyFrame t=\"150\" i=\"3\" "
               "Value0=\"1.1;1.1;1\" /></Animator>\r\n";
        doc += tabs + "\t\t\t<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" "
                      "/></StartAnimator>\r\n";
        doc += tabs + "\t\t\t<EndAnimator Type=\"SetStates\"><State Name=\"Idle\" /></EndAnimator>\r\n";
        doc += tabs + "\t\t</State>\r\n";
        doc += tabs + "\t\t<State Name=\"Idle\" />\r\n";
        doc += tabs + "\t</States>\r\n";
        if (close)
            doc += tabs + "</SceneNode>\r\n";
        ++n;
    };
    // Groups of a parent with three children, so that the tree has depth as well as breadth.
    while (n < kNodes)
    {
        node(1, false);
        for (int k = 0; k < 3 && n < kNodes; ++k)
            node(2, true);
        doc += "\t</SceneNode>\r\n";
    }
    doc += "</SceneNode>\r\n";
    return doc;
}

struct World
{
    World()
    {
        // One file per process: runs side by side must not remove each other's.
        path = std::string(P_tmpdir) + "/qrn_bench_scene_" + std::to_string(getpid()) + ".qscn";
        std::ofstream(path, std::ios::binary) << text;
        factory->registerNodeClass(StringW(u"PolygonNode"), &createNodeOf<PolygonNode>);
        factory->registerAnimationItem(StringW(u"KeyFrame"), &createAnimationItemOf<KeyFrame>);
        factory->registerAnimationItem(StringW(u"SetProps"), &createAnimationItemOf<SetProps>);
        factory->registerAnimationItem(StringW(u"SetStates"), &createAnimationItemOf<SetStates>);
        registerSceneNodeProcessor(processors.get(), factory.get());
        // Each load reads the file; with the cache on it would also hand out a clone of the
        // prototype, which is measured on its own below.
        manager->setCaching(false);
    }
    ~World()
    {
        manager->clearCache();
        std::remove(path.c_str());
    }

    BaseNode* load()
    {
        return static_cast<BaseNode*>(manager->load(ContentType::SceneNode, StringW(path.c_str()), false));
    }

    std::string text = makeScene();
    std::string path;
    RefPtr<CNodeFactory> factory{new CNodeFactory()};
    RefPtr<CFileSystem> fileSystem{new CFileSystem()};
    RefPtr<CContentProcessorsManager> processors{new CContentProcessorsManager(nullptr, fileSystem.get())};
    RefPtr<CContentManager> manager{new CContentManager(nullptr, fileSystem.get(), processors.get())};
};

World& world()
{
    static World instance;
    return instance;
}

void BM_SceneThroughContentManager(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
    {
        BaseNode* root = w.load();
        benchmark::DoNotOptimize(root);
        // Tearing the tree down is no part of loading it.
        state.PauseTiming();
        if (root)
            root->drop();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(w.text.size()));
}
BENCHMARK(BM_SceneThroughContentManager)->Unit(benchmark::kMillisecond);

void BM_SameDocumentXmlReaderOnly(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
    {
        RefPtr<IReadFile> file(w.fileSystem->createAndOpenFile(StringW(w.path.c_str())));
        RefPtr<IXMLReader> reader(new CXMLReader(file.get()));
        u32 visited = 0;
        while (reader->read())
        {
            for (u32 a = 0; a < reader->getAttributeCount(); ++a)
                visited += reader->getAttributeValue(a).length();
        }
        benchmark::DoNotOptimize(visited);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(w.text.size()));
}
BENCHMARK(BM_SameDocumentXmlReaderOnly)->Unit(benchmark::kMillisecond);

void BM_ClonePrototype(benchmark::State& state)
{
    World& w = world();
    BaseNode* root = w.load();
    for (auto _ : state)
    {
        BaseNode* copy = root->clone(nullptr, nullptr);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy->drop();
        state.ResumeTiming();
    }
    root->drop();
}
BENCHMARK(BM_ClonePrototype)->Unit(benchmark::kMillisecond);
} // namespace
