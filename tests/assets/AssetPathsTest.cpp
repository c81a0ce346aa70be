// Every path the kit's documents name exists with exactly that case, resolved as its reader resolves
// it; the documents hold what the code asks of them (keys, cues, templates, states, settings).
#include "tests/assets/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace
{
bool endsWith(const std::string& text, const std::string& suffix)
{
    // False when the suffix is longer than the text; otherwise the tail is compared, so "a.xml"
    // ends in ".xml" and any text ends in the empty suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> filesEndingIn(const std::string& prefix, const std::string& suffix)
{
    // Prefix and suffix are matched literally and with case; an empty prefix, as the scene test
    // passes, takes files from every folder.
    std::vector<std::string> result;
    for (const std::string& file : kitFiles())
        if (file.rfind(prefix, 0) == 0 && endsWith(file, suffix))
            result.push_back(file);
    return result;
}

// Up to four integers, as the atlas and font readers take them: a number starts at '-' or a digit.
std::vector<int> numbers(const std::string& text)
{
    std::vector<int> result;
    for (size_t i = 0; i < text.size();)
    {
        // Any character other than '-' or a digit separates numbers, so "0,0,32,16" gives 0, 0,
        // 32, 16 and "1.5" gives 1 and 5; a '-' is taken only as a number's first character.
        if (text[i] == '-' || std::isdigit(static_cast<unsigned char>(text[i])))
        {
            size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            result.push_back(std::stoi(text.substr(i, end - i)));
            // Scanning resumes right after the digits just read.
            i = end;
        }
        else
        {
            ++i;
        }
    }
    return result;
}

// Text of the kit's documents (UTF-8) as the engine's reader makes it: one unit per character.
std::u16string utf16(const std::string& text)
{
    // Only two-byte sequences are joined: C3 AB gives (0x03 << 6) | 0x2B = 0xEB, the letter ë;
    // every other byte, ASCII included, becomes one unit unchanged.
    std::u16string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end of the text is kept as a unit of its own, since its
        // continuation byte must be in range.
        if (lead >= 0xC0 && lead < 0xE0 && i + 1 < text.size())
            result.push_back(char16_t(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F)));
        else
            result.push_back(char16_t(lead));
    }
    return result;
}

std::pair<int, int> pngSize(const std::string& relative)
{
    // Read once per page: a document checks hundreds of rectangles against a few pages.
    static std::map<std::string, std::pair<int, int>> sizes;
    // Failures are cached too, so a missing or broken page is read only once.
    if (const auto known = sizes.find(relative); known != sizes.end())
        return known->second;
    const std::string bytes = readKitFile(relative);
    // A short file or one without PNG in bytes 1 to 3 gets the size 0 x 0, so any rectangle on it
    // with a positive right or bottom edge fails.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return sizes[relative] = {0, 0};
    // Reads a big-endian 32-bit value; the IHDR chunk puts the width at byte 16 and the height at
    // byte 20.
    auto big = [&](size_t at) {
        return (int(uint8_t(bytes[at])) << 24) | (int(uint8_t(bytes[at + 1])) << 16) | (int(uint8_t(bytes[at + 2])) << 8) |
               int(uint8_t(bytes[at + 3]));
    };
    return sizes[relative] = {big(16), big(20)};
}

// Checks that each rectangle lies on its page; pages are picture files resolved against the document.
void checkRectangles(const std::string& document, const std::vector<std::string>& pages, const XmlElement& element,
                     const std::string& pageAttribute)
{
    // A missing page attribute means page 0; the caller passes only the pages read so far, so a
    // frame written before its page element fails the range check.
    const int page = element.has(pageAttribute) ? std::stoi(element.attr(pageAttribute)) : 0;
    ASSERT_GE(page, 0) << document;
    ASSERT_LT(size_t(page), pages.size()) << document << ": " << element.attr("n") << element.attr("c");
    // The four numbers are left, top, right and bottom edges, not a size: 10,10,42,26 on a 64 x 32
    // page passes, and edges may equal the page size.
    const std::vector<int> r = numbers(element.attr("r"));
    ASSERT_EQ(r.size(), 4u) << document;
    const auto [width, height] = pngSize(pages[size_t(page)]);
    // Equal left and right, or equal top and bottom, still pass: an empty rectangle counts as
    // lying on the page.
    EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[0] <= r[2] && r[1] <= r[3] && r[2] <= width && r[3] <= height)
        << document << ": " << element.attr("r") << " on a page of " << width << " x " << height;
}

// Properties holding content, by type name, checked against the kit after resolving them against the
// file that names them.
void checkContentValue(const std::string& document, const std::string& type, const std::string& value)
{
    // An empty value names no content and is not checked.
    if (value.empty())
        return;
    const std::string resolved = resolveAgainst(document, value);
    // Pictures may be frames of an atlas, so they are checked as pictures rather than as files;
    // types other than the four named here are not checked.
    if (type == "atlasTexture")
    {
        EXPECT_TRUE(isPictureOfKit(resolved)) << document << " names the picture " << value << " (" << resolved << ")";
    }
    else if (type == "font" || type == "filePath" || type == "sound")
    {
        EXPECT_TRUE(kitFiles().count(resolved)) << document << " names the file " << value << " (" << resolved << ")";
    }
}

void checkSceneDocument(const std::string& document, const XmlElement& root)
{
    // visit walks every element of the document, so nested scene nodes and their properties are
    // checked as well.
    root.visit([&](const XmlElement& e, const XmlElement*) {
        if (e.name == "AtlasTextureCollection")
        {
            EXPECT_TRUE(kitFiles().count(resolveAgainst(document, e.attr("Value")))) << document << ": " << e.attr("Value");
        }
        if (e.name == "SceneNode" && e.has("File"))
        {
            EXPECT_TRUE(kitFiles().count(resolveAgainst(document, e.attr("File")))) << document << ": " << e.attr("File");
        }
        // A property element is named by its type and has Name and Value attributes; the type
        // decides how the value is checked.
        if (e.has("Name") && e.has("Value"))
            checkContentValue(document, e.name, e.attr("Value"));
        // Key frames give the values of their properties, in the properties' order, as Value0, Value1 ...
        if ((e.name == "Animator" || e.name == "StartAnimator" || e.name == "EndAnimator") &&
            e.attr("Type") == "KeyFrame")
        {
            // The property types in document order; key frame value i belongs to type i, so with
            // properties Position and atlasTexture, each key's Value1 is checked as a picture.
            std::vector<std::string> types;
            if (const XmlElement* properties = e.child("Properties"))
                for (const XmlElement& p : properties->children)
                    types.push_back(p.name);
            // A key frame without a ValueN attribute gives an empty value, which checkContentValue
            // skips.
            for (const XmlElement& key : e.children)
                if (key.name == "KeyFrame")
                    for (size_t i = 0; i < types.size(); ++i)
                        checkContentValue(document, types[i], key.attr("Value" + std::to_string(i)));
        }
    });
}

const XmlElement* findChildNode(const XmlElement& node, const std::string& name)
{
    // Only direct SceneNode children are searched, matched by their Name property; the first match
    // wins and null means none.
    for (const XmlElement& child : node.children)
        if (child.name == "SceneNode")
            if (const XmlElement* properties = child.child("Properties"))
                for (const XmlElement& p : properties->children)
                    if (p.attr("Name") == "Name" && p.attr("Value") == name)
                        return &child;
    return nullptr;
}

std::set<std::string> stateNames(const XmlElement& node)
{
    // The States child's entries by their Name; a node without States gives the empty set.
    std::set<std::string> names;
    if (const XmlElement* states = node.child("States"))
        for (const XmlElement& s : states->children)
            names.insert(s.attr("Name"));
    return names;
}
} // namespace

TEST(AssetPaths, FixedPathsTheCodeOpensExist)
{
    // Paths the code opens as they stand, checked with exact case against the kit's file list.
    const char* paths[] = {
        "scenes/LogosScene.qscn",      "scenes/IntroScene.qscn",          "scenes/Cursor.qscn",
        "scenes/TemplateCollection.qscn", "scenes/TemplateCollection_menu.qscn", "scenes/TemplateCollection_map.qscn",
        "scenes/ParticleCollection.xml", "levels/common/GlobalConfig.xml", "logos/Logos.xml",
        "strings/Dictionary.xml",      "sounds/SoundPack.xml",            "atlases/Common.xml",
        "atlases/MainMenu.xml",        "atlases/MapMenu.xml",             "atlases/Characters1.xml",
        "atlases/Buildings.xml",       "atlases/Env1.xml",                "atlases/GameMenu.xml",
        "fonts/Caption.qfnt",          "videos/Clip1.ogv",                "videos/Clip2.ogv",
        "scenes/GamePlayScene.qscn",   "scenes/TabsConfiguration.xml",
    };
    for (const char* path : paths)
        EXPECT_TRUE(kitFiles().count(path)) << path;
}

TEST(AssetPaths, AtlasPagesExistAndFramesLieOnThem)
{
    const std::vector<std::string> atlases = filesEndingIn("atlases/", ".xml");
    // At least seven atlas descriptions, the atlases the code opens by name.
    ASSERT_GE(atlases.size(), 7u);
    for (const std::string& atlas : atlases)
    {
        const XmlElement root = readKitXml(atlas);
        ASSERT_EQ(root.name, "AtlasTextureCollection") << atlas;
        std::vector<std::string> pages;
        std::set<std::string> names;
        for (const XmlElement& e : root.children)
        {
            // Pages are collected in document order, so a frame's i attribute indexes the a
            // elements written before it.
            if (e.name == "a")
            {
                pages.push_back(resolveAgainst(atlas, e.attr("f")));
                EXPECT_TRUE(kitFiles().count(pages.back())) << atlas << " names the page " << e.attr("f");
            }
            else if (e.name == "t")
            {
                // insert returns false for a name already taken, so two frames of one atlas with
                // the same name fail.
                EXPECT_TRUE(names.insert(e.attr("n")).second) << atlas << " repeats " << e.attr("n");
                // Every frame name starts with scenes/, because frames are found by such paths.
                EXPECT_EQ(e.attr("n").rfind("scenes/", 0), 0u) << e.attr("n");
                checkRectangles(atlas, pages, e, "i");
            }
        }
        EXPECT_FALSE(names.empty()) << atlas;
    }
}

TEST(AssetPaths, FontsNameTheirPagesAndHoldEveryPrintableAndLatinCharacter)
{
    const std::vector<std::string> fonts = filesEndingIn("fonts/", ".qfnt");
    // At least five fonts must exist, the count the kerning check in the loading test also relies
    // on.
    ASSERT_GE(fonts.size(), 5u);
    for (const std::string& font : fonts)
    {
        const XmlElement root = readKitXml(font);
        ASSERT_EQ(root.name, "Font") << font;
        EXPECT_EQ(root.attr("Type"), "Bitmap") << font;
        std::vector<std::string> pages;
        std::set<int> characters;
        int pairs = 0;
        for (const XmlElement& e : root.children)
        {
            if (e.name == "Texture")
            {
                pages.push_back(resolveAgainst(font, e.attr("Filename")));
                // Each page is a whole image of its own, not a frame of a shared atlas.
                EXPECT_TRUE(kitFiles().count(pages.back())) << font << ": " << e.attr("Filename");
            }
            else if (e.name == "c")
            {
                // After decoding, the c attribute must be exactly one character, so a two-byte
                // Latin-1 letter counts as one.
                const std::u16string c = utf16(e.attr("c"));
                ASSERT_EQ(c.size(), 1u) << font;
                characters.insert(int(c[0]));
                checkRectangles(font, pages, e, "i");
            }
            else if (e.name == "k")
            {
                // A kerning pair names its two characters in one attribute.
                EXPECT_EQ(utf16(e.attr("c")).size(), 2u) << font;
                ++pairs;
            }
        }
        // Printable ASCII, 95 codes from the space to the tilde.
        for (int c = 32; c <= 126; ++c)
            EXPECT_TRUE(characters.count(c)) << font << " lacks '" << char(c) << "'";
        // The 64 Latin-1 codes from 0xC0 to 0xFF, the accented letters among them.
        for (int c = 0xC0; c <= 0xFF; ++c)
            EXPECT_TRUE(characters.count(c)) << font << " lacks the letter " << c;
        EXPECT_GT(pairs, 0) << font << " has no kerning pairs";
    }
}

TEST(AssetPaths, SceneFilesNameContentThatExists)
{
    // Every .qscn file in any folder of the kit.
    const std::vector<std::string> scenes = filesEndingIn("", ".qscn");
    ASSERT_GE(scenes.size(), 6u);
    for (const std::string& scene : scenes)
    {
        const XmlElement root = readKitXml(scene);
        ASSERT_EQ(root.name, "SceneNode") << scene;
        checkSceneDocument(scene, root);
    }
}

TEST(AssetPaths, TemplateCollectionsHoldTheTemplatesTheGameAsksFor)
{
    for (const char* collection :
         {"scenes/TemplateCollection.qscn", "scenes/TemplateCollection_menu.qscn", "scenes/TemplateCollection_map.qscn"})
    {
        const XmlElement root = readKitXml(collection);
        EXPECT_EQ(root.attr("Type"), "TemplateCollectionNode") << collection;
        // Each of the three collections must hold its own copy of these templates.
        for (const char* name : {"MessageBox1Button", "MessageBox2Buttons", "Options_OnOffButtonGreen",
                                 "Options_OnOffButtonRed", "Options_OnOffButtonDisable"})
            EXPECT_TRUE(findChildNode(root, name)) << collection << " lacks " << name;
        const struct
        {
            const char* name;
            int buttons;
        } boxes[] = {{"MessageBox1Button", 1}, {"MessageBox2Buttons", 2}};
        // Buttons are direct ButtonNode children named Button, so both buttons of the two-button
        // box must share that name.
        for (const auto& box : boxes)
        {
            const XmlElement* t = findChildNode(root, box.name);
            ASSERT_TRUE(t);
            EXPECT_EQ(findChildNode(*t, "TitleText")->attr("Type"), "TextNode");
            EXPECT_EQ(findChildNode(*t, "BodyText")->attr("Type"), "TextNode");
            int buttons = 0;
            for (const XmlElement& c : t->children)
                if (c.name == "SceneNode" && c.attr("Type") == "ButtonNode" && propertyOf(c, "Name") == "Button")
                    ++buttons;
            EXPECT_EQ(buttons, box.buttons) << box.name;
        }
        // Controls inside templates take their own templates from the same collection.
        root.visit([&](const XmlElement& e, const XmlElement*) {
            if (e.attr("Name") == "TemplateName")
            {
                EXPECT_TRUE(findChildNode(root, e.attr("Value"))) << collection << " lacks " << e.attr("Value");
            }
        });
    }
}

TEST(AssetPaths, StartUpScenesHaveTheNodesAndStatesTheirScenesLookFor)
{
    const XmlElement logos = readKitXml("scenes/LogosScene.qscn");
    EXPECT_EQ(logos.attr("Type"), "GLogosScene");
    const XmlElement* stage = findChildNode(logos, "Scene");
    ASSERT_TRUE(stage);
    for (const char* holder : {"Logo1", "Logo2"})
    {
        const XmlElement* h = findChildNode(*stage, holder);
        ASSERT_TRUE(h) << holder;
        // Both logo holders need a Swap state; Logo2 also needs Swap0.
        EXPECT_TRUE(stateNames(*h).count("Swap")) << holder;
        const XmlElement* bg = findChildNode(*h, "Bg");
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg->attr("Type"), "GRectangleNode");
        // The background's FillColor property must be set, whatever its value.
        EXPECT_FALSE(propertyOf(*bg, "FillColor").empty()) << holder;
        EXPECT_EQ(findChildNode(*h, "Logo")->attr("Type"), "SpriteNode");
    }
    EXPECT_TRUE(stateNames(*findChildNode(*stage, "Logo2")).count("Swap0"));

    const XmlElement intro = readKitXml("scenes/IntroScene.qscn");
    EXPECT_EQ(intro.attr("Type"), "GIntroScene");
    const XmlElement* introStage = findChildNode(intro, "Scene");
    ASSERT_TRUE(introStage);
    // The intro's progress nodes are only required to exist, with no type checked.
    EXPECT_TRUE(findChildNode(*introStage, "ProgressBg"));
    EXPECT_TRUE(findChildNode(*introStage, "Progress"));
    EXPECT_EQ(findChildNode(*introStage, "Bg")->attr("Type"), "SpriteNode");

    // The cursor state is looked for on the root of the cursor scene.
    EXPECT_TRUE(stateNames(readKitXml("scenes/Cursor.qscn")).count("DefaultCursor"));
}

TEST(AssetPaths, SoundPackNamesItsCuesAndTheirFiles)
{
    const XmlElement pack = readKitXml("sounds/SoundPack.xml");
    ASSERT_EQ(pack.name, "SoundPack");
    std::map<std::string, const XmlElement*> cues;
    bool wave = false;
    for (const XmlElement& cue : pack.children)
    {
        // Keyed by name; a repeated name here silently replaces the earlier cue.
        cues[cue.attr("Name")] = &cue;
        // A cue without any sound elements fails.
        EXPECT_FALSE(cue.children.empty()) << cue.attr("Name");
        for (const XmlElement& sound : cue.children)
        {
            const std::string file = resolveAgainst("sounds/SoundPack.xml", sound.attr("Filename"));
            EXPECT_TRUE(kitFiles().count(file)) << file;
            // At least one cue of the pack must play a WAV file.
            wave = wave || endsWith(file, ".wav");
        }
    }
    EXPECT_TRUE(wave);
    for (const char* name : {"ButtonClick", "ButtonOver", "SoundVolumeChange", "NewLevel", "Checkpoint"})
        EXPECT_TRUE(cues.count(name)) << name;
    for (const char* name : {"MenuMusic", "MapMusic"})
    {
        ASSERT_TRUE(cues.count(name)) << name;
        // Both music cues play in group 1, loop and use streaming type 1.
        EXPECT_EQ(cues[name]->attr("GroupID"), "1");
        EXPECT_EQ(cues[name]->attr("Loop"), "true");
        EXPECT_EQ(cues[name]->attr("StreamingType"), "1");
    }
}

TEST(AssetPaths, ParticleEmittersLiveAndEmitAndNameTheirPictures)
{
    const XmlElement collection = readKitXml("scenes/ParticleCollection.xml");
    ASSERT_EQ(collection.name, "ParticleCollection");
    std::set<std::string> names;
    for (const XmlElement& emitter : collection.children)
    {
        const std::string type = emitter.attr("Type");
        // Only three emitter types are accepted.
        EXPECT_TRUE(type == "PointEmitter" || type == "RectangleEmitter" || type == "EllipseEmitter") << type;
        const std::string name = propertyOf(emitter, "Name");
        EXPECT_TRUE(names.insert(name).second) << name;
        // Each range must hold exactly two numbers; the smaller life must be at least 1 and the
        // smaller rate above 0.
        const std::vector<int> life = numbers(propertyOf(emitter, "LifeTimeRange"));
        const std::vector<int> rate = numbers(propertyOf(emitter, "PPSRange"));
        ASSERT_EQ(life.size(), 2u) << name;
        ASSERT_EQ(rate.size(), 2u) << name;
        EXPECT_GE(std::min(life[0], life[1]), 1) << name;
        EXPECT_GT(std::min(rate[0], rate[1]), 0) << name;
        // An emitter without an AtlasTexture gives the empty text and is not checked.
        checkContentValue("scenes/ParticleCollection.xml", "atlasTexture", propertyOf(emitter, "AtlasTexture"));
    }
    EXPECT_GE(names.size(), 3u);
}

TEST(AssetPaths, DictionaryHoldsTheKeysTheCodeReads)
{
    std::map<std::string, std::string> texts;
    // Keys are the n attributes and texts the element text; a repeated key keeps its last text.
    for (const XmlElement& s : readKitXml("strings/Dictionary.xml").children)
        texts[s.attr("n")] = s.text;
    const char* keys[] = {"PunctuationMarks", "IsCharWrapOn", "TitleName", "ThousandsDelimiter",
                          "MainMenu_WelcomeTxt", "GamePlay_LEVEL", "Level_End", "number_etaps", "Warning", "OkBtn",
                          "Yes", "No", "ProfilesDamaged", "SelectPlayer_WantDelete", "Options_On", "Options_Off",
                          "Options_CantGoWindow", "WarningTutorialRestart", "AdventureModeDesc", "HeroicModeDesc",
                          "QuitConfirmation", "QuitConfirmationRemoveProgress", "RestartConfirmationRemoveProgress",
                          // The play screen's.
                          "Gold", "GuestsSign", "GamePlay_INCOME", "GamePlay_GUESTS", "GamePlay_POSSIBLE_INCOME",
                          "GamePlay_POSSIBLE_GUESTS", "GamePlay_ServedGuests", "GamePlay_BrokenHint",
                          "GamePlay_FireHint", "GamePlay_NeedLoadHint", "GamePlay_NeedGuestsHint",
                          "GamePlay_NoRoadHint", "InProgress_Building", "InProgress_BuildingHint",
                          "InProgress_Upgrade", "InProgress_UpgradeHint", "InProgress_Producing",
                          "InProgress_ProducingHint", "InProgress_Destroy", "InProgress_DestroyHint",
                          "InProgress_Repare", "InProgress_RepareHint", "Hint_WorkersCantBuy",
                          "ResetStageConfirmationRemoveProgress"};
    // operator[] inserts an empty text for a missing key, so a key that is absent fails the same
    // way as one that is empty.
    for (const char* key : keys)
        EXPECT_FALSE(texts[key].empty()) << key;
    // Exactly the text false, not any other spelling.
    EXPECT_EQ(texts["IsCharWrapOn"], "false");
    for (const char* key : {"MainMenu_WelcomeTxt", "GamePlay_LEVEL", "Level_End", "number_etaps", "GuestsSign",
                            "GamePlay_INCOME", "GamePlay_GUESTS", "GamePlay_POSSIBLE_INCOME", "GamePlay_POSSIBLE_GUESTS"})
        EXPECT_NE(texts[key].find("#p"), std::string::npos) << key;
}

TEST(AssetPaths, GlobalConfigurationHoldsEveryValueAndItsPathsExist)
{
    const XmlElement config = readKitXml("levels/common/GlobalConfig.xml");
    ASSERT_EQ(config.name, "GlobalConfig");
    const char* values[] = {"AllowDestroyFromLevel", "AllowQuestBoxFromLevel", "AllowUniqUpIncomeFromLevel",
                            "AllowUniqUpGuestsFromLevel", "AllowUniqUp3FromLevel", "LevelCompletedProgressBarTime",
                            "HiglightImpendingTime", "ObjectivesGroupChangeTime", "DistanceBetweenElementsInServeAreaHull",
                            "DistanceImpendingPoinPath", "TimeClearImpendingPoinPath", "ServeAreaSplineRoundingFactor",
                            "ServeAreaBuildingsShift", "ServeAreaHullShowDelay", "ServeAreaHullHideDelay",
                            "QuestDialogueMusicThrottleValue", "QuestDialogueSoundsThrottleValue",
                            "SpeechSoundStartDelay", "SpeechSoundStopDelay", "TimeTutorialSkipDelay",
                            "RespawnDestroyPosition", "RespawnProducePosition", "HighlightNextOnroadTime",
                            "WorkerStandTime", "WorkerHappyTime", "WorkerMagicWorkTime", "EndLevelHappyTime",
                            "EndLevelLockClickTime", "DirigibleSpeed", "DirigibleFirstArrivalTime", "DirigibleDelay",
                            "QuestObjectiveHint"};
    // Each value is a child element of that name carrying a Value attribute; the value itself is
    // not checked.
    for (const char* value : values)
    {
        const XmlElement* e = config.child(value);
        ASSERT_TRUE(e) << value;
        EXPECT_TRUE(e->has("Value")) << value;
    }
    const XmlElement* settings = config.child("Settings");
    ASSERT_TRUE(settings);
    for (const XmlElement& setting : settings->children)
    {
        // Each level setting's Name is also the name of an environment atlas.
        EXPECT_TRUE(kitFiles().count("atlases/" + setting.attr("Name") + ".xml")) << setting.attr("Name");
        // A setting without an Effect is checked against the rain effect.
        const std::string effect = setting.attr("Effect").empty() ? "levels/common/Effects/Rain.xml" : setting.attr("Effect");
        EXPECT_TRUE(kitFiles().count(effect)) << effect;
        EXPECT_TRUE(setting.child("Levels")) << setting.attr("Name");
    }
    const XmlElement* backgrounds = config.child("IntroSceneBackgrounds");
    ASSERT_TRUE(backgrounds);
    std::set<int> levels;
    for (const XmlElement& setting : backgrounds->children)
    {
        // stoi throws for a Level that is not a number, which fails the test.
        levels.insert(std::stoi(setting.attr("Level")));
        const std::string names = setting.attr("Name");
        // Names are split on ';': "A;B" checks A and then B; an empty Name still checks one empty
        // name, the bare folder path.
        for (size_t start = 0; start <= names.size();)
        {
            const size_t end = std::min(names.find(';', start), names.size());
            EXPECT_TRUE(isPictureOfKit("scenes/Loading/" + names.substr(start, end - start))) << names;
            start = end + 1;
        }
    }
    // Without a player the loading screen shows the pictures of level 0.
    EXPECT_TRUE(levels.count(0));
    // The default effect itself must be a weather particle whose texture is a kit picture.
    const XmlElement rain = readKitXml("levels/common/Effects/Rain.xml");
    EXPECT_EQ(rain.name, "WeatherParticle");
    ASSERT_TRUE(rain.child("Texture"));
    EXPECT_TRUE(isPictureOfKit(rain.child("Texture")->attr("Value")));
}

TEST(AssetPaths, LogosNameTheirImages)
{
    const XmlElement logos = readKitXml("logos/Logos.xml");
    ASSERT_EQ(logos.name, "Logos");
    int count = 0;
    for (const XmlElement& logo : logos.children)
        if (logo.name == "Logo")
        {
            ++count;
            EXPECT_TRUE(isPictureOfKit(logo.attr("Image"))) << logo.attr("Image");
            // Each logo's Time must be a positive integer.
            EXPECT_GT(std::stoi(logo.attr("Time")), 0);
        }
    EXPECT_GE(count, 1);
}

TEST(AssetPaths, MainMenuHasTheNodesAndStatesTheMenuLooksFor)
{
    const XmlElement menu = readKitXml("scenes/MainMenuScene.qscn");
    EXPECT_EQ(menu.attr("Type"), "GMainMenuScene");
    const XmlElement* backdrop = findChildNode(menu, "BgScene");
    ASSERT_TRUE(backdrop);
    // The backdrop needs both navigation states.
    EXPECT_TRUE(stateNames(*backdrop).count("NavFromSlide") && stateNames(*backdrop).count("NavBackToSlide"));
    const XmlElement* parallax = findChildNode(*backdrop, "ParallaxBg");
    ASSERT_TRUE(parallax);
    EXPECT_EQ(parallax->attr("Type"), "GParallaxNode");
    const XmlElement* credits = findChildNode(*backdrop, "FinalCredits");
    ASSERT_TRUE(credits);
    EXPECT_TRUE(stateNames(*credits).count("Appear") && stateNames(*credits).count("Disappear"));
    const XmlElement* lines = findChildNode(*credits, "Credits");
    ASSERT_TRUE(lines);
    EXPECT_TRUE(stateNames(*lines).count("Scrolling"));
    // The end of the scrolling must reach the scene.
    EXPECT_EQ(propertyOf(*lines, "BubbleAnimStateEvents"), "true");
    const XmlElement* bubble = findChildNode(menu, "Scene_bubl");
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(findChildNode(*bubble, "WelcomeText"));
    EXPECT_EQ(findChildNode(*bubble, "WelcomeText")->attr("Type"), "TextNode");

    // Each button's template is in the menu's collection and its caption in the dictionary.
    const XmlElement* buttons = findChildNode(menu, "Buttons");
    ASSERT_TRUE(buttons);
    const XmlElement templates = readKitXml("scenes/TemplateCollection_menu.qscn");
    std::map<std::string, std::string> texts;
    for (const XmlElement& s : readKitXml("strings/Dictionary.xml").children)
        texts[s.attr("n")] = s.text;
    for (const char* name : {"NewGameButton", "ChangePlayerButton", "OptionsButton", "AchievementsButton", "QuitButton"})
    {
        const XmlElement* button = findChildNode(*buttons, name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->attr("Type"), "ButtonNode") << name;
        // The button's template must be a top-level node of the menu's collection.
        EXPECT_TRUE(findChildNode(templates, propertyOf(*button, "TemplateName"))) << name;
        const std::string caption = propertyOf(*button, "Text");
        ASSERT_GE(caption.size(), 3u) << name;
        // Caption and key differ by the first and last characters, "%Key%" giving Key; those
        // characters are not checked to be percent signs.
        EXPECT_FALSE(texts[caption.substr(1, caption.size() - 2)].empty()) << name << " shows " << caption;
    }
}

TEST(AssetPaths, PlayScreenHasTheStatesItsPanelsPlayAndTheGoalsLineTemplate)
{
    const XmlElement scene = readKitXml("scenes/GamePlayScene.qscn");
    EXPECT_EQ(scene.attr("Type"), "GGamePlayScene");
    EXPECT_EQ(propertyOf(scene, "Name"), "GamePlayScene");
    std::set<std::string> states;
    std::vector<const XmlElement*> infoPanels;
    // States are gathered from every scene node of the play screen, so each wanted state may sit
    // on any node.
    scene.visit([&](const XmlElement& e, const XmlElement*) {
        if (e.name != "SceneNode")
            return;
        const std::set<std::string> own = stateNames(e);
        states.insert(own.begin(), own.end());
        if (e.attr("Type") == "GBuildingInfoNode")
            infoPanels.push_back(&e);
    });
    std::vector<std::string> wanted = {"StageStart", "StagePreEnd", "LvlPreEnd", "StageCompleted", "NoGoldPassage",
                                       "ShowTabBg", "HideTabBg", "WithTime", "WithoutTime", "TimeOn", "TimeOff",
                                       "Broken", "Fire", "NeedLoad", "Repaired", "SingleUpgrade", "NotSingleUpgrade",
                                       "GoldBurst", "Flashed", "PassedOk", "PassedFail", "Show", "Hide", "Start",
                                       "End", "EndFail", "FirstShow", "Hidden", "Market"};
    // Adds two states per resource, such as GoldIncome and GoldHighlight: twelve in all.
    for (const char* resource : {"Gold", "Materials", "Guests", "Stone", "Crystal", "Food"})
    {
        wanted.push_back(std::string(resource) + "Income");
        wanted.push_back(std::string(resource) + "Highlight");
    }
    for (const std::string& state : wanted)
        EXPECT_TRUE(states.count(state)) << state;
    // The building page, the place page, the market and both resources pages.
    ASSERT_EQ(infoPanels.size(), 5u);
    for (const XmlElement* panel : infoPanels)
    {
        const XmlElement* info = findChildNode(*panel, "BuildingInfo");
        ASSERT_TRUE(info);
        const XmlElement* spacer = findChildNode(*info, "Spacer");
        ASSERT_TRUE(spacer);
        // The spacer's Bounds must hold at least one number, and its first must be 5 or more.
        const std::vector<int> size = numbers(propertyOf(*spacer, "Bounds"));
        ASSERT_FALSE(size.empty());
        EXPECT_GE(size[0], 5);
    }

    const XmlElement templates = readKitXml("scenes/TemplateCollection.qscn");
    // The goals list template must hold an Element line with a GoalCheckBoxNode check box.
    const XmlElement* goals = findChildNode(templates, "GoalsList");
    ASSERT_TRUE(goals);
    const XmlElement* line = findChildNode(*goals, "Element");
    ASSERT_TRUE(line);
    const XmlElement* box = findChildNode(*line, "GoalCheckBoxNode");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->attr("Type"), "CheckBoxNode");
}

// Every refresh of the building page enters the order panel's look again and cuts the one before
// short where it stands: a look that moves (the pulse that grew the buttons over the page's title
// and figures) would replay with each change of the stock, or stay half done.
TEST(AssetPaths, OrderPanelLooksAreStill)
{
    const XmlElement scene = readKitXml("scenes/GamePlayScene.qscn");
    const XmlElement* panel = nullptr;
    // The first scene node named HotelButtonsNode in visit order is the order panel.
    scene.visit([&](const XmlElement& e, const XmlElement*) {
        if (!panel && e.name == "SceneNode" && propertyOf(e, "Name") == "HotelButtonsNode")
            panel = &e;
    });
    ASSERT_TRUE(panel);
    const XmlElement* states = panel->child("States");
    ASSERT_TRUE(states);
    // Every item of every state must be a SetProps item, so no state animates.
    for (const XmlElement& state : states->children)
        for (const XmlElement& item : state.children)
            EXPECT_EQ(item.attr("Type"), "SetProps") << state.attr("Name") << " has a " << item.name << " " << item.attr("Type");
}

namespace
{
// The kit's dictionary keys and texts.
std::map<std::string, std::string> dictionaryTexts()
{
    std::map<std::string, std::string> texts;
    for (const XmlElement& s : readKitXml("strings/Dictionary.xml").children)
        texts[s.attr("n")] = s.text;
    return texts;
}

// The building descriptions of the objects configuration, by name.
std::map<std::string, const XmlElement*> descriptionsOf(const XmlElement& objects)
{
    // Only Building elements with a Name child are kept; a repeated name keeps the last
    // description.
    std::map<std::string, const XmlElement*> result;
    for (const XmlElement& b : objects.children)
        if (b.name == "Building" && b.child("Name"))
            result[b.child("Name")->attr("Value")] = &b;
    return result;
}

std::string valueOf(const XmlElement& element, const std::string& child)
{
    // A missing child gives the empty text.
    const XmlElement* c = element.child(child);
    return c ? c->attr("Value") : std::string();
}

// "%Key%" -> "Key"; the empty text when the text is not of that form.
std::string percentKey(const std::string& text)
{
    // "%A%" gives A; "%%" and any text not both starting and ending in '%' give the empty text.
    return text.size() > 2 && text.front() == '%' && text.back() == '%' ? text.substr(1, text.size() - 2) : std::string();
}

// A state ends when one of its animators has an end: key frames that never jump back.
bool stateEnds(const XmlElement& node, const std::string& name)
{
    // A node without States never ends any state.
    const XmlElement* states = node.child("States");
    if (!states)
        return false;
    for (const XmlElement& s : states->children)
        if (s.attr("Name") == name)
            for (const XmlElement& item : s.children)
                if (item.attr("Type") == "KeyFrame")
                {
                    // A key with a g attribute marks the animator as looping; any one non-looping
                    // KeyFrame item makes the state end.
                    bool loops = false;
                    for (const XmlElement& key : item.children)
                        loops = loops || key.has("g");
                    if (!loops)
                        return true;
                }
    return false;
}
} // namespace

TEST(AssetPaths, LevelOneNamesFilesDescriptionsTemplatesAndTextsThatExist)
{
    // Files the first level and its loading open, checked with exact case.
    for (const char* path : {"levels/level1/Level.qscn", "levels/level1/Templates.qscn",
                             "levels/level1/LevelConfiguration.xml", "sounds/SoundPackLevel1.xml",
                             "sounds/CommonPhrases.xml", "scenes/TabsConfiguration.xml", "scenes/VideoScene.qscn",
                             "levels/common/WorkersConfiguration.xml", "levels/common/MarketConfiguration.xml"})
        EXPECT_TRUE(kitFiles().count(path)) << path;
    // The loading scene opens the environment atlas of the level's setting.
    const XmlElement global = readKitXml("levels/common/GlobalConfig.xml");
    ASSERT_TRUE(global.child("Settings") && !global.child("Settings")->children.empty());
    // The first setting's name; every building look below must also have a state of that name.
    const std::string setting = global.child("Settings")->children[0].attr("Name");
    EXPECT_TRUE(kitFiles().count("atlases/" + setting + ".xml")) << setting;
    // The first-level video is the scene's "Clip1".
    EXPECT_TRUE(findChildNode(readKitXml("scenes/VideoScene.qscn"), "Clip1") ||
                readKitFile("scenes/VideoScene.qscn").find("\"Clip1\"") != std::string::npos);

    const XmlElement objects = readKitXml("levels/common/BuildingsConfiguration.xml");
    const std::map<std::string, const XmlElement*> descriptions = descriptionsOf(objects);
    const std::map<std::string, std::string> texts = dictionaryTexts();
    const XmlElement common = readKitXml("scenes/TemplateCollection.qscn");
    const XmlElement templates = readKitXml("levels/level1/Templates.qscn");
    EXPECT_EQ(templates.attr("Type"), "TemplateCollectionNode");

    for (const auto& [name, d] : descriptions)
    {
        // Display names are bare keys, descriptions "%Key%": both in the dictionary.
        const std::string display = valueOf(*d, "DisplayName");
        // Passes only when the display name is a dictionary key with a non-empty text; a missing
        // key fails.
        EXPECT_FALSE(texts.count(display) ? texts.at(display).empty() : true) << name << " shows " << display;
        const std::string key = percentKey(valueOf(*d, "Description"));
        // The description key must exist in the dictionary, while its text may be empty.
        EXPECT_TRUE(texts.count(key)) << name << " describes itself as " << valueOf(*d, "Description");
        if (const XmlElement* upgrades = d->child("Upgrades"))
        {
            // Each upgrade names another description of the same configuration.
            for (const XmlElement& next : upgrades->children)
                EXPECT_TRUE(descriptions.count(next.attr("Value"))) << name << " upgrades to " << next.attr("Value");
        }
        if (d->child("ButtonTemplate"))
        {
            // Button templates are top-level nodes of the common collection, not the level's.
            EXPECT_TRUE(findChildNode(common, valueOf(*d, "ButtonTemplate"))) << valueOf(*d, "ButtonTemplate");
        }
        if (const XmlElement* items = d->child("ProduceItems"))
            for (const XmlElement& item : items->children)
                if (item.has("Button"))
                {
                    EXPECT_TRUE(findChildNode(common, item.attr("Button"))) << item.attr("Button");
                }
        // Each description's look, with the states the building and its orders set.
        const XmlElement* look = findChildNode(templates, name);
        ASSERT_TRUE(look) << "no template " << name;
        for (const std::string& state : {std::string("Reflect"), std::string("Jump"), std::string("Focus"),
                                         std::string("KillFocus"), std::string("Done"), std::string("AfterBuild"), setting})
            EXPECT_TRUE(stateNames(*look).count(state)) << name << " lacks the state " << state;
        const XmlElement* bar = findChildNode(*look, "ProgressBar");
        ASSERT_TRUE(bar) << name;
        EXPECT_EQ(bar->attr("Type"), "GProgressBarWithSignNode");
        for (const char* icon : {"IncomeIcon", "RepairIcon", "MaterialIcon", "CrystalIcon", "FoodIcon", "PutOutFireIcon"})
            EXPECT_TRUE(stateNames(*bar).count(icon) && stateNames(*findChildNode(*bar, "Sign")).count(icon)) << icon;
    }
    for (const char* name : {"Construction", "ConstructionSelector", "Point", "Worker1", "WorkersText", "GoldBurst",
                             "UnreachableMarker", "License", "RepairIcon"})
        EXPECT_TRUE(findChildNode(templates, name)) << "no template " << name;
    // The selector must be a plain sprite.
    EXPECT_EQ(findChildNode(templates, "ConstructionSelector")->attr("Type"), "SpriteNode");

    const XmlElement tabs = readKitXml("scenes/TabsConfiguration.xml");
    for (const XmlElement& tab : tabs.children)
    {
        const std::string type = tab.attr("Type");
        // Only four tab types are accepted.
        EXPECT_TRUE(type == "Apartment" || type == "Commercial" || type == "Service" || type == "Municipal") << type;
        // A tab holds at most six entries.
        EXPECT_LE(tab.children.size(), 6u) << type;
        for (const XmlElement& entry : tab.children)
            EXPECT_TRUE(descriptions.count(entry.attr("Template"))) << type << ": " << entry.attr("Template");
    }

    const XmlElement level = readKitXml("levels/level1/LevelConfiguration.xml");
    // Worker kinds are the Name values of the Worker elements.
    std::set<std::string> workerKinds;
    for (const XmlElement& w : readKitXml("levels/common/WorkersConfiguration.xml").children)
        if (w.name == "Worker")
            workerKinds.insert(valueOf(w, "Name"));
    ASSERT_TRUE(level.child("Workers"));
    // The level's Workers element names its kind in an attribute, not a child.
    EXPECT_TRUE(workerKinds.count(level.child("Workers")->attr("Name"))) << level.child("Workers")->attr("Name");
    EXPECT_TRUE(texts.count(percentKey(valueOf(level, "Description"))));
    level.visit([&](const XmlElement& e, const XmlElement*) {
        if (e.has("InfoStr") || e.has("Hint"))
        {
            // When an element has both attributes, only InfoStr is checked.
            const std::string text = e.has("InfoStr") ? e.attr("InfoStr") : e.attr("Hint");
            EXPECT_TRUE(texts.count(percentKey(text))) << text;
        }
        if (e.has("BuildingTypes"))
        {
            // The whole BuildingTypes attribute is taken as one description name.
            EXPECT_TRUE(descriptions.count(e.attr("BuildingTypes"))) << e.attr("BuildingTypes");
        }
    });
    for (const char* key : {"Obj_Income", "Obj_IncomeFull", "Obj_Workers", "Obj_HaveGuests", "Obj_Happiness", "MoneyDollar"})
    {
        ASSERT_TRUE(texts.count(key)) << key;
        // Objective texts take arguments through #p.
        EXPECT_NE(texts.at(key).find("#p"), std::string::npos) << key;
    }
}

TEST(AssetPaths, LevelOneSceneHasTheLayersTheLevelBinds)
{
    const XmlElement level = readKitXml("levels/level1/Level.qscn");
    EXPECT_EQ(level.attr("Type"), "GGameLevelScene");
    const XmlElement* scene = findChildNode(level, "Scene");
    ASSERT_TRUE(scene);
    const XmlElement* grid = findChildNode(*scene, "WGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->attr("Type"), "GWGridNode");
    EXPECT_FALSE(propertyOf(*grid, "CellSize").empty());
    EXPECT_FALSE(propertyOf(*grid, "Bounds").empty());
    const XmlElement* roads = findChildNode(*scene, "SplineRoads");
    ASSERT_TRUE(roads);
    int visibleRoads = 0;
    for (const XmlElement& road : roads->children)
        if (road.name == "SceneNode" && road.attr("Type") == "GSplineNode" && propertyOf(road, "Visible") != "false")
            ++visibleRoads;
    EXPECT_GE(visibleRoads, 1);
    // Any other class than ControlNode leaves the level's lists empty.
    for (const char* layer : {"Buildings", "OnRoadLocations"})
    {
        ASSERT_TRUE(findChildNode(*scene, layer)) << layer;
        EXPECT_EQ(findChildNode(*scene, layer)->attr("Type"), "ControlNode") << layer;
    }
    ASSERT_TRUE(findChildNode(*scene, "Effects"));

    const XmlElement objects = readKitXml("levels/common/BuildingsConfiguration.xml");
    const std::map<std::string, const XmlElement*> descriptions = descriptionsOf(objects);
    int offices = 0, places = 0;
    // Only direct scene node children of the Buildings layer are counted.
    for (const XmlElement& b : findChildNode(*scene, "Buildings")->children)
    {
        if (b.name != "SceneNode")
            continue;
        const std::string templateName = propertyOf(b, "TemplateName");
        // Every building names a description through its TemplateName.
        ASSERT_TRUE(descriptions.count(templateName)) << propertyOf(b, "Name") << " names " << templateName;
        EXPECT_NE(propertyOf(b, "Visible"), "false");
        EXPECT_NE(propertyOf(b, "Enabled"), "false");
        EXPECT_NE(propertyOf(b, "CanBeHit"), "false");
        EXPECT_FALSE(propertyOf(b, "Bounds").empty()) << propertyOf(b, "Name");
        if (b.attr("Type") == "GMajorOfficeNode")
        {
            ++offices;
            // The office's description must be of type MajorOffice.
            EXPECT_EQ(valueOf(*descriptions.at(templateName), "Type"), "MajorOffice");
        }
        else if (b.attr("Type") == "GBuildingNode" && templateName == "BuildingPlace")
        {
            ++places;
        }
    }
    // Exactly one office and three building places.
    EXPECT_EQ(offices, 1);
    EXPECT_EQ(places, 3);
}

TEST(AssetPaths, LevelOneTemplatesHaveTheChildrenAndStatesTheWorldLooksFor)
{
    const XmlElement templates = readKitXml("levels/level1/Templates.qscn");
    const XmlElement* office = findChildNode(templates, "MajorOffice");
    ASSERT_TRUE(office);
    for (const char* holder : {"WorkersAmount", "WorkersAmountAnimation", "ObjectsIncomeControl"})
    {
        ASSERT_TRUE(findChildNode(*office, holder)) << holder;
        // Each holder must have a Text child that is a text node.
        EXPECT_EQ(findChildNode(*findChildNode(*office, holder), "Text")->attr("Type"), "TextNode") << holder;
    }
    EXPECT_EQ(findChildNode(*findChildNode(*office, "WorkersAmount"), "IncomeWorkersText")->attr("Type"), "TextNode");
    for (const char* child : {"GoldBurst", "CharacterContainer"})
        EXPECT_TRUE(findChildNode(*office, child)) << child;
    ASSERT_TRUE(findChildNode(*office, "WorkersProgressBar"));
    EXPECT_EQ(findChildNode(*office, "WorkersProgressBar")->attr("Type"), "GEllipseProgressBarNode");
    const XmlElement* tools = findChildNode(*office, "Tools");
    ASSERT_TRUE(tools);
    for (const char* tool : {"QuestHammer", "QuestAxe", "QuestPickAxe", "QuestGardenScissors"})
    {
        ASSERT_TRUE(findChildNode(*tools, tool)) << tool;
        // Each quest tool is a plain ControlNode.
        EXPECT_EQ(findChildNode(*tools, tool)->attr("Type"), "ControlNode") << tool;
    }

    // Every construction state is there and ends, or the build stalls.
    const XmlElement* construction = findChildNode(templates, "Construction");
    ASSERT_TRUE(construction);
    EXPECT_TRUE(findChildNode(*construction, "ProgressBar"));
    // Each construction state must have an animator that ends; the state names stand as the
    // level's template writes them.
    for (const char* state : {"PreBuild1", "PreBuild2", "PreBuild3", "PostBuild1", "PostBuild2", "PostBuild3", "Worker1",
                              "Worker2", "Worker3", "Build", "End"})
        EXPECT_TRUE(stateEnds(*construction, state)) << state;

    const XmlElement* worker = findChildNode(templates, "Worker1");
    ASSERT_TRUE(worker);
    const XmlElement* body = findChildNode(*worker, "Body");
    ASSERT_TRUE(body);
    // Eight walking directions, the three still poses and four hammer work directions.
    for (const char* state : {"MoveRight", "MoveRightUp", "MoveUp", "MoveLeftUp", "MoveLeft", "MoveLeftDown", "MoveDown",
                              "MoveRightDown", "Stand", "Hold", "Happy", "WorkRightHammer", "WorkUpHammer",
                              "WorkLeftHammer", "WorkDownHammer"})
        EXPECT_TRUE(stateNames(*body).count(state)) << state;
    ASSERT_TRUE(findChildNode(*worker, "CarryIcon"));
    // The carry icon needs a state for each resource a worker carries.
    for (const char* resource : {"Gold", "Materials"})
        EXPECT_TRUE(stateNames(*findChildNode(*worker, "CarryIcon")).count(resource)) << resource;
    for (const char* state : {"PointNorm", "PointDisable"})
        EXPECT_TRUE(stateNames(*findChildNode(templates, "Point")).count(state)) << state;
    EXPECT_EQ(findChildNode(*findChildNode(templates, "WorkersText"), "Text")->attr("Type"), "TextNode");
}

TEST(AssetPaths, EveryCueTheGameAndTheLevelPlayIsInAPackWithItsFiles)
{
    // Cues from all three packs together; emplace fails for a name already taken, in the same pack
    // or another.
    std::map<std::string, const XmlElement*> cues;
    std::vector<XmlElement> packs;
    for (const char* pack : {"sounds/SoundPack.xml", "sounds/SoundPackLevel1.xml", "sounds/CommonPhrases.xml"})
        packs.push_back(readKitXml(pack));
    // Parallel to packs: both lists must stay in the same order, or files are resolved against the
    // wrong pack.
    const char* packNames[] = {"sounds/SoundPack.xml", "sounds/SoundPackLevel1.xml", "sounds/CommonPhrases.xml"};
    for (size_t i = 0; i < packs.size(); ++i)
    {
        ASSERT_EQ(packs[i].name, "SoundPack") << packNames[i];
        for (const XmlElement& cue : packs[i].children)
        {
            EXPECT_TRUE(cues.emplace(cue.attr("Name"), &cue).second) << "two cues " << cue.attr("Name");
            for (const XmlElement& sound : cue.children)
                EXPECT_TRUE(kitFiles().count(resolveAgainst(packNames[i], sound.attr("Filename")))) << sound.attr("Filename");
        }
    }
    // The walking cues of the character kinds, the level's events, the objectives and the results.
    for (const char* name : {"RunWorker", "RunTobin", "RunCat", "RunMirela", "Broken", "UpgradedHouse", "ObjectToMajor",
                             "WorkersTrained", "Salute", "Applause", "TimeOver", "Rain", "Destroying", "Dirigible",
                             "Fire", "AntimagicTaken", "AntimagicUsed", "GameMusicSetting0", "ObjectiveComplete",
                             "LevelCompleted", "AlmostEnd", "Income", "Building", "ButtonMissed", "ButtonClick",
                             "ButtonOver"})
        EXPECT_TRUE(cues.count(name)) << name;
    // The results screen pauses groups 2 and 3: its own cues play in group 0.
    for (const char* name : {"ObjectiveComplete", "LevelCompleted"})
        EXPECT_EQ(cues.at(name)->attr("GroupID"), "0") << name;
    const XmlElement* music = cues.at("GameMusicSetting0");
    // The level music plays in group 1, loops and streams, like the menu music.
    EXPECT_EQ(music->attr("GroupID"), "1");
    EXPECT_EQ(music->attr("Loop"), "true");
    EXPECT_EQ(music->attr("StreamingType"), "1");
    // These level cues play in group 2.
    for (const char* name : {"RunWorker", "Broken", "Rain", "Salute"})
        EXPECT_EQ(cues.at(name)->attr("GroupID"), "2") << name;
    // Cues the descriptions name for their buildings.
    for (const XmlElement& b : readKitXml("levels/common/BuildingsConfiguration.xml").children)
        for (const char* field : {"BuiltSoundCueName", "SelectedSoundCueName", "ProducingSoundCueName"})
            if (b.child(field))
            {
                EXPECT_TRUE(cues.count(b.child(field)->attr("Value"))) << b.child(field)->attr("Value");
            }
}

// Readers that read up to an element's end tag run on past the element written in the empty form.
TEST(AssetPaths, ElementsReadToTheirEndTagAreNeverWrittenEmpty)
{
    // By document: the elements its readers read to their end tags.
    const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
        {"LevelConfiguration.xml", {"Level", "InitResources", "InitPersonages", "CollectedItem", "RandomEvents",
                                    "Objectives", "Stage", "ObjectivesGroup", "ObjectivesGroupBonus"}},
        {"BuildingsConfiguration.xml", {"ObjectsConfiguration", "Building", "Upgrades", "ProduceItems", "Item", "Build",
                                        "Repair", "Load", "Destroy", "PutOutFire"}},
        {"WorkersConfiguration.xml", {"ObjectsConfiguration", "Worker"}},
        {"MarketConfiguration.xml", {"ObjectsConfiguration"}},
        {"GlobalConfig.xml", {"Settings", "EndStageModifiers"}},
        {"TabsConfiguration.xml", {"TabsConfiguration", "Tab"}},
        {"Tutorial.xml", {"Tutorial", "Hint", "Actions", "Arrows"}},
        {".xml", {"SoundPack", "SoundCue"}},
    };
    int documents = 0;
    for (const std::string& file : kitFiles())
    {
        // Only documents under levels/ or sounds/, and the tabs configuration, are examined.
        if (!(file.rfind("levels/", 0) == 0 || file.rfind("sounds/", 0) == 0 || file == "scenes/TabsConfiguration.xml"))
            continue;
        // The first entry in table order wins, so a level's configuration matches its own entry
        // before the bare .xml; a file under levels/ with no entry, such as an effect, is skipped.
        const auto reader = std::find_if(readers.begin(), readers.end(), [&](const auto& r) {
            return endsWith(file, r.first) && (r.first != ".xml" || file.rfind("sounds/", 0) == 0);
        });
        if (reader == readers.end())
            continue;
        ++documents;
        const std::string text = readKitFile(file);
        // The global configuration's level settings: each "Setting" there is read to its end tag (the
        // loading pictures' "Setting" elements are not).
        const size_t settings = text.find("<Settings>");
        const std::string settingsText =
            settings == std::string::npos ? std::string() : text.substr(settings, text.find("</Settings>") - settings);
        // The character before a setting's first '>' must not be '/'; <Setting Name="x"/> fails.
        for (size_t at = settingsText.find("<Setting "); at != std::string::npos; at = settingsText.find("<Setting ", at + 1))
            EXPECT_NE(settingsText[settingsText.find('>', at) - 1], '/') << file << " writes a level setting in the empty form";
        for (const std::string& name : reader->second)
            for (size_t at = text.find("<" + name); at != std::string::npos; at = text.find("<" + name, at + 1))
            {
                // The tag name must end at a space, '/' or '>': looking for <Build also finds
                // <Building, and the 'i' that follows skips it.
                const size_t after = at + 1 + name.size();
                if (after >= text.size() || (text[after] != ' ' && text[after] != '/' && text[after] != '>'))
                    continue;
                const size_t end = text.find('>', at);
                ASSERT_NE(end, std::string::npos) << file;
                // A '/' right before the closing '>' is the empty form.
                EXPECT_NE(text[end - 1], '/') << file << " writes " << name << " in the empty form";
            }
    }
    // At least eight such documents must be found.
    EXPECT_GE(documents, 8);
}

// The tutorial's content: level 1's script, the dialogs, arrow, hole and hint cells the tutorial and the
// hint panels clone, the play screen's inventory and hint nodes, the window slot, icons, keys and cues.
TEST(AssetPaths, TutorialContentHoldsWhatTheTutorialAndHintsAskFor)
{
    std::map<std::string, std::string> texts;
    for (const XmlElement& s : readKitXml("strings/Dictionary.xml").children)
        texts[s.attr("n")] = s.text;
    const char* const skipKeys[] = {"GamePlay_SkipTutorialBtn", "GamePlay_SkipTutorialMsg",
                                    "GamePlay_TutorialContinue", "GamePlay_TutorialResume"};
    for (const char* key : skipKeys)
        EXPECT_FALSE(texts[key].empty()) << key;

    // The skip message asks; its button says what it does.
    EXPECT_NE(texts["GamePlay_SkipTutorialMsg"].find('?'), std::string::npos);
    // The continue button's text must hold kip, as in skip or Skip.
    EXPECT_NE(texts["GamePlay_TutorialContinue"].find("kip"), std::string::npos);

    // Action types the tutorial accepts.
    const std::set<std::string> types = {"Timed", "MouseClick", "BuildingPress", "ControlPress", "ListItemPress",
                                         "BuildingCompleted", "BuildingCompletedOrExist",
                                         "GenerateBrokenBuildingRequest"};
    const XmlElement script = readKitXml("levels/level1/Tutorial.xml");
    ASSERT_EQ(script.name, "Tutorial");
    int holes = 0;
    for (const XmlElement& hint : script.children)
    {
        ASSERT_EQ(hint.name, "Hint");
        for (const XmlElement& part : hint.children)
            if (part.name == "Text")
            {
                const std::string key = part.attr("Value");
                ASSERT_GE(key.size(), 3u);
                // Text values are "%Key%": the key between the first and last characters must have
                // a text.
                EXPECT_FALSE(texts[key.substr(1, key.size() - 2)].empty()) << key;
            }
        const XmlElement* actions = hint.child("Actions");
        // Every hint needs at least one action.
        ASSERT_TRUE(actions && !actions->children.empty());
        std::set<std::string> kinds;
        for (const XmlElement& action : actions->children)
        {
            EXPECT_TRUE(types.count(action.attr("Type"))) << action.attr("Type");
            kinds.insert(action.attr("Type"));
        }
        // A step without a timer, control or list press ends by its reading time: one that waits
        // for the player's building press or a building needs one of them.
        if (kinds.count("BuildingPress") || kinds.count("BuildingCompleted"))
        {
            EXPECT_TRUE(kinds.count("Timed") || kinds.count("ControlPress") || kinds.count("ListItemPress"))
                << "a step of " << actions->children.size() << " actions would end by its reading time";
        }
        // A step without a text shows no window at all: an empty one would stand in the way.
        if (!hint.child("Text"))
        {
            // Such a step must set Brunhale to exactly false.
            EXPECT_EQ(hint.attr("Brunhale"), "false");
        }
        if (hint.child("Hole"))
        {
            // Only hints with a Hole child are counted, and each must set Darkening to false.
            ++holes;
            EXPECT_EQ(hint.attr("Darkening"), "false") << "the dialog's darkening would cover the hole";
        }
    }
    EXPECT_GE(script.children.size(), 5u);
    // The place, the houses, the cottage; the cottage again, its upgrade, the broken house, its repair.
    EXPECT_EQ(holes, 7);

    const XmlElement collection = readKitXml("scenes/TemplateCollection.qscn");
    const XmlElement global = readKitXml("levels/common/GlobalConfig.xml");
    ASSERT_TRUE(global.child("Settings"));
    std::string environment;
    // Ends with the last setting's name, while the level-one test takes the first one.
    for (const XmlElement& setting : global.child("Settings")->children)
        environment = setting.attr("Name");
    for (const char* name : {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall", "TutorialWindowQuestSmall"})
    {
        // Tags each failure inside the loop with the dialog's name.
        SCOPED_TRACE(name);
        const XmlElement* dialog = findChildNode(collection, name);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->attr("Type"), "GDialogNode");
        EXPECT_TRUE(findChildNode(*dialog, "Darkening"));
        EXPECT_TRUE(findChildNode(*dialog, "SOLAR"));
        const XmlElement* character = findChildNode(*dialog, "Character");
        ASSERT_TRUE(character);
        const XmlElement* ground = findChildNode(*character, "ground");
        ASSERT_TRUE(ground);
        // The character's ground needs a state named after the environment.
        EXPECT_TRUE(stateNames(*ground).count(environment)) << environment;
        const XmlElement* window = findChildNode(*dialog, "HintWindow");
        ASSERT_TRUE(window);
        EXPECT_EQ(window->attr("Type"), "ControlNode");
        EXPECT_TRUE(findChildNode(*window, "Bg"));
        EXPECT_EQ(findChildNode(*window, "Text")->attr("Type"), "TextNode");
        EXPECT_EQ(findChildNode(*window, "SkipTutorialButton")->attr("Type"), "ButtonNode");
        // The skip question's no: hidden until the question shows it.
        const XmlElement* resume = findChildNode(*window, "ResumeTutorialButton");
        ASSERT_TRUE(resume);
        EXPECT_EQ(resume->attr("Type"), "ButtonNode");
        // The resume button starts hidden: Visible must be exactly false.
        EXPECT_EQ(propertyOf(*resume, "Visible"), "false");
        EXPECT_EQ(findChildNode(*window, "Arrow")->attr("Type"), "SpriteNode");
    }
    const XmlElement* arrow = findChildNode(collection, "TutorialArrowNew");
    ASSERT_TRUE(arrow);
    // The arrow's picture needs a state for each of the four directions.
    for (const char* state : {"ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"})
        EXPECT_TRUE(stateNames(*findChildNode(*arrow, "Picture")).count(state)) << state;
    const XmlElement* hole = findChildNode(collection, "TutorialHole");
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->attr("Type"), "GNineGridHoleNode");
    const XmlElement* cell = findChildNode(collection, "GameHint1");
    ASSERT_TRUE(cell);
    // A hint cell needs these four parts.
    for (const char* part : {"Text", "Bg", "Splits", "Icon"})
        EXPECT_TRUE(findChildNode(*cell, part)) << part;
    EXPECT_TRUE(findChildNode(collection, "GameHintMainArrow"));
    const XmlElement* item = findChildNode(collection, "QuestItem");
    ASSERT_TRUE(item);
    EXPECT_TRUE(findChildNode(*item, "Bg"));
    EXPECT_EQ(findChildNode(*item, "AmountText")->attr("Type"), "TextNode");

    const XmlElement levelTemplates = readKitXml("levels/level1/Templates.qscn");
    // The window slot comes from the level's templates, not the common collection.
    const XmlElement* slot = findChildNode(levelTemplates, "SlotHint");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->attr("Type"), "GWindowSlotNode");
    for (const char* part : {"Bg", "HitArea", "Item"})
        EXPECT_TRUE(findChildNode(*slot, part)) << part;

    const XmlElement play = readKitXml("scenes/GamePlayScene.qscn");
    // The game menu is found under the play screen's Scene node, and the inventory under its
    // UpperPanel.
    const XmlElement* menu = findChildNode(*findChildNode(play, "Scene"), "GameMenu");
    ASSERT_TRUE(menu);
    const XmlElement* inventory = findChildNode(*findChildNode(*menu, "UpperPanel"), "Inventory");
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->attr("Type"), "GInventoryNode");
    EXPECT_TRUE(findChildNode(*menu, "HintHolder"));
    EXPECT_TRUE(findChildNode(*menu, "HintHolderWide"));

    // Named with exactly this case by the hint panels.
    for (const char* icon : {"IconGold.png", "IconGuests.png", "iconCrystal.png", "iconFood.png", "IconMaterials.png",
                             "IconHammer.png"})
        EXPECT_TRUE(kitFiles().count(std::string("scenes/GameHint/") + icon)) << icon;

    std::set<std::string> cues;
    // These cues are looked for in the main sound pack only.
    for (const XmlElement& cue : readKitXml("sounds/SoundPack.xml").children)
        cues.insert(cue.attr("Name"));
    for (const char* cue : {"TutorialWindow", "ObjectPutIn", "ObjectTakeOut"})
        EXPECT_TRUE(cues.count(cue)) << cue;
}
